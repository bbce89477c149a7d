// The run-time loop: nothing pushes data to the map view, it pulls. The 50 ms window timer takes
// each new fix into the document and the guidance, and runs the status and watchdog steps on
// their own deadlines; a multimedia timer runs the flow controller's cycle on its own thread.
#include "view/CVelmoraView.h"

#include <iterator>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "app/UnitSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/CDeviceRegistry.h"
#include "devices/SGps.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "logging/SLogging.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/MultimediaTimer.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinDef.h"
#include "platform/ui/CRect.h"
#include "platform/ui/WinGdi.h"
#include "telemetry/CTelemetryManager.h"
#include "ui/SMsgBox.h"
#include "view/CInfoView.h"
#include "view/CLightbar.h"
#include "view/CPPIO.h"
#include "view/DayNight.h"
#include "view/SThreadPriority.h"
#include "view/ViewSettings.h"

// Each tick of the main timer handles at most one new fix at raised thread priority, then polls
// the attached devices, runs the status step every 500 ms and the watchdog every 2.5 s, and runs
// the report step while HQStatus is nonzero. Fix handling writes the fix's quality into the
// document, records breadcrumbs at spray edges and recomputes guidance and the lightbar. The flow
// timer is started, replaced and stopped under one lock, and a count of running cycles lets the
// view wait for them. Status texts built by the cycle sit under their own lock.
// g_PendingRateRequest holds an output-rate index that the next new fix takes; it starts at 0, so
// the first new fix applies index 0.
std::atomic<int> g_PendingRateRequest{0};
// GPS time of the last fix handled; a fix with the same time counts as already seen.
double g_LastFixTime = 0.0;

