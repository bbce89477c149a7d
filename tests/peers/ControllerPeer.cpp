#include "tests/peers/ControllerPeer.h"

// termios2 comes from the kernel headers, which clash with <termios.h>.
#include <asm/termbits.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "flow/SEncrypt.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/serial/SerialPort.h"

namespace peers {

namespace {

// A unit that never ends (garbage, a lost line end) is cut here.
constexpr size_t kMaxUnit = 1024;
constexpr size_t kMaxRecord = 512;
// What the reading side of a pseudo-terminal holds before the rest waits on the line.
constexpr int kReadBufferFull = 4000;

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

ControllerPeer::ControllerPeer(int port) : m_com(port, m_pty.SlavePath())
{
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0)
        throw std::runtime_error("controller peer: eventfd failed");
    m_thread = std::thread([this] { Run(); });
}

ControllerPeer::~ControllerPeer()
{
    HangUp();
    close(m_wake);
}

void ControllerPeer::HangUp()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    m_pty.Close();
}

void ControllerPeer::Wake() const
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = write(m_wake, &one, sizeof one);
}

void ControllerPeer::Stall()
{
    {
        std::lock_guard lock(m_mutex);
        m_stalled = true;
    }
    Wake();
}

void ControllerPeer::Resume()
{
    {
        std::lock_guard lock(m_mutex);
        m_stalled = false;
    }
    Wake();
}

void ControllerPeer::FillLine()
{
    const std::string chunk(256, kFiller);
    auto fill = [&] {
        for (;;) {
            const ssize_t n = write(m_pty.HeldSlave(), chunk.data(), chunk.size());
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_fillerLeft += static_cast<size_t>(n);
            } else if (!(n < 0 && errno == EINTR)) {
                return;  // EAGAIN: no room now
            }
        }
    };
    // The kernel moves what was written into the reading side's buffer a little later, which
    // frees room on the line again: the line is full for good once that buffer is full too.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        fill();
        int queued = 0;
        if (ioctl(m_pty.Master(), FIONREAD, &queued) != 0 || queued >= kReadBufferFull ||
            std::chrono::steady_clock::now() > until)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void ControllerPeer::SetReadPace(size_t bytes, std::chrono::milliseconds interval)
{
    {
        std::lock_guard lock(m_mutex);
        m_paceBytes = bytes;
        m_paceInterval = interval;
    }
    Wake();
}

std::vector<ControllerUnit> ControllerPeer::Units() const
{
    std::lock_guard lock(m_mutex);
    return m_units;
}

std::vector<std::string> ControllerPeer::Texts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> texts;
    for (const ControllerUnit& u : m_units)
        texts.push_back(u.text);
    return texts;
}

bool ControllerPeer::WaitForUnits(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_units.size() >= count; });
}

std::string ControllerPeer::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::optional<bool> ControllerPeer::Rts() const
{
    return plat::RecordedRtsLevel(DevicePath());
}

// The master side of a pseudo-terminal reports the settings of its slave, which the port under
// test sets: so a test sees the rate each unit was sent at.
uint32_t ControllerPeer::PortBaud() const
{
    termios2 t{};
    return ioctl(m_pty.Master(), TCGETS2, &t) == 0 ? t.c_ospeed : 0;
}

void ControllerPeer::Emit(ControllerUnitKind kind)
{
    ControllerUnit unit;
    unit.kind = kind;
    unit.text = std::move(m_unit);
    unit.baud = PortBaud();
    unit.tick = GetTickCount();
    m_unit.clear();
    m_framing = Framing::Undecided;
    m_expected = 0;
    if (kind != ControllerUnitKind::Record) {
        // A scrambled line has its start index first and the high bit set in every character
        // up to its line end; a plain line never has the high bit in its second character.
        if (unit.text.size() > 3 && (static_cast<uint8_t>(unit.text[1]) & 0x80)) {
            SEncrypt::Unscramble(unit.text.data(), static_cast<int>(unit.text.size()));
            unit.text[0] = ' ';  // the start index stands where the sentence had its blank
            unit.scrambled = true;
        }
        unit.kind = EndsWith(unit.text, "\r\n") ? ControllerUnitKind::Sentence : ControllerUnitKind::Text;
    }
    m_units.push_back(std::move(unit));
}

void ControllerPeer::OnByte(uint8_t b)
{
    // The filler arrives whole before anything written after it, between units.
    if (m_fillerLeft > 0 && m_unit.empty() && b == static_cast<uint8_t>(kFiller)) {
        --m_fillerLeft;
        return;
    }
    m_unit.push_back(static_cast<char>(b));
    const size_t n = m_unit.size();
    if (n == 1)
        return;  // the first byte alone tells nothing: a scrambled line may begin with any
    if (m_framing == Framing::Undecided) {
        const auto first = static_cast<uint8_t>(m_unit[0]);
        if ((first == 0xA5 && b == 0x11) || (first == 0xA6 && b == 0x23))
            m_framing = Framing::GateRecord;
        else if (first == 0xAA && b < 0x80)
            m_framing = Framing::Packet;
        else
            m_framing = Framing::Line;
    }
    switch (m_framing) {
    case Framing::GateRecord:
        if (n == 5) {
            const size_t length = static_cast<uint8_t>(m_unit[3]) | static_cast<uint8_t>(m_unit[4]) << 8;
            m_expected = std::clamp<size_t>(length, 6, kMaxRecord);
        }
        if (n >= 5 && n >= m_expected)
            Emit(ControllerUnitKind::Record);
        return;
    case Framing::Packet:
        if (n == 3)
            Emit(ControllerUnitKind::Record);
        return;
    default:
        if (b == '\n' || n >= kMaxUnit)
            Emit(ControllerUnitKind::Text);
        return;
    }
}

void ControllerPeer::OnBytes(const uint8_t* bytes, size_t count)
{
    m_received.append(reinterpret_cast<const char*>(bytes), count);
    for (size_t i = 0; i < count; ++i)
        OnByte(bytes[i]);
}

void ControllerPeer::Run()
{
    uint8_t buffer[512];
    for (;;) {
        bool stalled;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            stalled = m_stalled;
        }
        pollfd fds[2] = {{m_pty.Master(), static_cast<short>(stalled ? 0 : POLLIN), 0}, {m_wake, POLLIN, 0}};
        poll(fds, 2, -1);
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] const ssize_t n = read(m_wake, &count, sizeof count);
        }
        for (;;) {
            std::chrono::milliseconds interval;
            size_t pace;
            {
                // The read is made under the lock, so once Stall has returned nothing more is
                // taken off the line.
                std::lock_guard lock(m_mutex);
                if (m_stop || m_stalled)
                    break;
                pace = std::min(m_paceBytes, sizeof buffer);
                interval = m_paceInterval;
                const ssize_t n = read(m_pty.Master(), buffer, pace > 0 ? pace : sizeof buffer);
                if (n <= 0)
                    break;
                OnBytes(buffer, static_cast<size_t>(n));
                m_changed.notify_all();
            }
            if (pace > 0) {
                // A slow reader: the next bytes only after the interval (a wake-up cuts it short).
                pollfd wake{m_wake, POLLIN, 0};
                poll(&wake, 1, static_cast<int>(interval.count()));
            }
        }
    }
}

}  // namespace peers
