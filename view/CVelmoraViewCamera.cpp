// The camera: where the map looks and how far it is zoomed. The draw thread updates it at the
// start of every frame (auto-zoom, the screen anchor, the centre by the display mode, the scale
// onto the transform); the pilot's zoom, scale and mode commands change it from the
// user-interface thread.
#include "view/CVelmoraView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/CMainFrame.h"
#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "guidance/ABLINE.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/DPolyRotateAB.h"
#include "guidance/SPMap.h"
#include "guidance/SPattern.h"
#include "logging/CLogViewTracker.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CRect.h"
#include "ui/CKeyProcess.h"
#include "view/CLightbar.h"
#include "view/SViewTransform.h"
#include "view/ViewSettings.h"

namespace {

// Zooming in stops where a swath is 4 cm wide on the screen (or at 1:500).
constexpr double kSwathPerMinScale = 0.04;
constexpr double kAutoZoomStep = 1.2;
// An auto-zoom request this long after the last step of its kind takes one step; sooner, one
// step per 200 ms since then and one more.
constexpr uint32_t kAutoZoomRestartMs = 9999;
// Example: a request 650 ms after the last step of its kind takes 650 / 200 + 1 = 4 steps, while
// one 10 s later takes a single step.
constexpr uint32_t kAutoZoomStepMs = 200;
// The anchor lies this far above the follow box's bottom unless the aircraft is centred.
constexpr int kAnchorAboveBottom = 24;
// The recentre step puts the aircraft 0.9 of its offset beyond the centre.
constexpr double kRecentreFactor = 1.9;
// The waits of the commands for a frame being drawn.
constexpr int kModeWaitMs = 500;
constexpr int kScaleModeWaitMs = 800;

// The direction of each pan mode's step on a numeric keypad's layout (screen y downwards).
double PanAngle(int mode)
{
    // The table is read only for modes that IsPanMode accepts. Mode 4 gives 180 degrees, so x
    // shrinks; mode 8 gives 90 degrees, so sin is 1 and y grows, which is down the screen.
    static constexpr double kAngles[10] = {0.0, 225.0, 270.0, 315.0, 180.0, 0.0, 0.0, 135.0, 90.0, 45.0};
    return kAngles[mode];
}

bool IsPanMode(int mode)
{
    // Modes 1 to 9 pan, except for the follow mode's own number.
    return mode >= 1 && mode <= 9 && mode != CVelmoraView::kModeFollow;
}

// An angle brought into -180..180.
double WrapDegrees180(double angle)
{
    // fmod keeps the sign of the angle, so both ends need a correction. For example, -200 stays
    // -200 after fmod and becomes 160; 540 becomes 180 and stays there.
    angle = std::fmod(angle, 360.0);
    if (angle > 180.0)
        angle -= 360.0;
    else if (angle < -180.0)
        angle += 360.0;
    return angle;
}

// An angle brought into 0..360.
double WrapDegreesPositive(double angle)
{
    // For example, -30 gives -30 from fmod and becomes 330.
    angle = std::fmod(angle, 360.0);
    return angle < 0.0 ? angle + 360.0 : angle;
}

// The tick stored for a step; 0 stands for no step.
uint32_t StepTick(uint32_t now)
{
    // A tick of 0 would be read by AutoZoomSteps as no earlier step, so a step taken at tick 0 is
    // stored as 1.
    return now != 0 ? now : 1;
}

int AutoZoomSteps(uint32_t now, uint32_t last)
{
    // Unsigned subtraction gives the right elapsed time even when the tick counter has wrapped
    // between the two ticks.
    const uint32_t elapsed = now - last;
    if (last == 0 || elapsed > kAutoZoomRestartMs)
        return 1;
    return static_cast<int>(elapsed / kAutoZoomStepMs) + 1;
}

SPMap* PrescriptionMap()
{
    // Null when there is no document; callers test the map before using it.
    return g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
}

const PolygonList* JobPolygons()
{
    // Null when there is no document or no job, so callers treat both cases as having no polygons.
    CJob* job = g_pDoc ? g_pDoc->GetJob() : nullptr;
    return job ? &job->GetPolygons() : nullptr;
}

}  // namespace

