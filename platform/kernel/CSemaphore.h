#pragma once
// A counting semaphore with millisecond time-outs, as the Windows kernel object: the program
// uses count 1 of 1 as a lock that can give up after a wait, and 0 of n as a signal that a
// thread has ended.
#include <cstdint>

#include "platform/kernel/KernelObject.h"

class CSemaphore : public CSyncObject {
public:
    explicit CSemaphore(long initialCount = 1, long maxCount = 1);

    // Takes one count, waiting up to timeoutMs (INFINITE waits forever). False on time-out.
    using CSyncObject::Lock;
    // Returns counts; false (nothing changed) when that would pass the maximum.
    bool Unlock(long count, long* previousCount = nullptr);
    bool Unlock() override { return Unlock(1); }

protected:
    bool IsSignalledFor(uint32_t threadId) const override;
    void Acquire(uint32_t threadId) override;

private:
    long m_count;
    long m_max;
};
