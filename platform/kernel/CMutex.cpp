/*
 * Implements the recursive mutex over one Shared state per name, or a private one when unnamed.
 * Ownership is an owner thread id plus a depth. Release and the take at construction run under
 * KernelLock.
 */
#include "platform/kernel/CMutex.h"

#include "platform/kernel/CWinThread.h"
#include "platform/kernel/NamedClaim.h"
#include "platform/kernel/WinError.h"

CMutex::CMutex(bool initiallyOwn, const char* name)
{
    bool existed = false;
    if (name && *name) {
        m_claim = plat::NamedClaim::Claim(name, existed);
        // sharedLock makes the find-or-create step atomic, so two mutexes claiming one name at the
        // same moment end up holding the same Shared object.
        std::lock_guard<std::mutex> lock(m_claim->sharedLock);
        if (!m_claim->shared)
            m_claim->shared = std::make_shared<Shared>();
        m_shared = std::static_pointer_cast<Shared>(m_claim->shared);
    } else {
        m_shared = std::make_shared<Shared>();
    }
    m_hObject = m_shared.get();
    // When the name was already claimed, the new mutex does not take ownership, even if
    // initiallyOwn asks for it.
    if (initiallyOwn && !existed) {
        std::lock_guard<std::mutex> lock(KernelLock());
        m_shared->Acquire(GetCurrentThreadId());
    }
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
}

CMutex::~CMutex() = default;

bool CMutex::Unlock()
{
    return m_shared->Release(GetCurrentThreadId());
}

bool CMutex::IsSignalledFor(uint32_t threadId) const
{
    return m_shared->IsSignalledFor(threadId);
}

void CMutex::Acquire(uint32_t threadId)
{
    m_shared->Acquire(threadId);
}

bool CMutex::Shared::Release(uint32_t threadId)
{
    std::lock_guard<std::mutex> lock(KernelLock());
    // A free mutex (depth 0) and one held by another thread both fail here, and nothing changes.
    if (m_depth == 0 || m_owner != threadId)
        return plat::Fail(ERROR_NOT_OWNER);
    if (--m_depth == 0)
        m_owner = 0;
    WakeWaiters();
    return true;
}

bool CMutex::Shared::IsSignalledFor(uint32_t threadId) const
{
    // The owner may take the mutex again; that is what makes it recursive.
    return m_depth == 0 || m_owner == threadId;
}

void CMutex::Shared::Acquire(uint32_t threadId)
{
    m_owner = threadId;
    ++m_depth;
}
