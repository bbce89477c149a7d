#pragma once
// What lets another thread cut a thread's wait short: the message queue of a user-interface
// thread raises it when a message arrives, so a wait that also watches for messages ends. A
// wait in progress installs a waker, the way Raise reaches whatever that wait sleeps on.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace plat {

class WaitAlert {
public:
    // Any thread.
    void Raise();
    bool IsRaised() const { return m_raised.load(); }
    // The owner thread, when it has looked at what raised it.
    void Clear() { m_raised.store(false); }

    // Set before a wait starts and cleared (nullptr) after it ends; Raise calls it under this
    // object's lock, so the waker never runs after it was cleared. It must not call back here.
    void SetWaker(std::function<void()> waker);

    // Waits for Raise alone: true when raised, false when timeoutMs passed.
    bool WaitFor(uint32_t timeoutMs);

private:
    std::atomic<bool> m_raised{false};
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::function<void()> m_waker;
};

}  // namespace plat
