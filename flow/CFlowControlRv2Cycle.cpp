// The second-generation controller's cycle: the fix and its zones, the read and receive steps
// (acknowledgements, faults, status, identification) and the send step's system group (speed,
// width, devices, status and identification requests), and the exchange's start.
#include "flow/CFlowControl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/SGps.h"
#include "flow/Rv2Settings.h"
#include "foundation/LocTypes.h"
#include "foundation/ModelLock.h"
#include "foundation/NumericHelpers.h"
#include "guidance/CJob.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/WinDef.h"
#include "view/CVelmoraView.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr int kReply = RV2Message::kReply;
constexpr int kRequest = RV2Message::kRequest;
constexpr int kCommand = RV2Message::kCommand;
constexpr int kAck = RV2Message::kAcknowledgement;

// The system group.
constexpr int kSpeedId = 0x34C;
// Commands of the system group. The acknowledgements below are checked by RunRv2ReceiveStep and
// cleared by InitRv2.
constexpr int kWidthId = 0x34D;
constexpr int kStartupId = 0x34E;
constexpr int kClearWarningsId = 0x34F;
constexpr int kSpeedAckId = 0x35A;
constexpr int kWidthAckId = 0x35B;
constexpr int kStartupAckId = 0x35C;
constexpr int kClearWarningsAckId = 0x35D;
constexpr int kDevicesId = 0x369;
constexpr int kStatusId = 0x36A;
constexpr int kHardwareId = 0x36B;
constexpr int kDateId = 0x36C;
constexpr int kUptimeId = 0x36D;
constexpr int kSerialId = 0x36E;
constexpr int kFirmwareId = 0x36F;
constexpr int kCommStatusId = 0x370;
constexpr int kWarningId = 0x371;
constexpr int kTrimId = 0x372;
// The channel's replies, and the two the applied-flow filter reads.
constexpr int kChannelRepliesFirst = 0x31C;
// Reset by ReadRv2Input while the controller kind is unknown or sends no data.
constexpr int kChannelRepliesLast = 0x321;
constexpr int kAppliedFlowId = 0x320;
constexpr int kFilterSuspendId = 0x321;
// The acknowledgements of the middle group, held only.
constexpr int kMiddleAcksFirst = 0x334;
// InitRv2 clears byte 2 of each of these, both ends included.
constexpr int kMiddleAcksLast = 0x33F;

// Where an acknowledgement says the command was taken.
constexpr size_t kAcceptedByte = 2;
// The machine-state byte of the status reply. InitRv2 sets it to kStateUndefined.
constexpr size_t kStateByte = 7;
// The startup exchange ends only when the acknowledgement's data bytes equal these six.
constexpr uint8_t kStartupPattern[] = {0xAA, 0x55, 0x44, 0x33, 0x22, 0x11};

// A rate below this at the position counts as not spraying, so the edge lead-on applies.
constexpr double kMinimumRate = 0.001;
// The position is logged at most once per 45 ms of GPS time.
constexpr double kLogAfterSeconds = 0.045;
constexpr double kTrimLimit = 15.0;
// Limits on the applied trims' magnitude. Past any one of them the trim counts as out of range.
constexpr int kThirdTrimLimit = 16;
// Machine states in which the controller runs: a fall back to INIT..CONFIG_DRY from one of them
// is a restart.
constexpr int kLastConfigState = 4;
// Under FCT_OFF, any state from 1 to this one restarts the controller.
constexpr int kLastRunningState = 14;

// When the send step asks for a reply.
enum class Ask { Always, UntilHardware, UntilDate, UntilSerial, UntilFirmware, WhileWarningsShown };

// Pairs a request id with the condition under which SendRv2Requests sends it.
struct Rv2Request {
    int id;
    Ask when;
};

// In the order they go on the line.
constexpr Rv2Request kRequests[] = {
    {kStatusId, Ask::Always},         {kHardwareId, Ask::UntilHardware}, {kDateId, Ask::UntilDate},
    {kUptimeId, Ask::Always},         {kSerialId, Ask::UntilSerial},     {kFirmwareId, Ask::UntilFirmware},
    {kCommStatusId, Ask::Always},     {kWarningId, Ask::WhileWarningsShown}, {kTrimId, Ask::Always},
};

