/*
 * Runs the message queue of one user-interface thread. Other threads add posted messages, raw
 * input, quit requests and synchronous sends under m_mutex, then raise m_arrivals and wake the
 * owner. The owner's Get handles incoming sends first. It then returns posted entries in order,
 * turning raw input into a message for a window as each one is taken, then a pending quit, then
 * WM_PAINT, then a due timer, and otherwise waits. The timers are used without the lock, so only
 * the owner thread may touch them. When the thread ends, a thread-local Closer marks the queue
 * closed and releases any senders still waiting.
 */
#include "platform/ui/ThreadQueue.h"

#include <algorithm>

#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace plat {

namespace {

// Each thread's own queue: Current creates it on first use, while CurrentIfAny only reads it and
// returns null on a thread that never called Current.
thread_local std::shared_ptr<ThreadQueue> t_queue;

// Windows' smallest timer period.
constexpr uint32_t kMinTimerMs = 10;

// Ticks wrap after 49.7 days: a due time is compared by the signed difference.
int32_t MsUntil(uint32_t due, uint32_t now)
{
    // Example: due 5 with now 0xFFFFFFF0, just before the wrap, gives 21 as a uint32, which is
    // read as 21 ms ahead rather than far in the past.
    return static_cast<int32_t>(due - now);
}

}  // namespace

ThreadQueue::ThreadQueue() : m_thread(std::this_thread::get_id()) {}

ThreadQueue::~ThreadQueue() = default;

std::shared_ptr<ThreadQueue> ThreadQueue::Current()
{
    if (!t_queue) {
        t_queue = std::make_shared<ThreadQueue>();
        // When the thread ends, nobody will answer: release the waiting senders.
        struct Closer {
            ~Closer()
            {
                if (!t_queue)
                    return;
                // Senders are moved out under the queue lock and signalled only after it is
                // released, so the queue lock is never held while a sender's own mutex is taken.
                std::deque<std::shared_ptr<PendingSend>> sends;
                {
                    std::lock_guard<std::mutex> lock(t_queue->m_mutex);
                    // After this, Post returns false and SendAndWait returns 0 without waiting.
                    t_queue->m_closed = true;
                    sends.swap(t_queue->m_sends);
                }
                for (auto& s : sends) {
                    std::lock_guard<std::mutex> l(s->mutex);
                    // A sender released here sees done with result still 0.
                    s->done = true;
                    s->cv.notify_all();
                }
            }
        };
        thread_local Closer closer;
        (void)closer;
    }
    return t_queue;
}

ThreadQueue* ThreadQueue::CurrentIfAny()
{
    return t_queue.get();
}

void ThreadQueue::StampMessage(MSG* m) const
{
    m->time = NowMs();
    // The cursor is read from the desktop only on the owner thread once the backend runs;
    // otherwise pt keeps the value the caller gave.
    if (backend::Started() && IsOwnerThread())
        m->pt = TheDesktop().cursor;
}

void ThreadQueue::Wake()
{
    m_cv.notify_all();
    // m_cv only ends the condition-variable wait. A screen thread blocks inside
    // backend::WaitForEvents instead, so the backend must be woken too.
    if (backend::Started())
        backend::Wake();
}

bool ThreadQueue::Post(const MSG& msg)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return false;
        QueueEntry e;
        e.msg = msg;
        // Stamped when it arrives. PostFront keeps the caller's time and neither raises Arrivals
        // nor wakes the owner, so its entry is seen only at the owner's next Get.
        e.msg.time = NowMs();
        m_posted.push_back(e);
    }
    m_arrivals.Raise();
    Wake();
    return true;
}

void ThreadQueue::PostFront(const MSG& msg)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QueueEntry e;
    e.msg = msg;
    m_posted.push_front(e);
}

void ThreadQueue::PostInput(const MSG& raw)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QueueEntry e;
        e.msg = raw;
        // The window is chosen later, in Get. ForgetWindow also keeps entries marked as raw input.
        e.rawInput = true;
        m_posted.push_back(e);
    }
    m_arrivals.Raise();
    Wake();
}

