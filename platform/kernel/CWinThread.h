#pragma once
// Worker threads as the framework starts them: optionally created suspended, with a priority
// (best effort on Linux: a refused change is ignored, nothing depends on it), deleting their
// own object when they end unless told not to, with an exit code, and waitable through
// m_hThread until the object is deleted.
#include <cstdint>
#include <memory>

#include "platform/kernel/KernelObject.h"

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

constexpr uint32_t CREATE_SUSPENDED = 0x4;
constexpr uint32_t STILL_ACTIVE = 259;

using AFX_THREADPROC = uint32_t (*)(void* param);

class CWinThread {
public:
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;
    // Deleting the object of a thread that never ran makes sure it never will.
    virtual ~CWinThread();

    // The suspend count before the call; a thread created suspended starts when it reaches 0.
    uint32_t ResumeThread();
    bool SetThreadPriority(int priority);
    int GetThreadPriority() const;

    // Whether the thread deletes this object when its procedure returns. Set it before
    // resuming a suspended thread, or the thread may already be gone.
    bool m_bAutoDelete = true;
    HANDLE m_hThread = nullptr;
    uint32_t m_nThreadID = 0;

    // The waitable state shared by the thread and this object (m_hThread points at it).
    struct Control;

private:
    friend CWinThread* AfxBeginThread(AFX_THREADPROC, void*, int, uint32_t, uint32_t);
    CWinThread();
    static void Run(std::shared_ptr<Control> control);

    std::shared_ptr<Control> m_control;
};

// Starts proc(param) on a new thread; nullptr when no thread could be made.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, void* param,
                           int priority = THREAD_PRIORITY_NORMAL, uint32_t stackSize = 0,
                           uint32_t createFlags = 0);

// STILL_ACTIVE while the thread runs, then its procedure's result.
bool GetExitCodeThread(HANDLE thread, uint32_t* exitCode);

// The system's id of the calling thread; never 0.
uint32_t GetCurrentThreadId();

namespace plat {
// Applies a Windows priority to the calling thread, best effort.
void ApplyThreadPriority(int priority);
// The priority the calling thread last applied (normal until it applies one).
int CurrentThreadPriority();
}
