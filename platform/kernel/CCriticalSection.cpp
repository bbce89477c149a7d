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
