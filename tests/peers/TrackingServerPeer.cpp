#include "tests/peers/TrackingServerPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace peers {

namespace {

// SO_LINGER on with a zero timeout makes close send a reset instead of an orderly shutdown, so the
// sender's next write fails.
void CloseWithReset(int fd)
{
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
    ::close(fd);
}

}  // namespace

// Stands up a loopback TCP sink that only reads. The constructor binds a port the kernel picks and
// starts one thread. That thread alone polls, accepts, reads and closes connections. Other threads
// set request flags under m_lock and write a byte to a self-pipe to wake it. Drop and
// stop-listening calls block until the thread has cleared their flag. Reading either follows poll,
// stops entirely (hold), or takes a fixed slice per connection on a timer (trickle). Every pass
// appends to one shared buffer and notifies the waiters.
TrackingServerPeer::TrackingServerPeer()
{
    // A non-blocking pipe means Wake never blocks, and the drain loop in Run stops once the pipe
    // is empty.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("tracking peer: no pipe");
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // sin_port stays zero, so bind takes any free port. getsockname then reads back which one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listen, 8) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // The destructor does not run after a throw, so whatever was opened is closed here.
        if (m_listen >= 0)
            ::close(m_listen);
        ::close(m_wake[0]);
        ::close(m_wake[1]);
        throw std::runtime_error("tracking peer: no loopback port");
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Run(); });
}

TrackingServerPeer::~TrackingServerPeer()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_quit = true;
    }
    Wake();
    m_thread.join();
    // The thread has been joined, so nothing else touches m_open any more.
    for (int fd : m_open)
        ::close(fd);
    if (m_listen >= 0)
        ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TrackingServerPeer::Wake()
{
    const char byte = 1;
    // A failed write is ignored. A full pipe already holds a pending wake.
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
}

void TrackingServerPeer::Run()
{
    using Clock = std::chrono::steady_clock;
    std::vector<pollfd> fds;
    Clock::time_point nextTrickle = Clock::now();
    for (;;) {
        // With no trickle, the poll waits without limit until a socket or the wake pipe is ready.
        int waitMs = -1;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_quit)
                return;
            // Resets happen on the thread so that m_open is changed only here while the thread
            // runs.
            if (m_dropRequested) {
                for (int fd : m_open)
                    CloseWithReset(fd);
                m_open.clear();
                m_dropRequested = false;
                m_changed.notify_all();
            }
            if (m_stopListeningRequested) {
                if (m_listen >= 0)
                    ::close(m_listen);
                m_listen = -1;
                m_stopListeningRequested = false;
                m_changed.notify_all();
            }
            fds.clear();
            fds.push_back({m_wake[0], POLLIN, 0});
            if (m_listen >= 0)
                fds.push_back({m_listen, POLLIN, 0});
            // While trickling, connections are not polled. The timeout alone paces the reads.
            if (m_trickleBytes > 0 && !m_holdReading) {
                // The connections are read on the trickle's clock, not when data waits.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(nextTrickle - Clock::now()).count();
                waitMs = left > 0 ? static_cast<int>(left) : 0;
            } else if (!m_holdReading) {
                // While reading is held, connections are left out of the poll, so their data stays
                // in kernel buffers until they fill.
                for (int fd : m_open)
                    fds.push_back({fd, POLLIN, 0});
            }
        }
        // An interrupted poll is retried. Any other failure ends the thread.
        if (::poll(fds.data(), fds.size(), waitMs) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        char drain[64];
        while (::read(m_wake[0], drain, sizeof(drain)) > 0) {
        }
        std::lock_guard<std::mutex> lock(m_lock);
        // One tick takes at most min(4096, m_trickleBytes) bytes from each connection. For
        // example, ReadSlowly(10, 50) lets each connection give up to 10 bytes every 50 ms.
        if (m_trickleBytes > 0 && !m_holdReading && Clock::now() >= nextTrickle) {
            nextTrickle = Clock::now() + std::chrono::milliseconds(m_trickleMs);
            for (size_t i = 0; i < m_open.size();) {
                uint8_t buffer[4096];
                const ssize_t n =
                    ::recv(m_open[i], buffer, std::min(sizeof(buffer), m_trickleBytes), MSG_DONTWAIT);
                if (n > 0) {
                    m_received.insert(m_received.end(), buffer, buffer + n);
                } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                    ::close(m_open[i]);
                    // i is not advanced after an erase, because the next connection has moved into
                    // slot i.
                    m_open.erase(m_open.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                ++i;
            }
        }
        for (const pollfd& p : fds) {
            // Descriptors with no event are skipped. So is the wake pipe, which was already
            // drained.
            if (p.fd == m_wake[0] || !p.revents)
                continue;
            if (p.fd == m_listen) {
                const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    m_open.push_back(fd);
                    // m_connections counts every accept ever made. OpenConnections counts those
                    // still open.
                    ++m_connections;
                }
                continue;
            }
            uint8_t buffer[4096];
            const ssize_t n = ::read(p.fd, buffer, sizeof(buffer));
            if (n > 0) {
                m_received.insert(m_received.end(), buffer, buffer + n);
            } else if (n == 0 || errno != EINTR) {
                ::close(p.fd);
                std::erase(m_open, p.fd);
            }
        }
        // Notified on every pass, so each waiter rechecks its condition after any change.
        m_changed.notify_all();
    }
}

void TrackingServerPeer::HoldReading(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_holdReading = hold;
    }
    Wake();
}

void TrackingServerPeer::ReadSlowly(size_t bytes, int everyMs)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Zero bytes ends trickling, and connections are polled again on the next pass.
        m_trickleBytes = bytes;
        m_trickleMs = everyMs;
    }
    Wake();
}

std::vector<uint8_t> TrackingServerPeer::Received()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

int TrackingServerPeer::Connections()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_connections;
}

int TrackingServerPeer::OpenConnections()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_open.size());
}

bool TrackingServerPeer::WaitForBytes(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= count; });
}

bool TrackingServerPeer::WaitForConnections(int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_connections >= count; });
}

void TrackingServerPeer::DropConnections()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_dropRequested = true;
    Wake();
    // Returns only after the thread has reset every connection and cleared the flag.
    m_changed.wait(lock, [&] { return !m_dropRequested; });
}

void TrackingServerPeer::StopListening()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_stopListeningRequested = true;
    Wake();
    // Returns once the listening socket is closed, so any connect after this call is refused.
    m_changed.wait(lock, [&] { return !m_stopListeningRequested; });
}

}  // namespace peers
