/*
 * Plays a serial controller on the master side of a pseudo-terminal. One thread, Run, loops: it
 * queues any due repeating stream, writes queued replies through WriteOutbox, then polls the line
 * and an eventfd that setters signal. Each byte read goes to OnByte, which cuts units as gate
 * records, three-byte packets or lines. Emit stamps each unit with the port's rate and tick, then
 * calls Answer, which queues replies or starts an XMODEM receive. Shared state sits under m_mutex,
 * and HangUp stops and joins the thread.
 */
#include "tests/peers/ControllerPeer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <span>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "flow/GateRecord.h"
#include "flow/SEncrypt.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/serial/SerialPort.h"
#include "tests/peers/StreamPeer.h"

namespace peers {

namespace {

// A unit that never ends (garbage, a lost line end) is cut here.
constexpr size_t kMaxUnit = 1024;
// Upper bound on a gate record's announced length; OnByte raises anything below six to six.
constexpr size_t kMaxRecord = 512;
// What the reading side of a pseudo-terminal holds before the rest waits on the line.
constexpr int kReadBufferFull = 4000;
// A line rate no controller talks at: the pseudo-terminal's rate until the port sets its own,
// so no controller understands a port that has not set the line yet.
constexpr uint32_t kNoRate = 1200;
// How long an answer may wait for room on the line; the stream is dropped when there is none.
constexpr std::chrono::milliseconds kAnswerGiveUp{500};
// What the gate's version record carries unless told otherwise.
constexpr const char* kDefaultGateVersion = "GATE CONTROL1.07  09:41:07 2023-03-14";

// The gate records' ids the driver sends and the gate acknowledges.
constexpr uint8_t kAcknowledged[] = {10, 12, 20};
// The one id the Sluicor gate answers with its version record instead of an acknowledgement.
constexpr uint8_t kVersionRequest = 21;
// The only second-family record id the Pwx2 gate acknowledges.
constexpr uint8_t kPwx2Fix = 1;

bool IsGateSync(const std::string& bytes, GateRecord::Family family)
{
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == GateRecord::SyncByte(family, 0) &&
           static_cast<uint8_t>(bytes[1]) == GateRecord::SyncByte(family, 1);
}

const uint8_t* Raw(const std::string& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.data());
}

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

ControllerPeer::ControllerPeer(int port) : m_com(port, m_pty.SlavePath()), m_gateVersion(kDefaultGateVersion)
{
    // The path may have served an earlier device: nothing recorded for it is this one's.
    plat::ForgetPseudoTerminal(m_pty.SlavePath());
    // Units sent before the port sets its own rate are stamped 1200, which matches no controller's
    // line rate.
    PresetLineRate(m_pty, kNoRate);
    // Created before the thread starts, because Run polls it from its first pass.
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
    // The stop flag is only seen once poll returns; the wake-up ends a poll that waits without
    // limit when no stream is due.
    Wake();
    if (m_thread.joinable())
        m_thread.join();
    // Closed only after the join, so the thread never reads a closed line.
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
        // Run then polls without POLLIN and its read loop breaks, so written bytes stay queued on
        // the line until Resume.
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
    // Filler written on the slave side piles up in the master's input; m_fillerLeft counts it so
    // OnByte can drop it.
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
    // Ends once FIONREAD fails, the master holds at least kReadBufferFull bytes, or five seconds
    // have passed.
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
        // A non-zero byte count makes Run read at most that many per read (capped at 512), then
        // wait the interval; zero reads freely.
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
    // m_changed is notified after each chunk Run reads, so the predicate is rechecked as units
    // arrive; false on timeout.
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

std::vector<uint32_t> ControllerPeer::Rates() const
{
    return plat::RecordedBaudRates(DevicePath());
}

void ControllerPeer::SetLineRate(uint32_t baud)
{
    std::lock_guard lock(m_mutex);
    // Zero turns the rate check off: Answer replies at any rate and WriteOutbox never garbles.
    m_lineRate = baud;
}

void ControllerPeer::Speak(std::string bytes, std::chrono::milliseconds every)
{
    {
        std::lock_guard lock(m_mutex);
        m_stream = std::move(bytes);
        // The 1 ms floor keeps TakeDueStream from returning a zero timeout and spinning; setting
        // m_streamNext to now sends the first copy on the next pass.
        m_streamEvery = std::max(every, std::chrono::milliseconds(1));
        m_streamNext = std::chrono::steady_clock::now();
    }
    Wake();
}

void ControllerPeer::Send(std::string bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_outbox.push_back(std::move(bytes));
    }
    Wake();
}

void ControllerPeer::PlayXmodemReceiver(XmodemScript script)
{
    // Only arms the receiver, which starts when a transfer command reaches Answer; no wake-up is
    // needed, since nothing is sent before then.
    std::lock_guard lock(m_mutex);
    m_xmodemPlayed = true;
    m_xmodem = script;
}

std::map<std::string, std::string> ControllerPeer::ReceivedFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_files;
}

