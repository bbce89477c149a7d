// The gate controllers' binary records: configuration, per-fix, swath, cancel and version
// request out; the gate's state, version and acknowledgements in, with the repeats of what waits
// for its acknowledgement. The gate profile they carry, applied over the pilot's lead times and
// target rate and withdrawn again. The dual controller's secondary spray-off packet.
#include "app/AppMessages.h"  // first: the ids are built before this file's statics
#include "flow/CFlowControl.h"

#include <iterator>
#include <string>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/GateRecord.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WinUser.h"
#include "ui/SVLDialog.h"

namespace {

// Records to the first family and their sizes.
constexpr uint8_t kConfigRecord = 10;
// Sizes are whole record lengths passed to GateRecord. The Put calls write fields from offset 6
// upward, so the configuration record's last field, the swath float, sits at 16 to 19.
constexpr size_t kConfigSize = 22;
constexpr uint8_t kFixRecord = 11;
constexpr size_t kFixSize = 20;
constexpr uint8_t kSwathRecord = 12;
constexpr size_t kSwathSize = 12;
constexpr uint8_t kCancelRecord = 20;
constexpr uint8_t kVersionRequestRecord = 21;
// Shared by the cancel and version-request records, which get no Put calls and so carry no fields.
// It is also the only size ParsePwx2Acknowledgement accepts.
constexpr size_t kShortSize = 8;
// The second family's per-fix record and acknowledgement.
constexpr uint8_t kPwx2FixRecord = 1;
constexpr uint8_t kPwx2Acknowledgement = 10;

// The first family's records in: id and size.
constexpr uint8_t kStateRecord = 1;
constexpr uint8_t kVersionRecord = 2;
constexpr uint8_t kAcknowledgementRecord = 3;
// A record in is taken only when its id and its size both match one entry. A 10-byte record with
// id 1 is refused even though 10 is the acknowledgement's size.
struct InputLayout {
    uint8_t id;
    size_t size;
};
// The ids 1, 2 and 3 are the only ones that pass, so the switch in ParseGateInput sends only id 3
// to its default branch.
constexpr InputLayout kInputs[] = {{kStateRecord, 32}, {kVersionRecord, 58}, {kAcknowledgementRecord, 10}};

// The version record: 50 characters; the first 12 are not the controller's, the next 4 are its
// version and the compile time and date follow 6 characters in.
constexpr size_t kVersionTextSize = 50;
constexpr size_t kVersionSkipped = 12;
constexpr size_t kVersionDigits = 4;
// Counted within the text left after the 12 skipped characters, so the compile time and date begin
// 18 characters into the 50.
constexpr size_t kCompileTimeAt = 6;

// Indexed by the reason given to WriteGateCancel. The text only goes into the log line; the record
// itself carries no reason.
constexpr const char* kCancelReasons[] = {"First Initialization", "Timer", "PMap", "JOB", "Blends"};
// The index of "Timer", used when RepeatPendingGateRecords sends a cancel again.
constexpr int kTimerReason = 1;

// ID_PU_DLG's notices of the acknowledgements.
constexpr int kConfigNotice = 5;
constexpr int kCancelNotice = 6;

// A pilot target below this counts as none in ApplyGateProfile.
constexpr double kNoTarget = 0.00001;

// Reduces a masked flag to 0 or 1, so the log shows 0 or 1 whatever the bit's position.
int FlagBit(uint32_t flags, uint32_t bit)
{
    return (flags & bit) != 0 ? 1 : 0;
}

// The per-fix record, the same in both families: speed (m/s), target (kg/ha), gate level and
// spray-off word.
std::string FixRecord(GateRecord::Family family, uint8_t id, double speed, double targetRate, int16_t gateLevel,
                      uint16_t sprayOff)
{
    // The first family uses id 11 and the second id 1; the layout is the same. Speed and rate are
    // narrowed from double to float.
    GateRecord r(family, id, kFixSize);
    r.PutFloat(6, static_cast<float>(speed));
    r.PutFloat(10, static_cast<float>(targetRate));
    // The cast keeps the bit pattern, so a gate level of -1 goes out as 0xFFFF.
    r.PutU16(14, static_cast<uint16_t>(gateLevel));
    r.PutU16(16, sprayOff);
    return r.Bytes();
}

}  // namespace

