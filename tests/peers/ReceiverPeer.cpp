/*
 * Simulates a GPS receiver on a PtyPair with one thread, Run, which polls the master side and a
 * wake descriptor. Bytes from the port are split into lines and recorded as commands; matching $J
 * commands may change output rates through Obey and queue a reply. Each pass takes what is due
 * (injected bytes, replies whose delay has passed, and streamed binary blocks and NMEA sentences
 * on their own schedules), sorts it by due time and writes it outside the lock. All shared state
 * is guarded by m_mutex; m_changed wakes tests waiting on commands, received bytes or injected
 * writes, and setters signal m_wake so the thread recomputes its wait.
 */
#include "tests/peers/ReceiverPeer.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <random>

#include "tests/peers/StreamPeer.h"

namespace peers {

namespace {

constexpr size_t kMaxLine = 1024;
// How long a write waits for room before the rest of that message is dropped, as a receiver's
// output is lost when nobody reads the port.
constexpr auto kWriteGiveUp = std::chrono::milliseconds(100);

// "a,,b" gives "a", "" and "b"; text with no comma, even empty text, gives one part, so callers
// can always read the first and last parts.
std::vector<std::string> SplitCommas(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

Bytes ToBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

}  // namespace

ReceiverPeer::ReceiverPeer() : ReceiverPeer(Options{}) {}

ReceiverPeer::ReceiverPeer(Options options) : m_options(std::move(options))
{
    // The last BIN1 starts as the initial fix, so GGA, VTG and RMC sent before any BIN1 describe
    // that fix. The schedules are set before the thread exists, so no lock is needed yet.
    m_fix = m_options.fix;
    m_lastBin1 = m_fix;
    Reschedule(Clock::now());
    m_thread = std::thread([this] { Run(); });
}

ReceiverPeer::~ReceiverPeer()
{
    HangUp();
}

void ReceiverPeer::HangUp()
{
    // The thread is stopped before the pseudo-terminal closes, so Run never polls a closed
    // descriptor.
    StopPeerThread(m_mutex, m_stop, m_wake, m_thread);
    m_pty.Close();
}

void ReceiverPeer::AddRule(CommandRule rule)
{
    std::lock_guard lock(m_mutex);
    m_options.rules.push_back(std::move(rule));
}

void ReceiverPeer::ClearRules()
{
    std::lock_guard lock(m_mutex);
    m_options.rules.clear();
}

void ReceiverPeer::SetDefaultReplies(std::vector<std::string> replies)
{
    std::lock_guard lock(m_mutex);
    m_options.defaultReplies = std::move(replies);
}

void ReceiverPeer::SetOutput(const ReceiverOutput& output)
{
    {
        std::lock_guard lock(m_mutex);
        m_options.output = output;
        // Rescheduling under the lock makes every enabled message due at once; the signal after
        // unlocking cuts the poll short so the new rates apply at once.
        Reschedule(Clock::now());
    }
    m_wake.Signal();
}

ReceiverOutput ReceiverPeer::Output() const
{
    std::lock_guard lock(m_mutex);
    return m_options.output;
}

void ReceiverPeer::SetStreaming(bool on)
{
    {
        std::lock_guard lock(m_mutex);
        m_options.streaming = on;
        Reschedule(Clock::now());
    }
    m_wake.Signal();
}

void ReceiverPeer::Enqueue(Bytes bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // Injected bytes are due immediately and answer no command; counting them lets
        // WaitUntilSent tell when all have gone out.
        m_injected.push_back(Pending{Clock::now(), std::move(bytes), std::nullopt, true});
        ++m_injectedCount;
    }
    m_wake.Signal();
}

void ReceiverPeer::SendRaw(std::span<const uint8_t> bytes)
{
    Enqueue(Bytes(bytes.begin(), bytes.end()));
}

void ReceiverPeer::SendRaw(std::string_view bytes)
{
    Enqueue(ToBytes(bytes));
}

void ReceiverPeer::SendLine(std::string_view text)
{
    Bytes bytes = ToBytes(text);
    bytes.push_back('\r');
    bytes.push_back('\n');
    Enqueue(std::move(bytes));
}

void ReceiverPeer::SendBlock(uint16_t id, std::span<const uint8_t> payload)
{
    Enqueue(GpsBinBlock::EncodeLine(id, payload));
}

void ReceiverPeer::SendGarbage(size_t count, uint32_t seed)
{
    // The same seed always gives the same bytes, so a failing test can be repeated.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes bytes(count);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(byte(random));
    Enqueue(std::move(bytes));
}

bool ReceiverPeer::WaitUntilSent(std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    // True once every message injected so far has been written, counting writes cut short where
    // WriteAll dropped the rest.
    return m_changed.wait_for(lock, limit, [&] { return m_injectedWritten == m_injectedCount; });
}

std::vector<ReceivedCommand> ReceiverPeer::Commands() const
{
    std::lock_guard lock(m_mutex);
    return m_commands;
}

bool ReceiverPeer::WaitForCommands(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_commands.size() >= count; });
}

