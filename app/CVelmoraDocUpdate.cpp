// The document's per-fix update: spray state, painted coverage, distances ahead, target
// tracking, the flow and gate change records and the spraying time.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <new>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/CWaypoints.h"
#include "guidance/SPMap.h"
#include "guidance/SPattern.h"
#include "guidance/SSprayBoom.h"
#include "logging/SLogging.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/UiThreadCall.h"
#include "telemetry/CAerPositionObj.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// Painting: one pair per this many ms while spraying; a longer gap than kGapMs starts a new
// strip; a jump longer than kJumpMetres adds no area.
constexpr uint32_t kPaintEveryMs = 490;
// A gap longer than 3000 ms between painted pairs requests a new strip, so coverage is not joined
// across a signal loss or a pause.
constexpr uint32_t kGapMs = 3000;
constexpr double kJumpMetres = 500.0;
// Straight flight replaces the last pair, but a new pair at least this often.
constexpr uint32_t kMergeMs = 2000;
// A heading change under this many degrees counts as straight flight, so the last pair may be
// replaced instead of a new one being added.
constexpr double kMergeDegrees = 2.0;
// While the coverage store is full, the notice is shown again every 10000 ms, and each showing
// lasts kFullNoticeMs (2000 ms).
constexpr uint32_t kFullNoticeEveryMs = 10000;
constexpr int kFullNoticeMs = 2000;
// A spray-off at this ground speed or more leaves mark 0 (m/s).
constexpr double kMark0Speed = 10.0;
// A rate record when the value moved by more than this share of it.
constexpr double kRateShare = 0.0085;
// The gate position is logged only when it differs from the last logged value by at least this
// many encoder steps.
constexpr int kGateStep = 3;

// The difference of two headings folded into 0..180 degrees.
double HeadingDifference(double a, double b)
{
    // For example, a = 350 and b = 10 give fmod(340, 360) = 340, which folds to 360 - 340 = 20.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// Boxes every edge point of the strip's first pairCount pairs: longitudes set west and east,
// latitudes set south and north. The first point seeds the box, and the rest only widen it.
LOCRECT StripBounds(const CVelmoraDoc::CoverageStrip& strip)
{
    LOCRECT r;
    bool first = true;
    for (int i = 0; i < strip.pairCount; ++i) {
        for (const tagLOC2& p : strip.pairs[i]) {
            if (first) {
                r = LOCRECT{p.longitude, p.latitude, p.longitude, p.latitude};
                first = false;
                continue;
            }
            r.west = std::min(r.west, p.longitude);
            r.east = std::max(r.east, p.longitude);
            r.north = std::max(r.north, p.latitude);
            r.south = std::min(r.south, p.latitude);
        }
    }
    return r;
}

}  // namespace

// Reports the flow controller's spray state, not the document's m_sprayOn field.
bool CVelmoraDoc::IsSprayOn() const
{
    return g_FlowControl.IsSprayActive();
}

tagLOC3 CVelmoraDoc::GetLastFixPosition() const
{
    std::lock_guard<std::mutex> lock(m_positionLock);
    return m_lastFix;
}

tagLOC2 CVelmoraDoc::GetPaintedPosition() const
{
    std::lock_guard<std::mutex> lock(m_positionLock);
    return m_paintedPosition;
}

// Takes the spray lock before the position lock. This is the same order the per-fix update and the
// painter use, since they reach m_positionLock while already holding m_sprayLock.
void CVelmoraDoc::SetLastFixPosition(const tagLOC3& position)
{
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    std::lock_guard<std::mutex> positionLock(m_positionLock);
    m_lastFix = position;
}

const CVelmoraDoc::CoverageStrip* CVelmoraDoc::GetCoverageStrip(int i) const
{
    // An index below 0 or at or past the strip count gives null instead of touching the vector.
    return i >= 0 && i < static_cast<int>(m_strips.size()) ? m_strips[i].get() : nullptr;
}

void CVelmoraDoc::DeleteContentsKeepingSpray()
{
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    // The switch and its previous value are saved and restored around DeleteContents, so clearing
    // the document does not change the spray switch state.
    const uint8_t on = m_sprayOn.load();
    const uint8_t previous = m_prevSprayOn;
    DeleteContents();
    m_sprayOn = on;
    m_prevSprayOn = previous;
}

