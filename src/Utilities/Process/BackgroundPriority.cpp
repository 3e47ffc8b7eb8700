#include "BackgroundPriority.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace BackgroundPriority {

void applyToCurrentThread(Wait wait)
{
#if defined(__linux__)
    thread_local bool applied = false;
    if (applied)
        return;
    applied = true;
    // Batch threads are not woken into preempting the current one; the
    // interface's thread, woken by an event, still preempts them.
    sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameters);
    // Nice 10 weighs a tenth of a thread at 0: beside a busy program's
    // thread it barely runs, which only work nothing waits on can afford.
    if (wait == Wait::none)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#else
    (void)wait;
#endif
}

} // namespace BackgroundPriority
