/*
 * Plays a flow controller on a pseudo-terminal for tests of the port that talks to one. One thread
 * writes queued output, waits in poll, then reads what the port wrote, cuts it into fixed-size
 * frames at each prefix and answers them. Commands get acknowledgements and requests get scripted
 * replies. Tests change the script, queue frames or raw bytes and wait on m_changed for frames,
 * sent bytes or an empty outbox. Everything shared sits under m_mutex. Queued garbles corrupt the
 * next outgoing frames in order, whether they come from a test or from an answer.
 */
#include "tests/peers/Rv2ControllerPeer.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <span>
#include <thread>

#include "flow/CFlowControl.h"
#include "platform/kernel/serial/SerialPort.h"

namespace peers {

namespace {

// A rate no controller talks at, until the port sets its own.
constexpr uint32_t kNoRate = 1200;
// How long one write may wait for room on the line; bytes still unwritten then are not added to
// m_sent.
constexpr std::chrono::milliseconds kWriteGiveUp{500};
constexpr size_t kFrameSize = CFlowControl::kRv2FrameSize;
constexpr size_t kPrefixSize = CFlowControl::kRv2PrefixLength;

// Where a command carries the channel or sub-code its acknowledgement repeats in byte 3.
struct ChannelByte {
    int id;
    size_t offset;
};
// Commands missing here get channel 0 in their acknowledgement.
constexpr ChannelByte kChannelBytes[] = {
    {0x300, 6}, {0x301, 3}, {0x305, 4}, {0x306, 7}, {0x307, 2}, {0x308, 6},
};
constexpr int kStartupPattern = 0x34E;
constexpr uint16_t kTargetRate = 0x308;
constexpr uint16_t kAppliedFlow = 0x320;
constexpr uint16_t kStatus = 0x36A;
// Machine states of the status reply's byte 7.
constexpr uint8_t kInit = 0;
constexpr uint8_t kLiquidPrimary = 5;

bool IsPrefixAt(const std::string& bytes, size_t at)
{
    // Fewer than kPrefixSize bytes left is no match; each byte is lowercased before comparing.
    if (bytes.size() - at < kPrefixSize)
        return false;
    for (size_t i = 0; i < kPrefixSize; ++i)
        if (std::tolower(static_cast<unsigned char>(bytes[at + i])) != CFlowControl::kRv2FramePrefix[i])
            return false;
    return true;
}

}  // namespace

// The line starts at kNoRate, so frames arriving before the port sets its own settings go
// unanswered. The thread is started last, once the line is set up.
Rv2ControllerPeer::Rv2ControllerPeer(int port) : m_com(port, m_pty.SlavePath())
{
    plat::ForgetPseudoTerminal(m_pty.SlavePath());
    PresetLineRate(m_pty, kNoRate);
    m_thread = std::thread([this] { Run(); });
}

Rv2ControllerPeer::~Rv2ControllerPeer()
{
    HangUp();
}

void Rv2ControllerPeer::HangUp()
{
    StopPeerThread(m_mutex, m_stop, m_wake, m_thread);
    m_pty.Close();
}

void Rv2ControllerPeer::SetSilent(bool silent)
{
    std::lock_guard lock(m_mutex);
    m_silent = silent;
}

void Rv2ControllerPeer::SetAcknowledging(bool on)
{
    std::lock_guard lock(m_mutex);
    m_acknowledging = on;
}

void Rv2ControllerPeer::SetAcknowledging(uint16_t command, bool on)
{
    std::lock_guard lock(m_mutex);
    m_commandAcknowledging[command] = on;
}

void Rv2ControllerPeer::SetAcknowledgement(uint16_t command, const std::vector<uint8_t>& data)
{
    std::lock_guard lock(m_mutex);
    // An empty vector drops the scripted acknowledgement, so AcknowledgementOf builds it again.
    if (data.empty())
        m_acknowledgements.erase(command);
    else
        m_acknowledgements[command] = data;
}

void Rv2ControllerPeer::ReportAppliedFlow(uint16_t flowHundredths, bool flowing)
{
    std::lock_guard lock(m_mutex);
    // From now on, applied-flow requests get a built report instead of a scripted reply.
    m_reportsAppliedFlow = true;
    m_appliedFlow = flowHundredths;
    m_flowing = flowing;
}

void Rv2ControllerPeer::SetReply(uint16_t id, const std::vector<uint8_t>& data)
{
    SetReplies(id, {data});
}

void Rv2ControllerPeer::SetReplies(uint16_t id, const std::vector<std::vector<uint8_t>>& script)
{
    std::lock_guard lock(m_mutex);
    // Used from the front; the last entry stays and answers every later request.
    m_replies[id].assign(script.begin(), script.end());
}

void Rv2ControllerPeer::PlayFittedController()
{
    const struct {
        uint16_t id;
        std::vector<uint8_t> data;
    } replies[] = {
        {0x369, {0, 0, 0}},                            // no device fault
        {0x36A, {31, 0x01, 0x1C, 0x00, 0xF0, 0}},      // 31 C, 28.4 V, 24.0 V; the state follows
        {0x36B, {2, 1, 0, 3, 0x00, 0x2A}},             // hardware 2.1.0.3 build 42
        {0x36C, {0x24, 0x03, 0x15}},                   // made 2024-03-15
        {0x36D, {0x04, 0xD2}},                         // 1234 hours
        {0x36E, {0x52, 0x56, 0x32, 0x00, 0x10, 0x07}}, // serial number
        {0x36F, {3, 2, 0, 1, 0x00, 0x11}},             // firmware 3.2.0.1 build 17
        {0x370, {0x00, 0x00, 0x00, 0x00, 0x10, 0x00}}, // no error in 4096 messages
        {0x372, {0, 0, 0, 0, 0, 0}},                   // no trim applied
        {0x31C, {0, 0x00, 0x00, 0x01, 0x2C}},          // channel 0's value
        {0x31D, {0x01, 0xF4}},                         // the valve at 500
        {0x31E, {0x00, 0x2D}},                         // 4.5 on the transducer
    };
    for (const auto& reply : replies)
        SetReply(reply.id, reply.data);
    ReportAppliedFlow(0xFFFF, true);
    std::lock_guard lock(m_mutex);
    // m_fitted makes status replies carry the machine state in byte 7; clearing m_applying starts
    // that state at kInit.
    m_fitted = true;
    m_applying = false;
}

void Rv2ControllerPeer::SetStartupEcho(const std::vector<uint8_t>& data)
{
    std::lock_guard lock(m_mutex);
    m_startupEcho = data;
}

void Rv2ControllerPeer::Garble(Rv2Garble how, int count)
{
    std::lock_guard lock(m_mutex);
    // Each of the next count outgoing frames is garbled this way, in the order queued.
    for (int i = 0; i < count; ++i)
        m_garbles.push_back(how);
}

void Rv2ControllerPeer::Send(const RV2Message& message)
{
    {
        std::lock_guard lock(m_mutex);
        // Silence drops messages from Send only; SendRaw still writes.
        if (m_silent)
            return;
        m_outbox.push_back(GarbledFrameOf(message));
        ++m_unwritten;
    }
    // Wakes the poll so the frame goes out without waiting for input.
    m_wake.Signal();
}

void Rv2ControllerPeer::SendRaw(std::string bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_outbox.push_back(std::move(bytes));
        ++m_unwritten;
    }
    m_wake.Signal();
}