namespace {

// Left in g_PendingRateRequest after each read; any value outside 0 to 2 means no change is
// pending.
constexpr int kNoRateRequest = 3;
// The fixes have settled once their time changed more often than this.
constexpr int kSteadyFixChanges = 8;
// While the differential phase lasts, its receiver commands are resent at most once per this
// period.
constexpr int kQfixRetryMs = 15000;
// With the 50 ms tick and a new fix on every tick, this gives a redraw on every fourth tick.
constexpr uint32_t kRedrawPeriodMs = 200;
// Without new fixes, the view still asks for a redraw at about this interval.
constexpr uint32_t kStaleRedrawMs = 500;
constexpr uint32_t kStatusPeriodMs = 500;
// Also the gap without fixes after which the watchdog refreshes the lightbar.
constexpr uint32_t kWatchdogPeriodMs = 2500;
// A TCP report channel that is down is asked to reconnect at most this often.
constexpr int kReconnectPeriodMs = 650;
// A gap in fixes longer than this repaints the view once per gap.
constexpr uint32_t kStaleRepaintMs = 10000;
// Measured from the laser timer's first tick; after it the timer stops and the message goes.
constexpr uint32_t kLaserMessageMs = 10000;
constexpr int kWeatherPollMs = 1000;
// The laser-status message: its text while the attached laser is alive, and where its window
// sits, right of the map's centre.
constexpr const char* kLaserWorkingText = "Altivex connected and functioning properly.";
constexpr int kLaserMessageOffset = 154;
// All three status texts are rebuilt at least this often, even when nothing changed.
constexpr int kFlowStatusRefreshMs = 2000;
// The fix handler runs its differential retry phase only when theApp.m_differentialSource has this
// value.
constexpr int kDiffReceiverOwn = 0;

// Positions per second for each output-rate index.
int RateFor(int index)
{
    // Index 0 gives 5, 1 gives 10 and any other value 20; the request check keeps indexes to 0..2
    // before use.
    return index == 0 ? 5 : index == 1 ? 10 : 20;
}

// The control type's text by CtrlType.
constexpr uint32_t kControlTypeUnknown = MSG_FLOW << 16 | 6800;
constexpr uint32_t kControlTypeAutoBoom = MSG_FLOW << 16 | 6801;
// Indexed by CtrlType from 0. The first and last entries share one text, and an index past the end
// falls back to the unknown text.
constexpr uint32_t kControlTypeTexts[] = {
    MSG_FLOW << 16 | 6803,  // OFF
    MSG_FLOW << 16 | 6805,  // monitor only
    MSG_FLOW << 16 | 6808,  // constant rate
    MSG_FLOW << 16 | 6810,  // constant rate by polygon
    MSG_FLOW << 16 | 6812,  // variable rate
    MSG_FLOW << 16 | 6814,  // dual variable rate
    MSG_FLOW << 16 | 6803,  // spray off only
};


// The system colours of the day and night schemes.
struct SchemeRow {
    int element;
    COLORREF day;
    COLORREF night;
};
// Copied in order into parallel arrays sized from this table, so a row added here is applied with
// no other change.
const SchemeRow kScheme[] = {
    {COLOR_BACKGROUND, RGB(0, 0, 128), RGB(0, 0, 0)},
    {COLOR_WINDOW, RGB(255, 255, 255), RGB(255, 0, 0)},
    {COLOR_WINDOWFRAME, RGB(0, 0, 0), RGB(0, 0, 0)},
    {COLOR_WINDOWTEXT, RGB(0, 0, 0), RGB(128, 128, 0)},
    {COLOR_APPWORKSPACE, RGB(128, 128, 128), RGB(0, 0, 0)},
    {COLOR_MENU, RGB(192, 192, 192), RGB(128, 128, 0)},
    {COLOR_MENUTEXT, RGB(0, 0, 0), RGB(0, 0, 0)},
    {COLOR_GRAYTEXT, RGB(128, 128, 128), RGB(0, 128, 0)},
    {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255), RGB(0, 0, 128)},
    {COLOR_SCROLLBAR, RGB(192, 192, 192), RGB(0, 0, 128)},
    {COLOR_BTNFACE, RGB(192, 192, 192), RGB(255, 0, 0)},
    {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255), RGB(128, 128, 128)},
    {COLOR_BTNSHADOW, RGB(128, 128, 128), RGB(0, 0, 0)},
    {COLOR_BTNTEXT, RGB(0, 0, 0), RGB(0, 0, 0)},
    {COLOR_3DLIGHT, RGB(192, 192, 192), RGB(128, 128, 128)},
    {COLOR_3DDKSHADOW, RGB(0, 0, 0), RGB(0, 0, 0)},
    {COLOR_HIGHLIGHT, RGB(128, 0, 0), RGB(0, 128, 0)},
    {COLOR_ACTIVEBORDER, RGB(192, 192, 192), RGB(255, 0, 0)},
    {COLOR_INACTIVEBORDER, RGB(128, 128, 128), RGB(255, 0, 0)},
    {COLOR_INFOBK, RGB(255, 255, 0), RGB(128, 128, 0)},
    {COLOR_INFOTEXT, RGB(0, 0, 0), RGB(0, 0, 0)},
    {COLOR_ACTIVECAPTION, RGB(0, 0, 128), RGB(255, 0, 0)},
    {COLOR_INACTIVECAPTION, RGB(0, 0, 255), RGB(255, 0, 0)},
    {COLOR_CAPTIONTEXT, RGB(255, 255, 255), RGB(0, 0, 0)},
    {COLOR_INACTIVECAPTIONTEXT, RGB(192, 192, 192), RGB(0, 0, 0)},
};

}  // namespace

// Three single-purpose timers are handled and return; any other id is the main tick. Nothing runs
// until the info view exists. Only the fix handling runs inside the scoped priority raise, so
// polling and the slower steps run at normal priority. The status and watchdog timers are re-armed
// before their steps run, so a step's own run time does not lengthen the period.
void CVelmoraView::OnTimer(uintptr_t id)
{
    if (!g_pInfoView)
        return;
    switch (id) {
    case kAttachTimer:
        StartDeviceAttachThread();
        return;
    case kRouteTimer:
        // The route is sampled on each route tick. The third tick sends the bar modes, and only
        // once, because the flag then stays set.
        m_defaultRoute = HasDefaultRoute();
        if (++m_routeTicks == 3 && !m_barModesSent) {
            m_barModesSent = true;
            SendBarModes();
        }
        return;
    case kLaserTimer:
        RunLaserStatusStep();
        return;
    default:
        break;
    }
    {
        SThreadPriority priority(THREAD_PRIORITY_HIGHEST);
        UpdateOnNewFix();
    }

    if (CAltivexDev* laser = m_attachedLaser.load(); laser && laser->IsOpen())
        laser->Poll();
    CDeviceRegistry* registry = GetDeviceRegistry();
    if (registry)
        registry->CheckTimeouts();
    // Polled only while a weather device is set, at most once a second; the probe is looked up by
    // name each time.
    if (theApp.m_weatherDevice.load() && m_weatherPollTimer.IsExpired()) {
        if (CDevice* probe = registry ? registry->FindDevice("AIMMS20") : nullptr; probe && probe->IsOpen())
            probe->Poll();
        m_weatherPollTimer.Set(kWeatherPollMs);
    }

    if (m_statusStepTimer.IsExpired()) {
        m_statusStepTimer.Set(kStatusPeriodMs);
        // A suspended step keeps its timer running, so it resumes within 500 ms of being released.
        if (!m_statusStepSuspended)
            RunStatusStep();
    }
    if (m_watchdogTimer.IsExpired()) {
        m_watchdogTimer.Set(kWatchdogPeriodMs);
        RunWatchdogStep();
    }
    if (g_HqSettings.HQStatus != 0)
        RunTelemetryStep();
}

