/*
 * Starts worker threads and tracks them. AfxBeginThread builds a shared Control, starts Run on a
 * detached std::thread and waits for it to report its id. Run then waits at the gate until the
 * suspend count is 0 or the thread is cancelled. KernelLock guards every field of Control, and
 * gate is the condition variable used for starting and resuming. The Control outlives whichever
 * ends first, the thread or its CWinThread.
 */
#include "platform/kernel/CWinThread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include "platform/kernel/WinError.h"

namespace {

// Windows priorities as nice values; raising above normal needs a privilege the cockpit
// installation grants and development machines usually do not.
int NiceFor(int priority)
{
    // The thresholds catch values between the named levels. For example, 5 falls into the HIGHEST
    // band and gets -10, and IDLE (-15) falls below LOWEST and gets 19.
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL)
        return -15;
    if (priority >= THREAD_PRIORITY_HIGHEST)
        return -10;
    if (priority >= THREAD_PRIORITY_ABOVE_NORMAL)
        return -5;
    if (priority >= THREAD_PRIORITY_NORMAL)
        return 0;
    if (priority >= THREAD_PRIORITY_BELOW_NORMAL)
        return 5;
    if (priority >= THREAD_PRIORITY_LOWEST)
        return 10;
    return 19;
}

}  // namespace

// What the thread and its object share; it outlives whichever of them ends first.
struct CWinThread::Control : plat::Waitable {
    AFX_THREADPROC proc = nullptr;
    void* param = nullptr;
    CWinThread* owner = nullptr;  // cleared when the object is deleted first
    uint32_t suspendCount = 0;
    bool cancelled = false;
    bool finished = false;
    uint32_t exitCode = STILL_ACTIVE;
    uint32_t threadId = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    std::condition_variable gate;

    bool IsSignalledFor(uint32_t) const override { return finished; }
    void Acquire(uint32_t) override {}
    using plat::Waitable::KernelLock;
    using plat::Waitable::WakeWaiters;
};

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (!m_control)
        return;
    std::lock_guard<std::mutex> lock(Control::KernelLock());
    // With owner cleared, Run will not delete this object again. A thread that is still held at
    // the gate is cancelled, so its procedure never runs.
    m_control->owner = nullptr;
    if (m_control->suspendCount > 0) {
        m_control->cancelled = true;
        m_control->gate.notify_all();
    }
}

void CWinThread::Run(std::shared_ptr<Control> control)
{
    {
        std::unique_lock<std::mutex> lock(Control::KernelLock());
        // The id is non-zero, and that is what AfxBeginThread waits for.
        control->threadId = GetCurrentThreadId();
        control->gate.notify_all();
        control->gate.wait(lock, [&] { return control->suspendCount == 0 || control->cancelled; });
        if (control->cancelled) {
            // A cancelled thread finishes without running proc, and its exit code stays
            // STILL_ACTIVE.
            control->finished = true;
            control->WakeWaiters();
            return;
        }
    }
    // The priority is applied here because a change made while the thread was held was only
    // stored.
    plat::ApplyThreadPriority(control->priority);
    // The procedure runs outside KernelLock, so other threads can wait on it, resume it or change
    // its priority meanwhile.
    const uint32_t code = control->proc(control->param);

    CWinThread* toDelete = nullptr;
    {
        std::lock_guard<std::mutex> lock(Control::KernelLock());
        control->exitCode = code;
        control->finished = true;
        control->WakeWaiters();
        if (control->owner && control->owner->m_bAutoDelete) {
            toDelete = control->owner;
            control->owner = nullptr;
        }
    }
    // The deletion happens after the lock is released, because the destructor takes KernelLock.
    // Resetting m_control first makes the destructor return at once.
    if (toDelete) {
        toDelete->m_control.reset();  // nothing left to cancel
        delete toDelete;
    }
}

uint32_t CWinThread::ResumeThread()
{
    std::lock_guard<std::mutex> lock(Control::KernelLock());
    const uint32_t previous = m_control->suspendCount;
    // A count of 0 stays 0. The gate is notified only when the count reaches 0.
    if (previous > 0 && --m_control->suspendCount == 0)
        m_control->gate.notify_all();
    return previous;
}

bool CWinThread::SetThreadPriority(int priority)
{
    std::lock_guard<std::mutex> lock(Control::KernelLock());
    m_control->priority = priority;
    // The priority is applied at once only to a running thread; otherwise Run applies the stored
    // value when it starts. A refused setpriority is ignored, and the result is always true.
    if (!m_control->finished && m_control->suspendCount == 0)
        setpriority(PRIO_PROCESS, static_cast<id_t>(m_control->threadId), NiceFor(priority));
    return true;
}

int CWinThread::GetThreadPriority() const
{
    std::lock_guard<std::mutex> lock(Control::KernelLock());
    return m_control->priority;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param, int priority, uint32_t,
                           uint32_t createFlags)
{
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto control = std::make_shared<CWinThread::Control>();
    control->proc = proc;
    control->param = param;
    control->priority = priority;
    control->suspendCount = (createFlags & CREATE_SUSPENDED) ? 1 : 0;
    // Held back until the object is complete, even when not created suspended.
    control->suspendCount += 1;

    auto* thread = new CWinThread;
    thread->m_control = control;
    control->owner = thread;
    thread->m_hThread = control.get();
    try {
        // std::thread throws std::system_error when no thread can be started.
        std::thread(&CWinThread::Run, control).detach();
    } catch (const std::system_error&) {
        delete thread;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(CWinThread::Control::KernelLock());
    control->gate.wait(lock, [&] { return control->threadId != 0; });
    thread->m_nThreadID = control->threadId;
    if (--control->suspendCount == 0)
        control->gate.notify_all();
    return thread;
}

bool GetExitCodeThread(HANDLE thread, uint32_t* exitCode)
{
    // Only a handle pointing at a thread's Control passes the cast. A null or foreign handle
    // fails, and so does a null exitCode.
    auto* control = dynamic_cast<CWinThread::Control*>(thread);
    if (!control || !exitCode)
        return plat::Fail(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> lock(CWinThread::Control::KernelLock());
    *exitCode = control->exitCode;
    return true;
}

uint32_t GetCurrentThreadId()
{
    // The kernel thread id is fetched once per thread and cached; it is the id that setpriority is
    // given.
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

namespace plat {

namespace {
thread_local int t_priority = THREAD_PRIORITY_NORMAL;
}

void ApplyThreadPriority(int priority)
{
    // The value is recorded even when the nice change is refused.
    t_priority = priority;
    setpriority(PRIO_PROCESS, static_cast<id_t>(GetCurrentThreadId()), NiceFor(priority));
}

}  // namespace plat

namespace plat {

int CurrentThreadPriority()
{
    return t_priority;
}

}  // namespace plat