std::string ReceiverPeer::Received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

bool ReceiverPeer::WaitForReceived(size_t count, std::chrono::milliseconds limit) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_received.size() >= count; });
}

Bytes ReceiverPeer::Sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

uint64_t ReceiverPeer::SentCount() const
{
    std::lock_guard lock(m_mutex);
    return m_sentCount;
}

uint32_t ReceiverPeer::Bin1Count() const
{
    std::lock_guard lock(m_mutex);
    return m_bin1Count;
}

Bin1Fix ReceiverPeer::LastBin1() const
{
    std::lock_guard lock(m_mutex);
    return m_lastBin1;
}

uint64_t ReceiverPeer::DroppedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_dropped;
}

void ReceiverPeer::Reschedule(Clock::time_point now)
{
    // Each schedule restarts now with the current rate; a rate of 0 or less turns that message
    // off.
    for (Schedule* s : {&m_bin1, &m_bin2, &m_gga, &m_vtg, &m_rmc})
        s->next = now;
    m_bin1.hz = m_options.output.bin1Hz;
    m_bin2.hz = m_options.output.bin2Hz;
    m_gga.hz = m_options.output.ggaHz;
    m_vtg.hz = m_options.output.vtgHz;
    m_rmc.hz = m_options.output.rmcHz;
}

int ReceiverPeer::NextWaitMs(Clock::time_point now) const
{
    // Returns 0 while injected bytes wait, and -1, which makes poll wait without limit, when
    // nothing is scheduled. Otherwise it returns the time to the earliest due item, rounded up and
    // capped at 60 s: 2.3 ms away gives 3. With streaming off, only pending replies count.
    if (!m_injected.empty())
        return 0;
    std::optional<Clock::time_point> earliest;
    auto consider = [&](Clock::time_point t) {
        if (!earliest || t < *earliest)
            earliest = t;
    };
    if (m_options.streaming) {
        for (const Schedule* s : {&m_bin1, &m_bin2, &m_gga, &m_vtg, &m_rmc})
            if (s->hz > 0)
                consider(s->next);
    }
    for (const Pending& r : m_replies)
        consider(r.due);
    if (!earliest)
        return -1;
    if (*earliest <= now)
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*earliest - now).count();
    return static_cast<int>(std::min<int64_t>(ms, 60000));
}

std::vector<ReceiverPeer::Pending> ReceiverPeer::TakeDue(Clock::time_point now)
{
    std::vector<Pending> due;
    // All injected bytes are taken at once; their due time is when they were queued.
    while (!m_injected.empty()) {
        due.push_back(std::move(m_injected.front()));
        m_injected.pop_front();
    }

    // stable_partition keeps replies not yet due at the front in their order; the due ones leave
    // in the order they were queued.
    auto ready = std::stable_partition(m_replies.begin(), m_replies.end(),
                                       [&](const Pending& r) { return r.due > now; });
    for (auto it = ready; it != m_replies.end(); ++it)
        due.push_back(std::move(*it));
    m_replies.erase(ready, m_replies.end());

    if (m_options.streaming) {
        auto take = [&](Schedule& s, auto make) {
            if (s.hz <= 0 || s.next > now)
                return;
            // The period is one over the rate: 5 Hz gives 200 ms. Each schedule yields at most one
            // message per call, stamped with its scheduled time for the sort.
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / s.hz));
            due.push_back(Pending{s.next, make(1.0 / s.hz), std::nullopt});
            s.next += period;
            // Example at 5 Hz, 500 ms late: one message goes out, next becomes scheduled time plus
            // 200 ms, still past, so it moves to now plus 200 ms instead of sending two more late
            // ones.
            if (s.next <= now)  // fell behind: no burst of stale messages
                s.next = now + period;
        };
        take(m_bin1, [&](double seconds) {
            // The current fix is encoded and recorded as the last BIN1, then moved forward by one
            // period for the next block; the NMEA sentences built later describe this last BIN1.
            Bytes b = GpsBinBlock::EncodeLine(1, GpsBinBlock::Bin1Payload(m_fix));
            m_lastBin1 = m_fix;
            ++m_bin1Count;
            Advance(m_fix, seconds);
            return b;
        });
        take(m_bin2, [&](double) { return GpsBinBlock::EncodeLine(2, GpsBinBlock::Bin2Payload(m_options.sats)); });
        take(m_gga, [&](double) {
            // Satellites in use are the set bits of the mask, and HDOP is stored tenfold, so 12
            // gives 1.2.
            return ToBytes(GgaSentence(m_lastBin1, std::popcount(m_options.sats.satelliteMask),
                                       m_options.sats.hdopX10 / 10.0));
        });
        take(m_vtg, [&](double) { return ToBytes(VtgSentence(m_lastBin1)); });
        take(m_rmc, [&](double) { return ToBytes(RmcSentence(m_lastBin1)); });
    }
    // In the order they fell due: a reply to a command goes out before a line the test queued
    // after seeing that command.
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) { return a.due < b.due; });
    return due;
}