// Blocks the caller for about 400 ms: two bars, two sends each, and a 100 ms wait after each send.
// Example: upper bar solid and lower segmented sends 65 with 0, 65 with 1, 66 with 0, then 66 with
// 1.
void CVelmoraView::SendBarModes()
{
    // Each bar's mode, solid or segmented, as the settings have it, set twice over.
    const struct {
        bool solid;
        int solidCommand;
        int segmentedCommand;
    } bars[] = {{LB_Upper_Bar_Solid != 0, 65, 64}, {LB_Lower_Bar_Solid != 0, 67, 66}};
    for (const auto& bar : bars) {
        const int command = bar.solid ? bar.solidCommand : bar.segmentedCommand;
        for (unsigned value : {0u, 1u}) {
            g_PPIO.Send(command, value, false);
            g_PPIO.Wait(100);
        }
    }
}

// Runs on each laser-timer tick for 10 s. The box is created only once there is text; after that
// it is updated in place, and its text is emptied while the laser is not alive. Unsigned tick
// subtraction keeps the 10 s test correct across the tick counter's wrap.
void CVelmoraView::RunLaserStatusStep()
{
    const uint32_t now = GetTickCount();
    if (!m_laserStepStarted) {
        m_laserStepStarted = true;
        m_laserStepStart = now;
    }
    if (now - m_laserStepStart >= kLaserMessageMs) {
        KillTimer(kLaserTimer);
        m_laserMessage.reset();
        return;
    }
    CAltivexDev* laser = m_attachedLaser.load();
    const std::string text = laser && laser->IsAlive() ? kLaserWorkingText : "";
    if (m_laserMessage && m_laserMessage->m_hWnd) {
        m_laserMessage->SetText(text);
        return;
    }
    if (text.empty())
        return;
    // The confirmation colours, green on black: the palette has no entries 10 and 11, and past
    // its end both colours would be black.
    m_laserMessage = std::make_unique<SMsgBox>(text, PickDayNightEntry(MessageColours, 8),
                                               PickDayNightEntry(MessageColours, 9), this,
                                               m_smallFont.m_hObject ? &m_smallFont : nullptr);
    // Without both windows there is nothing to place against, and the box stays where it was
    // created.
    if (!m_laserMessage->m_hWnd || !m_hWnd)
        return;
    CRect view;
    GetWindowRect(&view);
    CRect box;
    m_laserMessage->GetWindowRect(&box);
    // Example: a view spanning 0 to 800 gives a centre of 554, so a box 300 wide is placed with
    // its left edge at 404 and its top on the view's top.
    const int centre = (view.left + view.right) / 2 + kLaserMessageOffset;
    m_laserMessage->SetWindowPos(nullptr, centre - box.Width() / 2, view.top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Readiness depends on the link. A cellular link needs its TCP channel created and connected, a
// satellite link only its channel created, and any other link never sends. A cellular channel that
// is down is asked to reconnect only while a default route exists. Once ready, due telemetry is
// sent on every tick, whether or not a log is open.
void CVelmoraView::RunTelemetryStep()
{
    CTelemetryManager* manager = GetTelemetryManager();
    bool ready = false;
    switch (g_HqSettings.HQConnection.load()) {
    case HQ_CONNECTION_CEL:
        if (!m_tcpChannelCreated)
            break;
        ready = manager->IsChannelConnected();
        if (!ready && m_defaultRoute && m_reconnectTimer.IsExpired()) {
            manager->ReconnectChannel();
            m_reconnectTimer.Set(kReconnectPeriodMs);
        }
        break;
    case HQ_CONNECTION_SAT:
        ready = m_satChannelCreated;
        break;
    default:
        break;
    }
    CVelmoraDoc* doc = g_pDoc;
    if (!ready || !doc)
        return;
    // Each report is sent once per log; the document keeps the marks. The addresses are read
    // only for the IP job report: the resolver may block, and this runs on every tick.
    if (g_Logging.m_LogOut.IsOpen()) {
        doc->SendJobReport();
        if (!doc->m_ipJobReportSent) {
            if (GetHostNameText().empty() || GetLocalAddressText().empty())
                ReadLocalAddresses();
            doc->SendIPJobReport();
        }
    }
    doc->SendDueTelemetry();
}

void CVelmoraView::SendReceiverCommand(const std::string& text)
{
    if (SGps* gps = theApp.g_pGps.load())
        gps->SendCommand(text, static_cast<int>(text.size()), false, false);
}

// Returns true only when a valid fix with a new GPS time was handled. Otherwise, after 500 ms
// without one, it still requests a redraw.
bool CVelmoraView::UpdateOnNewFix()
{
    const uint32_t now = GetTickCount();
    SGps* gps = theApp.g_pGps.load();
    CVelmoraDoc* doc = g_pDoc;
    if (gps && doc && gps->ReadFix(0) == GPSFIX_OK && gps->IsFixValid()) {
        const double t = gps->GetFixGpsTime();
        // A repeated GPS time also skips the stale-redraw check at the end.
        if (t == g_LastFixTime)
            return false;
        g_LastFixTime = t;
        doc->m_hdop = gps->GetHdop();
        doc->m_satelliteCount = gps->GetSatelliteCount();
        doc->m_satellitesShown = gps->GetSatelliteCount();
        doc->m_gpsTimeKnown = true;

        // Until the fast rate has been sent, the ninth fix with a changed time marks the fixes
        // steady, because the count must pass 8. The chosen rate is then sent once, and the
        // differential phase begins.
        if (!doc->m_fastRateSent) {
            if (++m_fixChanges > kSteadyFixChanges)
                m_fixesSteady = true;
            if (m_fixesSteady) {
                doc->m_fastRateSent = true;
                SendReceiverCommand(plat::Format("$JBIN,1,%d\r\n", RateFor(doc->m_gpsRate)));
                m_qfixTimer.Set(-1);
                m_qfixPhase = true;
            }
        }
        // The phase ends as soon as the receiver reports differential. Otherwise both commands are
        // sent again every 15 s, the second only when the first was sent.
        if (m_qfixPhase && theApp.m_differentialSource == kDiffReceiverOwn) {
            if (gps->IsDifferential()) {
                m_qfixPhase = false;
            } else if (m_qfixTimer.IsExpired()) {
                m_qfixTimer.Set(kQfixRetryMs);
                if (gps->SendCommand("$JRAD,1,P\r\n", 11, false, false))
                    SendReceiverCommand("$JRAD,2\r\n");
                if (gps->IsDifferential())
                    m_qfixPhase = false;
            }
        }
        // The exchange reads and clears the request in one step, so a request made between fixes
        // is applied exactly once; values out of range are dropped.
        const int request = g_PendingRateRequest.exchange(kNoRateRequest);
        if (request >= 0 && request <= 2) {
            doc->m_gpsRate = request;
            SendReceiverCommand(plat::Format("$JBIN,1,%d\r\n", RateFor(request)));
        }

        // Breadcrumbs follow spray edges. Switching on keeps the spray start and records the fix
        // as spraying. Switching off opens a new block and closes the run at the painted position
        // with this fix's heading. While spray is off, every fix is recorded as not spraying;
        // while on, nothing is recorded here. m_lastSpray updates even during a guidance hold, so
        // an edge inside a hold records nothing.
        const bool spray = doc->IsSprayOn();
        if (!doc->m_guidanceHold && ReadAircraftFix()) {
            const SPosGps fix = GetCurrentFix();
            if (spray && !m_lastSpray) {
                m_sprayStart = m_aircraft;
                RecordBreadcrumb(fix, true);
            } else if (!spray) {
                if (m_lastSpray) {
                    // The draw state is taken with an 800 ms limit around the block change, and
                    // released only when it was acquired.
                    const bool held = AcquireDrawState(true, 800);
                    NewBreadcrumbBlock();
                    if (held)
                        AcquireDrawState(false, 800);
                    SPosGps sprayEnd = fix;
                    sprayEnd = doc->GetPaintedPosition();
                    sprayEnd.heading = fix.heading;
                    RecordBreadcrumb(sprayEnd, true);
                }
                RecordBreadcrumb(fix, false);
            }
            doc->UpdateOnFix();
            ComputeBoomEnds();
            ComputeLookAhead();
            // Every distance is measured from the look-ahead point, so ComputeLookAhead must run
            // first. The optional distances keep their old values while hidden.
            m_crossTrack = ComputeCrossTrack(m_lookAhead);
            if (m_showDist2AB)
                DIST2AB = ComputeDistToAB(m_lookAhead);
            if (m_showDist2A)
                DIST2A = ComputeDistToA(m_lookAhead);
            if (m_showDist2B)
                DIST2B = ComputeDistToB(m_lookAhead);
            if (m_showDist2Spray && spray)
                DIST2SPRAY = ComputeDistToSprayStart(m_lookAhead);
            UpdateLightbar();
            if (!theApp.IsZ3Lightbar())
                g_Lightbar.Refresh();
        }
        m_lastSpray = spray;
        ThrottleRedraw();
        m_lastHandledTick = now;
        return true;
    }
    // Unsigned subtraction keeps this right across the tick counter's wrap.
    if (now - m_lastHandledTick > kStaleRedrawMs) {
        RequestRedraw();
        m_lastHandledTick = now;
    }
    return false;
}

// Stamps the time of the fix for the watchdog, then requests a redraw at most every 200 ms.
void CVelmoraView::ThrottleRedraw()
{
    if (!g_pDoc)
        return;
    const uint32_t now = GetTickCount();
    m_lastFixStamp = now;
    if (now - m_lastRedrawTick >= kRedrawPeriodMs) {
        RequestRedraw();
        m_lastRedrawTick = now;
    }
}

// Startup is spread across the first three status steps. The first only advances; the second runs
// step A, sets up the swath pattern and marks startup done; the third runs step B. Later steps do
// only the recurring work. Without a document, only the colour check, window, caption and startup
// parts run.
void CVelmoraView::RunStatusStep()
{
    CVelmoraDoc* doc = g_pDoc;
    if (doc && doc->DisplayMode != m_appliedDisplayMode)
        ApplyDayNightColours();
    // The main window is put back to maximized on each status step whenever it is not maximized.
    if (CWnd* main = AfxGetMainWnd(); main && !main->IsZoomed()) {
        main->ShowWindow(SW_MAXIMIZE);
        main->UpdateWindow();
    }
    RepaintFrameCaption();
    switch (m_startupStep) {
    case 0:
        m_startupStep = 1;
        break;
    case 1:
        RunStartupStepA();
        if (g_Swathing.GetPatternType() != PT_NONE)
            g_Swathing.ResetPattern();
        else if (g_pInfoView)
            g_pInfoView->ShowPatternControl();
        g_Swathing.ResetABLineCount();
        if (doc)
            doc->m_passAdvance = false;
        m_startupDone = true;
        m_startupStep = 2;
        break;
    case 2:
        RunStartupStepB();
        m_startupStep = 3;
        break;
    default:
        break;
    }
    if (!doc)
        return;
    if (SGps* gps = theApp.g_pGps.load()) {
        SPosGps fix;
        if (gps->GetPublishedFix(fix, INFINITE) == 0)
            doc->m_heading = fix.heading;
    }
    RefreshInfoPanel(GetTickCount());
    // The overlap warning is cleared whenever spray is off.
    if (!doc->IsSprayOn())
        doc->m_spray.SetOverlapWarning(false);
    if (g_pInfoView) {
        // Speeds are truncated to whole units. The factors convert metres per second to miles per
        // hour, knots and kilometres per hour, so 50 shows as 111, 97 or 180. Any setting other
        // than US or nautical shows the metric form.
        const double speed = m_groundSpeed;
        switch (g_Units.Speed.load()) {
        case UNITS_US:
            g_pInfoView->SetSpeedText(plat::Format("%3d %s", static_cast<int>(speed * 2.236936296),
                                                   g_MsgTable.Get(MSG_MAIN, 1261)));
            break;
        case UNITS_NAUTICAL:
            g_pInfoView->SetSpeedText(plat::Format("%3d %s", static_cast<int>(speed * 1.9438097810218977),
                                                   g_MsgTable.Get(MSG_MAIN, 1272)));
            break;
        default:
            g_pInfoView->SetSpeedText(
                plat::Format("%3d %s", static_cast<int>(speed * 3.6), g_MsgTable.Get(MSG_MAIN, 1281)));
            break;
        }
        // The factor converts hectares to acres, so 10 shows as 24.7 under US units.
        const double area = doc->m_fieldArea;
        if (g_Units.Area.load() == UNITS_US)
            g_pInfoView->SetAreaText(plat::Format("%6.1lf %s", area * 2.471053814671653, g_MsgTable.Get(MSG_MAIN, 1111)));
        else
            g_pInfoView->SetAreaText(plat::Format("%6.1lf %s", area, g_MsgTable.Get(MSG_MAIN, 1114)));
    }
    AccumulateVolumes(GetTickCount());
}

void CVelmoraView::RunWatchdogStep()
{
    if (!g_pInfoView)
        return;
    const uint32_t now = GetTickCount();
    // Staleness is judged only while m_firstPaint is false. Past 2.5 s without a fix, the lightbar
    // is refreshed on each step. Past 10 s, the view is repainted once and counted, and again only
    // after fixes have returned.
    if (!m_firstPaint) {
        const uint32_t sinceFix = now - m_lastFixStamp;
        if (sinceFix > kWatchdogPeriodMs)
            g_Lightbar.Refresh();
        if (sinceFix <= kWatchdogPeriodMs) {
            m_staleRepainted = false;
        } else if (sinceFix > kStaleRepaintMs && !m_staleRepainted) {
            m_staleRepainted = true;
            ++m_staleRepaints;
            if (m_hWnd) {
                Invalidate(false);
                UpdateWindow();
            }
        }
    }
    // An empty pattern becomes back-to-back, with the AB-line count and pass advance reset as at
    // startup.
    if (g_Swathing.GetPatternType() == PT_NONE) {
        g_Swathing.SetPatternType(PT_BACK_TO_BACK);
        g_Swathing.ResetABLineCount();
        if (g_pDoc)
            g_pDoc->m_passAdvance = false;
    }
    // Losing a valid fix saves the capture state and shows the no-GPS state; regaining it restores
    // the saved state and redraws the lightbar. The state is saved only when leaving another
    // state, so a repeated loss never overwrites it with CAPTURE_NO_GPS.
    SGps* gps = theApp.g_pGps.load();
    const bool valid = gps && gps->IsFixValid();
    const int state = g_Swathing.GetCaptureState();
    if (!valid && state != CAPTURE_NO_GPS) {
        m_savedCaptureState = state;
        g_Swathing.SetCaptureState(CAPTURE_NO_GPS);
    } else if (valid && state == CAPTURE_NO_GPS) {
        g_Swathing.SetCaptureState(m_savedCaptureState);
        UpdateLightbar();
        g_Lightbar.Refresh();
    }
}

// Mode 1 selects night colours; any other mode, or no document, selects day. SetSysColors changes
// the colours for every window on the system, not only this view. Recording the mode lets the
// status step reapply the colours only when the mode changes.
void CVelmoraView::ApplyDayNightColours()
{
    const int mode = g_pDoc ? g_pDoc->DisplayMode.load() : 0;
    m_appliedDisplayMode = mode;
    int elements[std::size(kScheme)];
    COLORREF colours[std::size(kScheme)];
    for (size_t i = 0; i < std::size(kScheme); ++i) {
        elements[i] = kScheme[i].element;
        colours[i] = mode == 1 ? kScheme[i].night : kScheme[i].day;
    }
    SetSysColors(static_cast<int>(std::size(kScheme)), elements, colours);
    ApplyNavModePicture(mode);
}

namespace {

// The view whose flow cycle runs on this thread: a stop from inside a cycle cannot wait for
// the cycles to end.
thread_local const CVelmoraView* t_flowCycleOf = nullptr;

}  // namespace

// Returns the new timer id, or 0 once closed; timeSetEvent also returns 0 when it cannot create a
// timer. The previous timer is killed after the lock is released, so that timer's cycle can still
// enter or leave, both of which take this lock.
uint32_t CVelmoraView::StartFlowTimer(uint32_t periodMs)
{
    uint32_t id = 0, older = 0;
    {
        // The flow controller restarts the timer from the timer's thread while a page may
        // restart it from the user-interface thread: of two timers started at once the older
        // one goes. Once closed, nothing starts: the view is going.
        std::lock_guard<std::mutex> lock(m_flowTimerLock);
        if (m_flowTimerClosed)
            return 0;
        // Periodic with 25 ms resolution; the view is passed as the callback's user value.
        id = timeSetEvent(periodMs, 25, FlowTimerProc, reinterpret_cast<uintptr_t>(this), TIME_PERIODIC);
        older = m_flowTimerId.exchange(id);
    }
    if (older)
        timeKillEvent(older);
    return id;
}

// The id is taken under the lock and killed outside it. The wait is skipped on a thread inside a
// cycle, where it would wait on its own count and never return.
void CVelmoraView::StopFlowTimer()
{
    uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(m_flowTimerLock);
        id = m_flowTimerId.exchange(0);
    }
    // Waits for the timer's cycle when one runs, except when called from that cycle.
    if (id)
        timeKillEvent(id);
    if (t_flowCycleOf == nullptr)
        WaitForFlowCycles();
}

// The closed flag is set before stopping, so no timer can start and no cycle can enter once the
// wait begins. When called outside a cycle, no cycle of this view runs after this returns.
void CVelmoraView::CloseFlowTimer()
{
    {
        std::lock_guard<std::mutex> lock(m_flowTimerLock);
        m_flowTimerClosed = true;
    }
    StopFlowTimer();
}

// Refused once closed. Otherwise it counts the cycle and marks the thread, both under the lock the
// wait uses.
bool CVelmoraView::EnterFlowCycle()
{
    std::lock_guard<std::mutex> lock(m_flowTimerLock);
    if (m_flowTimerClosed)
        return false;
    ++m_flowCyclesRunning;
    t_flowCycleOf = this;
    return true;
}

// Each successful EnterFlowCycle needs exactly one matching call here, or the wait never ends.
void CVelmoraView::LeaveFlowCycle()
{
    t_flowCycleOf = nullptr;
    // Told under the lock: once it is released the view may be gone.
    std::lock_guard<std::mutex> lock(m_flowTimerLock);
    --m_flowCyclesRunning;
    m_flowCycleEnded.notify_all();
}

void CVelmoraView::WaitForFlowCycles()
{
    std::unique_lock<std::mutex> lock(m_flowTimerLock);
    m_flowCycleEnded.wait(lock, [this] { return m_flowCyclesRunning == 0; });
}

// Controller family 0 or 3 runs one cycle type, and any other family the other. The status texts
// are updated only when the cycle returns 0.
void CVelmoraView::FlowTimerProc(uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t)
{
    // The map view that started the timer, not g_pView: the user-interface thread rewrites that
    // pointer while this thread runs. The view waits for the cycle before it goes.
    auto* view = reinterpret_cast<CVelmoraView*>(user);
    if (!view || !view->EnterFlowCycle())
        return;
    const int family = theApp.m_flowCtrlFamily;
    const int result = (family == 0 || family == 3) ? g_FlowControl.RunRv2Cycle() : g_FlowControl.RunSerialCycle();
    if (result == 0)
        view->UpdateFlowStatusText(false);
    view->LeaveFlowCycle();
}

// Writes any one status field under the status lock.
void CVelmoraView::SetStatusText(std::string& field, std::string text)
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    field = std::move(text);
}