// ---- The profile ----

GateProfile CFlowControl::GetGateProfile() const
{
    // Returns a copy taken under the lock, so the caller reads one consistent profile even while
    // another thread changes it.
    std::lock_guard<std::mutex> lock(m_gateLock);
    return m_gateProfile;
}

void CFlowControl::SetGateProfile(const GateProfile& profile)
{
    std::lock_guard<std::mutex> lock(m_gateLock);
    m_gateProfile = profile;
}

// The change runs with m_gateLock held. Because std::mutex is not recursive, it must not call
// GetGateProfile, SetGateProfile or any other method that takes this lock, or the thread
// deadlocks.
void CFlowControl::UpdateGateProfile(const std::function<void(GateProfile&)>& change)
{
    std::lock_guard<std::mutex> lock(m_gateLock);
    change(m_gateProfile);
}

void CFlowControl::ClearGateProfileIds()
{
    // Resets every field of the profile to its default, not only the ids.
    SetGateProfile(GateProfile{});
}

bool CFlowControl::IsGateProfileApplied() const
{
    std::lock_guard<std::mutex> lock(m_gateLock);
    return m_gateProfileApplied;
}

void CFlowControl::ApplyGateProfile()
{
    const GateProfile profile = GetGateProfile();
    // Read before TargetRate is overwritten below, so the pilot's own rate can be saved.
    double pilotRate = TargetRate.load();
    if (profile.mapProfile || profile.blendProfile) {
        // A pilot's rate of nothing would come back as nothing: the profile's stands for it.
        if (pilotRate < kNoTarget)
            pilotRate = profile.profileTargetRate;
        // A map or blend profile takes precedence over a job profile. It also becomes the
        // prescription map's default rate.
        TargetRate = profile.profileTargetRate;
        if (SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr)
            map->SetDefaultRate(profile.profileTargetRate);
    } else if (profile.jobProfile) {
        // Reached only when neither a map nor a blend profile is set. In that case pilotRate is
        // not replaced even when it is below kNoTarget.
        TargetRate = profile.jobTargetRate;
    }
    {
        // Applied again over an applied profile, the pilot's own values stay the ones to return.
        std::lock_guard<std::mutex> lock(m_gateLock);
        // Only the first apply saves values. A pilot rate of 0 with a profile rate of 120 saves
        // 120.
        if (!m_gateProfileApplied) {
            m_savedEdgeLeadTimeOn = EdgeLeadTimeOn.load();
            m_savedEdgeLeadTimeOff = EdgeLeadTimeOff.load();
            m_savedTargetRate = pilotRate;
            m_gateProfileApplied = true;
        }
    }
    // The profile holds milliseconds and the setters take seconds: 1500 becomes 1.5.
    SetEdgeLeadTimeOn(profile.LeadTimeOnMs / 1000.0);
    SetEdgeLeadTimeOff(profile.LeadTimeOffMs / 1000.0);
}

void CFlowControl::WithdrawGateProfile()
{
    double on, off, rate;
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        // The flag is cleared under the lock before the values are restored, so a second call
        // returns here and restores nothing twice.
        if (!m_gateProfileApplied)
            return;
        m_gateProfileApplied = false;
        on = m_savedEdgeLeadTimeOn;
        off = m_savedEdgeLeadTimeOff;
        rate = m_savedTargetRate;
    }
    SetEdgeLeadTimeOn(on);
    SetEdgeLeadTimeOff(off);
    TargetRate = rate;
    LoadSaveSettings(1);
}

// ---- Records out ----

