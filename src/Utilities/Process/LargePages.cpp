#include "LargePages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

// Sanitizers bring their own allocator; leave them alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LARGE_PAGES_FOREIGN_ALLOCATOR
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define LARGE_PAGES_FOREIGN_ALLOCATOR
#endif
#endif

#if defined(__GLIBC__) && !defined(LARGE_PAGES_FOREIGN_ALLOCATOR)
#if __GLIBC_PREREQ(2, 33)
#define LARGE_PAGES_GLIBC_HEAP
#endif
#endif

namespace LargePages {

namespace {

// Gives the whole pages inside [start, start + bytes) the advice.
void adviseWholePages(const void *start, std::size_t bytes, int advice)
{
    static const std::uintptr_t pageSize = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (std::uintptr_t(start) + pageSize - 1) / pageSize * pageSize;
    const std::uintptr_t end = (std::uintptr_t(start) + bytes) / pageSize * pageSize;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, advice);
}

} // namespace

void advise(void *start, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    adviseWholePages(start, bytes, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

void populate(const void *start, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    // Faults the pages in without writing to them: what they hold stays as it is.
    adviseWholePages(start, bytes, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)bytes;
#endif
}

void populateBeside(const void *start, std::size_t bytes)
{
    if (bytes >= std::size_t(2) << 20)
        std::thread([start, bytes] { populate(start, bytes); }).detach();
}

void keepHeapHeadroom(std::size_t ahead)
{
#ifdef LARGE_PAGES_GLIBC_HEAP
    // Where the faults taken ahead so far end; above the heap's end once it
    // was handed back to the kernel, and so not to be trusted.
    static std::atomic<std::uintptr_t> readyTo{0};
    const auto end = std::uintptr_t(sbrk(0));
    // The main heap's free top runs from its last block in use to its end.
    const std::uintptr_t top = end - std::min(std::uintptr_t(mallinfo2().keepcost), end);
    const std::uintptr_t wanted = std::min(top + ahead, end);
    const std::uintptr_t ready = readyTo.load();
    const std::uintptr_t from = ready > end ? top : std::max(top, ready);
    if (wanted <= from || wanted - from < ahead / 2)
        return;
    readyTo = wanted;
    populateBeside(reinterpret_cast<const void *>(from), wanted - from);
#else
    (void)ahead;
#endif
}

void useForHeap()
{
#if defined(LARGE_PAGES_GLIBC_HEAP) && defined(MADV_HUGEPAGE)
    constexpr int mib = 1024 * 1024;
    // Buffers under 32 MiB come from the heap, and freed ones stay there to be
    // reused instead of being unmapped and faulted in afresh.
    mallopt(M_MMAP_THRESHOLD, 32 * mib);
    mallopt(M_TRIM_THRESHOLD, 128 * mib);
    // Grow the heap by 64 MiB now, in one step, so one advice covers what
    // start-up fills; a later step would add a region the advice misses.
    // Pages not yet touched cost no memory.
    mallopt(M_TOP_PAD, 64 * mib);
    // Ask for more than the heap's free top holds, so that it has to grow.
    char *const before = static_cast<char *>(sbrk(0));
    void *volatile block = std::malloc(mallinfo2().keepcost + mib); // volatile: kept, not folded away
    std::free(block);
    char *const after = static_cast<char *>(sbrk(0));
    mallopt(M_TOP_PAD, 128 * 1024);
    if (after > before)
        advise(before, std::size_t(after - before));
#endif
}

} // namespace LargePages