std::vector<XmodemBlock> ControllerPeer::Blocks() const
{
    std::lock_guard lock(m_mutex);
    return m_blocks;
}

int ControllerPeer::EotCount() const
{
    std::lock_guard lock(m_mutex);
    return m_eots;
}

// Runs under m_mutex from the read loop while m_receiving holds; it collects 132-byte blocks (SOH,
// number, complement, 128 data bytes, sum) and queues ACK or NAK for each.
void ControllerPeer::OnXmodemByte(uint8_t b)
{
    constexpr uint8_t kSoh = 0x01;
    constexpr uint8_t kEot = 0x04;
    constexpr size_t kBlock = 132;
    const std::string ack(1, '\x06');
    const std::string nak(1, '\x15');
    // Only at a block boundary can EOT end the file: it stores the acknowledged data under the
    // transfer's name and returns the peer to cutting units.
    if (m_block.empty()) {
        if (b == kEot) {
            ++m_eots;
            m_files[m_receivingName] = m_receivingData;
            m_receiving = false;
            m_outbox.push_back(ack);
            return;
        }
        if (b != kSoh)
            return;  // between blocks: not the receiver's
    }
    m_block.push_back(static_cast<char>(b));
    if (m_block.size() < kBlock)
        return;
    XmodemBlock block;
    block.number = static_cast<uint8_t>(m_block[1]);
    block.complement = static_cast<uint8_t>(m_block[2]);
    block.data = m_block.substr(3, 128);
    // The sender's sum of the 128 data bytes, mod 256.
    const auto sent = static_cast<uint8_t>(m_block[kBlock - 1]);
    m_block.clear();
    uint8_t sum = 0;
    for (char c : block.data)
        sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
    // Blocks are counted by acknowledgements: with garbleBlock 2, the second good block is refused
    // once and its resent copy then passes.
    const int count = m_blocksAcknowledged + 1;
    // A block garbled on the line fails its sum.
    const bool garbled = count == m_xmodem.garbleBlock && !m_garbled;
    if (garbled)
        m_garbled = true;
    // Example: block 1 must carry complement 254 and be the block expected; a repeat of an already
    // acknowledged block is refused.
    block.acknowledged = !m_xmodem.refuseAll && !garbled && block.number == m_expectedBlock &&
                         block.complement == static_cast<uint8_t>(255 - block.number) && sum == sent;
    if (block.acknowledged) {
        m_receivingData += block.data;
        ++m_expectedBlock;
        ++m_blocksAcknowledged;
    }
    m_blocks.push_back(block);
    // No ACK is queued for that block, and Run ends at its next check of m_stop.
    if (block.acknowledged && m_xmodem.vanishAfterBlocks > 0 && m_blocksAcknowledged >= m_xmodem.vanishAfterBlocks) {
        // The controller goes away mid-file: its line closes and the peer stops.
        m_stop = true;
        m_pty.Close();
        return;
    }
    m_outbox.push_back(block.acknowledged ? ack : nak);
}

void ControllerPeer::AddAnswer(ControllerAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(std::move(answer));
}

void ControllerPeer::PlayGate(ControllerGate gate)
{
    std::lock_guard lock(m_mutex);
    m_gate = gate;
}

