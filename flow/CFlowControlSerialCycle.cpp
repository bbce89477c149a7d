// The serial controllers' flow cycle, run every 50 ms on the flow timer's thread: read what the
// controller sent, probe while it is not known, take the newest fix, move it to where a command
// takes effect, send the rate there, log a position after logged flow changes and publish the
// zone. Also the valve nudge that opens or closes the older controllers' valve ahead of a zone.
#include "flow/CFlowControl.h"

#include <cmath>
#include <algorithm>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/CVLMenus.h"
#include "devices/SGps.h"
#include "foundation/ModelLock.h"
#include "guidance/CJob.h"
#include "guidance/SPMap.h"
#include "logging/SLogging.h"
#include "platform/kernel/CEvent.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/KernelObject.h"
#include "platform/kernel/MultimediaTimer.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"
#include "view/SThreadPriority.h"

namespace {

// Fixes further apart than this say the receiver lost time: the fix is not used.
constexpr double kMaxFixGapSeconds = 1.2;
// Monitor Only tells the controller to leave the valve alone at most this often.
constexpr uint32_t kMonitorOnlyMs = 1000;
// The rate Monitor Only sends: above every real rate, so the controller takes its own.
constexpr double kMonitorOnlyRate = 9999.0;
// A position record follows flow records only this long after the last one.
constexpr double kMinPositionGapSeconds = 0.045;
constexpr double kMinimumRate = 0.0001;
// The approach nudge: how far ahead the map is read, and the nudge's bounds.
constexpr double kApproachSeconds = 1.0;
constexpr int kMinApproachNudgeMs = 10;
constexpr int kMaxNudgeMs = 1000;
// NudgeValve: shorter nudges are not worth the valve's travel; the wait for the timer; how late
// the valve may come back before the time error is logged.
constexpr uint32_t kMinNudgeMs = 5;
constexpr uint32_t kNudgeResolutionMs = 5;
constexpr uint32_t kNudgeWaitMs = 3000;
constexpr uint32_t kNudgeSlackMs = 10;

// The nudge's one-shot timer sets its event.
void NudgeTimerProc(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t)
{
    reinterpret_cast<CEvent*>(user)->SetEvent();
}

bool IsSimulatedGps()
{
    return theApp.m_gpsSimulation != 0 || theApp.m_externalSimulatorInput.load() != 0;
}

}  // namespace

int CFlowControl::RunSerialCycle()
{
    if (m_cycleRunning.exchange(true))
        return FCR_REFUSED;
    SThreadPriority priority(plat::CurrentThreadPriority());
    m_cycleOk = true;

    const int rc = Poll();
    if (rc == FCR_NO_DATA) {
        if (SprayOFF.load()) {
            if (GetControllerKind() != FCK_SPRAY_OFF)
                SetControllerKind(FCK_SPRAY_OFF);
            SetCtrlType(FCT_SPRAY_OFF_ONLY);
        } else {
            m_ctrlKind = FCK_NODATA;
        }
    }
    m_cycleStartTick = GetTickCount();
    priority.SetPriority(THREAD_PRIORITY_HIGHEST);

    const int kind = GetControllerKind();
    const bool unknown = kind == FCK_UNKNOWN || kind == FCK_NODATA;
    if (unknown)
        SendDetectionProbes();

    int result;
    SPosGps fix;
    bool fixTaken = false;
    if (!theApp.GetCurrentFix(fix)) {
        result = theApp.GetGpsStatus();
        const int now = GetControllerKind();
        if (m_meterCalibration.load() && g_Menus.m_pPage.load() && (now == FCK_RIVULON || now == FCK_DUAL_RIVULON)) {
            // A calibration run on the ground keeps the controller commanded without GPS: at
            // rest, wherever the failed fetch left the fix.
            SPosGps still;
            ApplyVrateLead(still);
            TransmitForFix(still);
        }
    } else {
        const double dt = fix.gpsTime - m_lastFixTime.load();
        m_lastFixTime = fix.gpsTime;
        // GPS times come in milliseconds: a gap of 1.2 s is one, whatever the subtraction's last bit.
        if (dt <= 0.0 || std::round(dt * 1000.0) > kMaxFixGapSeconds * 1000.0) {
            result = FCR_REFUSED;
        } else {
            fixTaken = true;
            result = ProcessFix(fix);
        }
    }
    priority.Restore();

    // Only a fix taken in this cycle has a position to log: without one the GPS status may
    // read 0 all the same.
    if (result == FCR_OK && fixTaken) {
        CVelmoraDoc* doc = g_pDoc;
        const bool logged = doc && (IsGateKind(GetControllerKind()) ? doc->LogGateChanges() : doc->LogFlowChanges());
        if (logged && m_cycleOk.load() && fix.gpsTime - g_Logging.m_lastFixTime.load() > kMinPositionGapSeconds) {
            CVelmoraView* view = g_pView;
            SGps* gps = theApp.g_pGps.load();
            g_Logging.LogPosition(fix, view ? view->m_crossTrack.load() : 0.0, gps ? gps->GetDifferentialAge() : 0.0,
                                  doc->IsSprayOn());
        }
    }

    if (CVelmoraDoc* doc = g_pDoc) {
        const bool inMap = m_insideMapPolygon.load();
        doc->m_polygonId = inMap ? m_mapPolygonIndex.load() : m_jobPolygonId.load();
        doc->m_polygonFlag = inMap || m_insideJobPolygon.load();
    }
    m_cycleRunning = false;
    return result;
}

