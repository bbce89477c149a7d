#pragma once
// A counting semaphore with millisecond time-outs, as the Windows kernel object: the program
// uses count 1 of 1 as a lock that can give up after a wait.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/kernel/WinDef.h"

class CSemaphore {
public:
    explicit CSemaphore(long initialCount = 1, long maxCount = 1);
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;

    // Takes one count, waiting up to timeoutMs (INFINITE waits forever). False on time-out.
    bool Lock(uint32_t timeoutMs = INFINITE);
    // Returns counts; false (nothing changed) when that would pass the maximum.
    bool Unlock(long count = 1, long* previousCount = nullptr);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    long m_count;
    long m_max;
};
