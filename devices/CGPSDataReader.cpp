/*
 * Runs the GPS receiver's reader thread: it opens and reopens the port, sends commands one at a
 * time from a ring, and splits the incoming bytes into binary blocks and text lines. Each byte
 * goes first to the block splitter, which withholds a body from the line splitter until the block
 * proves good or false; good blocks reach the binary handler lists by id, lines the reply handler
 * lists by first token and the optional captured reply text. A command registers its reply handler
 * when sent and is unregistered when the next is taken. Phase, config step, port error, status and
 * reply text are shared with other threads under locks.
 */
#include "devices/CGPSDataReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/CGPSCommand.h"
#include "devices/CGPSForceBaudComm.h"
#include "devices/CGPSSaveComm.h"
#include "devices/CGPSSerialPort.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"

namespace {

constexpr char kBlockTag[] = "$BIN";

uint16_t LittleEndian16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

class RingLock {
public:
    explicit RingLock(CMutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~RingLock() { m_mutex.Unlock(); }
    RingLock(const RingLock&) = delete;
    RingLock& operator=(const RingLock&) = delete;

private:
    CMutex& m_mutex;
};

// Reply lines by their first token.
constexpr struct {
    std::string_view token;
    int list;
} kReplyKinds[] = {
    {"$>JSHOW", CGPSDataReader::kReplyShow}, {"$>JAPP", CGPSDataReader::kReplyApp},
    {"$>", CGPSDataReader::kReplyPrompt},    {"$>JBAUD", CGPSDataReader::kReplyBaud},
    {"$>JRAD", CGPSDataReader::kReplyRad},
};

// The WAAS satellite of the document's choice; any other choice lets the receiver pick.
constexpr const char* kWaasPrnCommands[] = {"$JWAASPRN,133,0\r\n", "$JWAASPRN,135,0\r\n", "$JWAASPRN,138,0\r\n"};
constexpr const char* kWaasPrnAuto = "$JWAASPRN,AUTO\r\n";
// The sentences the auxiliary port passes on, at 5 per second.
constexpr const char* kNmeaEchoSentences[] = {"GPGGA", "GPVTG", "GPRMC"};
constexpr double kNmeaEchoRate = 5.0;
constexpr int kConfiguredBin1Rate = 20;
constexpr double kMaskAngleWithoutDocument = 5.0;
constexpr int kWaasPrnWithoutDocument = 3;
// The forced baud change tries the receiver at each of these, the local port ending at 57600.
constexpr uint32_t kForceBaudTrialRates[] = {4800, 9600, 19200, 38400, 57600, 115200};

}  // namespace

// ---- block splitter ----

uint16_t CGPSDataReader::BinarySplitter::Id() const
{
    // Bytes 4 and 5, just after the four-byte tag, read little-endian.
    return LittleEndian16(&m_buffer[4]);
}

bool CGPSDataReader::BinarySplitter::IsAcceptedId(uint16_t id)
{
    // Blocks with ids 97 to 99 are split out like 1 and 2, but DispatchBinary hands on only 1 and
    // 2.
    return id == 1 || id == 2 || (id >= 97 && id <= 99);
}

std::span<const uint8_t> CGPSDataReader::BinarySplitter::Withheld() const
{
    // From the first byte after the header up to m_withheldEnd, which is set when a body ends or
    // is cut off.
    return std::span(m_buffer.data() + kHeaderSize, m_withheldEnd - kHeaderSize);
}

CGPSDataReader::BinarySplitter::Result CGPSDataReader::BinarySplitter::Start(uint8_t byte)
{
    // Any byte but '$' leaves the splitter idle.
    if (byte == '$') {
        m_buffer[0] = byte;
        m_count = 0;
        m_state = State::Tag;
    }
    return Result::None;
}

// The byte that shows a false start may itself be the '$' of the next block (a false start in
// the sum of an abandoned block runs into the CR LF and the next block's '$').
CGPSDataReader::BinarySplitter::Result CGPSDataReader::BinarySplitter::Abandon(uint8_t byte)
{
    m_state = State::Idle;
    Start(byte);
    return Result::Abandoned;
}

CGPSDataReader::BinarySplitter::Result CGPSDataReader::BinarySplitter::Feed(uint8_t byte)
{
    switch (m_state) {
    case State::Idle:
        return Start(byte);

    case State::Tag:
        // The tag is compared byte by byte: for "$BX" the X, at index 3, is compared with 'N' and
        // the block is abandoned.
        m_buffer[++m_count] = byte;
        if (byte != static_cast<uint8_t>(kBlockTag[m_count]))
            return Abandon(byte);
        if (m_count == 3)
            m_state = State::Header;
        return Result::None;

    case State::Header:
        m_buffer[++m_count] = byte;
        // Header bytes up to index kHeaderSize - 1 are collected before anything is checked.
        if (m_count < kHeaderSize - 1)
            return Result::None;
        // Decided at the eighth byte, when the length is in too.
        if (!IsAcceptedId(Id()))
            return Abandon(byte);
        // The length at bytes 6 and 7 plus kOverhead gives the index one past the block's last
        // byte.
        m_expected = LittleEndian16(&m_buffer[6]) + kOverhead;
        m_sum = 0;
        m_state = State::Body;
        return Result::None;

    case State::Body:
        // A block that would reach kMaxBlock bytes is cut off before that byte is stored; indices
        // kHeaderSize to kMaxBlock - 1 are withheld for the line splitter, and the byte itself
        // goes on through Abandon.
        if (++m_count == kMaxBlock) {
            m_withheldEnd = kMaxBlock;
            return Abandon(byte);
        }
        m_buffer[m_count] = byte;
        // Bytes up to index m_expected - 3 are summed and the last two hold the sum: with
        // m_expected 30, indices up to 27 are summed and 28 and 29 are compared with it.
        if (m_count < m_expected - 2) {
            m_sum = static_cast<uint16_t>(m_sum + byte);
            return Result::None;
        }
        if (m_count < m_expected - 1)
            return Result::None;
        m_state = State::Idle;
        // The whole body is withheld, sum included, so a bad sum can be replayed to the line
        // splitter.
        m_withheldEnd = m_count + 1;
        if (m_sum != LittleEndian16(&m_buffer[m_count - 1]))
            return Result::BadSum;
        // Zeroes the buffer after the block, so no bytes of a longer earlier block stay behind it.
        std::fill(m_buffer.begin() + m_expected, m_buffer.end(), uint8_t{0});
        return Result::Block;
    }
    return Result::None;
}

// ---- line splitter ----

void CGPSDataReader::LineSplitter::Start(uint8_t byte)
{
    if (byte == '$') {
        m_buffer[0] = '$';
        m_length = 1;
        m_state = State::Text;
    }
}

bool CGPSDataReader::LineSplitter::Feed(uint8_t byte)
{
    if (m_state == State::Idle) {
        Start(byte);
        return false;
    }
    // A CR or LF ends the line and idles the splitter; the LF after a CR then arrives as a plain
    // idle byte and is ignored.
    if (byte == '\r' || byte == '\n') {
        m_buffer[m_length] = '\0';
        m_state = State::Idle;
        return true;
    }
    // Any byte below 32 or above 127 drops the line without delivering it.
    if (byte < 32 || byte > 127) {
        m_state = State::Idle;
        return false;
    }
    if (m_length == kMaxLine) {
        // Too long for a line; the byte may start the next.
        m_state = State::Idle;
        Start(byte);
        return false;
    }
    // A '$' inside a line is kept as text, not taken as a new start.
    m_buffer[m_length++] = static_cast<char>(byte);
    // Once the text reads "$BIN" the line is dropped, as the block splitter owns those bytes.
    if (m_length == 4 && std::memcmp(m_buffer.data(), kBlockTag, 4) == 0)
        m_state = State::Idle;  // a block, not a line
    return false;
}

// ---- reader ----

CGPSDataReader::CGPSDataReader() = default;

CGPSDataReader::~CGPSDataReader()
{
    // The thread is stopped before anything it uses goes: the port, the handler lists and the
    // ring.
    StopThread();
    m_port.reset();
    {
        std::lock_guard lock(m_replyListLock);
        for (auto& list : m_replyLists)
            list.clear();
    }
    {
        std::lock_guard lock(m_binaryListLock);
        for (auto& list : m_binaryLists)
            list.clear();
    }
    {
        RingLock lock(m_ringMutex);
        // Commands still in the ring are finished unsent and deleted, oldest first.
        while (m_tail != m_head) {
            m_tail = (m_tail + 1) % kRingSlots;
            if (m_ring[m_tail])
                m_ring[m_tail]->Finish();
            m_ring[m_tail].reset();
        }
    }
    m_current.reset();
}

void CGPSDataReader::CreatePort()
{
    // A port once made is kept across later calls.
    if (!m_port)
        m_port = std::make_unique<CGPSSerialPort>();
}

std::unique_ptr<CGPSDataReader> CreateGpsReader()
{
    auto reader = std::make_unique<CGPSDataReader>();
    // Starts in the configuring phase, so the thread's first round after opening runs Configure.
    reader->SetPhase(CGPSDataReader::kPhaseConfiguring);
    reader->CreatePort();
    return reader;
}

bool CGPSDataReader::StartThread()
{
    if (m_thread || !m_port)
        return false;
    // Re-armed, so the reader can run again after a stop.
    m_stopEvent.ResetEvent();
    m_endEvent.ResetEvent();
    m_triedEvent.ResetEvent();
    // Made suspended so m_bAutoDelete can be cleared before it runs; StopThread then waits on the
    // thread handle and deletes the object itself.
    m_thread = AfxBeginThread(&CGPSDataReader::ReadThread, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!m_thread) {
        m_triedEvent.SetEvent();  // no thread will try: nobody waits for it
        return false;
    }
    m_thread->m_bAutoDelete = false;
    m_thread->ResumeThread();
    return true;
}

void CGPSDataReader::StopThread()
{
    if (!m_thread)
        return;
    // The stop event also cuts short the thread's open-retry waits; the end event shows Run has
    // left its loop.
    m_stopEvent.SetEvent();
    WaitForSingleObject(m_endEvent, INFINITE);
    WaitForSingleObject(m_thread->m_hThread, INFINITE);
    delete m_thread;
    m_thread = nullptr;
}

uint32_t CGPSDataReader::ReadThread(void* param)
{
    static_cast<CGPSDataReader*>(param)->Run();
    return 0;
}

void CGPSDataReader::Run()
{
    // Each read takes at most kMaxRead bytes of the buffer.
    const std::span<uint8_t> read = std::span(m_readBuffer).first(CGPSSerialPort::kMaxRead);
    bool tried = false;
    while (WaitForSingleObject(m_stopEvent, 0) != WAIT_OBJECT_0) {
        if (!m_port->IsOpen()) {
            const bool opened = m_port->Open();
            {
                std::lock_guard lock(m_portErrorLock);
                // A good open clears only kPortUnavailable; any other error stays until set again.
                if (!opened) {
                    m_portError = kPortUnavailable;
                    m_openFailure = {m_port->GetName(), m_port->GetOpenError()};
                } else if (m_portError == kPortUnavailable) {
                    m_portError = kPortOk;
                }
            }
            // The tried event is set after the first open attempt, failed or not, and
            // WaitForFirstOpen waits on it.
            if (!tried) {
                tried = true;
                m_triedEvent.SetEvent();
            }
            if (!opened) {
                // Waiting on the stop event lets a stop end the retry wait at once.
                WaitForSingleObject(m_stopEvent, m_timing.openRetryMs);
                continue;
            }
        }

        // Each round runs in this order: open, configure, move to the next command when the
        // current one is done, then read and split.
        if (GetPhase() == kPhaseConfiguring)
            Configure();

        // Only one command is outstanding at a time; the next goes out once the current one has
        // its reply or its time-out.
        if (!m_current || m_current->IsDone()) {
            if (NextCommand())
                SendCurrentCommand();
        }

        const size_t got = m_port->Read(read);
        for (size_t i = 0; i < got; ++i)
            SplitByte(read[i]);
        if (!m_port->IsOpen()) {
            // The port failed and closed itself: the receiver is gone until it can be opened
            // again, which is tried at the open rate, not at once.
            SetPortError(kPortUnavailable);
            WaitForSingleObject(m_stopEvent, m_timing.openRetryMs);
        }
    }
    // Set again at the end, so a waiter for the first open is released even when the thread stops
    // before trying.
    m_triedEvent.SetEvent();
    m_endEvent.SetEvent();
}

void CGPSDataReader::Configure()
{
    const int step = GetConfigStep();
    // Step 0 drops every queued command and moves to step 1 on the next round.
    if (step == 0) {
        FlushCommands();
        SetConfigStep(1);
        return;
    }
    if (step == 1) {
        // The receiver settles, then hears the configuration. The settle time is measured, not
        // slept: a round that blocked on it would read 85 bytes per wait, less than the receiver
        // sends, and its positions are read and used meanwhile.
        if (!m_settling) {
            m_settling = true;
            m_settleStart = GetTickCount();
        }
        // The start event ends the settling early; it is reset before step 2 so it can signal
        // again.
        const bool started = WaitForSingleObject(m_startEvent, 0) == WAIT_OBJECT_0;
        if (!started && GetTickCount() - m_settleStart < m_timing.settleMs)
            return;
        m_startEvent.ResetEvent();
        SetConfigStep(2);
    }
    // Step 2 reaches this too: a configuration asked for again after the first goes out at once,
    // with no settling.
    QueueConfiguration();
}

void CGPSDataReader::QueueConfiguration()
{
    // Anything still queued is dropped first, so the configuration goes out alone and in this
    // order.
    FlushCommands();
    auto queue = [this](std::string text) {
        EnqueueCommand(std::make_unique<CGPSCommand>(this, std::move(text), m_timing.commandTimeoutMs));
    };
    queue("$JOFF\r\n");
    queue("$JOFF,OTHER\r\n");
    queue("$JAIR,AUTO\r\n");
    queue(plat::Format("$JMASK,%.1f\r\n", g_pDoc ? g_pDoc->m_GpsMaskAngle.load() : kMaskAngleWithoutDocument));
    // The save command comes after the mask and before the binary output settings.
    EnqueueCommand(std::make_unique<CGPSSaveComm>(this, m_timing.saveTimeoutMs));
    queue(plat::Format("$JBIN,1,%d\r\n", kConfiguredBin1Rate));
    queue("$JBIN,2,0.2\r\n");
    if (theApp.m_differentialSource == DIFF_QFIX) {
        queue("$JAGE,28800\r\n");
    } else {
        queue("$JAGE,3600\r\n");
        const int prn = g_pDoc ? g_pDoc->m_WaasPrn.load() : kWaasPrnWithoutDocument;
        // Document choice 0, 1 or 2 picks one of the three commands; any other value, including
        // the 3 used without a document, gives AUTO.
        queue(prn >= 0 && prn < static_cast<int>(std::size(kWaasPrnCommands)) ? kWaasPrnCommands[prn] : kWaasPrnAuto);
    }
    // The echo sentences are asked for only with a document and the auxiliary port set to NMEA
    // output.
    if (theApp.m_auxPortDevice == AUXPORT_NMEA_OUTPUT && g_pDoc) {
        for (const char* sentence : kNmeaEchoSentences)
            queue(plat::Format("$JASC,%s,%.1f\r\n", sentence, kNmeaEchoRate));
    }
    // Queued keeps Configure from running again until the phase is set back to configuring.
    SetPhase(kPhaseQueued);
}

bool CGPSDataReader::EnqueueCommand(std::unique_ptr<CGPSCommand> command)
{
    if (!command)
        return false;
    // Clamped before queueing, so no command longer than kMaxLength is written.
    command->ClampLength(CGPSCommand::kMaxLength);
    RingLock lock(m_ringMutex);
    // One slot stays empty so that full and empty differ: the ring holds at most kRingSlots - 1
    // commands, and a command that does not fit is deleted and false returned.
    const size_t next = (m_head + 1) % kRingSlots;
    if (next == m_tail)
        return false;
    m_ring[next] = std::move(command);
    m_head = next;
    // After the configuration every command makes the queue busy again until it runs empty.
    // A configuration still pending (phase 2) is left to run: a command queued just after a
    // restart must not skip it.
    std::lock_guard phaseLock(m_phaseLock);
    if (m_configStep == 2 && m_phase == kPhaseReady)
        m_phase = kPhaseQueued;
    return true;
}

bool CGPSDataReader::NextCommand()
{
    if (m_current) {
        m_current->Finish();
        // Every list is cleared of the command, whichever one it registered on, before it is
        // deleted.
        RemoveReplyHandler(&CGPSCommand::OnReply, kAllReplyLists, m_current.get());
        m_current.reset();
    }
    RingLock lock(m_ringMutex);
    // An empty ring ends the queued phase: Ready means every queued command, configuration
    // included, has finished or been flushed.
    if (m_head == m_tail) {
        std::lock_guard phaseLock(m_phaseLock);
        if (m_phase == kPhaseQueued)
            m_phase = kPhaseReady;
        return false;
    }
    // The tail names the last slot taken, so the oldest command sits one past it.
    m_tail = (m_tail + 1) % kRingSlots;
    m_current = std::move(m_ring[m_tail]);
    return true;
}

void CGPSDataReader::FlushCommands()
{
    // Each pass finishes and unregisters one command without sending it.
    while (NextCommand()) {
    }
}

void CGPSDataReader::SendCurrentCommand()
{
    // The handler is registered and the tick stamped before the write, so a quick reply finds its
    // handler and the time-out counts from the send.
    m_current->Register();
    m_current->SetSentTick(GetTickCount());
    m_current->ShowStatus();
    m_port->Write(reinterpret_cast<const uint8_t*>(m_current->GetText().data()), m_current->GetLength());
}

void CGPSDataReader::ForceReceiverBaud()
{
    // The port belongs to the reader thread, which opens it; nothing here opens it besides.
    if (!IsPortOpen()) {
        SetPortError(kPortUnavailable);
        return;
    }
    // Queues one forced baud command per trial rate, in rising order; each waits out its own
    // time-out.
    for (uint32_t rate : kForceBaudTrialRates)
        EnqueueCommand(std::make_unique<CGPSForceBaudComm>(this, m_timing.forceBaudTimeoutMs, rate,
                                                           CGPSForceBaudComm::kReceiverBaud));
}

bool CGPSDataReader::SetPortBaud(uint32_t baud)
{
    // Only the baud rate changes; the other settings read from the port are written back
    // unchanged. False when the port is not a CGPSSerialPort or its state cannot be read.
    auto* port = dynamic_cast<CGPSSerialPort*>(m_port.get());
    DCB dcb;
    if (!port || !port->GetState(dcb))
        return false;
    dcb.BaudRate = baud;
    return port->SetState(dcb);
}

// ---- splitting and dispatch ----

void CGPSDataReader::SplitByte(uint8_t byte)
{
    // Body bytes of a block are held back from the line splitter until the block turns out
    // not to be one: a payload may hold "$>" and a CR, which is not a reply.
    const bool inBody = m_binary.GetState() == BinarySplitter::State::Body;
    // The state is taken before Feed changes it, so a byte that ends or abandons a body is known
    // to follow withheld bytes.
    switch (m_binary.Feed(byte)) {
    case BinarySplitter::Result::Block:
        m_line.Reset();  // whatever it collected since the block began was the block
        DispatchBinary(m_binary.Data(), m_binary.Size(), m_binary.Id());
        return;
    case BinarySplitter::Result::BadSum:
        // A bad block's bytes, sum included, go to the line splitter, since they may have been
        // text.
        for (uint8_t b : m_binary.Withheld())
            SplitLine(b);
        return;
    case BinarySplitter::Result::Abandoned:
        // Tag and header bytes of an abandoned start already went to the line splitter; only body
        // bytes are replayed, then the abandoning byte.
        if (inBody)
            for (uint8_t b : m_binary.Withheld())
                SplitLine(b);
        SplitLine(byte);
        return;
    case BinarySplitter::Result::None:
        // Tag and header bytes pass straight on; body bytes wait for the block's outcome.
        if (!inBody)
            SplitLine(byte);
        return;
    }
}

void CGPSDataReader::SplitLine(uint8_t byte)
{
    const bool ended = m_line.Feed(byte);
    // The clear count is noted when a line starts, so HandleLine can tell whether ClearReply ran
    // while the line was collected.
    if (m_line.GetState() == LineSplitter::State::Text && m_line.Length() == 1)  // a line began
        m_lineClears = m_replyClears.load(std::memory_order_relaxed);
    if (ended)
        HandleLine(m_line.Line(), m_line.Length());
}

void CGPSDataReader::HandleLine(const char* line, size_t length)
{
    const std::string_view text(line, length);
    // The first token runs to the first comma or space: "$>JBAUD,57600,OTHER" gives "$>JBAUD" and
    // "$> JBAUD 57600" gives "$>".
    const std::string_view first = text.substr(0, text.find_first_of(", "));
    const bool gga = first == "$GPGGA";
    const bool vtg = first == "$GPVTG";
    const bool rmc = first == "$GPRMC";

    // GGA, VTG and RMC lines are copied to the auxiliary port while it is open for NMEA output.
    if ((gga || vtg || rmc) && theApp.m_auxPortDevice == AUXPORT_NMEA_OUTPUT && theApp.m_auxPortOpen)
        theApp.WriteAuxPort(std::string(text));

    // Only the list of the exact first token is called, and only the first match, so "$>JSHOW"
    // lines never reach the prompt list.
    for (const auto& kind : kReplyKinds) {
        if (first != kind.token)
            continue;
        std::lock_guard lock(m_replyListLock);
        // By index: a handler may add to the list it is called from.
        const auto& list = m_replyLists[kind.list];
        for (size_t i = 0; i < list.size(); ++i) {
            // The entry is copied before its handler is called.
            const ReplyEntry entry = list[i];
            entry.handler(line, entry.context);
        }
        break;
    }

    // Every line but GGA and VTG replaces the captured text, with CR LF added, unless a clear came
    // while it was collected; only the latest such line is kept.
    if (!gga && !vtg && m_capture) {
        std::lock_guard lock(m_replyTextLock);
        if (m_lineClears == m_replyClears) {
            m_replyText.assign(text);
            m_replyText += "\r\n";
        }
    }
}

void CGPSDataReader::DispatchBinary(const uint8_t* block, size_t length, uint16_t id)
{
    // Ids 1 and 2 index their own lists directly; blocks of the other accepted ids go nowhere.
    if (id != 1 && id != 2)
        return;
    std::lock_guard lock(m_binaryListLock);
    const auto& list = m_binaryLists[id];
    for (size_t i = 0; i < list.size(); ++i) {
        const BinaryEntry entry = list[i];
        entry.handler(block, length, entry.context);
    }
}

// ---- handler lists ----

bool CGPSDataReader::AddBinaryHandler(BinaryHandler handler, int id, void* context)
{
    if (!handler || id < 0 || id >= kBinaryListCount)
        return false;
    std::lock_guard lock(m_binaryListLock);
    m_binaryLists[id].push_back({handler, context});
    return true;
}

void CGPSDataReader::RemoveBinaryHandler(BinaryHandler handler, int id, void* context)
{
    if (id < 0 || id >= kBinaryListCount)
        return;
    std::lock_guard lock(m_binaryListLock);
    std::erase_if(m_binaryLists[id],
                  [&](const BinaryEntry& e) { return e.handler == handler && e.context == context; });
}

bool CGPSDataReader::AddReplyHandler(ReplyHandler handler, int list, void* context)
{
    // kAllReplyLists adds the entry to every list; nothing checks for duplicates, so an entry
    // added twice is called twice.
    if (!handler || list < 0 || list > kAllReplyLists)
        return false;
    std::lock_guard lock(m_replyListLock);
    for (int i = 0; i < kReplyListCount; ++i)
        if (list == kAllReplyLists || list == i)
            m_replyLists[i].push_back({handler, context});
    return true;
}

void CGPSDataReader::RemoveReplyHandler(ReplyHandler handler, int list, void* context)
{
    if (list < 0 || list > kAllReplyLists)
        return;
    std::lock_guard lock(m_replyListLock);
    // Removes every entry with this handler and context from the named list, or from all of them.
    for (int i = 0; i < kReplyListCount; ++i)
        if (list == kAllReplyLists || list == i)
            std::erase_if(m_replyLists[i],
                          [&](const ReplyEntry& e) { return e.handler == handler && e.context == context; });
}

// ---- shared state ----

std::string CGPSDataReader::GetReplyText() const
{
    std::lock_guard lock(m_replyTextLock);
    return m_replyText;
}

void CGPSDataReader::ClearReply()
{
    std::lock_guard lock(m_replyTextLock);
    m_replyText.clear();
    // The line being collected is the reader thread's; it only keeps it out of the capture.
    ++m_replyClears;
}

void CGPSDataReader::SetReplyCapture(bool capture)
{
    // Clears first, so a capture starts empty and a line begun before it is not kept.
    ClearReply();
    m_capture = capture;
}

std::string CGPSDataReader::GetStatusText() const
{
    std::lock_guard lock(m_statusLock);
    return m_statusText;
}

void CGPSDataReader::SetStatusText(const std::string& text)
{
    std::lock_guard lock(m_statusLock);
    m_statusText = text;
}

int CGPSDataReader::GetPhase() const
{
    std::lock_guard lock(m_phaseLock);
    return m_phase;
}

void CGPSDataReader::SetPhase(int phase)
{
    std::lock_guard lock(m_phaseLock);
    m_phase = phase;
}

int CGPSDataReader::GetConfigStep() const
{
    std::lock_guard lock(m_phaseLock);
    return m_configStep;
}

void CGPSDataReader::SetConfigStep(int step)
{
    std::lock_guard lock(m_phaseLock);
    m_configStep = step;
}

CGPSDataReader::OpenFailure CGPSDataReader::GetOpenFailure() const
{
    std::lock_guard lock(m_portErrorLock);
    return m_openFailure;
}

// True once the first open attempt is made or the thread has ended or failed to start; false when
// ms pass first.
bool CGPSDataReader::WaitForFirstOpen(uint32_t ms) const
{
    return WaitForSingleObject(m_triedEvent, ms) == WAIT_OBJECT_0;
}

int CGPSDataReader::GetPortError() const
{
    std::lock_guard lock(m_portErrorLock);
    return m_portError;
}

void CGPSDataReader::SetPortError(int error)
{
    std::lock_guard lock(m_portErrorLock);
    m_portError = error;
}

bool CGPSDataReader::IsPortOpen() const
{
    // A reader without a port counts as closed.
    return m_port && m_port->IsOpen();
}