int CFlowControl::WriteGateRecord(const std::string& bytes, const std::string& logLine)
{
    // The port's result is returned whether or not the line is logged.
    const int result = WritePort(bytes, kSendTimeoutSeconds);
    if (theApp.m_cmdFLCM)
        LogCommand(logLine);
    return result;
}

int CFlowControl::SendGateConfig()
{
    if (GetControllerKind() != FCK_SLUICOR)
        return FCR_REFUSED;
    // A new configuration clears the spray-off word that a zone switch-off may have set.
    UpdateGateProfile([](GateProfile& p) { p.sprayOffWord = 0; });
    // A configuration supersedes a cancel still waiting. The cancel's wait is dropped and its
    // timer is disarmed with -1, as when an acknowledgement arrives.
    m_gateCancelWait = false;
    ArmTimer(FT_GATE_CANCEL_ACK, -1);
    // The wait flag and timer are set before the write, so each state record that arrives repeats
    // this record until its acknowledgement clears the flag or the timer expires.
    m_gateConfigWait = true;
    ArmTimer(FT_GATE_CONFIG_ACK, kGateAckWaitMs);
    return WriteGateConfig();
}

int CFlowControl::WriteGateConfig()
{
    // One copy of the profile: a page writing it meanwhile changes the next record, not this one.
    const GateProfile p = GetGateProfile();
    const float swath = static_cast<float>(g_Swathing.GetSwathWidth());
    GateRecord r(GateRecord::FIRST_FAMILY, kConfigRecord, kConfigSize);
    r.PutU8(6, p.ApCode);
    r.PutU8(7, p.MCode);
    r.PutU8(8, p.UCode);
    r.PutU8(9, p.GateUnitType);
    // BaseSpeed is the only two-byte field, at 10 and 11; the single bytes follow from 12.
    r.PutU16(10, p.BaseSpeed);
    r.PutU8(12, p.EverySpeed);
    r.PutU8(13, p.AjCode);
    r.PutU8(14, p.MaxLevel);
    r.PutU8(15, p.LevelCount);
    r.PutFloat(16, swath);
    return WriteGateRecord(
        r.Bytes(),
        plat::Format(">>Output Rec 10: Ap:%c, M:%d, U:%c, BS:%d, ES:%d, Aj:%d, Max:%d, L:%d, S:%.2f\r\n", p.ApCode,
                     p.MCode, p.UCode, p.BaseSpeed, p.EverySpeed, p.AjCode, p.MaxLevel, p.LevelCount, swath));
}

// Fix records are neither waited for nor repeated.
int CFlowControl::SendGateFixRecord(double speed, double targetRate, int16_t gateLevel, uint16_t sprayOff)
{
    if (GetControllerKind() != FCK_SLUICOR)
        return FCR_REFUSED;
    return WriteGateRecord(FixRecord(GateRecord::FIRST_FAMILY, kFixRecord, speed, targetRate, gateLevel, sprayOff),
                           plat::Format(">>Output Rec 11: Spd:%.1lf, TKgHa:%.2lf, GL:%d, SO:%d\r\n", speed, targetRate,
                                        gateLevel, sprayOff));
}

int CFlowControl::SendGateSwath(double width)
{
    if (GetControllerKind() != FCK_SLUICOR)
        return FCR_REFUSED;
    {
        // Kept under the lock for RepeatPendingGateRecords, which sends the same width again.
        std::lock_guard<std::mutex> lock(m_gateLock);
        m_gateSwathWidth = width;
    }
    m_gateSwathWait = true;
    ArmTimer(FT_GATE_SWATH_ACK, kGateAckWaitMs);
    return WriteGateSwath(width);
}

int CFlowControl::WriteGateSwath(double width)
{
    GateRecord r(GateRecord::FIRST_FAMILY, kSwathRecord, kSwathSize);
    r.PutFloat(6, static_cast<float>(width));
    return WriteGateRecord(r.Bytes(), plat::Format(">>Output Rec 12: Swath:%7.2f Record SENT\r\n", width));
}

