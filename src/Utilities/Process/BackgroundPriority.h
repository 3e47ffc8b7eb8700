#pragma once

namespace BackgroundPriority {

// Marks the calling thread as background work: the scheduler no longer lets
// it preempt the thread that woke it, and it yields to interactive threads
// while still getting a share of the processor, so it is never starved.
// Handing megabytes to a writer thread otherwise lets that thread take over
// the main thread's core in the middle of a keystroke. Linux only; a no-op
// elsewhere. Cheap after the first call on a thread.
void applyToCurrentThread();

} // namespace BackgroundPriority
