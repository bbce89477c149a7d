#pragma once
// A recursive lock for data shared by the program's threads (device settings, the fix ring,
// handler lists, queues). Not waitable with other objects; the thread that holds it may take it
// again, and each Lock needs its Unlock. Usable with std::lock_guard.
#include <cstdint>
#include <mutex>

#include "platform/kernel/WinDef.h"

class CCriticalSection {
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;
    virtual ~CCriticalSection() = default;

    // The time-out is accepted and ignored, as the framework does: a critical section waits.
    bool Lock(uint32_t timeoutMs = INFINITE);
    bool Unlock();
    // Takes the lock only when no other thread holds it (the holder may take it again); true
    // when taken, and then it needs its Unlock.
    bool TryLock();

    void lock() { Lock(); }
    void unlock() { Unlock(); }
    bool try_lock() { return TryLock(); }

private:
    std::recursive_mutex m_mutex;
};
