/*
 * Serial receiver device: the reader thread delivers Bin1 and Bin2 blocks to OnBinary, which
 * stores the position message, its decoded fix and the satellite data under separate locks. On the
 * user-interface thread, ReadFix calls HasFreshData and TakeLatestPosition, which copy the decoded
 * fix into the current fix, derive DOPs and satellite count, and publish the fix extrapolated by
 * the delay compensation. Commands pass through QueueCommand to the reader's queue, optionally
 * followed by a save command and a wait for the reply. Instance creates the single object once per
 * process.
 */
#include "devices/SGpsSerial.h"

#include <bit>
#include <cmath>
#include <mutex>

#include "devices/CGPSSaveComm.h"
#include "platform/kernel/SysTime.h"

namespace {

constexpr double kSecondsPerWeek = 604800.0;

std::mutex g_instanceLock;
bool g_instanceCreated = false;
SGpsSerial* g_instance = nullptr;

}  // namespace

SGpsSerial* SGpsSerial::Instance()
{
    std::lock_guard lock(g_instanceLock);
    // The created flag never resets, so after a release or deletion Instance keeps returning null
    // instead of building a second receiver.
    if (!g_instanceCreated) {
        g_instanceCreated = true;
        g_instance = new SGpsSerial();
    }
    return g_instance;
}

void SGpsSerial::ReleaseInstance()
{
    {
        std::lock_guard lock(g_instanceLock);
        if (g_instance == this)
            g_instance = nullptr;
    }
    // Cleared from the slot under the lock first, so no caller of Instance can get the object
    // while it is being deleted.
    delete this;
}

SGpsSerial::SGpsSerial() : SGpsSerial(Timing{}) {}

SGpsSerial::SGpsSerial(const Timing& timing) : SGps("GPS"), m_replyWaitMs(timing.replyWaitMs)
{
    m_typeName = "SERIAL";
    m_decoded.Clear();
    m_reader = CreateGpsReader();
    m_reader->SetTiming(timing.reader);
    // Both block ids go to the same static handler, with this object as its context; the reader is
    // set up before DoOpen starts its thread.
    m_reader->AddBinaryHandler(&SGpsSerial::OnBinary, GpsBinBlock::kBin1Id, this);
    m_reader->AddBinaryHandler(&SGpsSerial::OnBinary, GpsBinBlock::kBin2Id, this);
    DoOpen();
}

SGpsSerial::~SGpsSerial()
{
    // The reader thread calls into this object: it ends first. A device deleted directly (the
    // main frame does) is no longer handed out either.
    m_reader.reset();
    std::lock_guard lock(g_instanceLock);
    if (g_instance == this)
        g_instance = nullptr;
}

int SGpsSerial::DoOpen()
{
    if (!IsOpen()) {
        // A thread that fails to start but is already running still counts as open.
        if (!m_reader->StartThread() && !m_reader->IsThreadRunning())
            return 0;
        SetOpenFlag(1);
    }
    return 1;
}

int SGpsSerial::DoClose()
{
    if (IsOpen()) {
        m_reader->StopThread();
        SetOpenFlag(0);
    }
    return 1;
}

int SGpsSerial::CheckStartup()
{
    // Asked as the program starts, just after the reader began: its first try of the port
    // answers, not how far its thread has got.
    m_reader->WaitForFirstOpen(kFirstOpenWaitMs);
    return m_reader->GetPortError();
}

bool SGpsSerial::RestartReader()
{
    // Clearing the port error and returning to the configuring phase makes the reader configure
    // the receiver again; nothing waits for that here.
    m_reader->SetPortError(CGPSDataReader::kPortOk);
    m_reader->SetPhase(CGPSDataReader::kPhaseConfiguring);
    return true;
}

bool SGpsSerial::QueueCommand(std::unique_ptr<CGPSCommand> command, bool save, bool wait)
{
    // A null command is refused, and so is any command while the device is closed with a port
    // error.
    if (!command || (!IsOpen() && m_reader->GetPortError() != CGPSDataReader::kPortOk))
        return false;
    // Kept here: the reader deletes the command once it is done, perhaps before the wait ends.
    const std::shared_ptr<CEvent> replied = command->GetReplyEvent();
    bool taken = m_reader->EnqueueCommand(std::move(command));
    // The save command is queued only when the command itself was taken.
    if (taken && save)
        taken = m_reader->EnqueueCommand(
            std::make_unique<CGPSSaveComm>(m_reader.get(), m_reader->GetTiming().saveTimeoutMs));
    // The wait uses the device's reply wait from Timing, not the command's own time-out; a wait
    // that runs out reports the command as not taken.
    if (taken && wait && WaitForSingleObject(*replied, m_replyWaitMs) != WAIT_OBJECT_0)
        taken = false;
    return taken;
}

bool SGpsSerial::SendCommand(const std::string& text, int timeoutMs, bool save, bool wait)
{
    if (!IsOpen() && m_reader->GetPortError() != CGPSDataReader::kPortOk)
        return false;
    // Example: 40000 ms becomes -25536 as a 16-bit value and is therefore sent as 0.
    const auto timeout = static_cast<int16_t>(timeoutMs);
    return QueueCommand(std::make_unique<CGPSCommand>(m_reader.get(), text, timeout > 0 ? timeout : 0), save, wait);
}

bool SGpsSerial::GetReplyText(std::string& text)
{
    text = m_reader->GetReplyText();
    // An empty reply counts as no reply.
    return !text.empty();
}

void SGpsSerial::ClearReply()
{
    m_reader->ClearReply();
}

