/*
 * Drives the flight log from the fix stream. OnFix, called for each GPS fix, waits until the
 * interval is due, checks disk space on its own timer and makes sure a log is open. It then runs
 * CheckChanges, which compares current job, flow, GPS, weather, pattern, point and mark values
 * with copies remembered when each record was last written, and writes only where they differ.
 * Every new log goes through TakeOverLog, whose ResetRemembered puts those copies back to
 * sentinels. Flow, gate and boom records come from other callers under the writer's lock, and
 * window updates are routed to the user-interface thread.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "logging/SLogging.h"

#include <cmath>
#include <functional>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SGps.h"
#include "devices/SWeather.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/PathHelpers.h"
#include "foundation/SMsg.h"
#include "foundation/STime.h"
#include "guidance/ABLINE.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "logging/SCorvaneLogFile.h"
#include "logging/SLogOutLock.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/UiThreadCall.h"
#include "platform/ui/WinUser.h"
#include "ui/ConfirmBox.h"
#include "view/CVelmoraView.h"

// The single logging object the rest of the program calls; its constructor starts the flush timer.
SLogging g_Logging;

namespace {

// Closer than this, an interval or a swath width counts as unchanged.
constexpr double kSameInterval = 0.0001;
constexpr double kSameWidth = 0.0001;
// Closer than this, in degrees, a fix is where the last one logged was.
constexpr double kSamePlace = 1e-7;
// Temperatures at or below this mean the probe gives none.
constexpr float kNoTemperature = -100.0f;

// Runs a step that touches windows on the user-interface thread: queued from any other thread,
// at once on it.
void OnUiThread(std::function<void()> step)
{
    if (!plat::QueueOnUiThread(step))
        step();
}

int DirectionClass(int direction)
{
    // Only left is told apart: every other direction falls in class 1, so a change between two
    // non-left directions is not a pattern change.
    return direction == PD_LEFT ? -1 : 1;
}

}  // namespace

SLogging::SLogging()
{
    m_flushTimer.Set(kFlushMs);
}

void SLogging::SetInterval(double seconds)
{
    // Values outside kMinInterval..kMaxInterval are ignored, and the previous interval stays.
    if (seconds >= kMinInterval && seconds <= kMaxInterval)
        m_interval = seconds;
}

bool SLogging::GetLogPerJob() const
{
    return g_pDoc && g_pDoc->m_logPerJob.load();
}

void SLogging::SetLogPerJob(bool on)
{
    if (g_pDoc)
        g_pDoc->m_logPerJob = on;
}

bool SLogging::MayWrite() const
{
    return m_LogOut.IsLoggingOn() && m_LogOut.GetStatus() != FLR_BLOCKED;
}

bool SLogging::ShouldLog() const
{
    // Stricter than MayWrite: any nonzero writer status stops it, and the speed must reach the
    // logging threshold. With no view the speed counts as 0, so any threshold above 0 then stops
    // these records.
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() != 0 || !g_pDoc)
        return false;
    const double speed = g_pView ? g_pView->GetCurrentFix().speed : 0.0;
    return speed >= g_pDoc->m_loggingSpeed.load();
}

void SLogging::RefreshCaption()
{
    OnUiThread([] {
        if (g_pDoc)
            g_pDoc->RefreshCaption();
    });
}

// ---- The per-fix step ----

int SLogging::OnFix(const SPosGps& fix)
{
    CVelmoraDoc* doc = g_pDoc;
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() != 0 || !doc || !g_pView)
        return FLR_LOGGING_OFF;
    double dt = fix.gpsTime - m_lastFixTime.load();
    double interval = m_interval.load();
    // Sub-second intervals apply only while spraying.
    if (interval < 1.0 && !doc->GetSprayOn())
        interval = 1.0;
    if (dt < 0.0) {
        // The time went back: the fix becomes the reference and is not logged.
        m_lastFixTime = fix.gpsTime;
        dt = 0.0;
    }
    // A fix is due once dt reaches the interval less kDueSlack. For example, a requested 0.5 while
    // not spraying becomes 1.0, and a fix 0.9 s after the last logged one is then due only if
    // kDueSlack is at least 0.1.
    if (interval - kDueSlack > dt)
        return 0;

    int result = 0;
    // Disk space is checked on its own timer, not on every due fix. OK and WARNING let logging go
    // on, and the warning value becomes the result unless a later step replaces it.
    if (m_diskCheckTimer.IsExpired()) {
        m_diskCheckTimer.Set(kDiskCheckMs);
        const int disk = m_LogOut.CheckDisk();
        // Any other answer stops logging and closes the log. A missing path is kept as the error,
        // every other failure blocks the writer, and only too little space asks the pilot.
        if (disk != DISK_SPACE_OK && disk != DISK_SPACE_WARNING) {
            SetLoggingOn(false);
            CloseLog();
            SetError(disk == DISK_SPACE_NO_PATH ? DISK_SPACE_NO_PATH : FLR_BLOCKED);
            if (disk == DISK_SPACE_TOO_LOW)
                ShowConfirmBox(g_MsgTable.Get(MSG_LOG, 5450), CONFIRM_BUTTON_YES, 0);
            return disk;
        }
        result = disk;
        m_minutesLeft = m_LogOut.GetMinutesLeft();
    }

    if (!m_LogOut.IsOpen()) {
        const int opened = EnsureLogOpen();
        // A log opened without GPS time still counts as open; any other failure turns logging off.
        if (opened != 0 && opened != FLR_NO_GPS_TIME) {
            SetLoggingOn(false);
            return opened;
        }
        // What the new log's opening records carry is logged already.
        RememberJobHeader();
        RememberSettings();
    } else if (m_LogOut.GetStartCount() != m_startsTakenOver) {
        // A position record between due fixes found no log and started one: it gets what a log
        // opened here gets, or it would lack every standing value until that value changed.
        TakeOverLog();
        // As in EnsureLogOpen, the controller's command log is closed so it restarts under the new
        // log.
        g_FlowControl.CloseCommandLog();
        // Remembered after TakeOverLog, whose ResetRemembered would otherwise leave sentinels
        // here.
        RememberJobHeader();
        RememberSettings();
    }

    // Below the logging speed, the step ends after the disk and open checks and returns the disk
    // result.
    if (!ShouldLog())
        return result;
    RefreshCaption();
    CheckChanges();
    // The gate controllers have their own check.
    if (IsGateKind(g_FlowControl.GetControllerKind()))
        doc->LogGateChanges();
    else
        doc->LogFlowChanges();
    const int r = LogCurrentPosition();
    if (CAltivexDev* laser = CAltivexDev::Instance(); laser && laser->IsAlive())
        LogLaserHeight(laser->GetAltitude());
    if (m_flushTimer.IsExpired())
        Flush();
    // A written or skipped position returns FLR_POSITION_STEP, unlike the 0 of a fix that was not
    // due; failure codes pass through.
    return r == 0 ? FLR_POSITION_STEP : r;
}

// ---- The change check ----

void SLogging::RememberJobHeader()
{
    const CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    m_aircraftName = doc->GetAircraftName();
    m_pilotName = doc->GetPilotName();
    m_jobInterval = m_interval.load();
    m_speedThreshold = doc->m_loggingSpeed.load();
    m_gmtOffset = doc->m_gmtOffsetMinutes.load();
}

void SLogging::RememberSettings()
{
    m_fwdPrediction = g_pView ? g_pView->FwdPrediction.load() : 0.0;
    m_vrateLeadTime = g_FlowControl.VrateLeadTime.load();
    m_edgeLeadTimeOn = g_FlowControl.EdgeLeadTimeOn.load();
    m_edgeLeadTimeOff = g_FlowControl.EdgeLeadTimeOff.load();
}

void SLogging::RememberPattern()
{
    m_patternType = g_Swathing.GetPatternType();
    m_directionClass = DirectionClass(g_Swathing.GetDirection());
    m_swathWidth = g_Swathing.GetSwathWidth();
    m_jobName = g_pDoc ? g_pDoc->GetJobName() : std::string();
}

void SLogging::CheckChanges()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc || !g_pView || !m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() == FLR_BLOCKED)
        return;

    // Any differing job-header field writes a new header. The interval counts as changed only
    // beyond kSameInterval, so 1.00005 against 1.0 does not.
    if (doc->GetAircraftName() != m_aircraftName || doc->GetPilotName() != m_pilotName ||
        std::fabs(m_interval.load() - m_jobInterval) > kSameInterval ||
        doc->m_loggingSpeed.load() != m_speedThreshold || doc->m_gmtOffsetMinutes.load() != m_gmtOffset)
        LogJobHeader();

    if (g_pView->FwdPrediction.load() != m_fwdPrediction || g_FlowControl.VrateLeadTime.load() != m_vrateLeadTime ||
        g_FlowControl.EdgeLeadTimeOn.load() != m_edgeLeadTimeOn ||
        g_FlowControl.EdgeLeadTimeOff.load() != m_edgeLeadTimeOff)
        LogSettings();

    if (g_Swathing.GetPatternType() != m_patternType ||
        DirectionClass(g_Swathing.GetDirection()) != m_directionClass ||
        std::fabs(g_Swathing.GetSwathWidth() - m_swathWidth) > kSameWidth || doc->GetJobName() != m_jobName)
        LogPattern();

    const int ctrlType = g_FlowControl.CtrlType.load();
    const int ctrlMode = g_FlowControl.CtrlMode.load();
    const double previousVolume = doc->m_previousSprayVolume.load();
    const auto meterCal = static_cast<float>(g_FlowControl.MeterCal.load());
    const double targetRate = g_FlowControl.TargetRate.load();
    const bool flowChanged = ctrlType != m_ctrlType || ctrlMode != m_ctrlMode ||
                             previousVolume != m_previousSprayVolume || meterCal != m_meterCal ||
                             targetRate != m_targetRate;
    // A dual controller with detection state 1 writes the dual record, which adds the second
    // volume, meter calibration and desired rate. Every other case writes the single record, which
    // adds the valve calibration instead.
    if (g_FlowControl.GetControllerKind() == FCK_DUAL_RIVULON && g_FlowControl.m_dualDetectionState.load() == 1) {
        if (flowChanged || doc->m_dualPreviousSprayVolume.load() != m_dualPreviousSprayVolume ||
            static_cast<float>(g_FlowControl.DualMeterCal.load()) != m_dualMeterCal ||
            g_FlowControl.GetDesiredRate() != m_desiredRate)
            LogDualFlowSettings();
    } else if (flowChanged || g_FlowControl.ValveCal.load() != m_valveCal) {
        LogFlowSettings();
    }

    if (g_FlowControl.GetControllerKind() != m_ctrlKind)
        LogControllerType();

    if (doc->m_hdop.load() != m_dop || doc->m_satelliteCount.load() != m_satellites[0] ||
        doc->m_satellitesShown.load() != m_satellites[1])
        LogGpsStatus();

    CheckWeather();

    if (g_Swathing.GetManualSwathNumber() != m_swathNumber)
        LogSwath(g_Swathing.GetManualSwathNumber());

    CheckPoints();
    const bool markLogged = CheckMarks();

    const bool spraying = doc->GetSprayOn();
    // Total area is written and the log flushed when spraying turns off or a mark was logged.
    // ResetRemembered sets m_spraying to true, so the first check after a new log with the spray
    // off also writes it.
    if ((spraying != m_spraying && !spraying) || markLogged) {
        LogTotalArea();
        Flush();
    }
    m_spraying = spraying;
}

void SLogging::CheckWeather()
{
    // The weather page changes the source's values by hand: the next check logs them as given.
    // The attach thread empties the source for a moment when it puts the probe in place: the
    // check waits for the next one.
    const SWeather* weather = theApp.m_weatherDevice.load();
    if (!weather)
        return;
    // exchange reads and clears the flag in one step, so a change from the weather page is logged
    // once.
    const bool forced = m_weatherChanged.exchange(false);
    const bool valid = weather->GetTemperature() > kNoTemperature;
    // Readings are compared while valid and on the first check after they stop being valid, so the
    // drop is logged once. Otherwise invalid readings are not compared at all.
    if (valid || m_weatherValid || forced) {
        const float temperature = weather->GetTemperature();
        const float pressure = weather->GetPressure();
        const float humidity = weather->GetHumidity();
        if (forced || temperature != m_temperature || pressure != m_pressure || humidity != m_humidity)
            LogWeather(temperature, pressure, humidity);
    }
    m_weatherValid = valid;

    const bool windValid = weather->IsWindValid();
    // Wind follows the same rule as the readings above, with no forced logging.
    if (windValid || m_windValid) {
        const float direction = weather->GetWindDirection();
        const float speed = weather->GetWindSpeed();
        if (direction != m_windDirection || speed != m_windSpeed)
            LogWind(direction, speed);
    }
    m_windValid = windValid;
}

void SLogging::CheckPoints()
{
    const int used = g_Swathing.GetABLinesUsed();
    const bool capturingC = g_Swathing.HasMorePoints();
    // A pattern put in place between two checks (a stored pattern picked, a new line captured
    // while no check ran) may hold as many lines as were logged: its lines are new from the first
    // one that differs from what was logged.
    size_t same = 0;
    // Example: with two lines logged and three in the pattern, both matching, same ends at 2 and
    // only the third is logged. If the first line differs, same is 0, the record is cleared and
    // all three are logged again.
    while (same < m_abLinesLogged.size() && static_cast<int>(same) < used) {
        const ABLINE* line = g_Swathing.GetABLine(static_cast<int>(same));
        const auto& [a, b] = m_abLinesLogged[same];
        if (!line || line->A.latitude != a.latitude || line->A.longitude != a.longitude ||
            line->B.latitude != b.latitude || line->B.longitude != b.longitude)
            break;
        ++same;
    }
    m_abLinesLogged.resize(same);
    for (int i = static_cast<int>(same); i < used; ++i) {
        const ABLINE* line = g_Swathing.GetABLine(i);
        if (!line)
            break;
        const tagLOC3 a = line->A;
        const tagLOC3 b = line->B;
        LogPoint(LPK_POINT_A, a, "A");
        LogPoint(LPK_POINT_B, b, "B");
        m_abLinesLogged.emplace_back(a, b);
        // Point C cannot be logged while it is still being captured, so it is marked pending. It
        // is logged from the last line once capture ends; for the multi back-to-back pattern the
        // flag stays set.
        if (capturingC)
            m_pointCPending = true;
    }
    if (!capturingC && m_pointCPending && g_Swathing.GetPatternType() != PT_MULTI_BACK_TO_BACK) {
        m_pointCPending = false;
        if (const ABLINE* last = g_Swathing.GetABLine(used - 1))
            LogPoint(LPK_POINT_C, last->C, "C");
    }
}

bool SLogging::CheckMarks()
{
    const int count = g_Marks.GetCount();
    // The list is emptied before a return to a mark while the count logged stays: the marks
    // stored since then are new ones.
    if (count < m_marksLogged)
        m_marksLogged = 0;
    bool logged = false;
    // Example: with 5 logged and the list emptied and then refilled with 2, count 2 is below 5, so
    // both are logged from index 0.
    for (int i = m_marksLogged; i < count; ++i) {
        const CMarks::Entry* mark = g_Marks.GetEntry(i);
        // Only marks with a positive number are logged, mark 3 as M3. m_marksLogged still moves
        // past the others, so they are not looked at again.
        if (mark && mark->number > 0) {
            LogPoint(LPK_MARK, mark->position, plat::Format("M%d", mark->number));
            logged = true;
        }
    }
    m_marksLogged = count;
    return logged;
}

void SLogging::ResetRemembered()
{
    // Each remembered value goes back to a sentinel, mostly -1, so the first check after a new log
    // writes a record wherever the current value differs. The boom copy is reset under m_boomLock,
    // the lock GetLastBoom reads it under.
    m_lastActualRate1 = -1.0;
    m_lastActualRate2 = -1.0;
    m_lastGateValue = 0;
    {
        std::lock_guard<std::mutex> lock(m_boomLock);
        m_lastBoom = SSprayBoom();
    }
    m_minutesLeft = 0;
    m_spraying = true;
    m_gmtOffset = -1;
    m_jobName.clear();
    m_aircraftName.clear();
    m_pilotName.clear();
    m_swathWidth = -1.0;
    m_swathNumber = -100;
    m_patternType = -1;
    m_directionClass = -1;
    m_abLinesLogged.clear();
    m_pointCPending = false;
    m_marksLogged = 0;
    m_jobInterval = -1.0;
    m_speedThreshold = -1.0;
    m_fwdPrediction = -1.0;
    m_vrateLeadTime = -1.0;
    m_ctrlType = 0;
    m_ctrlMode = 0;
    m_ctrlKind = 0;
    m_previousSprayVolume = -1.0;
    m_valveCal = -1;
    m_meterCal = -1.0f;
    m_targetRate = -1.0;
    m_dualPreviousSprayVolume = -1.0;
    m_dualMeterCal = -1.0f;
    m_desiredRate = -1.0;
    m_diskCheckTimer.Set(0);
}

// ---- Opening and closing ----

int SLogging::OpenNewLog()
{
    // With logging off or blocked, kNoNewLog comes back. A failed writer start is returned as is
    // and leaves the remembered values alone.
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() == FLR_BLOCKED)
        return kNoNewLog;
    const int started = m_LogOut.StartNewLog();
    if (started != 0)
        return started;
    TakeOverLog();
    return 0;
}

void SLogging::TakeOverLog()
{
    // Recording the start count lets OnFix spot a log the writer started by itself: a count
    // differing from this one is taken over there.
    m_startsTakenOver = m_LogOut.GetStartCount();
    CVelmoraDoc* doc = g_pDoc;
    // Job reports go out only when HQStatus is nonzero. The address report also needs host name or
    // address text, m_ipJobReportSent still false, and ReadLocalAddresses returning 0.
    if (g_HqSettings.HQStatus.load() != 0 && doc) {
        doc->SendJobReport();
        CVelmoraView* view = g_pView;
        if (view && (!view->GetHostNameText().empty() || !view->GetLocalAddressText().empty()) &&
            !doc->m_ipJobReportSent && view->ReadLocalAddresses() == 0)
            doc->SendIPJobReport();
    }
    ResetRemembered();
    RefreshCaption();
}

int SLogging::EnsureLogOpen()
{
    // Returns -1 when logging is off or blocked and 0 when a log is already open; only a real open
    // attempt closes the command log.
    if (!m_LogOut.IsLoggingOn() || m_LogOut.GetStatus() == FLR_BLOCKED)
        return -1;
    if (m_LogOut.IsOpen())
        return 0;
    const int result = OpenNewLog();
    // The controller's command log is named after the flight log: the next entry starts it anew.
    g_FlowControl.CloseCommandLog();
    return result;
}

int SLogging::OpenLogNamed(const std::string& name, bool append)
{
    const int result = m_LogOut.OpenFile(name, append);
    // A log that did not open is not the current one, and the old one was closed all the same
    // unless the lock kept the open from starting.
    if (result == 0)
        m_LogOut.SetLogName(name);
    else if (!m_LogOut.IsOpen())
        m_LogOut.SetLogName(SLogOut::kNoLog);
    RefreshCaption();
    return result;
}

int SLogging::CloseLog()
{
    // With no log open, the name is cleared and the caption refreshed, but no closed message is
    // sent.
    const bool wasOpen = m_LogOut.IsOpen();
    if (!wasOpen) {
        m_LogOut.SetLogName(SLogOut::kNoLog);
        AnnounceClosed(false);
        return LFR_NOT_OPEN;
    }
    // A close refused for the lock leaves the log open and named.
    const int result = m_LogOut.CloseFile();
    // The closed message goes to the main window only when CloseFile returned 0.
    AnnounceClosed(result == 0);
    return result;
}

void SLogging::AnnounceClosed(bool wasOpen)
{
    OnUiThread([wasOpen] {
        if (g_pDoc)
            g_pDoc->RefreshCaption();
        if (!wasOpen)
            return;
        if (const HWND main = plat::MainWindowHandle())
            ::SendMessage(main, ID_LOG, 2, 0);
    });
}

void SLogging::Flush()
{
    // No flush while storage is not ready or a log is opening. The timer restarts here, so the
    // next timed flush counts from this one.
    if (!theApp.m_storageReady.load() || SLogOut::s_opening.load())
        return;
    SLogOut::s_flushing = true;
    m_LogOut.FlushFile();
    m_flushTimer.Set(kFlushMs);
    SLogOut::s_flushing = false;
}

int SLogging::RewritePatternRecord()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    const int result = m_LogOut.RewritePatternRecord();
    // The pattern is remembered only on success, so after a failure the next CheckChanges still
    // sees it as changed.
    if (result == 0)
        RememberPattern();
    return result;
}

// ---- Record operations ----

int SLogging::LogCurrentPosition()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix)) {
        // A device that has no fix yet reports status 0: nothing was logged all the same.
        const int status = theApp.GetGpsStatus();
        return status != 0 ? status : GPSFIX_NO_DATA;
    }
    const SGps* gps = theApp.g_pGps.load();
    // Cross track and differential age fall back to 0 without a view or GPS device.
    return LogPosition(fix, g_pView ? g_pView->m_crossTrack.load() : 0.0, gps ? gps->GetDifferentialAge() : 0.0,
                       g_pDoc && g_pDoc->IsSprayOn());
}

int SLogging::LogPosition(const SPosGps& fix, double crossTrack, double differentialAge, bool spraying)
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    // Held from the comparison to the write: two threads never log the same fix twice.
    SLogOutLock lock(m_LogOut, SLogOut::kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    // A fix within kSamePlace of the writer's last fix on both axes at the same GPS time is
    // skipped. The same place at a new time, or a move at the same time, is written.
    const SPosGps last = m_LogOut.GetLastLoggedFix();
    const bool moved = std::fabs(fix.latitude - last.latitude) > kSamePlace ||
                       std::fabs(fix.longitude - last.longitude) > kSamePlace;
    if (!moved && fix.gpsTime == last.gpsTime)
        return 0;
    const SGps* gps = theApp.g_pGps.load();
    // Local time comes from the GPS device's offset when one exists, else from the document's
    // minutes: -300 minutes moves the time back 18000 seconds.
    const double localSeconds = gps ? gps->AddLocalOffset(fix.gpsTime)
                                    : fix.gpsTime + (g_pDoc ? g_pDoc->m_gmtOffsetMinutes.load() * 60.0 : 0.0);
    STime local;
    local.SetGpsSeconds(localSeconds);
    const int result = m_LogOut.WritePosition(local, fix, crossTrack, differentialAge, spraying);
    // m_lastFixTime, which OnFix measures the interval from, moves to this fix whatever
    // WritePosition returned.
    m_lastFixTime = fix.gpsTime;
    return result;
}

int SLogging::LogJobHeader()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    RememberJobHeader();
    return m_LogOut.WriteJobHeader();
}

int SLogging::LogSettings()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    RememberSettings();
    return m_LogOut.WriteSettings(m_fwdPrediction, m_vrateLeadTime, m_edgeLeadTimeOn, m_edgeLeadTimeOff);
}

int SLogging::LogPattern()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    RememberPattern();
    return m_LogOut.WritePattern();
}

int SLogging::LogFlowSettings()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    m_ctrlType = g_FlowControl.CtrlType.load();
    m_ctrlMode = g_FlowControl.CtrlMode.load();
    m_previousSprayVolume = g_pDoc ? g_pDoc->m_previousSprayVolume.load() : 0.0;
    m_valveCal = g_FlowControl.ValveCal.load();
    m_meterCal = static_cast<float>(g_FlowControl.MeterCal.load());
    m_targetRate = g_FlowControl.TargetRate.load();
    return m_LogOut.WriteFlowSettings();
}

int SLogging::LogDualFlowSettings()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    m_ctrlType = g_FlowControl.CtrlType.load();
    m_ctrlMode = g_FlowControl.CtrlMode.load();
    m_previousSprayVolume = g_pDoc ? g_pDoc->m_previousSprayVolume.load() : 0.0;
    m_meterCal = static_cast<float>(g_FlowControl.MeterCal.load());
    m_targetRate = g_FlowControl.TargetRate.load();
    m_dualPreviousSprayVolume = g_pDoc ? g_pDoc->m_dualPreviousSprayVolume.load() : 0.0;
    m_dualMeterCal = static_cast<float>(g_FlowControl.DualMeterCal.load());
    m_desiredRate = g_FlowControl.GetDesiredRate();
    return m_LogOut.WriteDualFlowSettings();
}

int SLogging::LogControllerType()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    m_ctrlKind = g_FlowControl.GetControllerKind();
    return m_LogOut.WriteControllerType();
}

int SLogging::LogGpsStatus()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    const CVelmoraDoc* doc = g_pDoc;
    // Without a document, -1 comes back and nothing is remembered.
    if (!doc)
        return -1;
    m_dop = doc->m_hdop.load();
    m_satellites[0] = doc->m_satelliteCount.load();
    m_satellites[1] = doc->m_satellitesShown.load();
    return m_LogOut.WriteGpsStatus(m_dop, m_satellites[0], m_satellites[1], 0);
}

int SLogging::LogSwath(int swathNumber)
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    m_swathNumber = swathNumber;
    return m_LogOut.WriteSwath(swathNumber);
}

int SLogging::LogPoint(int kind, const tagLOC3& position, const std::string& name)
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    // An unusable position is refused here, yet CheckPoints and CheckMarks count it as handled and
    // do not try it again.
    if (!IsUsableLoc(position))
        return FLR_POINT_NOT_USABLE;
    return m_LogOut.WritePoint(kind, position, name.c_str());
}

int SLogging::LogTotalArea()
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    return m_LogOut.WriteTotalArea();
}

int SLogging::LogWeather(double temperature, double pressure, double humidity)
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    m_temperature = static_cast<float>(temperature);
    m_pressure = static_cast<float>(pressure);
    m_humidity = static_cast<float>(humidity);
    return m_LogOut.WriteWeather(temperature, pressure, humidity);
}

int SLogging::LogWind(double direction, double speed)
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    m_windDirection = static_cast<float>(direction);
    m_windSpeed = static_cast<float>(speed);
    return m_LogOut.WriteWind(direction, speed);
}

int SLogging::LogJob(const CJob& job)
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    return m_LogOut.WriteJob(job);
}

int SLogging::LogPrescriptionMap(const SPMap& map)
{
    if (!MayWrite())
        return FLR_LOGGING_OFF;
    return m_LogOut.WritePrescriptionMap(map);
}

// ---- Flow records ----
// Each remembers its value with the writer's lock held, so two threads writing the same kind of
// record leave the value of the one written last.

int SLogging::LogTargetRate(double rate, bool spraying)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    SLogOutLock lock(m_LogOut, SLogOut::kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    // Only the target, boom and gate records remember a value. The actual-flow and laser records
    // are written without this class taking the lock and keep nothing.
    m_lastTargetRate1 = rate;
    return m_LogOut.WriteTargetRate(rate, spraying);
}

int SLogging::LogActualFlow(double flow)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    return m_LogOut.WriteActualFlow(flow);
}

int SLogging::LogDualTargetRates(double rate1, double rate2, bool on1, bool on2)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    SLogOutLock lock(m_LogOut, SLogOut::kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    m_lastTargetRate1 = rate1;
    m_lastTargetRate2 = rate2;
    return m_LogOut.WriteDualTargetRates(rate1, rate2, on1, on2);
}

int SLogging::LogDualActualFlows(double flow1, double flow2)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    return m_LogOut.WriteDualActualFlows(flow1, flow2);
}

int SLogging::LogBoomExtent(const SSprayBoom& boom)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    SLogOutLock lock(m_LogOut, SLogOut::kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    {
        std::lock_guard<std::mutex> guard(m_boomLock);
        m_lastBoom = boom;
    }
    return m_LogOut.WriteBoomExtent(boom);
}

int SLogging::LogGateState(int position)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    SLogOutLock lock(m_LogOut, SLogOut::kRecordWaitMs);
    if (!lock.IsHeld())
        return FLR_LOCK_NOT_FREE_RECORD;
    m_lastGateValue = position;
    return m_LogOut.WriteGateState();
}

int SLogging::LogLaserHeight(double height)
{
    if (!ShouldLog())
        return FLR_LOGGING_OFF;
    return m_LogOut.WriteLaserHeight(height);
}

SSprayBoom SLogging::GetLastBoom() const
{
    // Returns a copy taken under m_boomLock, never a boom half replaced by LogBoomExtent.
    std::lock_guard<std::mutex> lock(m_boomLock);
    return m_lastBoom;
}