void ReceiverPeer::Obey(const std::string& text)
{
    // Runs under m_mutex from OnCommand. Example: "$JBIN,1,5" sets BIN1 to 5 Hz, and
    // "$JASC,GPGGA,1,OTHER" changes nothing.
    const std::vector<std::string> t = SplitCommas(text);
    // A trailing "OTHER" addresses the receiver's other port.
    if (t.back() == "OTHER")
        return;
    ReceiverOutput& out = m_options.output;
    // Negative or non-numeric rates become 0, which turns that output off.
    auto rate = [&](const std::string& s) { return std::max(0.0, std::strtod(s.c_str(), nullptr)); };
    // The baud is tracked only when the peer checks rates (lineBaud nonzero); the output schedules
    // are left alone.
    if (t[0] == "$JBAUD" && t.size() >= 2 && m_options.lineBaud != 0) {
        // The reply still goes out at the old rate, as the receiver answers before it switches.
        m_options.lineBaud = static_cast<uint32_t>(std::strtoul(t[1].c_str(), nullptr, 10));
        return;
    }
    // Only the exact text "$JOFF" turns off all five outputs.
    if (text == "$JOFF") {
        out = ReceiverOutput{0, 0, 0, 0, 0};
    } else if (t[0] == "$JBIN" && t.size() >= 3) {
        if (t[1] == "1")
            out.bin1Hz = rate(t[2]);
        else if (t[1] == "2")
            out.bin2Hz = rate(t[2]);
    } else if (t[0] == "$JASC" && t.size() >= 3) {
        if (t[1] == "GPGGA")
            out.ggaHz = rate(t[2]);
        else if (t[1] == "GPVTG")
            out.vtgHz = rate(t[2]);
        else if (t[1] == "GPRMC")
            out.rmcHz = rate(t[2]);
    } else {
        // Unrecognised commands return before Reschedule, so running schedules keep their times.
        return;
    }
    Reschedule(Clock::now());
}

uint32_t ReceiverPeer::LineBaud() const
{
    std::lock_guard lock(m_mutex);
    return m_options.lineBaud;
}

// The master side of a pseudo-terminal reports the settings of its slave, which the port under
// test sets: so a test sees the rate each command was sent at.
uint32_t ReceiverPeer::PortBaud() const
{
    // Reads only the pseudo-terminal, so no lock is taken.
    return ReadLineSettings(m_pty).baud;
}

