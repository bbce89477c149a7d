/*
 * SetEvent raises the signalled flag under the shared kernel lock and calls WakeWaiters; when a
 * waiter acquires an automatic-reset event, Acquire clears the flag again.
 */
#include "platform/kernel/CEvent.h"

CEvent::CEvent(bool initiallyOwn, bool manualReset, const char*)
    : m_manualReset(manualReset), m_signalled(initiallyOwn)
{
}

bool CEvent::SetEvent()
{
    std::lock_guard<std::mutex> lock(KernelLock());
    m_signalled = true;
    WakeWaiters();
    return true;
}

bool CEvent::ResetEvent()
{
    std::lock_guard<std::mutex> lock(KernelLock());
    m_signalled = false;
    return true;
}

bool CEvent::IsSignalledFor(uint32_t) const
{
    return m_signalled;
}

void CEvent::Acquire(uint32_t)
{
    if (!m_manualReset)
        m_signalled = false;
}
