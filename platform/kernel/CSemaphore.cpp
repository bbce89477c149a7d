/*
 * Implements the count behind the waits. Unlock adds counts under KernelLock and wakes waiters; a
 * wait can take a count while it is positive.
 */
#include "platform/kernel/CSemaphore.h"

#include "platform/kernel/WinError.h"

CSemaphore::CSemaphore(long initialCount, long maxCount)
    : m_count(initialCount), m_max(maxCount)
{
}

bool CSemaphore::Unlock(long count, long* previousCount)
{
    std::lock_guard<std::mutex> lock(KernelLock());
    // Comparing against m_max - count avoids an overflowing sum. With max 1 and count 1, a count
    // of 0 becomes 1, while a count of 1 fails because 1 > 0.
    if (count <= 0 || m_count > m_max - count)
        return plat::Fail(ERROR_INVALID_PARAMETER);
    if (previousCount)
        *previousCount = m_count;
    m_count += count;
    WakeWaiters();
    return true;
}

bool CSemaphore::IsSignalledFor(uint32_t) const
{
    return m_count > 0;
}

void CSemaphore::Acquire(uint32_t)
{
    --m_count;
}