void ReceiverPeer::OnCommand(const std::string& text, Clock::time_point now)
{
    // Runs under m_mutex. Every line is recorded with the baud it came at, even non-$J lines, and
    // the record's index goes with the reply so Run can stamp repliedAt.
    const size_t index = m_commands.size();
    const uint32_t baud = PortBaud();
    m_commands.push_back(ReceivedCommand{text, now, std::nullopt, baud});
    if (text.rfind("$J", 0) != 0)
        return;
    // A $J command at the wrong rate is recorded but neither obeyed nor answered.
    if (m_options.lineBaud != 0 && baud != m_options.lineBaud)
        return;  // garbled at the wrong rate
    if (m_options.obeyCommands)
        Obey(text);
    const std::vector<std::string>* replies = &m_options.defaultReplies;
    std::vector<std::string> confirmation;
    if (const std::vector<std::string> fields = SplitCommas(text);
        m_options.confirmBaud && fields.size() == 2 && fields[0] == "$JBAUD") {
        confirmation.push_back("$>JBAUD," + fields[1] + ",OK");
        replies = &confirmation;
    }
    std::chrono::milliseconds delay{0};
    // The first matching rule with uses left takes precedence over the confirmation and the
    // defaults. A negative times value never runs out, a positive one counts down, and 0 is
    // skipped; a rule with no replies silences the command.
    for (CommandRule& rule : m_options.rules) {
        const bool matches = rule.prefix ? text.rfind(rule.match, 0) == 0 : text == rule.match;
        if (!matches || rule.times == 0)
            continue;
        if (rule.times > 0)
            --rule.times;
        replies = &rule.replies;
        delay = rule.delay;
        break;
    }
    if (replies->empty())
        return;
    // All reply lines, each ended by CR LF, go out as one message due after the rule's delay.
    Bytes bytes;
    for (const std::string& line : *replies) {
        bytes.insert(bytes.end(), line.begin(), line.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
    m_replies.push_back(Pending{now + delay, std::move(bytes), index});
}

void ReceiverPeer::OnBytes(std::span<const uint8_t> bytes, Clock::time_point now)
{
    // m_received keeps every byte, line ends included. CR or LF ends a line and the empty line
    // between CR and LF is skipped; characters past 1024 are dropped until the line ends.
    m_received.append(bytes.begin(), bytes.end());
    for (uint8_t b : bytes) {
        if (b == '\r' || b == '\n') {
            if (!m_line.empty())
                OnCommand(m_line, now);
            m_line.clear();
        } else if (m_line.size() < kMaxLine) {
            m_line.push_back(static_cast<char>(b));
        }
    }
}

bool ReceiverPeer::WriteAll(std::span<const uint8_t> bytes)
{
    // Called without the lock held, because waiting for room can take up to 100 ms. The counters
    // always update; recordSent controls only whether the bytes are kept.
    const size_t done = m_pty.WriteToMaster(bytes, kWriteGiveUp);
    std::lock_guard lock(m_mutex);
    if (m_options.recordSent)
        m_sent.insert(m_sent.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(done));
    m_sentCount += done;
    m_dropped += bytes.size() - done;
    return done == bytes.size();
}

void ReceiverPeer::Run()
{
    uint8_t buffer[512];
    for (;;) {
        int waitMs;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
            // The wait is worked out under the lock, and poll then runs without it so the setters
            // are never blocked.
            waitMs = NextWaitMs(Clock::now());
        }
        pollfd fds[2] = {{m_pty.Master(), POLLIN, 0}, {m_wake.Fd(), POLLIN, 0}};
        poll(fds, 2, waitMs);
        if (fds[1].revents & POLLIN)
            m_wake.Drain();
        if (fds[0].revents & POLLIN) {
            // The master is non-blocking, so this loop ends when the line is empty, as well as on
            // end of file or error; each chunk is handled under the lock and waiters are woken.
            for (;;) {
                const ssize_t n = read(m_pty.Master(), buffer, sizeof buffer);
                if (n <= 0)
                    break;
                std::lock_guard lock(m_mutex);
                OnBytes(std::span(buffer, static_cast<size_t>(n)), Clock::now());
                m_changed.notify_all();
            }
        }
        std::vector<Pending> due;
        {
            std::lock_guard lock(m_mutex);
            // Checking the stop flag again means nothing more is taken or written once HangUp asks
            // the thread to end.
            if (m_stop)
                return;
            due = TakeDue(Clock::now());
        }
        for (Pending& p : due) {
            // Stamped before the reply goes out: whoever reads it finds the command answered.
            if (p.commandIndex) {
                std::lock_guard lock(m_mutex);
                m_commands[*p.commandIndex].repliedAt = Clock::now();
            }
            WriteAll(p.bytes);
            std::lock_guard lock(m_mutex);
            // The injected count rises only after the write, so WaitUntilSent returns once the
            // bytes have gone out or been dropped.
            if (p.injected)
                ++m_injectedWritten;
            m_changed.notify_all();
        }
    }
}

}  // namespace peers