CVelmoraView::DisplayBlock CVelmoraView::GetWorkingBlock() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_working;
}

tagLOC3 CVelmoraView::GetAircraftPosition() const
{
    std::lock_guard<std::mutex> lock(m_fixLock);
    return m_aircraft;
}

void CVelmoraView::WaitForFrameEnd(int timeoutMs)
{
    // The draw thread runs its own frame: waiting for it to end would only stall it.
    if (!IsDrawThread())
        WaitWhileRendering(timeoutMs);
}

double CVelmoraView::ComputeMinScale()
{
    // For example, a 12 m swath gives 12 / 0.04 = 300, unless kMinScaleFloor is larger.
    return std::max(g_Swathing.GetSwathWidth() / kSwathPerMinScale, kMinScaleFloor);
}

POINT CVelmoraView::GetScreenAnchor() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    // With no document the aircraft is treated as centred. Otherwise the anchor sits 24 px above
    // the follow box's bottom, halfway across it.
    const bool centred = !g_pDoc || g_pDoc->m_centerAircraft != 0;
    const int x = (m_followRect.left + m_followRect.right) / 2;
    const int y = centred ? (m_followRect.top + m_followRect.bottom) / 2 : m_followRect.bottom - kAnchorAboveBottom;
    return POINT{x, y};
}

// ---- The frame's camera update ----

void CVelmoraView::UpdateCamera()
{
    // The guard spans the whole update, so FollowAircraft, FitToBox and SetMapScale all run under
    // it.
    CameraGuard guard(*this);
    // Bounds are recomputed only when a step really changed the scale; a step clamped at a limit
    // changes nothing.
    if (AutoZoom && AutoZoomStep()) {
        m_rescale = true;
        m_fullRedraw = true;
        ComputeVisibleBounds();
    }
    const POINT anchor = GetScreenAnchor();
    // The anchor goes onto the transform before the modes run, because RecentreStep and PanStep
    // convert screen points through it.
    g_ViewTransform.SetScreenCentre(anchor.x, anchor.y);

    switch (m_displayMode) {
    case kModeFree:
        break;
    case kModeFollow:
        FollowAircraft();
        break;
    case kModeFitMap:
        // The flag is cleared only inside this branch, so a fit asked for before the map loads is
        // kept and happens once the map is loaded.
        if (SPMap* map = PrescriptionMap(); map && map->IsLoaded() && m_fitFlag) {
            FitToBox(map->GetBounds());
            m_fitFlag = false;
        }
        break;
    case kModeFitLog:
        if (m_fitFlag) {
            // A log without a sprayed position has an empty box (all edges 0): fitting it would
            // send the map to 0 N 0 E.
            LOCRECT box;
            // The flag is cleared even when no bounds come back, so a failed fit is not retried
            // every frame.
            if (CLogViewTracker::Instance()->GetCurrentBounds(box) &&
                !(box.west == 0.0 && box.north == 0.0 && box.east == 0.0 && box.south == 0.0))
                FitToBox(box);
            m_fitFlag = false;
        }
        break;
    case kModeFitPolygon:
        if (m_fitFlag) {
            const PolygonList* polygons = JobPolygons();
            // An index out of range clears the flag and leaves the camera, and the fitted id and
            // name, as they were.
            if (polygons && m_polygonIndex >= 0 && m_polygonIndex < static_cast<int>(polygons->size())) {
                const SPolygon& polygon = *(*polygons)[static_cast<size_t>(m_polygonIndex)];
                FitToBox(polygon.GetBounds());
                m_fittedPolygonId = polygon.GetId();
                m_fittedPolygonName = polygon.GetName();
            }
            m_fitFlag = false;
        }
        break;
    case kModeFitAll:
        if (m_fitFlag) {
            // The starting edges lie beyond any real coordinate, so the aircraft's point or the
            // first valid box united into it takes their place.
            LOCRECT box{1000.0, -1000.0, -1000.0, 1000.0};
            if (const tagLOC3 aircraft = GetAircraftPosition(); IsUsableLoc(aircraft))
                box = LOCRECT{aircraft.longitude, aircraft.latitude, aircraft.longitude, aircraft.latitude};
            if (SPMap* map = PrescriptionMap(); map && map->IsLoaded() && IsLocRectValid(map->GetBounds()))
                UnionLocRect(box, map->GetBounds());
            if (const PolygonList* polygons = JobPolygons())
                for (const auto& polygon : *polygons)
                    if (IsLocRectValid(polygon->GetBounds()))
                        UnionLocRect(box, polygon->GetBounds());
            FitToBox(box);
            m_fitFlag = false;
        }
        break;
    default:
        // The pan modes fall through to here because their numbers are not among the cases above.
        if (IsPanMode(m_displayMode))
            PanStep(anchor, m_displayMode);
        break;
    }
    // The current ratio is applied again each frame, so a new minimum scale from a changed swath
    // width takes effect at once.
    SetMapScale(m_scaleRatio);
}

