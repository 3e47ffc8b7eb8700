#pragma once

#include <cstddef>

namespace LargePages {

// Asks the kernel to back the whole pages inside [start, start + bytes) with
// large pages where it can. Filling a fresh buffer of megabytes otherwise
// takes a page fault every 4 KiB, and on a virtual machine each fault costs
// more than the data written. Memory not yet touched only; a no-op where the
// system offers no large pages.
void advise(void *start, std::size_t bytes);

// Once, first thing in main: grows the allocator's heap in one large step
// backed by large pages, and keeps large buffers that are freed for reuse
// instead of handing them back to the kernel to fault in again. Start-up
// otherwise spends much of its time in page faults. Linux with glibc only.
void useForHeap();

} // namespace LargePages