std::string CVelmoraView::GetBoomStatusText() const
{
    return ReadStatus(m_boomText);
}

std::string CVelmoraView::GetControlTypeText() const
{
    return ReadStatus(m_controlTypeText);
}

std::string CVelmoraView::GetHalfBoomText() const
{
    return ReadStatus(m_halfBoomText);
}

COLORREF CVelmoraView::GetFlowStatusColour() const
{
    return ReadStatus(m_flowStatusColour);
}

// The cycle mutex keeps two calls from interleaving their reads and writes of m_flowState. Each of
// the three texts is rebuilt when one of its own inputs changed since the last call, on the first
// call, when forced, or every 2 s. Always returns 0.
int CVelmoraView::UpdateFlowStatusText(bool force)
{
    std::lock_guard<std::mutex> cycle(m_flowStatusCycle);
    FlowStatusState& s = m_flowState;
    const bool refresh = force || s.refresh.IsExpired();
    // The pilot's switch, apart from whether product flows: "NO FLOW" (spray on, nothing flowing)
    // needs both.
    const bool sprayFlag = g_pDoc && g_pDoc->GetSprayOn();
    const bool active = g_FlowControl.IsSprayActive();
    const int kind = g_FlowControl.GetControllerKind();
    const int ctrlType = g_FlowControl.CtrlType;
    const bool dry = g_FlowControl.CtrlMode == FCM_DRY;
    const bool boomOn = g_FlowControl.m_boomOn;
    const bool autoBoom = g_FlowControl.AutoBoom;
    const int halfBoom = g_FlowControl.GetHalfBoomMode();
    const bool kindKnown = kind != FCK_UNKNOWN && kind != FCK_NODATA;

    // A negative colour index replaces the text but keeps the previous colour.
    auto setBoom = [this](std::string text, int colourIndex) {
        std::lock_guard<std::mutex> lock(m_statusLock);
        m_boomText = std::move(text);
        if (colourIndex >= 0)
            m_flowStatusColour = PickDayNightEntry(MapPalette, colourIndex);
    };
    // The flow timer runs this 20 times a second: each text is built only when what it is made
    // from changed, or on the refresh.
    if (!s.started || refresh || kindKnown != s.kindKnown || sprayFlag != s.sprayFlag || active != s.sprayActive ||
        dry != s.dry || ctrlType != s.ctrlType) {
        // Without a known controller, a type other than off shows a warning, and otherwise the
        // text shows active spray or stays blank. With a known controller: switch on with flow
        // shows the active text or its dry form, switch on without flow shows the no-flow text,
        // dry alone shows the dry text, and anything else shows the idle text with colour 3.
        if (!kindKnown) {
            if (ctrlType != FCT_OFF)
                setBoom(g_MsgTable.Get(MSG_VIEW, 2382), 8);
            else if (active)
                setBoom(g_MsgTable.Get(MSG_VIEW, 2370), 7);
            else
                setBoom(g_MsgTable.Get(MSG_MAIN, 1), -1);
        } else if (sprayFlag && active && dry) {
            setBoom(g_MsgTable.Get(MSG_VIEW, 2380), 7);
        } else if (sprayFlag && active) {
            setBoom(g_MsgTable.Get(MSG_VIEW, 2370), 7);
        } else if (sprayFlag && dry) {
            setBoom(g_MsgTable.Get(MSG_VIEW, 2381), 8);
        } else if (sprayFlag) {
            setBoom(g_MsgTable.Get(MSG_VIEW, 2375), 8);
        } else if (dry) {
            setBoom(g_MsgTable.Get(MSG_VIEW, 2381), 8);
        } else {
            setBoom(g_MsgTable.Get(MSG_MAIN, 1), 3);
        }
    }

    if (!s.started || refresh || kindKnown != s.kindKnown || ctrlType != s.ctrlType || boomOn != s.boomOn ||
        autoBoom != s.autoBoom) {
        // Auto-boom takes precedence over the control type only with a known controller and the
        // boom on. An unknown controller, or a type out of range, gives the unknown text. Example:
        // known kind, boom off, CtrlType 4 uses key 6812.
        uint32_t key = kControlTypeUnknown;
        if (kindKnown && boomOn && autoBoom)
            key = kControlTypeAutoBoom;
        else if (kindKnown)
            key = (ctrlType >= 0 && ctrlType < static_cast<int>(std::size(kControlTypeTexts)))
                      ? kControlTypeTexts[ctrlType]
                      : kControlTypeUnknown;
        SetStatusText(m_controlTypeText, g_MsgTable.GetPacked(key));
    }
    // This text does not depend on the controller kind, and it is shown only for half-boom modes 1
    // and 2.
    if (!s.started || halfBoom != s.halfBoom || refresh)
        SetStatusText(m_halfBoomText, (halfBoom == 1 || halfBoom == 2) ? g_MsgTable.Get(MSG_FLOW, 6902) : "");

    // All inputs are stored even when no text changed, so the next call compares against this
    // call's values.
    s.kindKnown = kindKnown;
    s.sprayFlag = sprayFlag;
    s.sprayActive = active;
    s.dry = dry;
    s.ctrlType = ctrlType;
    s.boomOn = boomOn;
    s.autoBoom = autoBoom;
    s.halfBoom = halfBoom;
    s.started = true;
    if (refresh)
        s.refresh.Set(kFlowStatusRefreshMs);
    return 0;
}
