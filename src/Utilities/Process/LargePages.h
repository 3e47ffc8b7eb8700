#pragma once

#include <cstddef>

namespace LargePages {

// Asks the kernel to back the whole pages inside [start, start + bytes) with
// large pages where it can. Filling a fresh buffer of megabytes otherwise
// takes a page fault every 4 KiB, and on a virtual machine each fault costs
// more than the data written. Memory not yet touched only; a no-op where the
// system offers no large pages.
void advise(void *start, std::size_t bytes);

// Faults in the pages of [start, start + bytes) now, on this thread, without
// changing what they hold; a no-op where the system cannot. On a virtual
// machine a fault on a fresh large page costs milliseconds.
void populate(const void *start, std::size_t bytes);
// The same on a thread of its own, for room of a few megabytes or more just
// made on the main thread and filled over the turns after: the faults are
// taken beside it. Harmless if the room is freed meanwhile.
void populateBeside(const void *start, std::size_t bytes);

// For the main thread filling the heap a little at a time over many turns
// (a long list arriving a part at a time): faults in, beside it, the next
// `ahead` bytes (up to 31 MiB) the heap hands out, when less than half of
// that is left faulted in, growing the heap first if its end is nearer. The
// heap's pages would otherwise be met one at a time, each a fault of
// milliseconds in whichever turn first writes to it. A heap set up by
// useForHeap() only (glibc); elsewhere a no-op.
void keepHeapHeadroom(std::size_t ahead);

// Once, first thing in main: grows the allocator's heap in one large step
// backed by large pages, and keeps large buffers that are freed for reuse
// instead of handing them back to the kernel to fault in again. Start-up
// otherwise spends much of its time in page faults. Linux with glibc only.
void useForHeap();

} // namespace LargePages
