// The map's field objects: the prescription map's zones, the job's polygons and boundary, the
// recorded boundaries, the waypoints with their chevrons, the current route and the recorded
// tracks with their mark symbols. Each reads the model under the model lock (the prescription
// map under its own lock first) and draws clipped to the visible box. Draw thread.
#include <cmath>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/CMarkIcon.h"
#include "guidance/CWaypoints.h"
#include "guidance/SPMap.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CPen.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"

namespace {

// Draws the map's field objects. Each method takes the model lock, after the prescription map's
// own lock for the zones, and draws what lies in the visible box. DrawPolygon serves both the
// zones and the job's polygons. It transforms a polygon wholly inside the box in one batch and
// draws it as one closed polyline; otherwise it draws the polygon edge by edge with clipping. It
// then labels the polygon and records its name for GetLastPolygonName. Waypoints get chevrons
// sized by the map scale. The current route gets triangles joined by dashed lines. Recorded tracks
// get lines with start and end marks, with their mark icons collected and drawn last.
constexpr double kAcresPerHectare = 2.471;
// The map lock is waited for this long by a frame; the zones are left out of a frame that
// does not get it.
constexpr uint32_t kMapLockMs = 50;

// Converts one ground point to pixels through the shared view transform.
POINT ToScreen(const tagLOC2& p)
{
    POINT s;
    g_ViewTransform.LatLonToScreen(p, s.x, s.y);
    return s;
}

bool IsZero(const tagLOC2& p)
{
    // An exact 0,0 stands for no position; DrawRecordedTracks uses this test to tell whether a
    // track has an end.
    return p.latitude == 0.0 && p.longitude == 0.0;
}

// The 2-pixel outline pen: flat ends and mitred corners. Round ones, as a plain 2-pixel pen
// has, cost a curve at every corner of hundreds of polygons and show nothing at this width.
void MakeOutlinePen(CPen& pen, COLORREF colour)
{
    // A PS_GEOMETRIC pen takes its colour from a LOGBRUSH, and only geometric pens accept the flat
    // cap and mitre join styles.
    LOGBRUSH brush{BS_SOLID, colour, 0};
    pen.CreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 2, &brush);
}

bool BoxInside(const LOCRECT& inner, const LOCRECT& outer)
{
    // The edges are inclusive, so a box touching the outer edge still counts as inside.
    return inner.west >= outer.west && inner.east <= outer.east && inner.south >= outer.south &&
           inner.north <= outer.north;
}

}  // namespace

std::string CVelmoraView::GetLastPolygonName() const
{
    // Holds the name of the polygon most recently drawn by DrawPolygon.
    return m_lastPolygonName;
}

// Returns false without drawing when there are fewer than 3 corners, no corner array, or bounds
// that miss the visible box. Otherwise it draws the outline with the pen already selected, places
// the name label, and returns true.
bool CVelmoraView::DrawPolygon(CDC* dc, const SPolygon& polygon)
{
    const int count = polygon.GetCornerCount();
    if (count <= 2 || !polygon.GetCorners() || !LocRectsOverlap(polygon.GetBounds(), GetVisibleBox()))
        return false;
    const PolygonCorner* corners = polygon.GetCorners();
    const LOCRECT visible = GetVisibleBox();
    if (BoxInside(polygon.GetBounds(), visible)) {
        // Wholly on the map: one closed line through the corners, nothing to clip, placed in
        // one pass of the transform.
        thread_local std::vector<tagLOC2> ground;
        ground.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            ground[static_cast<size_t>(i)] = tagLOC2{corners[i].latitude, corners[i].longitude};
        m_polygonPoints.resize(static_cast<size_t>(count) + 1);
        g_ViewTransform.LatLonToScreen(ground.data(), count, m_polygonPoints.data());
        // The first screen point is repeated at index count, which closes the ring; this is why
        // count + 1 points are drawn.
        m_polygonPoints[static_cast<size_t>(count)] = m_polygonPoints[0];
        dc->Polyline(m_polygonPoints.data(), count + 1);
    } else {
        for (int i = 0; i < count; ++i) {
            const PolygonCorner& a = corners[i];
            // The index wraps, so the last edge closes the ring: with 4 corners it runs from
            // corner 3 to corner 0.
            const PolygonCorner& b = corners[(i + 1) % count];
            DrawClippedLine(dc, tagLOC2{a.latitude, a.longitude}, tagLOC2{b.latitude, b.longitude}, visible);
        }
    }
    m_lastPolygonName = polygon.GetName();
    // Inclusion polygons are labelled at the centroid and exclusion polygons at their first
    // corner; any other type leaves the label at pixel 0,0.
    POINT label{0, 0};
    if (polygon.GetType() == POLY_INCLUSION)
        label = ToScreen(polygon.GetCentroid());
    else if (polygon.GetType() == POLY_EXCLUSION)
        label = ToScreen(tagLOC2{corners[0].latitude, corners[0].longitude});
    DrawTextAt(dc, m_smallFont, PickDayNightEntry(MapPalette, 38), TA_LEFT | TA_TOP, label.x - 2, label.y + 2,
               " " + polygon.GetName());
    return true;
}