// The device faults of reply 0x369 by family: the byte they are in, the fault copy they go to
// and each bit's name. Family 3 keeps both channels' bytes and shows nothing.
struct FaultName {
    // A bit mask within the family's fault byte. Faults marked onlyWhileSpraying are named only
    // while the document reports spraying.
    uint8_t bit;
    const char* name;
    bool onlyWhileSpraying;
};

constexpr FaultName kLiquidFaults[] = {
    {0x01, " - MHBridge", false}, {0x02, " - POT", false},    {0x04, " - Turbine", false},
    {0x08, " - Transducer", true}, {0x10, " - Hopper", false},
};
constexpr FaultName kDryFaults[] = {
    {0x01, " - Encoder", false},
    {0x02, " - Pump Motor", false},
    {0x04, " - PWM OPEN", false},
    {0x08, " - PWM CLOSED", false},
};

// The fault copies.
constexpr int kFirstChannelFaults = 0;
// Indices into deviceFaults; the dry copy sits apart from both channels.
constexpr int kSecondChannelFaults = 1;
constexpr int kDryFaultCopy = 2;

// Bounds are inclusive, so 2..7 checks six bytes.
bool AnyNonZero(const RV2Message& m, size_t from, size_t to)
{
    for (size_t i = from; i <= to; ++i)
        if (m.U8(i) != 0)
            return true;
    return false;
}

// Simulated fixes skip the GPS delay compensation.
bool IsGpsSimulated()
{
    return theApp.m_gpsSimulation != 0 || theApp.m_externalSimulatorInput.load() != 0;
}

int JobPolygonCount(const CVelmoraDoc& doc)
{
    // The job is read under the model lock.
    ModelLockGuard model(GetModelLock());
    const CJob* job = doc.GetJob();
    return job ? job->GetPolygonCount() : 0;
}

}  // namespace

// ---- The cycle ----