int CFlowControl::SendGateCancelProfile(int reason)
{
    if (GetControllerKind() != FCK_SLUICOR)
        return FCR_REFUSED;
    bool withdraw = false;
    // The decision is made under the lock, but WithdrawGateProfile is called afterwards because it
    // takes m_gateLock itself.
    UpdateGateProfile([&withdraw](GateProfile& p) {
        p.sprayOffWord = 0;
        withdraw = p.mapCancel != 0 || p.jobCancel != 0;
    });
    if (withdraw)
        WithdrawGateProfile();
    m_gateCancelWait = true;
    ArmTimer(FT_GATE_CANCEL_ACK, kGateAckWaitMs);
    return WriteGateCancel(reason);
}

int CFlowControl::WriteGateCancel(int reason)
{
    // Reason 2 logs "PMap"; reason -1 or 5 logs "No ID".
    const char* from = reason >= 0 && reason < static_cast<int>(std::size(kCancelReasons)) ? kCancelReasons[reason]
                                                                                          : "No ID";
    const GateRecord r(GateRecord::FIRST_FAMILY, kCancelRecord, kShortSize);
    return WriteGateRecord(r.Bytes(), plat::Format(">>Output Rec 20: Cancel CFG Profile, sent from %s\r\n", from));
}

// Not waited for; the answer arrives as a version record.
int CFlowControl::SendGateVersionRequest()
{
    if (GetControllerKind() != FCK_SLUICOR)
        return FCR_REFUSED;
    const GateRecord r(GateRecord::FIRST_FAMILY, kVersionRequestRecord, kShortSize);
    return WriteGateRecord(r.Bytes(), ">>Output Rec 21: Request PWX Version\r\n");
}

int CFlowControl::SendPwx2FixRecord(double speed, double targetRate, int16_t gateLevel, uint16_t sprayOff)
{
    if (GetControllerKind() != FCK_PWX2)
        return FCR_REFUSED;
    return WriteGateRecord(FixRecord(GateRecord::SECOND_FAMILY, kPwx2FixRecord, speed, targetRate, gateLevel, sprayOff),
                           plat::Format(">>Rec 01: Spd:%.1lf, TKgHa:%.2lf, GL:%d, SO:%d\r\n", speed, targetRate,
                                        gateLevel, sprayOff));
}

// ---- Records in ----

int CFlowControl::ParseGateInput(const uint8_t* record, size_t size)
{
    // Returns 1 for a record that is not whole or whose id and size match no layout, and 0 once it
    // is handled.
    if (!GateRecord::IsWhole(record, size, GateRecord::FIRST_FAMILY))
        return 1;
    const uint8_t id = record[GateRecord::kIdOffset];
    bool known = false;
    for (const InputLayout& layout : kInputs)
        known = known || (layout.id == id && layout.size == size);
    if (!known)
        return 1;
    switch (id) {
    case kStateRecord:
        // Every state record first repeats whatever still waits for its acknowledgement, then
        // stores the state.
        RepeatPendingGateRecords();
        TakeGateState(record);
        break;
    case kVersionRecord:
        TakeGateVersion(record);
        break;
    default:
        TakeGateAcknowledgement(record);
        break;
    }
    return 0;
}

int CFlowControl::ParsePwx2Acknowledgement(const uint8_t* record, size_t size) const
{
    // Returns 0 only for a whole 8-byte second-family record with id 10.
    const bool ack = size == kShortSize && GateRecord::IsWhole(record, size, GateRecord::SECOND_FAMILY) &&
                     record[GateRecord::kIdOffset] == kPwx2Acknowledgement;
    return ack ? 0 : 1;
}

