/*
 * Sets up and takes the process-shared robust mutexes that shared kernel objects lock, and
 * computes monotonic-clock deadlines for their timed waits.
 */
#include "platform/kernel/SharedWaitable.h"

#include <cerrno>

namespace plat {

bool SharedWaitable::InitRobustLock(pthread_mutex_t* lock, bool recursive)
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0)
        return false;
    // Each step runs only after the one before it succeeded, and attr is destroyed on every path
    // once it was initialised.
    bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
              pthread_mutexattr_settype(&attr, recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL) == 0 &&
              pthread_mutex_init(lock, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
    return ok;
}

int SharedWaitable::TakeRobustLock(pthread_mutex_t* lock)
{
    const int rc = pthread_mutex_lock(lock);
    // Marking the lock consistent keeps it usable after its holder died, while EOWNERDEAD still
    // reaches the caller.
    if (rc == EOWNERDEAD)
        pthread_mutex_consistent(lock);
    return rc;
}

timespec SharedWaitable::DeadlineAfter(uint32_t timeoutMs)
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += timeoutMs / 1000;
    t.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // Carry: 0.9 s into the second plus 250 ms gives 1.15e9 ns, kept as one more second and 0.15e9
    // ns.
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

}  // namespace plat