int CFlowControl::RunRv2Cycle()
{
    // The guard turns away an overlapping call, and the try-lock skips the tick instead of
    // waiting. Returns -1 when skipped or the fix is not newer; otherwise 0.
    CVelmoraDoc* doc = g_pDoc;
    if (!doc || !g_pView || m_rv2CycleGuard.exchange(true))
        return -1;
    // A page holding the exchange (a reset, a warnings reset) has this tick.
    std::unique_lock<std::recursive_mutex> step(m_rv2StepLock, std::try_to_lock);
    if (!step.owns_lock()) {
        m_rv2CycleGuard = false;
        return -1;
    }
    m_cycleOk = true;
    int result = ReadRv2Input();

    SPosGps fix;
    const bool came = theApp.GetCurrentFix(fix);
    bool newer = true;
    if (came) {
        // Only a later GPS time counts as new. A repeated or older time gives -1 and starts no
        // send step this tick.
        const double dt = fix.gpsTime - m_lastFixTime.load();
        m_lastFixTime = fix.gpsTime;
        newer = dt > 0.0;
    }
    if (!newer) {
        result = -1;
    } else {
        // Without a fix the device's latest as it stands, not brought forward.
        m_fixCopy = fix;
        if (m_fixCopy.IsValid()) {
            // Moves the fix by the negative delay compensation. It then leads on when the rate
            // here is below the minimum, and leads off otherwise.
            m_fixCopy.Extrapolate(IsGpsSimulated() ? 0.0 : -GpsDelayCompensation());
            if (RateAtPosition(m_fixCopy) < kMinimumRate) {
                if (m_edgeLeadOnEnabled.load())
                    m_fixCopy.Extrapolate(EdgeLeadTimeOn.load());
            } else if (m_edgeLeadOffEnabled.load()) {
                m_fixCopy.Extrapolate(EdgeLeadTimeOff.load());
            }
        }

        const tagLOC2 at{m_fixCopy.latitude, m_fixCopy.longitude};
        const int mapIndex = doc->FindMapPolygonAt(at);
        m_mapPolygonIndex = mapIndex;
        m_insideMapPolygon = mapIndex >= 0;
        const int jobId = doc->GetJob() ? doc->FindJobPolygonAt(at) : -1;
        m_jobPolygonId = jobId;
        m_insideJobPolygon = jobId >= 0;

        // Run once per raised flag: clears the spray-off signals unless zone control has a map or
        // job to follow, and resets the flag.
        if (m_perFixSetupPending.load()) {
            const bool dual = theApp.m_flowCtrlFamily.load() == 3;
            const bool map = IsPrescriptionMapLoaded();
            const int polygons = JobPolygonCount(*doc);
            const int type = CtrlType.load();
            if ((polygons < 1 && !map) || !m_zoneControl.load()) {
                SetSprayOffSignal(false);
                if (dual)
                    SetSecondarySprayOff(0);
            } else if (!map && type == FCT_VARIABLE_RATE) {
                SetSprayOffSignal(false);
            } else if (!map && type == FCT_DUAL_VARIABLE_RATE) {
                SetSprayOffSignal(false);
                if (dual)
                    SetSecondarySprayOff(0);
            }
            m_perFixSetupPending = 0;
        }

        result = 0;
        m_cycleActive = 1;

        // A send step runs at most once per kRv2StepMs, and only while automatic mode is set.
        if (m_automaticMode.load() && IsRv2TimerExpired(RT_SEND)) {
            SPosGps lead = fix;
            ApplyVrateLead(lead);
            ArmRv2Timer(RT_SEND, kRv2StepMs);
            switch (CtrlType.load()) {
            case FCT_OFF: {
                const int state = m_rv2Status.machineState;
                // A controller in states 1–14 is restarted. Otherwise the channel stays inactive
                // and only the system group goes out.
                if (state >= 1 && state <= kLastRunningState) {
                    InitRv2();
                } else {
                    m_rv2ChannelActive = 0;
                    RunRv2SystemStep();
                }
                break;
            }
            case FCT_CONSTANT_RATE:
            case FCT_CONSTANT_RATE_POLY:
            case FCT_VARIABLE_RATE:
                m_rv2ChannelActive = 1;
                RunRv2SystemStep();
                RunRv2ChannelStep(lead);
                // Types other than FCT_CONSTANT_RATE also drive the boom from the compensated fix.
                if (CtrlType.load() != FCT_CONSTANT_RATE)
                    BoomControl(m_fixCopy, m_insideMapPolygon.load(), m_mapPolygonIndex.load());
                break;
            default:  // the types this controller does not take
                SetCtrlType(FCT_CONSTANT_RATE);
                InitRv2();
                break;
            }
        }
    }

    // Logs only on a good cycle with flow-change logging on, and more than 0.045 s after the last
    // logged fix.
    if (result == 0 && doc->LogFlowChanges() && m_cycleOk.load() &&
        fix.gpsTime - g_Logging.m_LogOut.GetLastLoggedFix().gpsTime > kLogAfterSeconds)
        g_Logging.LogCurrentPosition();

    const bool insideMap = m_insideMapPolygon.load();
    // The document's polygon prefers the map polygon over the job polygon.
    doc->m_polygonId = insideMap ? m_mapPolygonIndex.load() : m_jobPolygonId.load();
    doc->m_polygonFlag = insideMap || m_insideJobPolygon.load();

    // Unlocks before the guard drops, so a new cycle cannot enter while the lock is still held.
    step.unlock();
    m_rv2CycleGuard = false;
    return result;
}

int CFlowControl::ReadRv2Input()
{
    // With no known controller kind, the channel replies are reset and reported flows cleared, so
    // nothing stale is read. The receive step's -1 turns the whole OR into -1.
    if (!g_pDoc || !g_pView)
        return -1;
    Lock lock(m_rv2StepLock);
    const int kind = GetControllerKind();
    if (kind == FCK_UNKNOWN || kind == FCK_NODATA) {
        for (int id = kChannelRepliesFirst; id <= kChannelRepliesLast; ++id)
            ResetRv2Record(kReply, id);
        ClearReportedFlows();
    }
    const int parsed = ParseInput();
    return parsed | RunRv2ReceiveStep();
}