int CFlowControl::ProcessFix(const SPosGps& fix)
{
    m_fixCopy = fix;
    if (m_fixCopy.IsValid()) {
        SGps* gps = theApp.g_pGps.load();
        if (gps && !IsSimulatedGps())
            m_fixCopy.Extrapolate(-gps->GetDelayComp());
        if (RateAtPosition(m_fixCopy) < 0.001) {
            if (m_edgeLeadOnEnabled.load())
                m_fixCopy.Extrapolate(EdgeLeadTimeOn.load());
        } else if (m_edgeLeadOffEnabled.load()) {
            m_fixCopy.Extrapolate(EdgeLeadTimeOff.load());
        }
    }

    CVelmoraDoc* doc = g_pDoc;
    const tagLOC2 at{m_fixCopy.latitude, m_fixCopy.longitude};
    const int mapIndex = doc ? doc->FindMapPolygonAt(at) : -1;
    m_mapPolygonIndex = mapIndex;
    m_insideMapPolygon = mapIndex >= 0;
    const int jobId = JobPolygonAt(m_fixCopy);
    m_jobPolygonId = jobId;
    m_insideJobPolygon = jobId >= 0;

    const int kind = GetControllerKind();
    if (m_perFixSetupPending.load())
        RunPerFixSetup(kind);

    if (kind == FCK_UNKNOWN || kind == FCK_NODATA)
        return FCR_REFUSED;
    m_cycleActive = 1;
    if (!m_automaticMode.load())
        return FCR_OK;
    SPosGps led = fix;
    ApplyVrateLead(led);
    switch (CtrlType.load()) {
    case FCT_OFF:
        m_desiredRate = 0.0;
        m_targetFlow = 0.0;
        break;
    case FCT_MONITOR_ONLY:
        if (static_cast<int32_t>(GetTickCount() - m_monitorOnlyNextTick.load()) >= 0) {
            SendTargetFlow(kMonitorOnlyRate);
            m_monitorOnlyNextTick = GetTickCount() + kMonitorOnlyMs;
        }
        break;
    case FCT_CONSTANT_RATE:
        TransmitForFix(led);
        break;
    default:
        TransmitForFix(led);
        BoomControl(m_fixCopy, m_insideMapPolygon.load(), m_mapPolygonIndex.load());
        break;
    }
    return FCR_OK;
}