bool CVelmoraView::AutoZoomStep()
{
    const uint32_t now = GetTickCount();
    const double before = m_scaleRatio;
    double scale = before;
    bool stepped = false;
    // exchange(0) reads and clears each request together, so each request is taken in one frame
    // only. An out and an in request in the same frame both apply, out first.
    if (m_zoomOutRequest.exchange(0)) {
        const int steps = AutoZoomSteps(now, m_zoomOutTick);
        // The loop stops at kMaxScale; any overshoot from the last step is clamped by SetMapScale.
        for (int i = 0; i < steps && scale < kMaxScale; ++i)
            scale *= kAutoZoomStep;
        m_zoomOutTick = StepTick(now);
        stepped = true;
    }
    if (m_zoomInRequest.exchange(0)) {
        const int steps = AutoZoomSteps(now, m_zoomInTick);
        for (int i = 0; i < steps && scale > m_minScale; ++i)
            scale /= kAutoZoomStep;
        m_zoomInTick = StepTick(now);
        stepped = true;
    }
    // A frame with no request resets both ticks, so the next request after a pause takes a single
    // step.
    if (!stepped) {
        m_zoomOutTick = 0;
        m_zoomInTick = 0;
        return false;
    }
    SetMapScale(scale);
    m_scaleChangeTick = now;
    // The result is false when clamping left the ratio where it was.
    return m_scaleRatio != before;
}

void CVelmoraView::FollowAircraft()
{
    const tagLOC3 aircraft = GetAircraftPosition();
    const bool navigating = g_pDoc && g_pDoc->GetNavMode() != NAV_NONE;
    // When navigating, the map always centres on the aircraft, whatever the screen-motion setting.
    if (m_working.screenMotion == 1 && !navigating) {
        // Background Stationary: the map holds still while the aircraft crosses the follow box.
        g_ViewTransform.SetCentre(m_centre.latitude, m_centre.longitude);
        POINT at;
        g_ViewTransform.LatLonToScreen(aircraft, at.x, at.y);
        if (CRect(m_mapRect).PtInRect(at)) {
            if (!CRect(m_followRect).PtInRect(at)) {
                // upMode 0 uses the guidance line's heading, upMode 1 uses 0, and any other value
                // uses the course.
                const double angle = m_working.upMode == 0   ? m_guidanceLineHeading.load()
                                     : m_working.upMode == 1 ? 0.0
                                                             : static_cast<double>(m_course.load());
                RecentreStep(angle);
            }
        } else {
            // An aircraft that has left the map entirely is jumped to directly, with no recentre
            // step.
            m_centre = aircraft;
        }
    } else {
        m_centre = aircraft;
    }
    g_ViewTransform.SetCentre(m_centre.latitude, m_centre.longitude);
}