// ---- The send step ----

int CFlowControl::SendRv2Record(int cls, int id)
{
    // Sends the stored record as kSize bytes.
    const RV2Message m = GetRv2Record(cls, id);
    return SendRv2Frame(static_cast<int>(RV2Message::kSize), m.Bytes());
}

int CFlowControl::RunRv2SystemStep()
{
    // An expired link watchdog or a requested restart replaces the whole step with InitRv2.
    Lock lock(m_rv2StepLock);
    if (IsRv2TimerExpired(RT_LINK) || m_rv2ReinitRequested.load())
        return InitRv2();
    int result = 0;

    double speed = 0.0;
    if (SGps* gps = theApp.g_pGps.load()) {
        SPosGps published;
        gps->GetPublishedFix(published, INFINITE);
        speed = published.speed;
    }
    // Speed goes in hundredths, so 12.5 is sent as 1250. It stays pending until the speed
    // acknowledgement.
    speed = std::clamp(speed, 0.0, kRv2MaxSpeed);
    RV2Message m = GetRv2Record(kCommand, kSpeedId);
    m.SetU16(2, static_cast<uint16_t>(speed * 100.0));
    m.SetU8(4, static_cast<uint8_t>(theApp.m_rv2Variant));
    SetRv2Record(m);
    result |= SendRv2Frame(static_cast<int>(RV2Message::kSize), m.Bytes());
    m_lastSpeedSent = speed;
    m_rv2SpeedPending = 1;

    // Width is sent when the swath changed or is still unacknowledged, in hundredths in 32 bits.
    if (m_swathChanged.load() || m_rv2WidthPending.load()) {
        const double width = std::clamp(GetBoomSnapshot().GetActiveWidth(), kRv2MinWidth, kRv2MaxWidth);
        m = GetRv2Record(kCommand, kWidthId);
        m.SetU32(2, static_cast<uint32_t>(width * 100.0));
        SetRv2Record(m);
        result |= SendRv2Frame(static_cast<int>(RV2Message::kSize), m.Bytes());
        m_rv2WidthPending = 1;
    }

    if (m_rv2ChannelActive.load()) {
        // Bit 0 is always set. With PT and BC fitted the mask is 1|2|8 = 11.
        uint8_t fitted = 1;
        if (g_Rv2Settings.PTPri.load())
            fitted |= 2;
        if (g_Rv2Settings.HTPri.load())
            fitted |= 4;
        if (g_Rv2Settings.BCPri.load())
            fitted |= 8;
        if (g_Rv2Settings.RunNODevicesPri.load())
            fitted |= 16;
        m = GetRv2Record(kRequest, kDevicesId);
        m.SetU8(2, fitted);
        m.SetU8(3, 0);
        m.SetU8(4, 0);
        SetRv2Record(m);
        result |= SendRv2Frame(static_cast<int>(RV2Message::kSize), m.Bytes());
    }
    return result | SendRv2Requests();
}

int CFlowControl::SendRv2Requests()
{
    // Identification requests stop once their reply has arrived. Warnings are asked for only while
    // their page is open.
    const Rv2Status& s = m_rv2Status;
    int result = 0;
    for (const Rv2Request& r : kRequests) {
        bool ask = true;
        switch (r.when) {
        case Ask::Always:
            break;
        case Ask::UntilHardware:
            ask = !s.hardwareReceived;
            break;
        case Ask::UntilDate:
            ask = !s.dateReceived;
            break;
        case Ask::UntilSerial:
            ask = !s.serialReceived;
            break;
        case Ask::UntilFirmware:
            ask = !s.firmwareReceived;
            break;
        case Ask::WhileWarningsShown:
            ask = m_rv2WarningsPageOpen.load() != 0;
            break;
        }
        if (ask)
            result |= SendRv2Record(kRequest, r.id);
    }
    return result;
}

// ---- The receive step ----