void CVelmoraView::DrawPrescriptionPolygons(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    SPMap* map = doc ? doc->GetPrescriptionMap() : nullptr;
    if (!map || !map->IsLoaded())
        return;
    // The map lock is taken before the model lock and released after it. A nonzero result from
    // Lock skips the zones for this frame.
    if (map->Lock(kMapLockMs, "CVelmoraView::DrawPrescriptionPolygons") != 0)
        return;
    {
        ModelLockGuard model(GetModelLock());
        // IsLoaded is checked again with both locks held, so the polygons are only read from a map
        // that is loaded under those locks.
        if (map->IsLoaded() && LocRectsOverlap(map->GetBounds(), GetVisibleBox())) {
            CPen pen;
            MakeOutlinePen(pen, PickDayNightEntry(MapPalette, 13));
            CPen* old = dc->SelectObject(&pen);
            for (const auto& polygon : map->GetPolygons()) {
                if (polygon)
                    DrawPolygon(dc, *polygon);
                // Checking after each polygon lets a long map stop early; the loop breaks so the
                // pen is still restored and the map unlocked.
                if (!ContinueRendering())
                    break;
            }
            dc->SelectObject(old);
        }
    }
    map->Unlock("CVelmoraView::DrawPrescriptionPolygons");
}

void CVelmoraView::DrawJobPolygons(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    const CJob* job = doc ? doc->GetJob() : nullptr;
    if (!job)
        return;
    ModelLockGuard model(GetModelLock());
    for (const auto& polygon : job->GetPolygons()) {
        if (!polygon)
            continue;
        const int kind = polygon->GetType();
        // Types 0, 1 and 2 use palette entries 15, 16 and 17. Any other type uses 14, the same as
        // the boundary.
        const int entry = kind == 0 ? 15 : kind == 1 ? 16 : kind == 2 ? 17 : 14;
        CPen pen;
        MakeOutlinePen(pen, PickDayNightEntry(MapPalette, entry));
        CPen* old = dc->SelectObject(&pen);
        DrawPolygon(dc, *polygon);
        dc->SelectObject(old);
        // When rendering stops, the boundary is skipped too; the pen has already been put back.
        if (!ContinueRendering())
            return;
    }
    const std::vector<tagLOC2>& boundary = job->GetBoundaryPoints();
    if (boundary.empty())
        return;
    CPen pen;
    MakeOutlinePen(pen, PickDayNightEntry(MapPalette, 14));
    CPen* old = dc->SelectObject(&pen);
    const LOCRECT visible = GetVisibleBox();
    // The loop draws the segments between neighbours, and the closing segment runs from the last
    // point back to the first. A single point draws nothing.
    for (size_t i = 1; i < boundary.size(); ++i)
        DrawClippedLine(dc, boundary[i - 1], boundary[i], visible);
    if (boundary.size() >= 2)
        DrawClippedLine(dc, boundary.back(), boundary.front(), visible);
    dc->SelectObject(old);
}

