/*
 * Opens a pseudo-terminal master and also opens its slave, holding it open so the master stays
 * usable while the port under test opens and closes; the slave is put in raw mode at once. Writes
 * to the master are non-blocking, with a bounded wait for room through WaitForRoom. Close removes
 * the slave path from the COM port table before closing both sides.
 */
#include "tests/peers/PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/kernel/serial/ComPortTable.h"

namespace peers {

namespace {

// Adds the system's text for the current errno to the message.
[[noreturn]] void Throw(const char* what)
{
    throw std::runtime_error(std::string("pseudo-terminal: ") + what + ": " + std::strerror(errno));
}

}  // namespace

PtyPair::PtyPair()
{
    // Non-blocking, so a full or empty line never stalls the peer; O_NOCTTY keeps the terminal
    // from becoming the test's controlling terminal.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_master < 0)
        Throw("posix_openpt");
    char name[128];
    // The slave can be opened only after grantpt and unlockpt; if any step fails, the master is
    // closed before the throw.
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0 || ptsname_r(m_master, name, sizeof name) != 0) {
        close(m_master);
        Throw("unlock");
    }
    m_slavePath = name;
    m_slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slave < 0) {
        close(m_master);
        Throw("open slave");
    }
    // Raw from the start: a fresh slave echoes, which would hand the peer its own output back
    // before the port under test opens and sets the line itself.
    termios t{};
    // If tcgetattr fails, the slave keeps the system's default settings.
    if (tcgetattr(m_slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
    }
}

PtyPair::~PtyPair()
{
    Close();
}

void PtyPair::Close()
{
    // Before the number is free for another device: no port of ours may reach it after.
    if (m_master >= 0)
        plat::RetireComDevice(m_slavePath);
    // Both descriptors are reset to -1 and the table entry is removed only while the master is
    // open, so calling Close again, as the destructor does after an explicit Close, does nothing.
    if (m_slave >= 0)
        close(m_slave);
    if (m_master >= 0)
        close(m_master);
    m_slave = -1;
    m_master = -1;
}

// Retries after EINTR and waits for room after EAGAIN, under one deadline for the whole buffer.
// Any other error, a zero write or the deadline ends the loop, and the count written so far is
// returned: 300 of 500 bytes if room ran out.
size_t PtyPair::WriteToMaster(std::span<const uint8_t> bytes, std::chrono::milliseconds giveUp) const
{
    size_t done = 0;
    const auto end = std::chrono::steady_clock::now() + giveUp;
    while (done < bytes.size()) {
        const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN && WaitForRoom(end))
            continue;
        break;
    }
    return done;
}

size_t PtyPair::UnreadBySlave() const
{
    int waiting = 0;
    // FIONREAD on the slave counts the bytes waiting there, that is, bytes written to the master
    // and not yet read by the port. A failed ioctl counts as 0.
    return ioctl(m_slave, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<size_t>(waiting) : 0;
}

bool PtyPair::WaitForRoom(std::chrono::steady_clock::time_point deadline) const
{
    for (;;) {
        // Rounding up means a deadline 0.3 ms away still waits 1 ms instead of polling with 0.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd out{m_master, POLLOUT, 0};
        const int ready = poll(&out, 1, static_cast<int>(left));
        // A hang-up or error reported without POLLOUT counts as no room.
        if (ready > 0)
            return (out.revents & POLLOUT) != 0;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

}  // namespace peers