void SGpsSerial::SetReplyCapture(bool capture)
{
    m_reader->SetReplyCapture(capture);
}

std::string SGpsSerial::GetStatusText()
{
    return m_reader->GetStatusText();
}

bool SGpsSerial::IsConfigured()
{
    return m_reader->IsConfigured();
}

CGPSDataReader* SGpsSerial::GetReader()
{
    return m_reader.get();
}

void SGpsSerial::ComputeFixQuality()
{
    std::lock_guard lock(m_positionLock);
    // Taken under the position lock because HandleBin1 updates the decoder on the reader thread.
    m_fixQuality = m_decoder.GetQuality();
    m_differentialType = m_decoder.GetDifferentialType();
}

bool SGpsSerial::HasFreshData(int)
{
    // This acquire load pairs with the release store in HandleBin1, so fresh data is reported only
    // after a position message has been stamped.
    if (!m_reader->IsPortOpen() || !m_bin1Seen.load(std::memory_order_acquire))
        return false;
    // Example: last Bin1 at tick 1000 and now 1400 gives 400 <= 500, which is fresh.
    return GetTickCount() - m_lastBin1Tick.load() <= kFreshMs;
}

bool SGpsSerial::TakeLatestPosition()
{
    std::lock_guard positionLock(m_positionLock);
    // The position lock is taken before the satellite lock, in the same order the header gives.
    std::lock_guard bin2Lock(m_bin2Lock);
    const bool taken = m_decodedValid;
    if (taken)
        SetCurrentFix(m_decoded);
    // The extended age is used when it is non-zero; otherwise the plain age is used.
    m_differentialAge = m_bin1.extendedAge != 0 ? m_bin1.extendedAge : m_bin1.age;
    if (m_bin2Seen) {
        // Example: hdopX10 12 and vdopX10 16 give 1.2 and 1.6, and a PDOP of sqrt(1.44 + 2.56) =
        // 2.0.
        const double hdop = m_bin2.hdopX10 / 10.0;
        const double vdop = m_bin2.vdopX10 / 10.0;
        m_hdop = hdop;
        m_vdop = vdop;
        m_pdop = std::sqrt(hdop * hdop + vdop * vdop);
        // The satellite count is the number of set bits in the mask.
        m_satelliteCount = std::popcount(m_bin2.satelliteMask);
    }
    ComputeFixQuality();
    UpdateFixFlags();
    SPosGps published = GetCurrentFix();
    // Only a newly taken, valid fix is moved forward by the delay compensation; otherwise the
    // current fix is republished as it is.
    if (taken && published.IsValid())
        published.Extrapolate(GetDelayComp());
    Publish(published);
    return taken;
}

void SGpsSerial::OnBinary(const uint8_t* block, size_t length, void* context)
{
    auto* self = static_cast<SGpsSerial*>(context);
    if (length < GpsBinBlock::kHeaderSize)
        return;
    // The block id is little-endian in bytes 4 and 5.
    const uint16_t id = static_cast<uint16_t>(block[4] | block[5] << 8);
    if (id == GpsBinBlock::kBin1Id)
        self->HandleBin1(block, length);
    else if (id == GpsBinBlock::kBin2Id)
        self->HandleBin2(block, length);
}

void SGpsSerial::HandleBin1(const uint8_t* block, size_t length)
{
    GpsBin1 message;
    if (!GpsBinBlock::ReadBin1(block, length, message))
        return;
    // Stamped before any time check, so a repeated message still keeps HasFreshData true.
    m_lastBin1Tick = GetTickCount();
    m_bin1Seen.store(true, std::memory_order_release);

    std::lock_guard lock(m_positionLock);
    m_bin1 = message;
    m_decoder.TakeFixMode(message);
    // Example: week 2 and time of week 10 s give 2 × 604800 + 10 = 1209610 s.
    const double gpsTime = message.week * kSecondsPerWeek + message.timeOfWeek;
    // The same time again is the same fix: it only keeps the data fresh.
    if (gpsTime == m_lastGpsTime)
        return;
    m_lastGpsTime = gpsTime;
    m_decoded.gpsTime = gpsTime;
    m_decoded.timeOfWeek = message.timeOfWeek;

    bool valid = m_decoder.DecodeLocation(message, m_decoded);
    if (valid) {
        const double now = GetTickSeconds();
        m_decoded.receiptTime = now;
        m_lastFixReceiptTime = now;
        // Below walking pace the course is noise: the heading stays, the speed is 0.
        double course = 0.0;
        double speed = 0.0;
        double heading = m_decoded.heading;
        if (GpsBin1Decoder::CourseAndSpeed(message, course, speed) && speed >= GpsBin1Decoder::kMinCourseSpeed)
            heading = course;
        else
            speed = 0.0;
        // A failure here also leaves m_decodedValid false, so TakeLatestPosition takes nothing.
        valid = m_decoded.SetSpeedHeading(speed, heading);
    }
    m_decodedValid = valid;
    // Only fixes valid on both counts go into the ring and signal the fix event.
    if (valid && m_decoded.IsValid())
        OnNewFix(m_decoded);
}

void SGpsSerial::HandleBin2(const uint8_t* block, size_t length)
{
    GpsBin2 message;
    if (!GpsBinBlock::ReadBin2(block, length, message))
        return;
    std::lock_guard lock(m_bin2Lock);
    // Written under the satellite lock that TakeLatestPosition takes while reading it.
    m_bin2 = message;
    m_bin2Seen = true;
}