void ControllerPeer::SetGateAcknowledgements(bool on)
{
    std::lock_guard lock(m_mutex);
    m_gateAcks = on;
}

void ControllerPeer::SetGateVersion(std::string text)
{
    std::lock_guard lock(m_mutex);
    m_gateVersion = std::move(text);
}

void ControllerPeer::GarbleRecords(int count)
{
    std::lock_guard lock(m_mutex);
    m_garble = count;
}

void ControllerPeer::GarbleSentences(int count)
{
    std::lock_guard lock(m_mutex);
    m_garbleSentences = count;
}

std::string ControllerPeer::Sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

bool ControllerPeer::WaitForSent(size_t bytes, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_sent.size() >= bytes; });
}

std::string ControllerPeer::StatusPacket(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // The last byte is the sum of the four values in its low eight bits: 1, 2, 3, 4 give 10.
    const char packet[] = {static_cast<char>(0xAA), static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                           static_cast<char>(d), static_cast<char>(a + b + c + d)};
    return std::string(packet, sizeof packet);
}

std::string ControllerPeer::GateStateRecord(const GateStatus& state)
{
    // Fields sit at fixed byte offsets from 6; the last, a 32-bit word at 26, ends at byte 30.
    GateRecord r(GateRecord::FIRST_FAMILY, 1, 32, 'D');
    r.PutU8(6, state.M);
    r.PutU8(7, state.R);
    r.PutFloat(8, state.AKgMin);
    r.PutFloat(12, state.AKgHa);
    r.PutU16(16, static_cast<uint16_t>(state.GL));
    r.PutU16(18, static_cast<uint16_t>(state.EPos));
    r.PutU16(20, static_cast<uint16_t>(state.TEPos));
    r.PutU16(22, static_cast<uint16_t>(state.MT));
    r.PutU16(24, static_cast<uint16_t>(state.GT));
    r.PutU32(26, state.flags);
    return r.Bytes();
}

std::string ControllerPeer::GateVersionRecord(const std::string& text)
{
    GateRecord r(GateRecord::FIRST_FAMILY, 2, 58, 'D');
    r.PutText(6, 50, text);
    return r.Bytes();
}

std::string ControllerPeer::GateAcknowledgement(uint16_t id)
{
    GateRecord r(GateRecord::FIRST_FAMILY, 3, 10, 'D');
    r.PutU16(6, id);
    return r.Bytes();
}

std::string ControllerPeer::Pwx2Acknowledgement()
{
    return GateRecord(GateRecord::SECOND_FAMILY, 10, 8, 'D').Bytes();
}

std::string ControllerPeer::Garbage(size_t size)
{
    // High bytes that start no record, packet or sentence of any controller.
    std::string noise;
    // size - 1 bytes between 0xE0 and 0xFE, then a line end, so OnByte frames it as one text line;
    // size 3 gives E0, E7, LF, and size 0 still yields the LF.
    for (size_t i = 0; i + 1 < size; ++i)
        noise.push_back(static_cast<char>(0xE0 + (i * 7) % 31));
    noise.push_back('\n');
    return noise;
}

std::string ControllerPeer::Sentence(const std::string& text)
{
    char sum[4];
    std::snprintf(sum, sizeof sum, "%02X", CFlowControl::Checksum(text));
    return text + "*" + sum + "\r\n";
}

std::string ControllerPeer::CorvaneReply(const std::string& text, int random, const std::string& padding)
{
    // Padding goes before the CR LF; the leading blank is where a scrambled line carries its start
    // index, which Emit restores.
    std::string reply = " " + Sentence(text);
    reply.insert(reply.size() - 2, padding);
    SEncrypt::Scramble(reply, random);
    return reply;
}

namespace {

std::string ReportSentence(const char* name, const ControllerPeer::Report& r)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s,%d,0,0,%.3f,0,0,%.4f,%.3f,0,%d,%d\r\n", name, r.units, r.flow, r.area,
                  r.swath, r.cal, r.value);
    return text;
}

std::string ChannelFields(const ControllerPeer::Channel& c)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f,%.2f,%X,%d", c.flow, c.rate, c.flags, c.valve);
    return text;
}

}  // namespace