uint64_t CVelmoraDoc::NextCoverageGeneration()
{
    // Shared by all documents: each call returns a new value, counting up from 1.
    static std::atomic<uint64_t> next{1};
    return next++;
}

// Leaves exactly one empty strip at index 0. It sets m_stripEnded and m_firstSample, so the next
// painted pair adds no area and joins nothing. Zeroing the view's rendered count makes it draw all
// strips again.
void CVelmoraDoc::ResetCoverage()
{
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    {
        // The strip vector is replaced under the model lock so the draw thread never walks it
        // mid-change.
        ModelLockGuard model(GetModelLock());
        m_coverageGeneration = NextCoverageGeneration();
        m_strips.clear();
        m_strips.reserve(kStripGrowth);
        m_strips.push_back(std::make_unique<CoverageStrip>());
        m_stripIndex = 0;
    }
    m_coverageFull = 0;
    m_stripEnded = 1;
    m_firstSample = 1;
    m_newStripRequest = 0;
    m_mergeTimerArmed = false;
    m_fullNoticeShown = false;
    m_lastPainted = tagLOC2{};
    if (g_pView)
        g_pView->m_renderedStrips = 0;
}

bool CVelmoraDoc::UpdateOnFix()
{
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    return UpdateOnFixLocked();
}

// The caller must hold m_sprayLock. Returns true only when logging reports FLR_POSITION_STEP for
// the current fix. It returns false with no view, an unusable fix, or no current fix from the app.
bool CVelmoraDoc::UpdateOnFixLocked()
{
    if (!g_pView)
        return false;
    const SPosGps fix = g_pView->GetCurrentFix();
    if (!IsUsableLoc(fix))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_lastFix = fix;
    }
    m_fixHeading = fix.heading;
    const uint32_t now = GetTickCount();

    // Painting happens only while moving. It also runs on the first moving fix after a switch-off
    // (m_prevSpraying), so the strip ends at the off point.
    if (fix.speed > 0.0f) {
        const bool on = IsSprayOn();
        if (on || m_prevSpraying) {
            m_spray.Update();
            // Unsigned tick subtraction stays correct across a wrap. For example, with the last
            // pair at tick 1000, a fix at 1600 paints (600 > 490), and a fix at 5000 also requests
            // a new strip (4000 > 3000).
            if (now - m_lastPaintTick > kPaintEveryMs || m_sprayChanged) {
                // m_lastPaintTick 0 means nothing painted yet. A false m_prevSpraying means the
                // spray has just come on.
                if ((m_lastPaintTick != 0 && now - m_lastPaintTick > kGapMs) || !m_prevSpraying)
                    m_newStripRequest = 1;
                PaintCoverageLocked(false);
                m_lastPaintTick = now;
            }
        }
        // Updated only on moving fixes, so a stop leaves the previous spraying state in place.
        m_prevSpraying = on ? 1 : 0;
    }

    // Takes the nearer of the two polygons ahead, where a negative distance means none. For
    // example, map 120 and job 300 give 120; job -1 and map 50 give 50; both -1 stay -1.
    const double map = m_prescriptionMap->GetDistanceToPolygonAhead(fix, fix.heading);
    const double job = m_job->GetDistanceToPolygonAhead(fix, fix.heading);
    double ahead = job;
    if (job < 0.0 || (map >= 0.0 && map < job))
        ahead = map;
    m_distanceAhead = ahead;
    // Distance over speed, or -1 when stopped or when nothing lies ahead. For example, 120 at
    // speed 40 gives 3.
    m_timeAhead = fix.speed > 0.00001 && ahead > 0.0 ? ahead / fix.speed : -1.0;

    // The arrival check works out the distance itself.
    if (m_navMode != NAV_NONE)
        CheckTargetArrival();
    else if (IsUsableLoc(GetTarget()))
        UpdateTargetDistance();
    UpdateSprayTime();

    SPosGps current;
    if (!theApp.GetCurrentFix(current))
        return false;
    // A second fix is read from the app for logging, so the return value follows that fix rather
    // than the one painted above.
    return g_Logging.OnFix(current) == FLR_POSITION_STEP;
}

int CVelmoraDoc::PaintCoverage(bool replay)
{
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    return PaintCoverageLocked(replay);
}