void CFlowControl::RunPerFixSetup(int kind)
{
    CVelmoraDoc* doc = g_pDoc;
    int polygons = 0;
    {
        // The job may be closed on the user-interface thread meanwhile.
        ModelLockGuard model(GetModelLock());
        if (doc && doc->GetJob())
            polygons = doc->GetJob()->GetPolygonCount();
    }
    const bool map = IsPrescriptionMapLoaded();
    const int type = CtrlType.load();
    const bool dual = kind == FCK_DUAL_RIVULON;
    const bool gate = IsGateKind(kind);
    auto clearGate = [this] { UpdateGateProfile([](GateProfile& p) { p.sprayOffWord = 0; }); };
    if ((polygons < 1 && !map) || !m_zoneControl.load()) {
        SetSprayOffSignal(false);
        if (dual)
            SetSecondarySprayOff(0);
        if (gate)
            clearGate();
    } else if (!map && type == FCT_VARIABLE_RATE) {
        SetSprayOffSignal(false);
        if (gate)
            clearGate();
    } else if (!map && type == FCT_DUAL_VARIABLE_RATE) {
        SetSprayOffSignal(false);
        if (dual)
            SetSecondarySprayOff(0);
    }
    m_perFixSetupPending = 0;
}

void CFlowControl::ApproachNudge(const SPosGps& fix)
{
    SPosGps ahead = fix;
    ahead.Extrapolate(kApproachSeconds);
    const double r = MapRateAt(ahead);
    SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
    if (!map || map->GetCurrentPolygonId() < 0)
        return;
    if (r < kMinimumRate) {
        m_approachRate = 0.0;
        return;
    }
    if (r == m_approachRate.load())
        return;
    if (theApp.m_cmdACC)
        LogCommand(plat::Format("--- Approaching rate %.4lf; last = %.4lf\r\n", r, m_lastRateSent.load()));
    const double from = m_lastPositiveMapRate.load();
    int ms = NudgeMs(from, r);
    if (ms > kMinApproachNudgeMs) {
        ms = std::min(ms, kMaxNudgeMs);
        NudgeValve(from < r, static_cast<uint32_t>(ms));
        m_cycleOk = false;
    }
    m_approachRate = r;
    if (r > kMinimumRate)
        m_lastPositiveMapRate = r;
    m_nudged = true;
}

int CFlowControl::NudgeMs(double from, double to) const
{
    const double full = ValveMaxFlowLHa.load();
    if (!(full > 0.0))
        return 0;
    const double travel =
        std::fabs(ZPolyNudgeMS.load() * (LookupResponseCurve(to / full) - LookupResponseCurve(from / full)));
    // A damaged setting must not make the valve run for ever.
    return travel < static_cast<double>(kMaxNudgeMs) * 1000.0 ? static_cast<int>(travel) : kMaxNudgeMs * 1000;
}

int CFlowControl::NudgeValve(bool open, uint32_t ms)
{
    if (ms < kMinNudgeMs)
        return FCR_REFUSED;
    const bool acc = theApp.m_cmdACC != 0;
    if (acc)
        LogCommand(plat::Format("--- Nudge valve %s %lu msec\r\n", open ? "Open" : "Closed", static_cast<unsigned long>(ms)));
    CEvent done(false, true);
    SThreadPriority priority(THREAD_PRIORITY_TIME_CRITICAL);
    const uint32_t start = GetTickCount();
    const int result = SendModeCommand(open ? 0 : 1);
    const uint32_t timer =
        timeSetEvent(ms, kNudgeResolutionMs, NudgeTimerProc, reinterpret_cast<uintptr_t>(&done), TIME_ONESHOT);
    if (timer == 0) {
        if (acc)
            LogCommand("--- Nudge timeSetEvent error!\r\n");
        // Without the timer the valve still goes back to the controller.
        SendModeCommand(8);
        return result;
    }
    const uint32_t waited = ::WaitForSingleObject(done.m_hObject, kNudgeWaitMs);
    SendModeCommand(8);
    // A timer that fired is gone already; one that did not must not set the event once it is.
    timeKillEvent(timer);
    if (acc && waited == WAIT_TIMEOUT)
        LogCommand(plat::Format("--- Nudge timeout!  dwResult=0x%08lx\r\n", static_cast<unsigned long>(waited)));
    const uint32_t elapsed = GetTickCount() - start;
    if (elapsed > ms + kNudgeSlackMs)
        LogCommand(plat::Format("--- Nudge time err: desired=%lu, actual=%lu\r\n", static_cast<unsigned long>(ms),
                                static_cast<unsigned long>(elapsed)));
    return result;
}