std::string ControllerPeer::SkimwellReport(const Report& report)
{
    return ReportSentence("$SKW", report);
}

std::string ControllerPeer::PellamReport(const Report& report)
{
    return ReportSentence("$DS", report);
}

std::string ControllerPeer::SkimwellVersion(const std::string& version)
{
    return "Corvane Skimwell Version " + version + "\r\n";
}

std::string ControllerPeer::RivulonStatus(const Channel& channel)
{
    return Sentence("$FC," + ChannelFields(channel) + ",0");
}

std::string ControllerPeer::DualRivulonStatus(const Channel& first, const Channel& second, bool longForm)
{
    const char* more = longForm ? ",0" : "";
    return Sentence("$DFC," + ChannelFields(first) + more + "," + ChannelFields(second) + more);
}

std::string ControllerPeer::Acknowledgement(const std::string& pairs, bool dual)
{
    return Sentence((dual ? "$PDND," : "$PDNT,") + pairs);
}

std::string ControllerPeer::VersionAnswer(const std::string& revision, const std::string& compiled)
{
    return std::string(CFlowControl::kVersionAnswerStart) + CFlowControl::kPartNumber + revision + "  " + compiled +
           "\r\n";
}

std::string ControllerPeer::TranslandStatus(int status)
{
    char text[64];
    std::snprintf(text, sizeof text, "$TLAND,1,0,%d,12.50,18.29,55.0,12.50", status);
    return Sentence(text);
}

std::string ControllerPeer::Overlong(const std::string& sentence, size_t length)
{
    std::string line = sentence;
    // Spaces go before the last two characters, the line end: a 10-character sentence stretched to
    // 14 gets four, and longer lines stay as they are.
    if (line.size() < length && line.size() >= 2)
        line.insert(line.size() - 2, std::string(length - line.size(), ' '));
    return line;
}

std::string ControllerPeer::Rv2Frame(const std::string& nineBytes)
{
    // Takes at most nine bytes and pads with NULs to nine: "abc" becomes abc plus six NULs before
    // the line end.
    return std::string(CFlowControl::kRv2FramePrefix) + nineBytes.substr(0, 9) + std::string(9 - std::min<size_t>(9, nineBytes.size()), '\0') + "\n";
}

// The master side of a pseudo-terminal reports the settings of its slave, which the port under
// test sets: so a test sees the rate each unit was sent at.
uint32_t ControllerPeer::PortBaud() const
{
    return ReadLineSettings(m_pty).baud;
}

// Runs under m_mutex from the read path; a unit carries the port's rate at the moment its last
// byte was read, and framing is reset for the next unit.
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
    if (kind == ControllerUnitKind::Record) {
        const std::string& r = unit.text;
        // Gate records are judged by GateRecord for their family; otherwise a three-byte packet is
        // whole when its third byte is 0xAA plus its second, mod 256, e.g. AA 10 BA.
        if (IsGateSync(r, GateRecord::FIRST_FAMILY))
            unit.whole = GateRecord::IsWholeToGate(Raw(r), r.size(), GateRecord::FIRST_FAMILY);
        else if (IsGateSync(r, GateRecord::SECOND_FAMILY))
            unit.whole = GateRecord::IsWholeToGate(Raw(r), r.size(), GateRecord::SECOND_FAMILY);
        else
            unit.whole = r.size() == 3 && static_cast<uint8_t>(r[2]) == static_cast<uint8_t>(0xAA + r[1]);
    } else {
        // A scrambled line has its start index first and the high bit set in every character
        // up to its line end; a plain line never has the high bit in its second character.
        if (unit.text.size() > 3 && (static_cast<uint8_t>(unit.text[1]) & 0x80)) {
            SEncrypt::Unscramble(unit.text.data(), static_cast<int>(unit.text.size()));
            unit.text[0] = ' ';  // the start index stands where the sentence had its blank
            unit.scrambled = true;
        }
        // Text covers lines ending in a bare LF and units cut at kMaxUnit.
        unit.kind = EndsWith(unit.text, "\r\n") ? ControllerUnitKind::Sentence : ControllerUnitKind::Text;
    }
    Answer(unit);
    m_units.push_back(std::move(unit));
}

