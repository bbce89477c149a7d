#pragma once
// Wakes a peer's thread out of its poll: other threads signal, the thread polls Fd() beside its
// line and drains the event when it fired.
#include <mutex>
#include <thread>

namespace peers {

class WakeEvent {
public:
    // Throws std::runtime_error when the system gives no event.
    WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;
    ~WakeEvent();

    void Signal() const;
    void Drain() const;
    int Fd() const { return m_fd; }

private:
    int m_fd = -1;
};

// Sets stop under the lock, wakes the thread that polls wake and waits for it to end.
void StopPeerThread(std::mutex& mutex, bool& stop, const WakeEvent& wake, std::thread& thread);

}  // namespace peers