std::vector<Rv2Frame> Rv2ControllerPeer::Frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

bool Rv2ControllerPeer::WaitForFrames(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_frames.size() >= count; });
}

std::string Rv2ControllerPeer::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::string Rv2ControllerPeer::Sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

bool Rv2ControllerPeer::WaitForSent(size_t bytes, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_sent.size() >= bytes; });
}

bool Rv2ControllerPeer::WaitUntilAnswered(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // Stopping also ends the wait, so waits return at once after HangUp.
    return m_changed.wait_for(lock, limit, [&] { return m_unwritten == 0 || m_stop; });
}

bool Rv2ControllerPeer::WaitUntilTaken(std::chrono::milliseconds limit) const
{
    const auto until = std::chrono::steady_clock::now() + limit;
    if (!WaitUntilAnswered(limit))
        return false;
    // The driver reads from the same line: what it has not read yet waits in the line's queue.
    for (;;) {
        int queued = 0;
        if (ioctl(m_pty.HeldSlave(), TIOCINQ, &queued) != 0 || queued == 0)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::string Rv2ControllerPeer::FrameOf(const RV2Message& message)
{
    // Layout: the prefix, the kSize message bytes, then the line end.
    std::string frame(CFlowControl::kRv2FramePrefix, kPrefixSize);
    frame.append(reinterpret_cast<const char*>(message.Bytes()), RV2Message::kSize);
    return frame + CFlowControl::kRv2LineEnd;
}

RV2Message Rv2ControllerPeer::Message(int cls, int id, const std::vector<uint8_t>& data)
{
    RV2Message m;
    m.SetHeader(cls, id);
    // Data past the message's data area is ignored.
    for (size_t i = 0; i < data.size() && i < RV2Message::kSize - RV2Message::kDataOffset; ++i)
        m.SetU8(RV2Message::kDataOffset + i, data[i]);
    return m;
}

RV2Message Rv2ControllerPeer::AcknowledgementOf(const RV2Message& command)
{
    RV2Message ack;
    ack.SetHeader(RV2Message::kAcknowledgement, command.Id() + RV2Message::kAckOffset);
    // The startup pattern's acknowledgement echoes its data bytes unchanged.
    if (command.Id() == kStartupPattern) {
        std::copy(command.Bytes() + RV2Message::kDataOffset, command.Bytes() + RV2Message::kSize,
                  ack.Bytes() + RV2Message::kDataOffset);
        return ack;
    }
    // Other commands: byte 2 is 1, and byte 3 is the command byte at the offset kChannelBytes
    // gives, or 0.
    ack.SetU8(2, 1);
    uint8_t channel = 0;
    for (const ChannelByte& c : kChannelBytes)
        if (c.id == command.Id())
            channel = command.U8(c.offset);
    ack.SetU8(3, channel);
    return ack;
}

// Under the lock.
std::string Rv2ControllerPeer::GarbledFrameOf(const RV2Message& message)
{
    if (m_garbles.empty())
        return FrameOf(message);
    const Rv2Garble how = m_garbles.front();
    m_garbles.pop_front();
    RV2Message m = message;
    std::string frame;
    // WrongPrefix changes the byte at index 3, Short drops the last byte and Long inserts 0x55
    // before the two line-end bytes. NoLineFeed makes the last byte CR. UnknownClass and UnknownId
    // keep the framing and change only the header.
    switch (how) {
    case Rv2Garble::WrongPrefix:
        frame = FrameOf(m);
        frame[3] = '3';
        return frame;
    case Rv2Garble::Short:
        frame = FrameOf(m);
        frame.pop_back();
        return frame;
    case Rv2Garble::Long:
        frame = FrameOf(m);
        frame.insert(frame.size() - 2, 1, '\x55');
        return frame;
    case Rv2Garble::NoLineFeed:
        frame = FrameOf(m);
        frame.back() = '\r';
        return frame;
    case Rv2Garble::UnknownClass:
        m.SetHeader(3, m.Id());
        return FrameOf(m);
    case Rv2Garble::UnknownId:
        m.SetHeader(m.Class(), 0x350);  // between the system group's commands and requests
        return FrameOf(m);
    }
    return FrameOf(m);
}

// Under the lock.
void Rv2ControllerPeer::Answer(const Rv2Frame& frame)
{
    // Frames that are silenced, not whole or read at other line settings are still recorded by
    // OnBytes, but not answered.
    if (m_silent || !frame.whole || !(frame.line == kControllerLine))
        return;
    const RV2Message& m = frame.message;
    const auto id = static_cast<uint16_t>(m.Id());
    // The target rate is kept for applied-flow reports, and the status shows kLiquidPrimary until
    // a startup pattern clears m_applying.
    if (m.Class() == RV2Message::kCommand && id == kTargetRate) {
        m_lastTargetRate = m.U16(2);
        m_applying = true;
    }
    if (m.Class() == RV2Message::kCommand && id == kStartupPattern)
        m_applying = false;
    const auto own = m_commandAcknowledging.find(id);
    // A per-command setting overrides the global one.
    const bool acknowledging = own != m_commandAcknowledging.end() ? own->second : m_acknowledging;
    if (m.Class() == RV2Message::kCommand && acknowledging) {
        RV2Message ack = AcknowledgementOf(m);
        // Later choices override earlier ones: built-in, then the startup echo, then a scripted
        // acknowledgement for this id.
        if (m.Id() == kStartupPattern && !m_startupEcho.empty())
            ack = Message(RV2Message::kAcknowledgement, ack.Id(), m_startupEcho);
        if (const auto scripted = m_acknowledgements.find(id); scripted != m_acknowledgements.end())
            ack = Message(RV2Message::kAcknowledgement, ack.Id(), scripted->second);
        m_outbox.push_back(GarbledFrameOf(ack));
        ++m_unwritten;
    } else if (m.Class() == RV2Message::kRequest && id == kAppliedFlow && m_reportsAppliedFlow) {
        // Report layout: byte 2 is 0, the flow is at 3, the last target rate (0 before any) is at
        // 5, and the flowing flag is at 7.
        RV2Message report = Message(RV2Message::kReply, kAppliedFlow, {});
        report.SetU8(2, 0);
        report.SetU16(3, m_appliedFlow);
        report.SetU16(5, m_lastTargetRate);
        report.SetU8(7, m_flowing ? 1 : 0);
        m_outbox.push_back(GarbledFrameOf(report));
        ++m_unwritten;
    } else if (m.Class() == RV2Message::kRequest) {
        const auto reply = m_replies.find(static_cast<uint16_t>(m.Id()));
        // Requests with no script, or an empty one, get no reply.
        if (reply != m_replies.end() && !reply->second.empty()) {
            std::deque<std::vector<uint8_t>>& script = reply->second;
            RV2Message answer = Message(RV2Message::kReply, m.Id(), script.front());
            if (m_fitted && id == kStatus)
                answer.SetU8(7, m_applying ? kLiquidPrimary : kInit);
            m_outbox.push_back(GarbledFrameOf(answer));
            ++m_unwritten;
            // Pops only while more remain, so the last reply repeats.
            if (script.size() > 1)
                script.pop_front();
        }
    }
}

// Under the lock.
void Rv2ControllerPeer::OnBytes(const uint8_t* bytes, size_t count)
{
    // m_received keeps every byte; m_pending keeps only bytes not yet cut into frames.
    m_received.append(reinterpret_cast<const char*>(bytes), count);
    m_pending.append(reinterpret_cast<const char*>(bytes), count);
    for (;;) {
        size_t start = 0;
        // Bytes before the next prefix are noise and get discarded.
        while (start < m_pending.size() && !IsPrefixAt(m_pending, start))
            ++start;
        // Keep a part that may still become a prefix.
        const size_t keepFrom = std::min(start, m_pending.size() > kPrefixSize ? m_pending.size() - kPrefixSize + 1 : 0);
        if (start >= m_pending.size()) {
            m_pending.erase(0, keepFrom);
            return;
        }
        m_pending.erase(0, start);
        // Frames are cut at a fixed length from the prefix whatever they hold; a partial one waits
        // for more bytes.
        if (m_pending.size() < kFrameSize)
            return;
        Rv2Frame frame;
        frame.bytes = m_pending.substr(0, kFrameSize);
        m_pending.erase(0, kFrameSize);
        std::copy(frame.bytes.begin() + kPrefixSize, frame.bytes.begin() + kPrefixSize + RV2Message::kSize,
                  frame.message.Bytes());
        // A frame not ending in the line end is recorded with whole false, and the search goes on
        // right after its fixed length.
        frame.whole = frame.bytes.compare(kFrameSize - 2, 2, CFlowControl::kRv2LineEnd) == 0;
        // Settings are read as each frame is cut, so a rate change by the port affects only later
        // frames.
        frame.line = ReadLineSettings(m_pty);
        Answer(frame);
        m_frames.push_back(std::move(frame));
    }
}

void Rv2ControllerPeer::WriteOutbox()
{
    for (;;) {
        std::string bytes;
        {
            std::lock_guard lock(m_mutex);
            // The write happens outside the lock, so tests calling setters or accessors are not
            // held up by a slow line.
            if (m_outbox.empty() || m_stop)
                return;
            bytes = std::move(m_outbox.front());
            m_outbox.pop_front();
        }
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        const size_t written = m_pty.WriteToMaster(std::span<const uint8_t>(data, bytes.size()), kWriteGiveUp);
        std::lock_guard lock(m_mutex);
        // Only the bytes actually written count as sent. The item is still taken off m_unwritten,
        // so WaitUntilAnswered can finish.
        m_sent.append(bytes, 0, written);
        --m_unwritten;
        m_changed.notify_all();
    }
}

void Rv2ControllerPeer::Run()
{
    uint8_t buffer[512];
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        WriteOutbox();
        // poll sleeps until the port writes or a test signals m_wake. Draining the wake descriptor
        // lets the next poll block again.
        pollfd fds[2] = {{m_pty.Master(), POLLIN, 0}, {m_wake.Fd(), POLLIN, 0}};
        poll(fds, 2, -1);
        if (fds[1].revents & POLLIN)
            m_wake.Drain();
        // The reads hold the lock, which OnBytes and Answer rely on. The loop ends when read
        // returns nothing or fails; the outer loop then writes any answers queued meanwhile.
        for (;;) {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                break;
            const ssize_t n = read(m_pty.Master(), buffer, sizeof buffer);
            if (n <= 0)
                break;
            OnBytes(buffer, static_cast<size_t>(n));
            m_changed.notify_all();
        }
    }
}

}  // namespace peers