void ThreadQueue::Quit(int exitCode)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second Quit before the first is taken overwrites the code, so at most one WM_QUIT is
        // pending.
        m_quit = true;
        m_quitCode = exitCode;
    }
    m_arrivals.Raise();
    Wake();
}

LRESULT ThreadQueue::SendAndWait(HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    auto send = std::make_shared<PendingSend>();
    send->hwnd = hwnd;
    send->msg = msg;
    send->wParam = wParam;
    send->lParam = lParam;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed)
            return 0;
        m_sends.push_back(send);
    }
    m_arrivals.Raise();
    Wake();
    // A sender with its own queue keeps answering messages sent to it meanwhile, so two
    // user-interface threads sending to each other do not lock up.
    ThreadQueue* own = CurrentIfAny();
    std::unique_lock<std::mutex> lock(send->mutex);
    while (!send->done) {
        if (own) {
            // Wakes every 5 ms. Between waits it releases the send's lock and answers sends
            // addressed to this thread's own queue, so the owner can still set done.
            send->cv.wait_for(lock, std::chrono::milliseconds(5));
            if (send->done)
                break;
            lock.unlock();
            own->HandleIncomingSends();
            lock.lock();
        } else {
            // A thread without a queue simply blocks until the owner answers, or until
            // ForgetWindow or the Closer releases it.
            send->cv.wait(lock);
        }
    }
    return send->result;
}

void ThreadQueue::HandleIncomingSends()
{
    for (;;) {
        std::shared_ptr<PendingSend> send;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_sends.empty())
                return;
            send = m_sends.front();
            m_sends.pop_front();
        }
        // The window procedure runs with no lock held, so it can post or send without deadlocking
        // on m_mutex.
        LRESULT r = CallWindow(send->hwnd, send->msg, send->wParam, send->lParam);
        std::lock_guard<std::mutex> l(send->mutex);
        send->result = r;
        send->done = true;
        send->cv.notify_all();
    }
}

void ThreadQueue::ForgetWindow(HWND hwnd)
{
    std::deque<std::shared_ptr<PendingSend>> released;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Raw input is kept because its window has not been decided yet.
        m_posted.erase(std::remove_if(m_posted.begin(), m_posted.end(),
                                      [hwnd](const QueueEntry& e) { return !e.rawInput && e.msg.hwnd == hwnd; }),
                       m_posted.end());
        for (auto it = m_sends.begin(); it != m_sends.end();) {
            if ((*it)->hwnd == hwnd) {
                released.push_back(*it);
                it = m_sends.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& s : released) {
        std::lock_guard<std::mutex> l(s->mutex);
        s->done = true;
        s->cv.notify_all();
    }
    // Not locked, because only the owner thread uses m_timers.
    m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                   m_timers.end());
}

uintptr_t ThreadQueue::SetTimer(HWND hwnd, uintptr_t id, uint32_t elapseMs)
{
    // Example: 0 ms becomes 10 ms; INFINITE is lowered by one.
    uint32_t period = std::max(elapseMs, kMinTimerMs);
    if (period == INFINITE)
        period = INFINITE - 1;
    uint32_t due = NowMs() + period;
    // A second SetTimer with the same hwnd and id restarts the existing timer instead of adding
    // another.
    for (auto& t : m_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.periodMs = period;
            t.due = due;
            return id;
        }
    }
    m_timers.push_back(Timer{hwnd, id, period, due});
    return id;
}

bool ThreadQueue::KillTimer(HWND hwnd, uintptr_t id)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

bool ThreadQueue::TakeDueTimer(MSG* out, bool remove)
{
    uint32_t now = NowMs();
    Timer* best = nullptr;
    for (auto& t : m_timers) {
        // Picks the overdue timer that fell due first. Example: now 100 with timers due 90 and 95
        // picks 90, since MsUntil(90, 95) is -5.
        if (MsUntil(t.due, now) <= 0 && (!best || MsUntil(t.due, best->due) < 0))
            best = &t;
    }
    if (!best)
        return false;
    *out = MSG{};
    out->hwnd = best->hwnd;
    out->message = WM_TIMER;
    out->wParam = best->id;
    StampMessage(out);
    // One WM_TIMER however many periods passed; the next one a full period after this one.
    if (remove)
        best->due = now + best->periodMs;
    return true;
}