int CVelmoraDoc::PaintCoverage(const SSprayBoom& replayBoom)
{
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    if (!IsUsableLoc(m_lastFix))
        return 0;
    // A replay has no live fix heading, so the pair is laid across m_heading.
    m_fixHeading = m_heading;
    return PaintCoverageLocked(true, &replayBoom);
}

void CVelmoraDoc::BeginReplayStrip()
{
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    // With no strips at all, a reset supplies the first empty strip.
    if (m_strips.empty()) {
        ResetCoverage();
    } else if (m_strips[m_stripIndex]->pairCount > 0 && !m_coverageFull) {
        // What the current strip holds stays painted: it is closed, and the replay's first pair
        // opens a strip of its own, joined to nothing.
        const tagLOC2 none[2] = {};
        {
            ModelLockGuard model(GetModelLock());
            CoverageStrip& strip = *m_strips[m_stripIndex];
            strip.closed = 1;
            strip.index = m_stripIndex;
            strip.bounds = StripBounds(strip);
        }
        m_stripEnded = 1;
        StartNextStrip(none);
        if (g_pView)
            g_pView->m_renderedStrips = 0;
    }
    // The replay's first pair then adds no area and closes nothing.
    m_firstSample = 1;
    m_newStripRequest = 0;
}

void CVelmoraDoc::RequestNewStrip()
{
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    m_newStripRequest = 1;
}