void ControllerPeer::Answer(const ControllerUnit& unit)
{
    if (m_lineRate != 0 && unit.baud != m_lineRate)
        return;  // garbage to this controller
    static constexpr const char* kTransfer = "c:\\dos\\transfer /r /com1 /b38400 c:\\";
    // The transfer command is checked before any configured answer; without startSignal it is
    // swallowed and no start NAK goes out.
    if (m_xmodemPlayed && unit.text.rfind(kTransfer, 0) == 0) {
        std::string name = unit.text.substr(std::strlen(kTransfer));
        while (!name.empty() && (name.back() == '\r' || name.back() == '\n'))
            name.pop_back();
        if (!m_xmodem.startSignal)
            return;
        m_receiving = true;
        m_receivingName = name;
        m_receivingData.clear();
        m_block.clear();
        m_expectedBlock = 1;
        m_blocksAcknowledged = 0;
        m_garbled = false;
        // A first NAK asks an XMODEM sender to start in checksum mode.
        m_outbox.push_back(std::string(1, '\x15'));
        return;
    }
    // Answers are tried in the order added, and only the first live match replies; a negative
    // times never runs out, while zero is spent.
    for (ControllerAnswer& a : m_answers) {
        const bool match = a.prefix ? unit.text.rfind(a.match, 0) == 0 : unit.text == a.match;
        if (match && a.times != 0) {
            if (a.times > 0)
                --a.times;
            m_outbox.push_back(a.reply);
            return;
        }
    }
    // A whole packet also passes here but fits neither gate branch, since both need a gate sync.
    if (unit.kind != ControllerUnitKind::Record || !unit.whole)
        return;
    const auto id = static_cast<uint8_t>(unit.text[GateRecord::kIdOffset]);  // a whole record has one
    const bool acknowledged =
        std::find(std::begin(kAcknowledged), std::end(kAcknowledged), id) != std::end(kAcknowledged);
    // Version requests are answered even with acknowledgements off; only ids 10, 12 and 20 are
    // acknowledged.
    if (m_gate == ControllerGate::Sluicor && IsGateSync(unit.text, GateRecord::FIRST_FAMILY)) {
        if (id == kVersionRequest)
            m_outbox.push_back(GateVersionRecord(m_gateVersion));
        else if (m_gateAcks && acknowledged)
            m_outbox.push_back(GateAcknowledgement(id));
    } else if (m_gate == ControllerGate::Pwx2 && IsGateSync(unit.text, GateRecord::SECOND_FAMILY) && id == kPwx2Fix) {
        m_outbox.push_back(Pwx2Acknowledgement());
    }
}

// Called under m_mutex; returns the poll timeout: -1 when no stream is set, else milliseconds to
// the next copy, rounded up so 0.3 ms becomes 1.
int ControllerPeer::TakeDueStream()
{
    if (m_stream.empty())
        return -1;
    const auto now = std::chrono::steady_clock::now();
    if (now >= m_streamNext) {
        m_outbox.push_back(m_stream);
        m_streamNext = now + m_streamEvery;
    }
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(m_streamNext - now).count());
}