void CFlowControl::TakeGateState(const uint8_t* record)
{
    GateStatus g;
    {
        std::lock_guard<std::mutex> lock(m_gateStatusLock);
        // The fields are copied under the status lock; the logging below uses the copy so that it
        // runs outside the lock.
        m_gateStatus.M = record[6];
        m_gateStatus.R = record[7];
        m_gateStatus.AKgMin = GateRecord::GetFloat(record, 8);
        m_gateStatus.AKgHa = GateRecord::GetFloat(record, 12);
        m_gateStatus.GL = GateRecord::GetI16(record, 16);
        m_gateStatus.EPos = GateRecord::GetI16(record, 18);
        m_gateStatus.TEPos = GateRecord::GetI16(record, 20);
        m_gateStatus.MT = GateRecord::GetI16(record, 22);
        m_gateStatus.GT = GateRecord::GetI16(record, 24);
        m_gateStatus.flags = GateRecord::GetU32(record, 26);
        g = m_gateStatus;
    }
    m_valvePosition1 = g.EPos;
    m_lastReplyTick = GetTickCount();
    // The actual flow is set to zero on every state record.
    m_actualFlow = 0.0;
    if (theApp.m_cmdFLCM)
        LogCommand(plat::Format("<<Input Rec 01: M:%d, R:%d, AKgMin:%.2lf, AKgHa:%.2lf, GL:%d, EPos:%d, TEPos:%d, "
                                "MT:%d, GT:%d, Cfg:%0X, Trig:%0X, G:%0X\r\n",
                                g.M, g.R, g.AKgMin, g.AKgHa, g.GL, g.EPos, g.TEPos, g.MT, g.GT,
                                FlagBit(g.flags, GateStatus::kConfigured), FlagBit(g.flags, GateStatus::kTriggered),
                                FlagBit(g.flags, GateStatus::kReportsValues)));
}

void CFlowControl::TakeGateVersion(const uint8_t* record)
{
    std::string text(reinterpret_cast<const char*>(record + GateRecord::kHeaderSize), kVersionTextSize);
    // Cut at the first NUL; without one, all 50 characters stay.
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    // Text of 12 characters or fewer gives an empty firmware string. Anything longer is converted
    // from code page 1252 to UTF-8.
    const std::string firmware = plat::Cp1252ToUtf8(text.size() > kVersionSkipped ? text.substr(kVersionSkipped) : "");
    const std::string version = firmware.substr(0, kVersionDigits);
    // With 20 characters of firmware text, the version is characters 0 to 3, the compile text is
    // characters 6 to 19, and characters 4 and 5 belong to neither.
    const std::string compiled = firmware.size() > kCompileTimeAt ? firmware.substr(kCompileTimeAt) : std::string();
    SetFirmwareText(firmware);
    SetControllerText(plat::Format("%s - Firmware Version: %s\r\nCompile Time/Date: %s", KindName(GetControllerKind()),
                                   version, compiled));
}

void CFlowControl::TakeGateAcknowledgement(const uint8_t* record)
{
    const uint16_t id = GateRecord::GetU16(record, GateRecord::kHeaderSize);
    // The id is recorded even when it matches none of the cases below.
    UpdateGateProfile([id](GateProfile& p) { p.acknowledgedId = id; });
    const char* what = "Unknown";
    // Only configuration, swath and cancel records are waited for. An acknowledgement of a fix
    // record (11) is logged as "Unknown". A swath acknowledgement posts no notice.
    switch (id) {
    case kConfigRecord:
        m_gateConfigWait = false;
        ArmTimer(FT_GATE_CONFIG_ACK, -1);
        what = "CFG received";
        PostGateNotice(kConfigNotice);
        break;
    case kSwathRecord:
        m_gateSwathWait = false;
        ArmTimer(FT_GATE_SWATH_ACK, -1);
        what = "Swath received";
        break;
    case kCancelRecord:
        m_gateCancelWait = false;
        ArmTimer(FT_GATE_CANCEL_ACK, -1);
        what = "Cancelled profile";
        PostGateNotice(kCancelNotice);
        break;
    default:
        break;
    }
    if (theApp.m_cmdFLCM)
        LogCommand(plat::Format("<<Input Rec 03: Ack: %s ID:%d\r\n", what, id));
}