// The caller holds m_sprayLock. Builds the boom's two edge points across the heading at m_lastFix.
// It adds the flown area since the last pair, decides whether to merge, close or carry on, then
// appends the pair. Returns kCoverageFull once the store is full, otherwise 0.
int CVelmoraDoc::PaintCoverageLocked(bool replay, const SSprayBoom* replayBoom)
{
    SetModifiedFlag(true);
    if (m_strips.empty())
        ResetCoverage();
    int result = 0;
    const uint32_t now = GetTickCount();

    const SSprayBoom boom = replayBoom ? *replayBoom : g_FlowControl.GetBoomSnapshot();
    double left = 0.0;
    double right = 0.0;
    boom.GetActiveExtent(left, right);
    // The pair is laid at heading + 90 degrees, square to the track. The east offset is divided by
    // cos(latitude) because a degree of longitude shortens toward the poles. For example, heading
    // 0 gives angle 90, north 0, and a purely east-west pair.
    const double widen = g_Swathing.GetOverlapFactor() * kPatternDegreesPerMetre;
    const double angle = WrapDegrees360(m_fixHeading + 90.0) * kDegToRad;
    const double north = std::cos(angle) * widen;
    const double east = std::sin(angle) * widen / std::cos(m_lastFix.latitude * kDegToRad);
    auto edgePoint = [&](double offsetMetres) {
        return tagLOC2{m_lastFix.latitude + north * offsetMetres, m_lastFix.longitude + east * offsetMetres};
    };
    const tagLOC2 edge[2] = {edgePoint(left), edgePoint(right)};
    // A merge replaces the strip's last pair: dropping it and appending the new one happen under
    // one hold, so the draw thread never sees the strip a pair short.
    std::unique_lock<std::recursive_mutex> pairEdit(GetModelLock(), std::defer_lock);

    if (m_firstSample) {
        // Nothing to close yet: a request left standing would cut the strip at the next pair.
        m_newStripRequest = 0;
    } else {
        // Area is counted only between two pairs of the same strip, and never across a strip end.
        if (!m_stripEnded && IsUsableLoc(m_lastPainted)) {
            const double d = LocDistance(m_lastPainted, m_lastFix);
            if (d <= kJumpMetres) {
                const double width = IsGateKind(g_FlowControl.GetControllerKind()) ? g_Swathing.GetSwathWidth()
                                                                                  : boom.GetActiveWidth();
                // Metres times metres, times 0.0001, gives hectares. For example, 24 m wide over
                // 50 m is 1200 m², or 0.12 ha.
                const double area = width * d * 0.0001;
                // Replayed pairs redraw coverage but do not count area again.
                if (!replay) {
                    m_totalAreaSprayed = m_totalAreaSprayed.load() + area;
                    m_fieldArea = m_fieldArea.load() + area;
                }
            } else {
                // A jump over 500 m is not flown coverage, so it splits the strip.
                m_newStripRequest = 1;
            }
        }
        CoverageStrip& strip = *m_strips[m_stripIndex];
        // A switch-off ended this strip last time, so a non-empty strip is closed before painting
        // on.
        if (m_stripEnded && strip.pairCount > 0)
            m_newStripRequest = 1;
        bool closeStrip = m_newStripRequest != 0;

        // Merging stops once 2000 ms have passed since the last kept pair, which forces a new pair
        // at least that often.
        const bool timerRunning = m_mergeTimerArmed && now - m_mergeTimerStart < kMergeMs;
        // Once the store is full nothing is painted: a merge would only take pairs away.
        const bool merge = !closeStrip && !m_coverageFull && !m_sprayChanged && !replay && strip.pairCount > 1 &&
                           strip.pairCount < CoverageStrip::kMaxPairs && timerRunning &&
                           HeadingDifference(m_fixHeading, m_mergeHeading) < kMergeDegrees;
        // i is the last pair's index, or 0 on an empty strip.
        const int i = strip.pairCount > 0 ? strip.pairCount - 1 : 0;
        tagLOC2 carried[2] = {edge[0], edge[1]};
        // The model lock taken here is held until the replacement pair is appended below.
        if (merge) {
            pairEdit.lock();
            strip.pairCount = static_cast<int16_t>(i);
        } else {
            // Not merging: the last pair is carried so a successor strip starts where this one
            // ends, and the merge timer restarts from this pair.
            carried[0] = strip.pairs[i][0];
            carried[1] = strip.pairs[i][1];
            // A strip at kMaxPairs is closed but still joined to the next one, because carried
            // keeps its last pair.
            if (strip.pairCount >= CoverageStrip::kMaxPairs)
                closeStrip = true;
            m_mergeTimerStart = now;
            m_mergeTimerArmed = true;
        }

        if (closeStrip) {
            // A new strip after a gap, a jump or a switch-off is not joined to the old one.
            if (m_newStripRequest) {
                // A requested break starts the next strip at the current edge instead of joining
                // it to the old one.
                carried[0] = edge[0];
                carried[1] = edge[1];
            }
            m_newStripRequest = 0;
            {
                ModelLockGuard model(GetModelLock());
                strip.closed = 1;
                strip.index = m_stripIndex;
                strip.bounds = StripBounds(strip);
            }
            if (g_pView)
                g_pView->m_renderedStrips = 0;
            // When StartNextStrip refuses, whether from the limit or from memory, m_coverageFull
            // is set and this pair is not painted.
            if (!m_coverageFull && !StartNextStrip(carried))
                result = kCoverageFull;
        }
    }

    if (m_coverageFull) {
        // The notice appears on the first full paint, then at most once per 10000 ms.
        if (!m_fullNoticeShown || now - m_lastFullNoticeTick >= kFullNoticeEveryMs) {
            m_fullNoticeShown = true;
            m_lastFullNoticeTick = now;
            ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 30428), PickDayNightEntry(MessageColours, 4),
                             PickDayNightEntry(MessageColours, 5), kFullNoticeMs, true);
        }
        result = kCoverageFull;
    } else {
        CoverageStrip& strip = *m_strips[m_stripIndex];
        if (strip.pairCount < CoverageStrip::kPairs) {
            if (!pairEdit.owns_lock())
                pairEdit.lock();
            strip.pairs[strip.pairCount][0] = edge[0];
            strip.pairs[strip.pairCount][1] = edge[1];
            ++strip.pairCount;
        }
        if (pairEdit.owns_lock())
            pairEdit.unlock();
        // The merge reference follows every painted pair, merges included. A slow turn of under 2
        // degrees per pair can therefore keep merging, and only the 2000 ms timer bounds it.
        m_mergeHeading = m_fixHeading;
        m_lastPainted = m_lastFix;
        std::lock_guard<std::mutex> lock(m_positionLock);
        m_paintedPosition = m_lastFix;
    }

    // ApplySprayState leaves in m_prevSprayOn the switch value from before its latest call. A
    // switch-off therefore marks this strip ended, and clearing the flag makes it count for one
    // paint only.
    m_stripEnded = m_prevSprayOn;
    m_prevSprayOn = 0;
    m_firstSample = 0;
    // The switch is taken by the pair painted for it; left set, every later fix would paint and
    // straight flight would never merge.
    m_sprayChanged = 0;
    return result;
}

