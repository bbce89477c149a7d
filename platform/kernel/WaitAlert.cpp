#include "platform/kernel/WaitAlert.h"

#include <chrono>

#include "platform/kernel/WinDef.h"

namespace plat {

void WaitAlert::Raise()
{
    // Set before the waker runs: a waiter checks the flag under its own lock, which the
    // waker takes, so the raise cannot fall between its check and its sleep.
    m_raised.store(true);
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_waker)
        m_waker();
    m_cv.notify_all();
}

void WaitAlert::SetWaker(std::function<void()> waker)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_waker = std::move(waker);
}

bool WaitAlert::WaitFor(uint32_t timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    auto raised = [this] { return m_raised.load(); };
    if (timeoutMs == INFINITE) {
        m_cv.wait(lock, raised);
        return true;
    }
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), raised);
}

}  // namespace plat