void CVelmoraView::RecentreStep(double angle)
{
    const tagLOC3 aircraft = GetAircraftPosition();
    // Past the aircraft, so that it lies beyond the new centre at 0.9 of its offset.
    const tagLOC2 moved{m_centre.latitude + kRecentreFactor * (aircraft.latitude - m_centre.latitude),
                        m_centre.longitude + kRecentreFactor * (aircraft.longitude - m_centre.longitude)};
    // Example: a centre at latitude 0 with the aircraft at 0.001 moves to 0.0019, which puts the
    // aircraft 0.0009 below it.
    const double a = WrapDegrees180(angle);
    POINT p, m;
    g_ViewTransform.LatLonToScreen(aircraft, p.x, p.y);
    g_ViewTransform.LatLonToScreen(moved, m.x, m.y);
    // Moving up or down the screen the map jumps only along it, across it only sideways.
    if (std::fabs(a) < 40.0 || std::fabs(a) > 140.0)
        g_ViewTransform.ScreenToShownLatLon(p.x, m.y, m_centre);
    else if (std::fabs(a - 90.0) < 40.0 || std::fabs(a + 90.0) < 40.0)
        g_ViewTransform.ScreenToShownLatLon(m.x, p.y, m_centre);
    else
        m_centre = moved;
    g_ViewTransform.SetCentre(m_centre.latitude, m_centre.longitude);
}

void CVelmoraView::PanStep(POINT anchor, int mode)
{
    // The new centre is the ground point this frame shows at the pan offset from the anchor.
    // The offset is worked out on the screen and converted with the exact inverse: turning its
    // direction by twice the map's rotation and converting with ScreenToLatLon lands on the same
    // point only where the anchor's x and y are equal.
    const double f = m_saved.panFactor;
    const double alpha = PanAngle(mode) * kDegToRad;
    // The offset is a fraction of the anchor's own coordinates. For example, anchor (200, 150),
    // factor 0.5 and mode 6 (0 degrees) give x = 200 + 100 = 300 and y = 150.
    const int x = anchor.x + static_cast<int>(std::trunc(anchor.x * f * std::cos(alpha) + 0.5));
    const int y = anchor.y + static_cast<int>(std::trunc(anchor.y * f * std::sin(alpha) + 0.5));
    g_ViewTransform.ScreenToShownLatLon(x, y, m_centre);
    g_ViewTransform.SetCentre(m_centre.latitude, m_centre.longitude);
    // A pan is one step: switching to free mode keeps the next frame from panning again.
    SetMapDisplayMode(kModeFree);
}

double CVelmoraView::GetMapRotation() const
{
    const DisplayBlock working = GetWorkingBlock();
    const double course = m_course;
    switch (working.upMode) {
    case 0: {
        // The model lock is held while the AB line is read from g_Swathing.
        ModelLockGuard model(GetModelLock());
        if (g_Swathing.GetABLinesUsed() <= 0)
            return course;
        const ABLINE* line = g_Swathing.GetABLine(0);
        // If the line is missing, heading 0 is used.
        const double heading = line ? line->heading : 0.0;
        // The line's direction nearer the aircraft's.
        const double difference = std::fabs(heading - course);
        // Example: a line at 10 degrees with course 200 differs by 190, so the reversed direction
        // 10 - 180 = -170 is used, wrapped to 190.
        return difference > 90.0 && difference < 270.0 ? WrapDegreesPositive(heading - 180.0) : heading;
    }
    case 1:
        return course;
    default:
        return 0.0;
    }
}

// ---- Scale ----

void CVelmoraView::SetMapScale(double ratio)
{
    CameraGuard guard(*this);
    // The minimum is recomputed on each call because the swath width it derives from can change.
    m_minScale = ComputeMinScale();
    if (std::isfinite(ratio)) {
        ratio = std::clamp(ratio, m_minScale, kMaxScale);
        // The comparison is against the last ratio applied, so m_rescale is raised only on a real
        // change.
        if (ratio != m_lastAppliedScale) {
            m_rescale = true;
            m_lastAppliedScale = ratio;
        }
        m_scaleRatio = ratio;
    }
    g_ViewTransform.SetScale(m_scaleRatio);
    g_ViewTransform.Update();
}

