#pragma once
// Inside the window layer: the message queue of one user-interface thread. It holds the posted
// messages and raw input in arrival order, the messages sent from other threads and the window
// timers; WM_PAINT and WM_TIMER are made only when nothing else waits, as Windows does.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/WaitAlert.h"
#include "platform/ui/WinUser.h"

namespace plat {

struct PendingSend {
    HWND hwnd = nullptr;
    uint32_t msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    std::mutex mutex;
    std::condition_variable cv;
};

struct QueueEntry {
    MSG msg;
    bool rawInput = false;  // a key or pointer event still to be given its window
};

class ThreadQueue {
public:
    ThreadQueue();
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    // The calling thread's queue, made on first use.
    static std::shared_ptr<ThreadQueue> Current();
    static ThreadQueue* CurrentIfAny();

    bool IsOwnerThread() const { return std::this_thread::get_id() == m_thread; }

    // Any thread. False when the queue's thread has ended.
    bool Post(const MSG& msg);
    void PostFront(const MSG& msg);  // WM_CHAR made by TranslateMessage comes next
    void PostInput(const MSG& raw);
    void Quit(int exitCode);
    // From another thread: waits until the owner has handled the message.
    LRESULT SendAndWait(HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam);

    // Owner thread.
    bool Get(MSG* out, bool wait, bool remove);
    void HandleIncomingSends();
    void ForgetWindow(HWND hwnd);  // drops its posted messages and timers; releases its senders
    uintptr_t SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs);
    bool KillTimer(HWND hwnd, uintptr_t id);
    void Wake();
    // Blocks until something may have arrived, a timer falls due, or ms pass.
    void WaitAtMost(int ms);
    // Raised when a message arrives from anywhere, cleared when the owner looks at the queue:
    // what ends a wait that also watches for messages (MsgWaitForMultipleObjects).
    WaitAlert& Arrivals() { return m_arrivals; }

private:
    // Timers run on the message clock (the tick count, or the clock a test put in its place),
    // so a test steps them by moving its clock.
    struct Timer {
        HWND hwnd;
        uintptr_t id;
        uint32_t periodMs;
        uint32_t due;
    };

    bool TakeDueTimer(MSG* out, bool remove);
    void WaitForWork(int timeoutMs);
    int MsUntilNextTimer() const;
    void StampMessage(MSG* m) const;

    std::thread::id m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<QueueEntry> m_posted;
    std::deque<std::shared_ptr<PendingSend>> m_sends;
    bool m_quit = false;
    int m_quitCode = 0;
    bool m_closed = false;
    std::vector<Timer> m_timers;  // owner thread only
    WaitAlert m_arrivals;
};

}  // namespace plat
