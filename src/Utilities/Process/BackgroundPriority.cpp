#include "BackgroundPriority.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace BackgroundPriority {

void applyToCurrentThread()
{
#if defined(__linux__)
    thread_local bool applied = false;
    if (applied)
        return;
    applied = true;
    // Batch threads are not woken into preempting the current one; the nice
    // value weights their share below the interface's.
    sched_param parameters{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &parameters);
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
}

} // namespace BackgroundPriority
