/*
 * Runs a device that writes to a serial port unasked, over a pseudo-terminal. One thread loops.
 * Each pass it polls the master side and a wake event, discards whatever the port wrote, and
 * samples the slave's line settings, recording only changes. It then writes every injected byte
 * block in call order, followed by the periodic message once it is due. Counters for injected
 * blocks, messages and bytes are updated under one mutex, and every update notifies the waiting
 * test. Start must come after the derived constructor has set up NextMessage, and Stop before the
 * derived part is destroyed.
 */
#include "tests/peers/StreamPeer.h"

// termios2 comes from the kernel headers, which clash with <termios.h>.
#include <asm/termbits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

namespace peers {

namespace {

// How often the line settings are looked at while nothing else happens.
constexpr int kSettingsLookMs = 5;
// How long a write waits for room before the rest of that message is dropped.
constexpr auto kWriteGiveUp = std::chrono::milliseconds(100);

}  // namespace

std::string LineSettings::Text() const
{
    return std::to_string(baud) + " " + std::to_string(dataBits) + parity + std::to_string(stopBits);
}

StreamPeer::StreamPeer(double hz) : m_hz(hz), m_next(Clock::now()) {}

StreamPeer::~StreamPeer()
{
    Stop();
}

void StreamPeer::Start()
{
    // Sampled before the thread starts, so SettingsSeen's first entry is the pseudo-terminal's
    // own, before the port touches it.
    m_settings.push_back(ReadSettings());
    m_thread = std::thread([this] { Run(); });
}

void StreamPeer::Stop()
{
    StopPeerThread(m_mutex, m_stop, m_wake, m_thread);
}

void StreamPeer::HangUp()
{
    Stop();
    // The thread is stopped before the line closes, so it never polls or writes a closed
    // descriptor.
    m_pty.Close();
}

void StreamPeer::SetRate(double hz)
{
    {
        std::lock_guard lock(m_mutex);
        // A negative rate becomes 0, which means silence. Resetting m_next makes the next message
        // due at once.
        m_hz = std::max(hz, 0.0);
        m_next = Clock::now();
    }
    m_wake.Signal();
}

void StreamPeer::SendRaw(std::span<const uint8_t> bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_injected.emplace_back(bytes.begin(), bytes.end());
        // WaitUntilSent compares this count with the written count, so it covers every block
        // queued before the call.
        ++m_injectedCount;
    }
    m_wake.Signal();
}

void StreamPeer::SendRaw(std::string_view bytes)
{
    SendRaw(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

bool StreamPeer::WaitUntilSent(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_injectedWritten == m_injectedCount; });
}

uint64_t StreamPeer::MessagesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

bool StreamPeer::WaitForMessages(uint64_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_messages >= count; });
}

uint64_t StreamPeer::SentCount() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

std::vector<LineSettings> StreamPeer::SettingsSeen() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

bool StreamPeer::WaitForSettings(const LineSettings& settings, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // Only the latest setting counts. A setting that was seen but later changed again does not
    // satisfy the wait.
    return m_changed.wait_for(lock, limit, [&] { return !m_settings.empty() && m_settings.back() == settings; });
}

LineSettings ReadLineSettings(const PtyPair& pty)
{
    termios2 t{};
    // On failure the default LineSettings comes back: baud 0, parity '?'. This never equals a real
    // setting.
    if (ioctl(pty.Master(), TCGETS2, &t) != 0)
        return {};
    LineSettings s;
    s.baud = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5: s.dataBits = 5; break;
    case CS6: s.dataBits = 6; break;
    case CS7: s.dataBits = 7; break;
    default: s.dataBits = 8; break;
    }
    // PARODD only matters when PARENB is set. Without it the parity is 'N' whatever PARODD says.
    s.parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    s.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    return s;
}

void PresetLineRate(const PtyPair& pty, uint32_t baud)
{
    termios2 t{};
    if (ioctl(pty.HeldSlave(), TCGETS2, &t) == 0) {
        // Clearing the CBAUD and CIBAUD bits and setting BOTHER makes the kernel take c_ospeed and
        // c_ispeed as an arbitrary rate.
        t.c_cflag = (t.c_cflag & ~tcflag_t(CBAUD | CIBAUD)) | BOTHER;
        t.c_ospeed = t.c_ispeed = baud;
        ioctl(pty.HeldSlave(), TCSETS2, &t);
    }
}

LineSettings StreamPeer::ReadSettings() const
{
    return ReadLineSettings(m_pty);
}

void StreamPeer::WriteAll(const Bytes& bytes)
{
    // Only bytes actually written count toward SentCount. The rest of a block is dropped after
    // kWriteGiveUp.
    const size_t done = m_pty.WriteToMaster(bytes, kWriteGiveUp);
    std::lock_guard lock(m_mutex);
    m_sent += done;
}

void StreamPeer::Run()
{
    for (;;) {
        // With nothing to send, the loop still wakes every 5 ms, so a settings change is recorded
        // within about that time.
        int waitMs = kSettingsLookMs;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            if (!m_injected.empty()) {
                waitMs = 0;
            } else if (m_hz > 0) {
                // Rounded up to whole milliseconds and kept within 0 to 5. A message due in 12.3
                // ms gives 13, which is capped to 5. One already past due gives a negative value,
                // which becomes 0.
                const auto due = std::chrono::ceil<std::chrono::milliseconds>(m_next - Clock::now()).count();
                waitMs = static_cast<int>(std::clamp<int64_t>(due, 0, kSettingsLookMs));
            }
        }
        pollfd fds[2] = {{m_pty.Master(), POLLIN, 0}, {m_wake.Fd(), POLLIN, 0}};
        poll(fds, 2, waitMs);
        if (fds[1].revents & POLLIN)
            m_wake.Drain();
        if (fds[0].revents & POLLIN) {
            // What the port writes is of no interest to these devices.
            uint8_t drain[256];
            // The port's output is read and thrown away, so it never fills the pseudo-terminal
            // buffer.
            while (read(m_pty.Master(), drain, sizeof drain) > 0) {
            }
        }

        // Read outside the lock, since it is a system call.
        const LineSettings settings = ReadSettings();
        std::vector<Bytes> due;
        bool periodic = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            if (m_settings.empty() || !(m_settings.back() == settings)) {
                m_settings.push_back(settings);
                m_changed.notify_all();
            }
            // All queued blocks are taken under the lock and written after it is released, so
            // SendRaw callers are not held up by a slow write.
            while (!m_injected.empty()) {
                due.push_back(std::move(m_injected.front()));
                m_injected.pop_front();
            }
            const auto now = Clock::now();
            if (m_hz > 0 && m_next <= now) {
                periodic = true;
                // For example, 10 Hz gives a 100 ms period. Stepping m_next by the period keeps
                // the schedule steady.
                const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / m_hz));
                m_next += period;
                if (m_next <= now)  // fell behind: no burst of stale messages
                    m_next = now + period;
            }
        }
        // Injected blocks go out before the periodic message of the same pass.
        for (const Bytes& bytes : due) {
            WriteAll(bytes);
            std::lock_guard lock(m_mutex);
            // Counted even when part of the block was dropped, so WaitUntilSent means "attempted",
            // not "fully delivered".
            ++m_injectedWritten;
            m_changed.notify_all();
        }
        if (periodic) {
            WriteAll(NextMessage());
            std::lock_guard lock(m_mutex);
            ++m_messages;
            m_changed.notify_all();
        }
    }
}

}  // namespace peers