void CVelmoraView::SetScale(double ratio)
{
    WaitForFrameEnd(kModeWaitMs);
    {
        CameraGuard guard(*this);
        m_minScale = ComputeMinScale();
        if (!std::isfinite(ratio))
            return;
        ratio = std::clamp(ratio, m_minScale, kMaxScale);
        // An unchanged ratio returns early and does not switch to manual scale.
        if (ratio == m_scaleRatio)
            return;
        // The preset is written before SetScaleMode(1), which copies it into the current ratio.
        m_presetScaleRatio = ratio;
    }
    SetScaleMode(1);
    MarkRescale();
}

void CVelmoraView::MarkRescale()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
        m_rescale = true;
        m_fullRedraw = true;
        m_scaleChangeTick = GetTickCount();
    }
    ComputeVisibleBounds();
    RequestRedraw();
}

void CVelmoraView::ZoomIn()
{
    double ratio = 0.0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
        // For example, with zoomFactor 1, a ratio of 2000 becomes 1000; ZoomOut turns it into
        // 4000. SetScale then clamps the result.
        ratio = m_scaleRatio / (m_working.zoomFactor + 1.0);
    }
    SetScale(ratio);
}

void CVelmoraView::ZoomOut()
{
    double ratio = 0.0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
        ratio = m_scaleRatio * (m_working.zoomFactor + 1.0);
    }
    SetScale(ratio);
}

void CVelmoraView::SetAutoScale()
{
    SetScaleMode(0);
}

int CVelmoraView::SetScaleMode(int mode)
{
    WaitForFrameEnd(kScaleModeWaitMs);
    CameraGuard guard(*this);
    const int previous = m_working.scaleMode;
    // Only 0 selects auto scale; any other value selects manual.
    if (mode == 0) {
        m_working.scaleMode = 0;
        AutoZoom = 1;
        m_displayMode = kModeFollow;
        m_fitFlag = true;
        // Auto scale returns to follow mode and requests a fit.
        m_nextModeText = CycleModeText(NextCycleMode(kModeFollow));
    } else {
        m_working.scaleMode = 1;
        AutoZoom = 0;
        m_scaleRatio = m_presetScaleRatio;
    }
    // With both ticks cleared, the next auto-zoom request after a mode change takes one step.
    m_zoomOutTick = 0;
    m_zoomInTick = 0;
    return previous;
}

void CVelmoraView::ApplyPresetScale()
{
    double ratio = 0.0;
    {
        CameraGuard guard(*this);
        // The saved block is also marked manual.
        m_saved.scaleMode = 1;
        ratio = m_saved.scaleRatio;
    }
    SetScaleMode(1);
    // This must come after SetScaleMode(1): that call sets the ratio from the preset, and the
    // saved ratio has to replace it.
    SetMapScale(ratio);
    m_rescale = true;
    m_fullRedraw = true;
    ComputeVisibleBounds();
}

void CVelmoraView::ResetScale()
{
    int mode = 0;
    {
        CameraGuard guard(*this);
        // The working block takes the saved settings with the ratio at 2000. In manual mode that
        // 2000 becomes the preset, while the current ratio is left unchanged here.
        m_working = m_saved;
        m_working.scaleRatio = 2000.0;
        mode = m_working.scaleMode;
    }
    if (mode == 0) {
        SetAutoScale();
    } else {
        AutoZoom = 0;
        CameraGuard guard(*this);
        m_presetScaleRatio = m_working.scaleRatio;
    }
}

// ---- Display modes ----

bool CVelmoraView::IsPopupHiddenOutsideZoom(bool* open)
{
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    DPolyRotateAB* popup = frame ? frame->GetPolyRotateAB() : nullptr;
    if (open)
        *open = popup != nullptr;
    // True only when the popup exists, is not visible, and zoom mode is off. *open reports whether
    // the popup exists at all.
    return popup && !popup->IsWindowVisible() && !g_KeyProcess.IsZoomMode();
}