// Holds the lock only to take an item and to record what went, so setters on other threads never
// wait on a slow line.
void ControllerPeer::WriteOutbox()
{
    for (;;) {
        std::string bytes;
        uint32_t lineRate;
        {
            std::lock_guard lock(m_mutex);
            if (m_outbox.empty() || m_stop)
                return;
            bytes = std::move(m_outbox.front());
            m_outbox.pop_front();
            lineRate = m_lineRate;
            const bool record =
                IsGateSync(bytes, GateRecord::FIRST_FAMILY) || IsGateSync(bytes, GateRecord::SECOND_FAMILY);
            // Flipping bits in the last byte spoils a record that is long enough to be one: 0x41
            // becomes 0x1B.
            if (record && m_garble > 0 && bytes.size() >= GateRecord::kMinSize) {
                --m_garble;
                bytes.back() = static_cast<char>(bytes.back() ^ 0x5A);
            }
            const size_t star = bytes.rfind('*');
            // Only the first checksum digit after the last star changes: "*3F" becomes "*0F", and
            // "*0F" becomes "*1F".
            if (!record && m_garbleSentences > 0 && star != std::string::npos && star + 2 < bytes.size()) {
                --m_garbleSentences;
                bytes[star + 1] = bytes[star + 1] == '0' ? '1' : '0';  // a checksum digit no longer its own
            }
        }
        // What goes while the port holds its rate arrives whole at the controller's own rate and
        // as garbage at another; the rest waits for room outside the hold, then is judged anew.
        const auto end = std::chrono::steady_clock::now() + kAnswerGiveUp;
        std::string sent;
        for (size_t done = 0; done < bytes.size();) {
            plat::WhileLineSettingsHold([&] {
                std::string part = bytes.substr(done);
                if (lineRate != 0 && PortBaud() != lineRate) {
                    part = Garbage(part.size());
                    plat::InjectFrameError(DevicePath(), lineRate);
                }
                const auto* data = reinterpret_cast<const uint8_t*>(part.data());
                const size_t written = m_pty.WriteToMaster(std::span<const uint8_t>(data, part.size()), {});
                sent.append(part, 0, written);
                done += written;
            });
            // The 500 ms limit counts from the start of this item; once it passes, the unsent rest
            // is dropped.
            if (done < bytes.size() && !m_pty.WaitForRoom(end))
                break;
        }
        std::lock_guard lock(m_mutex);
        m_sent += sent;
        m_changed.notify_all();
    }
}

// Runs under m_mutex; while an XMODEM receive is on, every byte bypasses unit framing.
void ControllerPeer::OnByte(uint8_t b)
{
    if (m_receiving) {
        OnXmodemByte(b);
        return;
    }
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
        // The second byte decides: the two gate sync pairs make a record, 0xAA followed by a byte
        // below 0x80 makes a packet, and anything else makes a line.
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
            // Bytes 3 and 4 give the length little-endian, clamped to 6..512: 20 00 means 32
            // bytes, 00 00 means 6.
            const size_t length = static_cast<uint8_t>(m_unit[3]) | static_cast<uint8_t>(m_unit[4]) << 8;
            m_expected = std::clamp<size_t>(length, 6, kMaxRecord);
        }
        // n >= 5 keeps a record from ending before its length is read, while m_expected is still
        // zero.
        if (n >= 5 && n >= m_expected)
            Emit(ControllerUnitKind::Record);
        return;
    case Framing::Packet:
        if (n == 3)
            Emit(ControllerUnitKind::Record);
        return;
    default:
        // A line is cut at kMaxUnit bytes, so garbage without a line end cannot grow without
        // bound.
        if (b == '\n' || n >= kMaxUnit)
            Emit(ControllerUnitKind::Text);
        return;
    }
}

void ControllerPeer::OnBytes(const uint8_t* bytes, size_t count)
{
    // Keeps every byte, filler and XMODEM data included, before framing.
    m_received.append(reinterpret_cast<const char*>(bytes), count);
    for (size_t i = 0; i < count; ++i)
        OnByte(bytes[i]);
}

void ControllerPeer::Run()
{
    uint8_t buffer[512];
    for (;;) {
        bool stalled;
        int timeout;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            stalled = m_stalled;
            timeout = TakeDueStream();
        }
        WriteOutbox();
        // A stalled peer leaves the master out of the poll, so waiting input does not keep waking
        // it.
        pollfd fds[2] = {{m_pty.Master(), static_cast<short>(stalled ? 0 : POLLIN), 0}, {m_wake, POLLIN, 0}};
        poll(fds, 2, timeout);
        // Reading the counter back to zero lets the next poll sleep again.
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] const ssize_t n = read(m_wake, &count, sizeof count);
        }
        // Replies queued while reading are only written after this loop ends, when the line is
        // drained or the peer stalls or stops.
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
                // The eventfd is not read here, so a pending wake-up ends each later pace wait at
                // once until the outer poll drains it.
                poll(&wake, 1, static_cast<int>(interval.count()));
            }
        }
    }
}

}  // namespace peers