// Must run with the old strip already closed, and takes the model lock itself. Returns false and
// sets m_coverageFull when the strip limit is reached or allocation fails. Otherwise it appends a
// new current strip, seeded with the carried pair unless the previous strip was ended.
bool CVelmoraDoc::StartNextStrip(const tagLOC2 (&carried)[2])
{
    ModelLockGuard model(GetModelLock());
    const int next = m_stripIndex + 1;
    // A limit of 0 or less means no limit. For example, with limit 100 and index 99, next is 100,
    // so at most 100 strips exist.
    if (m_coverageLimit > 0 && next >= m_coverageLimit) {
        m_coverageFull = 1;
        return false;
    }
    std::unique_ptr<CoverageStrip> strip;
    try {
        // Doubling keeps a long flight's painting at a constant cost per strip; the strips
        // themselves never move, and the pointers move only here, under the model lock.
        if (static_cast<size_t>(next) >= m_strips.capacity())
            m_strips.reserve(std::max(2 * m_strips.capacity(), m_strips.capacity() + kStripGrowth));
        strip = std::make_unique<CoverageStrip>();
    } catch (const std::bad_alloc&) {
        m_coverageFull = 1;
        return false;
    }
    strip->index = next;
    // After a switch-off the new strip starts empty, so nothing joins across the unsprayed gap.
    if (!m_stripEnded) {
        strip->pairs[0][0] = carried[0];
        strip->pairs[0][1] = carried[1];
        strip->pairCount = 1;
    }
    m_strips.push_back(std::move(strip));
    m_stripIndex = next;
    return true;
}

void CVelmoraDoc::SetSprayState(bool on)
{
    // The remote switch calls in from the parallel-port thread; the change paints, logs and may
    // show notices, so it runs on the user-interface thread when there is one to take it.
    if (plat::QueueOnUiThread([on] {
            if (g_pDoc)
                g_pDoc->ApplySprayState(on);
        }))
        return;
    ApplySprayState(on);
}

void CVelmoraDoc::ApplySprayState(bool on)
{
    // Under the spray lock the per-fix update never sees half a change.
    std::lock_guard<std::recursive_mutex> lock(m_sprayLock);
    // The previous value and the change tick are stored even when the state does not flip. Only a
    // real flip goes on to paint, report and time.
    const uint8_t previous = m_sprayOn.load();
    m_prevSprayOn = previous;
    m_sprayOn = on ? 1 : 0;
    m_lastSprayChangeTick = GetTickCount();
    // The flag is set only on a flip, whether off to on or on to off.
    m_sprayChanged = (on && !previous) || (!on && previous) ? 1 : 0;
    if (!m_sprayChanged)
        return;
    OnSprayChanged();
    CAerPositionObj report;
    report.Update();
    SendReport(report);
    // Switching on starts the clock. Switching off banks the running total so the next spell adds
    // to it.
    if (on) {
        m_sprayOnStartTick = m_lastSprayChangeTick.load();
    } else {
        m_previousSprayTime = m_sprayTime.load();
        m_sprayOnStartTick = 0;
    }
    if (g_pView) {
        g_pView->UpdateFlowStatusText(false);
        g_pView->RequestRedraw();
    }
}

// Runs under m_sprayLock from ApplySprayState. The recursive mutex lets the UpdateOnFix call below
// lock it again.
void CVelmoraDoc::OnSprayChanged()
{
    bool flush = false;
    // Only a switch-off after startup flushes the log. With m_mark0 set, it needs a current fix,
    // and mark 0 is left only at 10 m/s or more.
    if (!m_sprayOn && g_pView && g_pView->m_startupComplete) {
        if (m_mark0) {
            SPosGps fix;
            if (theApp.GetCurrentFix(fix)) {
                flush = true;
                if (fix.speed >= kMark0Speed) {
                    g_Marks.m_pendingMark = 0;
                    g_Marks.m_pendingPosition = fix;
                    g_Marks.AddMark(0, fix);
                }
            }
        } else {
            flush = true;
        }
    }
    g_FlowControl.SetBoomOnManual(m_sprayOn != 0);
    // When the fix update does not report a position step, the position is logged directly, so the
    // switch still gets a position record.
    if (!UpdateOnFix())
        g_Logging.LogCurrentPosition();
    if (flush)
        g_Logging.Flush();
}

