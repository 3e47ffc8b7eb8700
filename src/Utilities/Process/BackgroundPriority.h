#pragma once

namespace BackgroundPriority {

// What the user makes of a background thread's work.
enum class Wait {
    // Nothing waits on it (a write, freeing what is let go): it takes what
    // the interface and the rest of the machine leave, about a tenth of a
    // core that another program keeps busy.
    none,
    // The user waits on its outcome, such as a PDF whose tools come once it
    // is read: it takes a fair share of a busy core, as another program's
    // thread does, so it ends in time whatever else runs.
    user,
};

// Marks the calling thread as background work: the scheduler no longer lets
// it preempt the thread that woke it, and it yields to interactive threads
// while still getting a share of the processor. Handing megabytes to a writer
// thread otherwise lets that thread take over the main thread's core in the
// middle of a keystroke. A thread is marked once, for one kind of work: a
// process may lower its threads' share but not raise it again. Linux only; a
// no-op elsewhere. Cheap after the first call on a thread.
void applyToCurrentThread(Wait wait = Wait::none);

} // namespace BackgroundPriority