int CVelmoraView::NextCycleMode(int x) const
{
    // The polygon popup is the user-interface thread's; the draw thread (which only ever sets
    // mode 0) works the next mode out without it.
    bool popupOpen = false;
    const bool popupHidden = !IsDrawThread() && IsPopupHiddenOutsideZoom(&popupOpen);
    // While the popup is hidden, the cycle is worked out as if coming from the polygon step.
    if (popupHidden)
        x = kModeFitPolygon;
    const SPMap* map = PrescriptionMap();
    const PolygonList* polygons = JobPolygons();
    const int polygonCount = polygons ? static_cast<int>(polygons->size()) : 0;
    CLogViewTracker* tracker = CLogViewTracker::Instance();
    // Each step leaves the mode it came from behind: three steps at most.
    for (;;) {
        switch (x) {
        case kModeFollow:
            if (map && map->IsLoaded())
                return kModeFitMap;
            x = kModeFitLog;
            break;
        case kModeFitLog:
            if (!tracker->AtEnd())
                return kModeFitLog;
            x = kModeFitMap;
            break;
        case kModeFitMap:
            return polygonCount > 0 ? kModeFitPolygon : kModeFitAll;
        case kModeFitPolygon:
            // Once the index has passed the last polygon, the polygon step is done.
            if (m_polygonIndex < polygonCount)
                return kModeFitPolygon;
            if (popupOpen)
                return popupHidden ? kModeFollow : kModeFitAll;
            return kModeFitAll;
        default:
            return kModeFollow;
        }
    }
}

std::string CVelmoraView::CycleModeText(int mode) const
{
    switch (mode) {
    case kModeFollow:
        return g_MsgTable.Get(MSG_VIEW, 2701);
    case kModeFitMap:
        return g_MsgTable.Get(MSG_VIEW, 2702);
    case kModeFitLog:
        return {};
    case kModeFitPolygon:
        // The polygon number is shown counting from 1.
        return plat::Format(g_MsgTable.Get(MSG_VIEW, 2704), m_polygonIndex + 1);
    case kModeFitAll:
        return g_MsgTable.Get(MSG_VIEW, 2706);
    default:
        return g_MsgTable.Get(MSG_VIEW, 2707);
    }
}

void CVelmoraView::SetMapDisplayMode(int mode)
{
    WaitForFrameEnd(kModeWaitMs);
    CameraGuard guard(*this);
    // Asking for follow mode means advancing the cycle. Each case first moves on the state of the
    // mode being left, then NextCycleMode picks the following mode.
    if (mode == kModeFollow) {
        CLogViewTracker* tracker = CLogViewTracker::Instance();
        switch (m_displayMode) {
        case kModeFollow:
            m_polygonIndex = 0;
            tracker->Rewind();
            // The scale at the start of a cycle is kept here and put back when the cycle leaves
            // fit all.
            m_cycleScale = m_scaleRatio;
            break;
        case kModeFitLog:
            m_polygonIndex = 0;
            if (!tracker->AtEnd())
                tracker->Next();
            break;
        case kModeFitPolygon:
            ++m_polygonIndex;
            break;
        case kModeFitAll:
            SetMapScale(m_cycleScale);
            break;
        default:
            break;
        }
        mode = NextCycleMode(m_displayMode);
        if (mode == kModeFollow) {
            // A hidden popup restarts the polygon step at the first polygon instead of returning
            // to follow.
            if (!IsDrawThread() && IsPopupHiddenOutsideZoom()) {
                m_polygonIndex = 0;
                mode = kModeFitPolygon;
                AutoZoom = 0;
            } else {
                AutoZoom = 1;
            }
        } else {
            AutoZoom = 0;
            if (mode == kModeFitAll)
                m_polygonIndex = 0;
        }
    } else {
        AutoZoom = 0;
    }
    m_displayMode = mode;
    // Every mode change requests a fit, which UpdateCamera performs on the next frame.
    m_fitFlag = true;
    // The text names the mode that the next follow command would pick.
    m_nextModeText = CycleModeText(NextCycleMode(mode));
}