int CFlowControl::RunRv2ReceiveStep()
{
    // Runs once per kRv2StepMs and returns -1 between runs.
    Lock lock(m_rv2StepLock);
    if (!IsRv2TimerExpired(RT_RECEIVE))
        return -1;
    ArmRv2Timer(RT_RECEIVE, kRv2StepMs);

    auto accepted = [this](int id) { return TakeRv2Acknowledgement(id); };

    // Each accepted speed acknowledgement rearms the link watchdog; without them, RunRv2SystemStep
    // restarts. The kind is announced once, after the firmware is known.
    if (m_rv2SpeedPending.load() && accepted(kSpeedAckId)) {
        ArmRv2Timer(RT_LINK, kRv2LinkWatchdogMs);
        if (!m_rv2KindAnnounced.load() && m_rv2Status.firmwareReceived) {
            SetControllerKind(FCK_RV2);
            m_rv2KindAnnounced = 1;
        }
        m_rv2Detected = true;
        m_rv2SpeedPending = 0;
    }

    ReportRv2DeviceErrors();

    // Startup stays pending until the echo matches the pattern, then the view's flow timer
    // restarts.
    if (m_rv2InitPending.load()) {
        const RV2Message echo = GetRv2Record(kAck, kStartupAckId);
        if (std::equal(std::begin(kStartupPattern), std::end(kStartupPattern),
                       echo.Bytes() + RV2Message::kDataOffset)) {
            m_rv2InitPending = 0;
            ArmViewFlowTimer();
        }
    }

    if (m_rv2WidthPending.load() && accepted(kWidthAckId)) {
        m_swathChanged = false;
        m_rv2WidthPending = 0;
    }
    if (m_rv2ClearWarningsPending.load() && accepted(kClearWarningsAckId))
        m_rv2ClearWarningsPending = 0;
    // Acknowledgements are taken before the replies. The area per minute is refreshed before the
    // flow filter reads its targets.
    TakeRv2ChannelAcknowledgements();

    m_areaPerMinute = AreaPerMinute();
    ReadRv2ChannelReplies();

    ReadRv2Status();
    ReadRv2Identification();
    if (m_rv2WarningsPageOpen.load())
        ProcessRv2Warning();

    const RV2Message trim = GetRv2Record(kReply, kTrimId);
    Rv2Status& s = m_rv2Status;
    // Trims are signed thousandths of a percent, so -1500 is -1.5%.
    s.appliedTrim1 = trim.S16(2) / 1000.0;
    s.appliedTrim2 = trim.S16(4) / 1000.0;
    s.trimThird = trim.S16(6);
    s.trimOutOfRange = std::fabs(s.appliedTrim1) > kTrimLimit || std::fabs(s.appliedTrim2) > kTrimLimit ||
                       std::abs(s.trimThird) > kThirdTrimLimit;
    m_trimOutOfRange = s.trimOutOfRange != 0;  // read by the lightbar and the map without the step lock
    return 0;
}

void CFlowControl::ReportRv2DeviceErrors()
{
    // Family 0 reads liquid faults from byte 2 and family 1 dry faults from byte 4. Family 3
    // stores bytes 2 and 3 without a message. Bits 0x05 name " - MHBridge - Turbine".
    Lock lock(m_rv2StepLock);
    const RV2Message m = GetRv2Record(kReply, kDevicesId);
    Rv2Status& s = m_rv2Status;
    std::string names;
    auto collect = [&names](uint8_t bits, const auto& table, bool spraying) {
        for (const FaultName& f : table)
            if ((bits & f.bit) && (!f.onlyWhileSpraying || spraying))
                names += f.name;
    };
    switch (theApp.m_flowCtrlFamily.load()) {
    case 0: {
        s.deviceFaults[kFirstChannelFaults] = m.U8(2);
        CVelmoraDoc* doc = g_pDoc;
        collect(m.U8(2), kLiquidFaults, doc && doc->GetSprayOn());
        break;
    }
    case 1:
        s.deviceFaults[kDryFaultCopy] = m.U8(4);
        collect(m.U8(4), kDryFaults, false);
        break;
    case 3:
        s.deviceFaults[kFirstChannelFaults] = m.U8(2);
        s.deviceFaults[kSecondChannelFaults] = m.U8(3);
        break;
    default:
        break;
    }
    if (names.empty())
        return;
    if (CVelmoraView* view = g_pView)
        view->ShowStatusMessage(plat::Format("RV2 Error(s)%s", names), kRv2FaultNoticeMs);
}