void CVelmoraView::DrawBoundaries(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc || !m_showBoundaries)
        return;
    CPen pen(PS_SOLID, 1, PickDayNightEntry(GuideLineColours, 2));
    CPen* old = dc->SelectObject(&pen);
    const LOCRECT visible = GetVisibleBox();
    const bool hectares = g_Units.Area == UNITS_METRIC;
    ModelLockGuard model(GetModelLock());
    for (const CVelmoraDoc::RecordedBoundary& b : doc->GetRecordedBoundaries()) {
        const tagLOC2* previous = nullptr;
        const tagLOC2* first = nullptr;
        for (const tagLOC2& p : b.points) {
            // Unusable points are skipped, so the line joins the usable points around them. Each
            // point after the first usable one gets a mark.
            if (!IsUsableLoc(p))
                continue;
            if (previous) {
                DrawClippedLine(dc, *previous, p, visible);
                const POINT s = ToScreen(p);
                DrawPointMark(dc, s.x, s.y);
            } else {
                first = &p;
            }
            previous = &p;
        }
        // Only types 0 and 1 are closed back to their first point, marked there and labelled with
        // an area. A boundary with no usable point is skipped.
        if (!first || (b.type != 0 && b.type != 1))
            continue;
        DrawClippedLine(dc, *previous, *first, visible);
        const POINT s = ToScreen(*first);
        DrawPointMark(dc, s.x, s.y);
        // The area is held in hectares and shown in acres when the area unit is not metric. For
        // example, 10 ha prints as " 24.71".
        if (b.areaHa > 0.0) {
            const std::string text = hectares
                ? plat::Format("%6.2lf %s", b.areaHa, g_MsgTable.Get(MSG_VIEW, 1244))
                : plat::Format("%6.2lf %s", b.areaHa * kAcresPerHectare, g_MsgTable.Get(MSG_VIEW, 1241));
            DrawTextAt(dc, m_smallFont, PickDayNightEntry(MapPalette, 38), TA_LEFT | TA_TOP, s.x + 5, s.y, text);
        }
    }
    dc->SelectObject(old);
}

int CVelmoraView::ChevronSize(double scaleRatio)
{
    // Both bounds are inclusive: a scale ratio of 10000 gives 40, 50000 gives 24, and anything
    // above gives 16.
    if (scaleRatio <= 10000.0)
        return 40;
    return scaleRatio <= 50000.0 ? 24 : 16;
}

// Places a three-point shape, given in units of size, rotated by angle at x,y. Each shape point
// (fx, fy) becomes (fx*sin + fy*cos, fx*cos - fy*sin). At angle 0 and size 40 the offsets are (-4,
// 4), (-4, -36) and (-12, -24).
void CVelmoraView::ChevronPoints(int x, int y, int size, double angle, POINT (&out)[3])
{
    static constexpr double kShape[3][2] = {{0.1, -0.1}, {-0.9, -0.1}, {-0.6, -0.3}};
    const double c = std::cos(angle * kDegToRad);
    const double n = std::sin(angle * kDegToRad);
    for (int i = 0; i < 3; ++i) {
        const double fx = kShape[i][0] * size;
        const double fy = kShape[i][1] * size;
        out[i].x = x + static_cast<int>(fx * n + fy * c);
        out[i].y = y + static_cast<int>(fx * c - fy * n);
    }
}

void CVelmoraView::DrawWaypointChevron(CDC* dc, int x, int y, int)
{
    // A waypoint keeps no course of its own: the chevron turns with the map.
    const double course = 0.0;
    double angle;
    // The angle follows the map's up mode: mode 1 uses m_frameHeading, mode 2 uses a fixed angle,
    // and any other mode uses m_mapRotation.
    switch (GetWorkingBlock().upMode) {
    case 1:
        angle = m_frameHeading - course;
        break;
    case 2:
        angle = -course;
        break;
    default:
        angle = m_mapRotation - course;
        break;
    }
    POINT points[3];
    ChevronPoints(x, y, ChevronSize(GetScaleRatio()), WrapDegrees360(angle), points);
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 39));
    CPen* old = dc->SelectObject(&pen);
    dc->Polyline(points, 3);
    dc->SelectObject(old);
}

void CVelmoraView::DrawWaypoints(CDC* dc)
{
    const LOCRECT visible = GetVisibleBox();
    ModelLockGuard model(GetModelLock());
    // NextRoute(-1) yields the first route, and each later call continues from the previous
    // route's number.
    for (SRoute* route = g_Waypoints.NextRoute(-1); route; route = g_Waypoints.NextRoute(route->route)) {
        for (const SWaypoint& w : route->waypoints) {
            const tagLOC2 p{w.latitude, w.longitude};
            // Waypoints with a negative number, an unusable position, or a position outside the
            // visible box get neither a label nor a chevron.
            if (w.number < 0 || !IsUsableLoc(p) || !IsInsideBox(p, visible))
                continue;
            DrawPointLabel(dc, p, w.name);
            const POINT s = ToScreen(p);
            DrawWaypointChevron(dc, s.x, s.y, w.number);
        }
    }
}

void CVelmoraView::DrawRouteTriangle(CDC* dc, int x, int y)
{
    CPen pen(PS_SOLID, 1, PickDayNightEntry(GuideLineColours, 4));
    CPen* old = dc->SelectObject(&pen);
    // A triangle 7 pixels tall, point up, closed by repeating its apex.
    const POINT corners[4] = {{x, y - 4}, {x + 3, y + 3}, {x - 3, y + 3}, {x, y - 4}};
    dc->Polyline(corners, 4);
    dc->SelectObject(old);
}

