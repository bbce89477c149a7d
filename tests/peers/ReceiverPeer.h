#pragma once
// A GPS receiver on a pseudo-terminal, for tests of the code that talks to one. A thread streams
// "$BIN" position (id 1) and satellite (id 2) blocks with advancing time of week, and NMEA
// lines; it reads the "$J" commands the port sends and answers each from a script ("$>" replies,
// silence, delays), and a rate change unscripted as the receiver confirms it. Tests inject raw
// bytes, lines, crafted blocks and garbage between the periodic messages, never inside one, and
// read back what the port sent and when.
//
//   peers::ReceiverPeer peer;                      // streams Bin1 at 10 Hz, Bin2 at 1 Hz
//   peers::ComMapping com2(2, peer.DevicePath());  // "COM2" is now this receiver
//   peer.AddRule({.match = "$JSAVE", .replies = {}});  // never answers "$JSAVE"
//   ... run the code under test ...
//   ASSERT_TRUE(peer.WaitForCommands(9, 5s));
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/peers/PtyPair.h"
#include "tests/peers/WakeEvent.h"
#include "tests/peers/ReceiverStream.h"

namespace peers {

using Clock = std::chrono::steady_clock;

// Output rates in Hz; 0 is off.
struct ReceiverOutput {
    double bin1Hz = 10.0;
    double bin2Hz = 1.0;
    double ggaHz = 0.0;
    double vtgHz = 0.0;
    double rmcHz = 0.0;
};

// One rule of the answer script. Rules are tried in the order they were added; the first that
// matches and has answers left answers the command.
struct CommandRule {
    std::string match;                  // the command without CR LF
    bool prefix = false;                // match the start of the command only
    std::vector<std::string> replies;   // each sent with CR LF; none is silence
    std::chrono::milliseconds delay{0};  // from the command's arrival to the replies
    int times = -1;                     // commands it answers; -1 for ever
};

struct ReceivedCommand {
    std::string text;                   // without CR LF
    Clock::time_point at;               // when its last byte was read
    std::optional<Clock::time_point> repliedAt;  // just before its replies were written
    uint32_t baud = 0;                  // the rate the port under test was set to at its arrival
};

class ReceiverPeer {
public:
    struct Options {
        ReceiverOutput output;
        Bin1Fix fix;                    // first position; moves along its velocity
        Bin2Sats sats;
        bool streaming = true;          // periodic output on from the start
        // "$JOFF", "$JBIN,n,r" and "$JASC,GPxxx,r" change the output as a receiver would.
        bool obeyCommands = true;
        std::vector<CommandRule> rules{{.match = "$JSAVE", .replies = {"$> Save Complete"}}};
        std::vector<std::string> defaultReplies{"$>"};  // for commands no rule answers
        // "$JBAUD,n" that no rule answers gets "$>JBAUD,n,OK", the receiver's confirmation, in
        // place of the default replies.
        bool confirmBaud = true;
        bool recordSent = true;         // keep every byte written (Sent())
        // The receiver's own line rate: commands sent while the port is set to another rate are
        // not understood (recorded, never obeyed or answered), and an answered "$JBAUD,r" moves
        // the receiver to r. 0: it understands every rate.
        uint32_t lineBaud = 0;
    };

    ReceiverPeer();
    explicit ReceiverPeer(Options options);
    ReceiverPeer(const ReceiverPeer&) = delete;
    ReceiverPeer& operator=(const ReceiverPeer&) = delete;
    ~ReceiverPeer();

    // The slave side, to be opened as the serial port.
    const std::string& DevicePath() const { return m_pty.SlavePath(); }

    // Stops the receiver and closes its end of the line for good: the device is gone.
    void HangUp();

    // Script.
    void AddRule(CommandRule rule);
    void ClearRules();
    void SetDefaultReplies(std::vector<std::string> replies);

    // Periodic output.
    void SetOutput(const ReceiverOutput& output);
    ReceiverOutput Output() const;
    void SetStreaming(bool on);

    // Injection, written in call order as soon as the current message is out.
    void SendRaw(std::span<const uint8_t> bytes);
    void SendRaw(std::string_view bytes);
    void SendLine(std::string_view text);  // adds CR LF
    void SendBlock(uint16_t id, std::span<const uint8_t> payload);  // a valid block and CR LF
    void SendGarbage(size_t count, uint32_t seed);  // random bytes, '$' included
    // True once everything injected so far has been written.
    bool WaitUntilSent(std::chrono::milliseconds limit) const;

    // What the port sent.
    std::vector<ReceivedCommand> Commands() const;
    bool WaitForCommands(size_t count, std::chrono::milliseconds limit) const;
    std::string Received() const;
    bool WaitForReceived(size_t count, std::chrono::milliseconds limit) const;

    // The receiver's line rate now (Options::lineBaud).
    uint32_t LineBaud() const;

    // What the receiver sent.
    Bytes Sent() const;
    uint64_t SentCount() const;
    uint32_t Bin1Count() const;
    Bin1Fix LastBin1() const;            // the fix of the last Bin1 written
    uint64_t DroppedBytes() const;       // output nobody read in time

private:
    struct Schedule {
        double hz = 0.0;
        Clock::time_point next;
    };
    struct Pending {
        Clock::time_point due;
        Bytes bytes;
        std::optional<size_t> commandIndex;  // replies: the command they answer
        bool injected = false;
    };

    void Run();
    void OnBytes(std::span<const uint8_t> bytes, Clock::time_point now);
    void OnCommand(const std::string& text, Clock::time_point now);
    uint32_t PortBaud() const;
    void Obey(const std::string& text);
    void Reschedule(Clock::time_point now);
    std::vector<Pending> TakeDue(Clock::time_point now);
    int NextWaitMs(Clock::time_point now) const;
    bool WriteAll(std::span<const uint8_t> bytes);
    void Enqueue(Bytes bytes);

    PtyPair m_pty;
    WakeEvent m_wake;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Options m_options;
    Schedule m_bin1, m_bin2, m_gga, m_vtg, m_rmc;
    Bin1Fix m_fix;                      // the next Bin1 to send
    Bin1Fix m_lastBin1;
    std::deque<Pending> m_injected;     // due at once, in order
    std::vector<Pending> m_replies;     // due at their time
    uint64_t m_injectedCount = 0;
    uint64_t m_injectedWritten = 0;
    std::vector<ReceivedCommand> m_commands;
    std::string m_received;
    std::string m_line;
    Bytes m_sent;
    uint64_t m_sentCount = 0;
    uint32_t m_bin1Count = 0;
    uint64_t m_dropped = 0;
    bool m_stop = false;

    std::thread m_thread;
};

}  // namespace peers
