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

#ifdef LARGE_PAGES_GLIBC_HEAP
// Buffers under this size come from the heap; larger ones are mapped apart.
constexpr std::size_t largestHeapBlock = std::size_t(32) << 20;
// Whether useForHeap() set the heap up so.
std::atomic<bool> heapSetUp{false};

// Where the heap hands a block of `bytes` out from, taken and given back,
// and whether it came from the heap's free top, which runs to `end`.
struct HandedOut {
    std::uintptr_t at = 0;
    bool fromTop = false;
};

HandedOut blockHandedOut(std::size_t bytes, std::uintptr_t end)
{
    void *volatile block = std::malloc(bytes); // volatile: kept, not folded away
    HandedOut out{std::uintptr_t(block)};
    if (block && out.at < end) {
        // glibc keeps the size of the block after it (with flags in the low
        // bits) just past its usable bytes; the top is the block that ends
        // at the heap's end.
        const std::uintptr_t next = out.at + malloc_usable_size(block) - sizeof(std::size_t);
        if (next + 2 * sizeof(std::size_t) <= end) {
            const std::size_t nextSize = *reinterpret_cast<const std::size_t *>(next + sizeof(std::size_t)) & ~std::size_t(7);
            out.fromTop = next + nextSize == end;
        }
    }
    std::free(block);
    return out;
}
#endif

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
    // Elsewhere a block of megabytes is mapped apart, and freeing it moves
    // the allocator's thresholds.
    if (!heapSetUp)
        return;
    ahead = std::min(ahead, largestHeapBlock - (std::size_t(1) << 20));
    // The allocator's own account of its free top walks every free block, a
    // frame's time with a million rows: a block taken from the top says
    // where it starts instead. A small one comes from there unless a freed
    // block is as large, and the size the allocator writes past it then
    // falls on the top's first page or near it, already faulted in. Else a
    // quarter of the room wanted, found in the top unless a freed block is
    // larger still (then smaller blocks come from freed ones, not the top).
    const auto before = std::uintptr_t(sbrk(0));
    HandedOut top = blockHandedOut(64 * 1024, before);
    if (!top.fromTop)
        top = blockHandedOut(ahead / 4, before);
    auto end = std::uintptr_t(sbrk(0));
    // Mapped apart, past the heap's end, the block was not the heap's.
    if (top.at == 0 || top.at >= end)
        return;
    if (top.at + ahead > end) {
        // Filled past its end, the heap grows by small steps on small pages,
        // each page a fault in whichever turn first writes to it: it grows
        // now instead, with the one fault of the block's size past the end.
        blockHandedOut(ahead, end);
        end = std::uintptr_t(sbrk(0));
    }
    // The part grown is advised as the heap's first part was.
    if (end > before)
        advise(reinterpret_cast<void *>(before), end - before);
    const std::uintptr_t wanted = std::min(top.at + ahead, end);
    const std::uintptr_t ready = readyTo.load();
    const std::uintptr_t from = ready > end ? top.at : std::max(top.at, ready);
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
    mallopt(M_MMAP_THRESHOLD, int(largestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, 128 * mib);
    heapSetUp = true;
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