void CVelmoraView::DrawCurrentRoute(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return;
    const LOCRECT visible = GetVisibleBox();
    const COLORREF colour = PickDayNightEntry(MapPalette, 18);
    ModelLockGuard model(GetModelLock());
    const SRoute* route = g_Waypoints.FindRoute(doc->m_currentRoute);
    if (!route)
        return;
    CPen dashed(PS_DASH, 1, colour);
    const SWaypoint* previous = nullptr;
    for (const SWaypoint& w : route->waypoints) {
        const tagLOC2 p{w.latitude, w.longitude};
        // A skipped waypoint leaves previous unchanged, so the dashed line joins the drawn
        // waypoints on either side of it. Numbers below 1 are skipped.
        if (w.number < 1 || !IsUsableLoc(p) || !IsInsideBox(p, visible))
            continue;
        const POINT s = ToScreen(p);
        DrawRouteTriangle(dc, s.x, s.y);
        // The label reads route-number, then the name if there is one; for example, route 2,
        // waypoint 5 named Gate gives "2-5 Gate".
        std::string text = plat::Format("%d-%d", route->route, w.number);
        if (!w.name.empty())
            text += " " + w.name;
        DrawTextAt(dc, m_smallFont, colour, TA_LEFT | TA_TOP, s.x + 3, s.y + 3, text);
        if (previous) {
            CPen* old = dc->SelectObject(&dashed);
            DrawClippedLine(dc, tagLOC2{previous->latitude, previous->longitude}, p, visible);
            dc->SelectObject(old);
            // When set, m_routeLineSpy is called once per dashed segment with the numbers of the
            // two waypoints it joins.
            if (m_routeLineSpy)
                m_routeLineSpy(previous->number, w.number);
        }
        previous = &w;
    }
}

void CVelmoraView::DrawRecordedTracks(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return;
    const LOCRECT visible = GetVisibleBox();
    const RECT map = GetMapRect();
    const COLORREF labels = PickDayNightEntry(MapPalette, 38);
    // At most 5 and 3 characters, whatever the language's texts hold.
    const std::string startLabel = g_MsgTable.Get(MSG_VIEW, 2191).substr(0, 5);
    const std::string endLabel = g_MsgTable.Get(MSG_VIEW, 2192).substr(0, 3);
    CMarkIcon icons;
    CPen pen(PS_SOLID, 1, PickDayNightEntry(GuideLineColours, 5));
    CPen* old = dc->SelectObject(&pen);
    {
        ModelLockGuard model(GetModelLock());
        const auto& tracks = doc->GetRecordedTracks();
        // If the first track's start is unusable, no track is drawn; the pen is put back before
        // returning.
        if (tracks.empty() || !IsUsableLoc(tracks.front().start)) {
            dc->SelectObject(old);
            return;
        }
        for (size_t t = 0; t < tracks.size(); ++t) {
            const CVelmoraDoc::RecordedTrack& track = tracks[t];
            // A track whose start lies outside the visible box is skipped whole, even if some of
            // its points are on the map.
            if (!IsUsableLoc(track.start) || !IsInsideBox(track.start, visible))
                continue;
            POINT last = ToScreen(track.start);
            DrawPointMark(dc, last.x, last.y);
            // Tracks with labelFlag set get marks but no start or end text.
            if (!track.labelFlag)
                DrawTextAt(dc, m_smallFont, labels, TA_LEFT | TA_TOP, last.x + 5, last.y, startLabel);
            for (const tagLOC3& p : track.points) {
                const POINT s = ToScreen(p);
                // Every recorded point feeds the icon set. Icons are drawn after the pen is
                // restored, so they sit on top of all track lines.
                icons.AddPoint(s.x, s.y);
                DrawClippedScreenLine(dc, last.x, last.y, s.x, s.y, map);
                last = s;
            }
            if (!IsZero(track.end)) {
                const POINT e = ToScreen(track.end);
                DrawClippedScreenLine(dc, last.x, last.y, e.x, e.y, map);
                DrawPointMark(dc, e.x, e.y);
                if (!track.labelFlag)
                    DrawTextAt(dc, m_smallFont, labels, TA_LEFT | TA_TOP, e.x + 5, e.y, endLabel);
            } else if (doc->m_trackRecording && t + 1 == tracks.size()) {
                const POINT f = ToScreen(m_framePosition);
                DrawClippedScreenLine(dc, last.x, last.y, f.x, f.y, map);
            }
        }
    }
    dc->SelectObject(old);
    icons.Draw(dc);
}