void CVelmoraView::FitToBox(const LOCRECT& box)
{
    // An invalid box changes nothing.
    if (!IsLocRectValid(box))
        return;
    CameraGuard guard(*this);
    SetMapScale(ScaleToFitBox(box));
    m_rescale = true;
    m_centre = tagLOC2{(box.north + box.south) / 2.0, (box.west + box.east) / 2.0};
    g_ViewTransform.SetCentre(m_centre.latitude, m_centre.longitude);
}

double CVelmoraView::ScaleToFitBox(const LOCRECT& box) const
{
    const RECT map = GetMapRect();
    const int width = map.right - map.left;
    const int height = map.bottom - map.top;
    const double latExtent = box.north - box.south;
    const double meanLat = (box.north + box.south) / 2.0;
    // The east-west extent is shrunk by the cosine of the mean latitude, and has a floor of
    // 0.00001 so that a single point still has a width.
    const double lonExtent = std::max((box.east - box.west) * std::cos(meanLat * kDegToRad), 0.00001);
    // Compared as products: the map's height/width against the box's.
    const bool taller = latExtent * width > lonExtent * height;
    const double inchesPerDegree = 111119.77 * 39.37007874015747;
    double ground = 0.0;
    int screen = 0;
    if (taller) {
        ground = latExtent * inchesPerDegree;
        // screen is a whole number of inches; a map under one inch counts as 5.
        screen = height / g_ViewTransform.GetPixelsPerInchY();
    } else {
        ground = lonExtent * inchesPerDegree;
        screen = width / g_ViewTransform.GetPixelsPerInchX();
    }
    if (screen < 1)
        screen = 5;
    // Ground inches per screen inch, with a 1.2 margin. For example, 5000 ground inches on 5
    // screen inches gives 1200, so the box fills 1/1.2 of that side.
    return ground / screen * 1.2;
}

bool CVelmoraView::CancelTargetNavigation()
{
    // Returns false, changing nothing, when no target navigation is active.
    if (!g_pDoc || g_pDoc->GetNavMode() == NAV_NONE)
        return false;
    g_pDoc->SetNavMode(NAV_NONE);
    g_pDoc->m_targetNumber = -1;
    g_pDoc->SetTargetName("");
    AutoZoom = m_keptAutoZoom;
    // Only a scale that was kept is put back; it serves one navigation.
    if (const double kept = m_keptScale.exchange(0.0); kept > 0.0)
        SetMapScale(kept);
    g_pDoc->m_targetFlag = false;
    {
        CameraGuard guard(*this);
        m_centre = GetAircraftPosition();
        g_ViewTransform.SetCentre(m_centre.latitude, m_centre.longitude);
    }
    // The lightbar's guidance display is switched off.
    g_Lightbar.ShowGuidance(0.0, 0.0, false);
    m_rescale = true;
    m_fullRedraw = true;
    ComputeVisibleBounds();
    return true;
}

// ---- Camera values ----

double CVelmoraView::GetScaleRatio() const
{
    // Each getter below copies its value under the camera lock, so a reader on another thread
    // never sees a value mid-change.
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_scaleRatio;
}

double CVelmoraView::GetPresetScaleRatio() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_presetScaleRatio;
}

double CVelmoraView::GetMinScale() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_minScale;
}

int CVelmoraView::GetDisplayMode() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_displayMode;
}

bool CVelmoraView::IsFitPending() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_fitFlag;
}

int CVelmoraView::GetPolygonIndex() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_polygonIndex;
}

void CVelmoraView::SetPolygonIndex(int index)
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    // Setting the index does not request a fit; it is used at the next fit in polygon mode.
    m_polygonIndex = index;
}

int CVelmoraView::GetFittedPolygonId() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_fittedPolygonId;
}

std::string CVelmoraView::GetFittedPolygonName() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_fittedPolygonName;
}

tagLOC2 CVelmoraView::GetMapCentre() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_centre;
}

std::string CVelmoraView::GetNextModeText() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    // This text is set by SetMapDisplayMode and by SetScaleMode(0).
    return m_nextModeText;
}

uint32_t CVelmoraView::GetScaleChangeTick() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    // Set by AutoZoomStep and MarkRescale whenever the scale is changed through them.
    return m_scaleChangeTick;
}
