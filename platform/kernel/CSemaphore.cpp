#include "platform/kernel/CSemaphore.h"

#include <chrono>

CSemaphore::CSemaphore(long initialCount, long maxCount)
    : m_count(initialCount), m_max(maxCount)
{
}

bool CSemaphore::Lock(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    auto available = [this] { return m_count > 0; };
    if (timeoutMs == INFINITE)
        m_cv.wait(lock, available);
    else if (!m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), available))
        return false;
    --m_count;
    return true;
}

bool CSemaphore::Unlock(long count, long* previousCount)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (count <= 0 || m_count + count > m_max)
            return false;
        if (previousCount)
            *previousCount = m_count;
        m_count += count;
    }
    m_cv.notify_all();
    return true;
}