void CVelmoraDoc::UpdateSprayTime()
{
    const uint32_t start = m_sprayOnStartTick;
    if (start == 0)
        return;
    // The uint32 cast keeps the elapsed time right across a tick wrap. For example, a start at
    // 5000 and now 65000 give 60 s, added to a banked 120 s for 180 s. Results outside 0 to 100000
    // s leave the total unchanged.
    const double t = static_cast<uint32_t>(GetTickCount() - start) / 1000.0;
    if (t > 0.0 && t < 100000.0)
        m_sprayTime = static_cast<float>(m_previousSprayTime.load() + t);
}

bool CVelmoraDoc::SelectRoute(bool wrap)
{
    // Steps to the route after the current one. With wrap, passing -1 starts again from the first
    // route.
    SRoute* route = g_Waypoints.NextRoute(m_currentRoute);
    if (!route && wrap)
        route = g_Waypoints.NextRoute(-1);
    if (!route)
        return false;
    m_currentRoute = route->route;
    // A route without waypoints keeps the old waypoint number, which SetTargetWaypoint may then
    // fail to find.
    if (const SWaypoint* first = g_Waypoints.NextWaypoint(route->route, -1))
        m_currentWpt = first->number;
    SetTargetWaypoint(m_currentWpt);
    return true;
}

bool CVelmoraDoc::SelectWaypoint(bool wrap)
{
    const SWaypoint* wpt = g_Waypoints.NextWaypoint(m_currentRoute, m_currentWpt);
    if (!wpt && wrap)
        wpt = g_Waypoints.NextWaypoint(m_currentRoute, -1);
    if (!wpt)
        return false;
    m_currentWpt = wpt->number;
    SetTargetWaypoint(m_currentWpt);
    return true;
}

// The target changes only for an existing waypoint with usable coordinates. Views are updated
// either way, and the result tells whether the target was set.
bool CVelmoraDoc::SetTargetWaypoint(int n)
{
    bool result = false;
    const SWaypoint* wpt = g_Waypoints.GetWaypoint(m_currentRoute, n);
    if (wpt && IsUsableLatLon(wpt->latitude, wpt->longitude)) {
        m_targetNumber = n;
        SetTargetName(wpt->name);
        m_returnToMark = false;
        SetTarget(NAV_ROUTE, tagLOC2{wpt->latitude, wpt->longitude});
        result = true;
    }
    UpdateAllViews(nullptr);
    return result;
}

void CVelmoraDoc::UpdateTargetDistance()
{
    m_distanceToTarget = LocDistance(m_lastFix, GetTarget());
}

void CVelmoraDoc::CheckTargetArrival()
{
    const tagLOC2 target = GetTarget();
    m_bearingToTarget = LocBearing(m_lastFix, target);
    const double distance = LocDistance(m_lastFix, target);
    m_distanceToTarget = distance;
    // Only a route goes on by itself; the other modes end through the keypad.
    const double radius = m_navMode == NAV_ROUTE ? m_wptRadius.load() : 0.0;
    if (radius > distance)
        AdvanceTarget();
}

