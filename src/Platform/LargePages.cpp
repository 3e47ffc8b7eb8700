/*
 * Rounds a buffer inward to page boundaries and advises the kernel on what is left.
 */
#include "LargePages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace LargePages {

void advise(void *start, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    static const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(start) + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t end = (std::uintptr_t(start) + bytes) / pageSize * pageSize;
    // With 4096-byte pages, start 5000 and 10000 bytes give 8192 to 12288; without a whole page
    // inside, nothing is advised.
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace LargePages