void CFlowControl::ReadRv2Status()
{
    // Voltages come in tenths. A fall to state kLastConfigState or below from a later defined
    // state asks for a restart, for example 10 to 2. A fall from kStateUndefined, as set by
    // InitRv2, does not.
    Lock lock(m_rv2StepLock);
    const RV2Message m = GetRv2Record(kReply, kStatusId);
    Rv2Status& s = m_rv2Status;
    s.cpuTemperature = m.U8(2);
    s.aircraftVoltage = m.U16(3) / 10.0;
    s.ubVoltage = m.U16(5) / 10.0;
    const int state = RV2Message::MachineState(m.U8(kStateByte));
    const int previous = s.machineState;
    if (state <= kLastConfigState && state < previous && previous < RV2Message::kStateUndefined)
        m_rv2ReinitRequested = 1;
    s.machineState = state;
}

void CFlowControl::ReadRv2Identification()
{
    // Each identification part is latched once valid and no longer read. Uptime and communication
    // counts are read on every step.
    Rv2Status& s = m_rv2Status;
    if (!s.hardwareReceived) {
        const RV2Message m = GetRv2Record(kReply, kHardwareId);
        for (size_t i = 0; i < 4; ++i)
            s.hardwareVersion[i] = m.U8(2 + i);
        s.hardwareBuild = m.U16(6);
        s.hardwareReceived = AnyNonZero(m, 2, 7);
    }
    if (!s.dateReceived) {
        const RV2Message m = GetRv2Record(kReply, kDateId);
        for (size_t i = 0; i < 3; ++i)
            s.manufactureDate[i] = m.U8(2 + i);
        // A date is valid only when all three bytes are nonzero.
        s.dateReceived = m.U8(2) != 0 && m.U8(3) != 0 && m.U8(4) != 0;
    }
    s.uptimeHours = GetRv2Record(kReply, kUptimeId).U16(2);
    s.uptimeReceived = true;
    if (!s.serialReceived) {
        const RV2Message m = GetRv2Record(kReply, kSerialId);
        for (size_t i = 0; i < 6; ++i)
            s.serialNumber[i] = m.U8(2 + i);
        s.serialReceived = m.U8(2) != 0;
    }
    if (!s.firmwareReceived) {
        const RV2Message m = GetRv2Record(kReply, kFirmwareId);
        for (size_t i = 0; i < 4; ++i)
            s.firmwareVersion[i] = m.U8(2 + i);
        s.firmwareBuild = m.U16(6);
        // Valid firmware also sets the controller text, once, and lets the speed acknowledgement
        // announce the kind.
        if (AnyNonZero(m, 2, 7)) {
            s.firmwareReceived = true;
            SetControllerText(plat::Format(" RV2 Firmware Version: %d.%d.%d.%d.%d", s.firmwareVersion[0],
                                           s.firmwareVersion[1], s.firmwareVersion[2], s.firmwareVersion[3],
                                           s.firmwareBuild));
        }
    }
    const RV2Message comm = GetRv2Record(kReply, kCommStatusId);
    s.commErrors = comm.U16(2);
    s.messageCount = comm.U32(4);
    s.commReceived = s.messageCount != 0;
}

// ---- Commands of the pages and the start ----

int CFlowControl::SendRv2ClearWarnings()
{
    // Stays pending until the receive step takes its acknowledgement.
    Lock lock(m_rv2StepLock);
    const int result = SendRv2Record(kCommand, kClearWarningsId);
    m_rv2ClearWarningsPending = 1;
    return result;
}

int CFlowControl::SendRv2Init()
{
    // Stays pending until the receive step sees the startup echo.
    Lock lock(m_rv2StepLock);
    const int result = SendRv2Record(kCommand, kStartupId);
    m_rv2InitPending = 1;
    return result;
}