// Returns true when any record written here reported success, which logging signals by returning
// 0.
bool CVelmoraDoc::LogFlowChanges()
{
    // The flow cycle on the timer thread and the per-fix update both run this check: one at a
    // time, so each compares against what the other has just logged.
    std::lock_guard<std::mutex> lock(m_flowLogLock);
    bool wrote = false;
    const SSprayBoom boom = g_FlowControl.GetBoomSnapshot();
    if (boom.IsDifferent(g_Logging.GetLastBoom()))
        wrote |= g_Logging.LogBoomExtent(boom) == 0;
    const uint8_t boomOn = g_FlowControl.m_boomOn.load();
    bool changed = false;
    // A boom on/off change forces a target record even when the rate has not moved.
    if (boomOn != m_lastBoomOnFlow) {
        m_lastBoomOnFlow = boomOn;
        changed = true;
    }
    const bool sprayOn = IsSprayOn();
    const bool zeroActual = theApp.m_cmdOFF.load() != 0 && !sprayOn;
    // A value has moved when the change exceeds 0.85% of the new value. For example, 100 to 100.9
    // differs by 0.9 > 0.8577, so it is logged. A new value of 0 counts any change.
    auto moved = [](double last, double now) { return std::fabs(last - now) > kRateShare * now; };

    const int kind = g_FlowControl.GetControllerKind();
    if (kind == FCK_DUAL_RIVULON || theApp.m_flowCtrlFamily.load() == 3) {
        double t1 = g_FlowControl.GetCurrentTargetRate();
        double t2 = g_FlowControl.GetDualCurrentTargetRate();
        // A prescription shut-off logs both targets as 0.
        if (m_prescriptionMap->IsShutOff()) {
            t1 = 0.0;
            t2 = 0.0;
        }
        if (changed || moved(g_Logging.m_lastTargetRate1, t1) || moved(g_Logging.m_lastTargetRate2, t2)) {
            const int selection = g_FlowControl.GetChannelSelection();
            // Selection 0 sets both flags, selection 1 only the first, and any other value
            // neither.
            wrote |= g_Logging.LogDualTargetRates(t1, t2, selection == 0 || selection == 1, selection == 0) == 0;
        }
        const double rate1 = zeroActual ? 0.0 : g_FlowControl.GetActualRate();
        const double flow1 = zeroActual ? 0.0 : g_FlowControl.GetActualFlow();
        const double rate2 = zeroActual ? 0.0 : g_FlowControl.GetDualActualRate();
        const double flow2 = zeroActual ? 0.0 : g_FlowControl.GetDualActualFlow();
        if (moved(g_Logging.m_lastActualRate1, rate1) || moved(g_Logging.m_lastActualRate2, rate2)) {
            wrote |= g_Logging.LogDualActualFlows(flow1, flow2) == 0;
            g_Logging.m_lastActualRate1 = rate1;
            g_Logging.m_lastActualRate2 = rate2;
        }
        return wrote;
    }

    double target = g_FlowControl.GetCurrentTargetRate();
    const int type = g_FlowControl.CtrlType.load();
    // Constant-rate controllers log a zero target while the spray is off.
    if ((type == FCT_CONSTANT_RATE || type == FCT_CONSTANT_RATE_POLY) && !sprayOn)
        target = 0.0;
    if (changed || moved(g_Logging.m_lastTargetRate1, target))
        wrote |= g_Logging.LogTargetRate(target, boomOn != 0) == 0;
    const double rate = zeroActual ? 0.0 : g_FlowControl.GetActualRate();
    const double flow = zeroActual ? 0.0 : g_FlowControl.GetActualFlow();
    if (moved(g_Logging.m_lastActualRate1, rate)) {
        wrote |= g_Logging.LogActualFlow(flow) == 0;
        g_Logging.m_lastActualRate1 = rate;
    }
    return wrote;
}

bool CVelmoraDoc::LogGateChanges()
{
    std::lock_guard<std::mutex> lock(m_flowLogLock);
    // Nothing is logged unless logging is wanted or the controller is a gate kind.
    if (!g_Logging.ShouldLog() && !IsGateKind(g_FlowControl.GetControllerKind()))
        return false;
    bool wrote = false;
    const SSprayBoom boom = g_FlowControl.GetBoomSnapshot();
    if (boom.IsDifferent(g_Logging.GetLastBoom()))
        wrote |= g_Logging.LogBoomExtent(boom) == 0;
    GateStatus status = g_FlowControl.GetGateStatus();
    // With the off command set, the spray off and no values reported by the gate, the rates are
    // zeroed and written back to the controller as well as logged.
    if (theApp.m_cmdOFF.load() && !IsSprayOn() && !(status.flags & GateStatus::kReportsValues)) {
        status.TKgMin = 0.0f;
        status.AKgHa = 0.0f;
        status.AKgMin = 0.0f;
        g_FlowControl.SetGateStatus(status);
    }
    // The gate's position is its encoder's.
    const int position = status.EPos;
    // For example, with 100 last logged, position 102 is skipped and 103 is logged.
    if (std::abs(position - g_Logging.m_lastGateValue.load()) >= kGateStep)
        wrote |= g_Logging.LogGateState(position) == 0;
    return wrote;
}