int ThreadQueue::MsUntilNextTimer() const
{
    if (m_timers.empty())
        return -1;
    uint32_t now = NowMs();
    int32_t next = MsUntil(m_timers.front().due, now);
    for (const auto& t : m_timers)
        next = std::min(next, MsUntil(t.due, now));
    // An overdue timer gives 0; a due time far ahead is capped at 2^30 ms.
    if (next <= 0)
        return 0;
    return std::min(next, int32_t{1} << 30);
}

void ThreadQueue::WaitForWork(int timeoutMs)
{
    // A timeout of -1 waits without limit; otherwise the wait ends early once a posted message, a
    // send or a quit is present.
    if (backend::Started() && backend::IsUiThread()) {
        backend::WaitForEvents(timeoutMs);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    auto ready = [this] { return !m_posted.empty() || !m_sends.empty() || m_quit; };
    if (timeoutMs < 0)
        m_cv.wait(lock, ready);
    else
        m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

void ThreadQueue::WaitAtMost(int ms)
{
    int t = MsUntilNextTimer();
    // Example: a timer due in 30 ms with ms 100 waits 30.
    WaitForWork(t < 0 ? ms : std::min(t, ms));
}

bool ThreadQueue::Get(MSG* out, bool wait, bool remove)
{
    // Because the alert is cleared first, anything posted during the scan raises it again and is
    // not lost to a waiter.
    m_arrivals.Clear();  // before looking, so what comes after is news
    bool polled = false;
    for (;;) {
        HandleIncomingSends();
        bool cooked = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_posted.empty()) {
                QueueEntry e = m_posted.front();
                if (e.rawInput) {
                    // Input is given its window when it is taken, as the pointer and focus stand then.
                    m_posted.pop_front();
                    lock.unlock();
                    // CookInput runs unlocked. If it gives no message, the entry is dropped and
                    // the scan goes on.
                    cooked = CookInput(e.msg, out);
                    lock.lock();
                    if (!cooked)
                        continue;
                    // On a peek, the cooked result is put back at the front as an ordinary entry,
                    // so the next Get returns it without cooking it again.
                    if (!remove) {
                        QueueEntry c;
                        c.msg = *out;
                        m_posted.push_front(c);
                    }
                    break;
                }
                // Thread messages with a null hwnd pass through; messages for destroyed windows
                // are dropped.
                if (e.msg.hwnd && !Find(e.msg.hwnd)) {
                    m_posted.pop_front();  // its window is gone
                    continue;
                }
                *out = e.msg;
                if (remove)
                    m_posted.pop_front();
                return true;
            }
            if (cooked)
                return true;
            // Quit is reported only once no posted message remains; a peek leaves it pending.
            if (m_quit) {
                *out = MSG{};
                out->message = WM_QUIT;
                out->wParam = static_cast<WPARAM>(m_quitCode);
                if (remove)
                    m_quit = false;
                return true;
            }
        }
        // Paint and timers are made only when nothing was posted, in that order.
        if (Window* w = NextToPaint(*this)) {
            *out = MSG{};
            out->hwnd = w->handle;
            out->message = WM_PAINT;
            StampMessage(out);
            return true;
        }
        if (TakeDueTimer(out, remove))
            return true;
        const bool screenThread = backend::Started() && IsOwnerThread() && backend::IsUiThread();
        if (screenThread)
            PresentIfDirty();
        if (!wait) {
            // A look that does not wait still takes in what the screen has delivered, once: a
            // wait that only peeks (a question waiting for its answer) must see the pilot's keys.
            if (!screenThread || polled)
                return false;
            // The backend is polled at most once per call, so a Get that does not wait still
            // returns.
            polled = true;
            backend::WaitForEvents(0);
            continue;
        }
        // With no timers this waits until work arrives.
        WaitForWork(MsUntilNextTimer());
    }
}

}  // namespace plat
