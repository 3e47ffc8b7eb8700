#pragma once

#include <cstddef>

namespace LargePages {

// Asks the kernel to back the whole pages inside [start, start + bytes) with
// large pages where it can. Filling a fresh buffer of megabytes otherwise
// takes a page fault every 4 KiB, and on a virtual machine each fault costs
// more than the data written. Memory not yet touched only; a no-op where the
// system offers no large pages.
void advise(void *start, std::size_t bytes);

} // namespace LargePages
