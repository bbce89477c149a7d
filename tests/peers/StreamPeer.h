#pragma once
// A serial device on a pseudo-terminal that talks without being asked, as the laser altimeter
// and the weather probe do: a thread writes the device's periodic message at a rate, and
// whatever a test injects, in call order between two messages; the device can fall silent
// (rate 0) and vanish (HangUp). The peer watches the line settings that the port under test
// sets and records each change, so a test sees what the port was opened with.
//
// A device peer derives from it, makes its message in NextMessage and calls Start at the end of
// its constructor and Stop at the start of its destructor.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/peers/PtyPair.h"
#include "tests/peers/WakeEvent.h"

namespace peers {

// The line as the port under test set it: rate and framing ("9600 8N1").
struct LineSettings {
    uint32_t baud = 0;
    int dataBits = 0;
    char parity = '?';
    int stopBits = 0;

    bool operator==(const LineSettings&) const = default;
    std::string Text() const;
};

// The master side of a pseudo-terminal reports the settings of its slave, which the port under
// test sets; empty settings when it cannot be asked.
LineSettings ReadLineSettings(const PtyPair& pty);
// Gives the slave side a rate before the port under test opens it, so a test can tell whether
// the port set one of its own.
void PresetLineRate(const PtyPair& pty, uint32_t baud);

class StreamPeer {
public:
    using Bytes = std::vector<uint8_t>;
    using Clock = std::chrono::steady_clock;

    StreamPeer(const StreamPeer&) = delete;
    StreamPeer& operator=(const StreamPeer&) = delete;
    virtual ~StreamPeer();

    // The slave side, to be opened as the serial port.
    const std::string& DevicePath() const { return m_pty.SlavePath(); }

    // Messages a second; 0 is silence. Changing it starts the next message at once.
    void SetRate(double hz);
    // Written as soon as the message going out is through, in call order.
    void SendRaw(std::span<const uint8_t> bytes);
    void SendRaw(std::string_view bytes);
    // True once everything injected so far has been written.
    bool WaitUntilSent(std::chrono::milliseconds limit) const;
    // Periodic messages written so far, and every byte.
    uint64_t MessagesSent() const;
    bool WaitForMessages(uint64_t count, std::chrono::milliseconds limit) const;
    uint64_t SentCount() const;

    // Each line setting the peer saw, oldest first (the pseudo-terminal's own first).
    std::vector<LineSettings> SettingsSeen() const;
    // True once the port is set so.
    bool WaitForSettings(const LineSettings& settings, std::chrono::milliseconds limit) const;

    // The device is gone: the thread ends and both sides of the line close, so the port under
    // test reads errors from then on.
    void HangUp();

protected:
    explicit StreamPeer(double hz);
    void Start();
    void Stop();
    // The next periodic message; called on the peer's thread.
    virtual Bytes NextMessage() = 0;

private:
    void Run();
    LineSettings ReadSettings() const;
    void WriteAll(const Bytes& bytes);

    PtyPair m_pty;
    WakeEvent m_wake;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    double m_hz;
    Clock::time_point m_next;
    std::deque<Bytes> m_injected;
    uint64_t m_injectedCount = 0;
    uint64_t m_injectedWritten = 0;
    uint64_t m_messages = 0;
    uint64_t m_sent = 0;
    std::vector<LineSettings> m_settings;
    bool m_stop = false;

    std::thread m_thread;
};

}  // namespace peers
