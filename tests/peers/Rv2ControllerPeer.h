#pragma once
// A second-generation flow controller on a pseudo-terminal, for tests of the frame link. For its
// life COM1 is this peer. A thread reads the 15-byte frames the driver sends ("$rv2,", the
// 8-byte message, CR LF), each recorded with the line settings the port had at its arrival, and
// answers what came at the controller's settings (38400 baud, 8 data bits, no parity, 2 stop
// bits): a class-6 command with its class-7 acknowledgement (identifier + 0x0E, byte 2 = 1,
// byte 3 the command's channel or sub-code; the start-up pattern's acknowledgement returns its
// six bytes), a class-5 request with the class-4 reply scripted for it (none: no answer).
// Each command's acknowledgement may be withheld or scripted on its own, and the applied-flow
// report may follow the target rate the controller was sent.
//
// It also sends frames of its own (Send), garbles the frames it sends on request, falls silent
// (answers nothing, sends nothing) and vanishes (HangUp). Replies may follow a script, and the
// start-up pattern's echo may be made wrong.
//
//   peers::Rv2ControllerPeer controller;
//   controller.SetReply(0x36A, {25, 0x01, 0x18, 0x00, 0x78, 5});
//   ... the driver sends "$rv2," 53 6A FF FF FF FF FF FF CR LF ...
//   ASSERT_TRUE(controller.WaitForFrames(1, 5s));
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "flow/RV2Message.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/PtyPair.h"
#include "tests/peers/StreamPeer.h"
#include "tests/peers/WakeEvent.h"

namespace peers {

struct Rv2Frame {
    std::string bytes;       // the frame as read, 15 bytes
    RV2Message message;      // its bytes 5 to 12
    bool whole = false;      // ends in CR LF
    LineSettings line;       // the settings at its arrival
};

// What is wrong with a garbled frame the controller sends.
enum class Rv2Garble {
    WrongPrefix,   // "$rv3,"
    Short,         // 14 bytes: the line feed lost
    Long,          // 16 bytes: a stray byte before the line end
    NoLineFeed,    // the 15th byte is no line feed
    UnknownClass,  // class 3
    UnknownId,     // an identifier in the replies' range with no message
};

class Rv2ControllerPeer {
public:
    // The controller's own line: what it understands.
    static constexpr LineSettings kControllerLine{38400, 8, 'N', 2};

    explicit Rv2ControllerPeer(int port = 1);
    Rv2ControllerPeer(const Rv2ControllerPeer&) = delete;
    Rv2ControllerPeer& operator=(const Rv2ControllerPeer&) = delete;
    ~Rv2ControllerPeer();

    const std::string& DevicePath() const { return m_pty.SlavePath(); }

    // Stops the controller and closes its end of the line for good: the device is gone.
    void HangUp();
    // Answers nothing and sends nothing while silent.
    void SetSilent(bool silent);
    // Whether commands are acknowledged (they are from the start).
    void SetAcknowledging(bool on);
    // Whether one command is acknowledged, whatever the rest do.
    void SetAcknowledging(uint16_t command, bool on);
    // The acknowledgement of `command` carries these six data bytes instead of its own (a
    // refusal in byte 2, another channel in byte 3); empty: its own again.
    void SetAcknowledgement(uint16_t command, const std::vector<uint8_t>& data);
    // Answers the applied-flow request (0x320) as a channel applying what it was last told:
    // the rate of the last target-rate command (0x308), this flow in hundredths (0xFFFF: none)
    // and the flowing bit. Replaces a reply set for 0x320.
    void ReportAppliedFlow(uint16_t flowHundredths, bool flowing);
    // The reply to request `id`: class 4, the same identifier, these six data bytes.
    void SetReply(uint16_t id, const std::vector<uint8_t>& data);
    // A script of replies to request `id`: each request takes the next, the last one stays.
    void SetReplies(uint16_t id, const std::vector<std::vector<uint8_t>>& script);
    // Answers as a fitted controller with one liquid channel does: its status, its
    // identification, no device fault, no trim, the valve's position, its channel value and the
    // applied rate following the target rate it was sent (with no flow figure of its own, so
    // the program works the flow out). Its machine state is 0 ("INIT") from each start-up
    // pattern on and 5 ("LIQ_PRIMARY") once it has a target rate to apply.
    void PlayFittedController();
    // What the start-up pattern's acknowledgement returns instead of the pattern's six bytes.
    void SetStartupEcho(const std::vector<uint8_t>& data);
    // The next `count` frames sent are garbled so.
    void Garble(Rv2Garble how, int count = 1);

    // Sends the message as a frame, now (garbled when asked).
    void Send(const RV2Message& message);
    // Sends bytes as they stand.
    void SendRaw(std::string bytes);

    std::vector<Rv2Frame> Frames() const;
    bool WaitForFrames(size_t count, std::chrono::milliseconds limit) const;
    // Every byte read off the line.
    std::string Received() const;
    // Everything written to the line.
    std::string Sent() const;
    bool WaitForSent(size_t bytes, std::chrono::milliseconds limit) const;
    // Until every answer to the frames read so far is on the line.
    bool WaitUntilAnswered(std::chrono::milliseconds limit) const;
    // Until every answer to the frames read so far is written and the driver has read all it
    // was sent off its end of the line: false when the limit passed first.
    bool WaitUntilTaken(std::chrono::milliseconds limit) const;

    // A frame as the driver builds it: prefix, the message, CR LF.
    static std::string FrameOf(const RV2Message& message);
    // A message from class, identifier and six data bytes.
    static RV2Message Message(int cls, int id, const std::vector<uint8_t>& data);
    // The acknowledgement the controller gives a command.
    static RV2Message AcknowledgementOf(const RV2Message& command);

private:
    void Run();
    void OnBytes(const uint8_t* bytes, size_t count);
    void Answer(const Rv2Frame& frame);
    std::string GarbledFrameOf(const RV2Message& message);
    void WriteOutbox();

    PtyPair m_pty;
    ComMapping m_com;
    WakeEvent m_wake;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stop = false;
    bool m_silent = false;
    bool m_acknowledging = true;
    std::map<uint16_t, bool> m_commandAcknowledging;
    std::map<uint16_t, std::vector<uint8_t>> m_acknowledgements;
    bool m_reportsAppliedFlow = false;
    uint16_t m_appliedFlow = 0;
    bool m_flowing = false;
    uint16_t m_lastTargetRate = 0;
    bool m_fitted = false;
    bool m_applying = false;  // a fitted controller given a target rate since its start
    std::map<uint16_t, std::deque<std::vector<uint8_t>>> m_replies;
    std::vector<uint8_t> m_startupEcho;  // empty: the pattern itself
    size_t m_unwritten = 0;              // frames queued and not yet on the line
    std::deque<Rv2Garble> m_garbles;
    std::vector<Rv2Frame> m_frames;
    std::string m_received;
    std::string m_pending;  // bytes read that do not make a frame yet
    std::deque<std::string> m_outbox;
    std::string m_sent;

    std::thread m_thread;
};

}  // namespace peers