int CFlowControl::InitRv2()
{
    // Restarts the exchange: stale replies and acknowledgements are cleared before the startup
    // command goes out, and detection flags are cleared only after it is sent.
    Lock lock(m_rv2StepLock);
    SetSprayOffSignal(false);
    m_ctrlKind = FCK_UNKNOWN;
    SetControllerText("");
    ArmRv2Timer(RT_RECEIVE, kRv2StepMs);
    ArmRv2Timer(RT_SEND, kRv2StepMs);

    ResetRv2Record(kReply, kAppliedFlowId);
    ResetRv2Record(kReply, kFilterSuspendId);
    ResetRv2Channel();
    m_rv2WarningsPageOpen = 0;
    Rv2Status& s = m_rv2Status;
    s.deviceFaults[kDryFaultCopy] = 1;

    auto clearAccepted = [this](int id) {
        RV2Message ack = GetRv2Record(kAck, id);
        ack.SetU8(kAcceptedByte, 0);
        SetRv2Record(ack);
    };
    for (int id = kMiddleAcksFirst; id <= kMiddleAcksLast; ++id)
        clearAccepted(id);
    m_rv2SpeedPending = 0;
    m_rv2WidthPending = 0;
    m_rv2InitPending = 0;
    m_rv2ClearWarningsPending = 0;
    for (const int id : {kSpeedAckId, kWidthAckId, kStartupAckId, kClearWarningsAckId})
        clearAccepted(id);
    m_swathChanged = true;
    m_rv2TargetMode = 0;

    ResetRv2Record(kReply, kDevicesId);
    s.deviceFaults[kFirstChannelFaults] = 1;
    s.deviceFaults[kSecondChannelFaults] = 1;
    // Stays inactive until a later send step of a rate type sets it.
    m_rv2ChannelActive = 0;

    ResetRv2Record(kReply, kStatusId);
    RV2Message status = GetRv2Record(kReply, kStatusId);
    // An undefined state keeps ReadRv2Status from treating the next state as a fall.
    status.SetU8(kStateByte, RV2Message::kStateUndefined);
    SetRv2Record(status);
    // Status, identification and trims back to nothing received; the fault copies stay 1.
    Rv2Status cleared;
    std::copy(std::begin(s.deviceFaults), std::end(s.deviceFaults), cleared.deviceFaults);
    s = cleared;
    for (const int id : {kFirmwareId, kHardwareId, kDateId, kUptimeId, kSerialId, kCommStatusId})
        ResetRv2Record(kReply, id);

    ArmRv2Timer(RT_VALVE_COMMAND, kRv2ValveCommandMs);
    ArmRv2Timer(RT_LINK, kRv2LinkWatchdogMs);
    ResetRv2Record(kReply, kTrimId);
    ResetRv2Record(kReply, kWarningId);
    if (CVelmoraDoc* doc = g_pDoc)
        doc->ClearRV2Warnings();

    // The detection flags are cleared only after the startup command is sent.
    const int result = SendRv2Init();
    m_rv2Detected = false;
    m_rv2KindAnnounced = 0;
    m_rv2ReinitRequested = 0;
    return result;
}

// ---- State ----

bool CFlowControl::IsRv2Family()
{
    const int family = theApp.m_flowCtrlFamily.load();
    // Families 0 and 3.
    return family == 0 || family == 3;
}

Rv2Status CFlowControl::GetRv2Status() const
{
    Lock lock(m_rv2StepLock);
    return m_rv2Status;
}

int CFlowControl::GetRv2TargetMode() const
{
    // A negative stored mode falls back to the application's setting.
    const int mode = m_rv2TargetMode.load();
    return mode < 0 ? theApp.m_rv2TargetMode : mode;
}

void CFlowControl::ArmRv2Timer(Rv2Timer timer, int milliseconds)
{
    // Timers are set and read under the step lock, from any thread.
    Lock lock(m_rv2StepLock);
    m_rv2Timers[timer].Set(milliseconds);
}

bool CFlowControl::IsRv2TimerExpired(Rv2Timer timer)
{
    Lock lock(m_rv2StepLock);
    return m_rv2Timers[timer].IsExpired();
}