void CFlowControl::RepeatPendingGateRecords()
{
    // The waits' timers are not armed again, so a record is repeated for 2 s after it was sent.
    if (m_gateConfigWait && !IsTimerExpired(FT_GATE_CONFIG_ACK))
        WriteGateConfig();
    // The width is read under the lock, because SendGateSwath may be storing a new one.
    if (m_gateSwathWait && !IsTimerExpired(FT_GATE_SWATH_ACK)) {
        double width;
        {
            std::lock_guard<std::mutex> lock(m_gateLock);
            width = m_gateSwathWidth;
        }
        WriteGateSwath(width);
    }
    // A repeated cancel logs its reason as "Timer", whatever the original reason was.
    if (m_gateCancelWait && !IsTimerExpired(FT_GATE_CANCEL_ACK))
        WriteGateCancel(kTimerReason);
}

void CFlowControl::PostGateNotice(int notice)
{
    // Any notice other than the configuration notice shares slot 1 with the cancel notice.
    const int which = notice == kConfigNotice ? 0 : 1;
    const uint32_t now = GetTickCount();
    {
        std::lock_guard<std::mutex> lock(m_gateLock);
        // The same slot posted again within kGateNoticeMs is dropped. The unsigned subtraction
        // keeps working across a tick-count wraparound.
        if (m_gateNoticePosted[which] && now - m_gateNoticeTick[which] < kGateNoticeMs)
            return;
        // The time is recorded even when no main window exists, so the throttle holds either way.
        m_gateNoticePosted[which] = true;
        m_gateNoticeTick[which] = now;
    }
    if (const HWND main = plat::MainWindowHandle())
        ::PostMessage(main, ID_PU_DLG, static_cast<WPARAM>(notice), 0);
}

// ---- The secondary spray-off ----

int CFlowControl::SetSecondarySprayOff(int mode)
{
    const bool reversed = RevSec.load();
    // Mode 0 gives 0 and mode 1 gives 1, each flipped when reversed; any other mode gives 1.
    const uint8_t state = mode == 0 ? (reversed ? 1 : 0) : mode == 1 ? (reversed ? 0 : 1) : 1;
    // A request for the state already held returns FCR_OK without writing.
    if (m_secondarySprayOffState.exchange(state) == state)
        return FCR_OK;
    // The sum wraps at 8 bits: state 1 gives 0xAB.
    const uint8_t sum = static_cast<uint8_t>(0xAA + state);
    if (m_diagnosticsDisplay.load())
        ShowOnDiagnosticsPage(kSprayOffField, plat::Format("0x%02X 0x%02X 0x%02X ", 0xAA, state, sum));
    const char packet[] = {static_cast<char>(0xAA), static_cast<char>(state), static_cast<char>(sum)};
    return WritePort(std::string(packet, sizeof packet), kSendTimeoutSeconds);
}

void CFlowControl::ShowOnDiagnosticsPage(int field, const std::string& text)
{
    // The field and a copy of the text are captured, so the call can run after this method has
    // returned.
    RunOnOpenPage([field, text](SVLDialog& page) { page.SetDlgItemText(field, text); });
}

void CFlowControl::RunOnOpenPage(std::function<void(SVLDialog&)> call)
{
    // The page is only named here, never touched: the user-interface thread writes into it, and
    // only while the navigator still shows it.
    SVLDialog* const page = g_Menus.m_pPage.load();
    if (!page)
        return;
    // The screen is captured with the page, so a queued call runs only if the navigator still
    // shows the same page on the same screen.
    const int screen = g_Menus.m_nScreen.load();
    auto run = [page, screen, call = std::move(call)] {
        if (g_Menus.m_pPage.load() == page && g_Menus.m_nScreen.load() == screen && ::IsWindow(page->m_hWnd))
            call(*page);
    };
    // If the call cannot be queued, it runs on this thread, still behind the same checks.
    if (!plat::QueueOnUiThread(run))
        run();
}
