#pragma once
// A kernel object whose state lives in memory shared between processes: a named event,
// semaphore or mutex that another program creates or opens. It is waited on alone (its
// waiters sleep on the object's own process-shared lock, which no in-process wait can join),
// and its locks are robust: a process that dies holding one does not lock the others out.
#include <pthread.h>

#include <cstdint>
#include <ctime>

#include "platform/kernel/KernelObject.h"

namespace plat {

class WaitAlert;

class SharedWaitable : public KernelObject {
public:
    // WAIT_OBJECT_0 when signalled (and taken), WAIT_ABANDONED_0 for a mutex whose holder
    // died, WAIT_TIMEOUT, WAIT_OBJECT_0 + 1 when `alert` was raised first, or WAIT_FAILED
    // with the last error set.
    virtual uint32_t Wait(uint32_t timeoutMs, WaitAlert* alert) = 0;

protected:
    // A lock usable by every process that maps it, which survives the death of its holder.
    static bool InitRobustLock(pthread_mutex_t* lock, bool recursive);
    // 0, or EOWNERDEAD when its holder died (the state is made consistent again, and the
    // caller holds the lock), or another error.
    static int TakeRobustLock(pthread_mutex_t* lock);
    // The monotonic-clock instant timeoutMs from now.
    static timespec DeadlineAfter(uint32_t timeoutMs);
};

}  // namespace plat
