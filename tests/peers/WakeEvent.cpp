/*
 * Wraps a non-blocking, close-on-exec eventfd: Signal adds one to its counter and Drain reads it
 * back to zero. StopPeerThread uses the pair to end a thread that polls Fd().
 */
#include "tests/peers/WakeEvent.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace peers {

WakeEvent::WakeEvent() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_fd < 0)
        throw std::runtime_error("peer: eventfd failed");
}

WakeEvent::~WakeEvent()
{
    close(m_fd);
}

void WakeEvent::Signal() const
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_fd, &one, sizeof one);
}

void WakeEvent::Drain() const
{
    uint64_t count;
    [[maybe_unused]] const ssize_t n = read(m_fd, &count, sizeof count);
}

void StopPeerThread(std::mutex& mutex, bool& stop, const WakeEvent& wake, std::thread& thread)
{
    {
        std::lock_guard lock(mutex);
        stop = true;
    }
    // Signalling after the lock is released wakes a thread blocked in poll so it sees stop.
    // Without it, join could wait forever.
    wake.Signal();
    if (thread.joinable())
        thread.join();
}

}  // namespace peers
