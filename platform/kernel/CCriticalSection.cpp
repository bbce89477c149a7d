/*
 * Maps the framework's lock calls onto a recursive mutex; Lock always waits and returns true.
 */
#include "platform/kernel/CCriticalSection.h"

bool CCriticalSection::Lock(uint32_t)
{
    m_mutex.lock();
    return true;
}

bool CCriticalSection::Unlock()
{
    m_mutex.unlock();
    return true;
}

bool CCriticalSection::TryLock()
{
    return m_mutex.try_lock();
}
