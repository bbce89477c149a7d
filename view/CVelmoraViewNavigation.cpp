// The figures of flying to somewhere outside the swath pattern: the circle round a navigation
// target and the line to it, the track projection line, and the guidance lines of the display
// modes 3 (through two points) and 4 (leg by leg along a recorded track or to a waypoint),
// which also give the guidance heading and the signed cross-track distance. Draw thread.
#include <cmath>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "guidance/CWaypoints.h"
#include "platform/ui/CPen.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"

namespace {

// Draws the dotted circle around the document's target, the dotted line from the aircraft to the
// target, a solid line ahead of the frame position along the course, and band-shaped guidance
// lines. Each guidance draw also leaves state for the lightbar: m_guidanceLineHeading, the signed
// m_crossTrack and the m_lightbarRefresh flag. Leg guidance steps m_legState through a recorded
// track with LegEnds and NextLegState, and EndLegGuidance puts back the saved mode when the steps
// run out. Model data is copied under the model lock, and drawing happens after the lock is
// released.
constexpr double kDegreesPerMetre = 8.999298684653504e-6;

// Converts one ground point to pixels through the shared view transform.
POINT ToScreen(const tagLOC2& p)
{
    POINT s;
    g_ViewTransform.LatLonToScreen(p, s.x, s.y);
    return s;
}

// Whether a bearing lies more than 90 and less than 270 degrees off a heading.
bool Behind(double bearing, double heading)
{
    // fmod keeps the sign of its first operand, so a negative difference is lifted into 0..360.
    // For example, bearing 10 and heading 350 give fmod(-340, 360) = -340, then 20, which is not
    // behind.
    double diff = std::fmod(bearing - heading, 360.0);
    if (diff < 0.0)
        diff += 360.0;
    return diff > 90.0 && diff < 270.0;
}

// Signed distance of a point off the line from start along the heading: right positive.
double CrossTrackFrom(const tagLOC2& start, double heading, const tagLOC2& point)
{
    // The sine of the bearing offset times the range gives the perpendicular distance. A point 100
    // m away, 30 degrees right of the heading, gives sin(30) * 100 = 50 m; the same point 30
    // degrees left gives -50.
    return std::sin((LocBearing(start, point) - heading) * kDegToRad) * LocDistance(start, point);
}

}  // namespace

// Converts a ground distance to pixels. The target is moved east by metres * kDegreesPerMetre
// degrees of longitude, and the result is the absolute x gap between the two screen points.
int CVelmoraView::WaypointCircleRadius(const tagLOC2& target, double metres) const
{
    const tagLOC2 rim{target.latitude, target.longitude + metres * kDegreesPerMetre};
    return std::abs(ToScreen(rim).x - ToScreen(target).x);
}

void CVelmoraView::DrawWaypointCircle(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return;
    const tagLOC2 target = doc->GetTarget();
    const POINT c = ToScreen(target);
    const int r = WaypointCircleRadius(target, doc->m_wptRadius);
    CPen pen(PS_DOT, 1, PickDayNightEntry(GuideLineColours, 4));
    CPen* oldPen = dc->SelectObject(&pen);
    // With the hollow brush, Ellipse draws only the outline, so the map inside the circle stays
    // visible.
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Ellipse(c.x - r, c.y - r, c.x + r, c.y + r);
    // The brush and then the pen are put back, so the DC leaves with its earlier objects before
    // the local pen is destroyed.
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CVelmoraView::DrawTargetLine(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return;
    CPen pen(PS_DOT, 1, PickDayNightEntry(GuideLineColours, 0));
    CPen* old = dc->SelectObject(&pen);
    DrawClippedLine(dc, GetAircraftPosition(), doc->GetTarget(), GetVisibleBox());
    dc->SelectObject(old);
}

void CVelmoraView::DrawProjectionLine(CDC* dc)
{
    // The negated comparison skips the line at zero or negative speed, and also when the speed is
    // NaN.
    if (!m_projectionLine || !(m_groundSpeed > 0.0f))
        return;
    const RECT map = GetMapRect();
    tagLOC2 corner;
    g_ViewTransform.ScreenToLatLon(map.left, map.top, corner);
    // The line's ground length is the distance from the frame position to the map's top-left
    // corner, so it follows the zoom. DrawClippedLine cuts whatever falls outside the visible box.
    const double d = LocDistance(corner, m_framePosition);
    const tagLOC2 ahead = OffsetLatLon(m_framePosition, m_course.load(), d);
    CPen pen(PS_SOLID, 1, PickDayNightEntry(GuideLineColours, 1));
    CPen* old = dc->SelectObject(&pen);
    DrawClippedLine(dc, m_framePosition, ahead, GetVisibleBox());
    dc->SelectObject(old);
}

void CVelmoraView::DrawBandLine(CDC* dc, const tagLOC2& start, const tagLOC2& end)
{
    POINT s = ToScreen(start);
    POINT e = ToScreen(end);
    // The segment is clipped in screen space first; a negative result means it misses the map
    // rectangle and nothing is drawn.
    if (ClipSegmentPointsToRect(s, e, GetMapRect()) < 0)
        return;
    const double dx = e.x - s.x;
    const double dy = e.y - s.y;
    const double length = std::hypot(dx, dy);
    // A segment clipped to a single point has no direction; returning here avoids dividing by
    // zero.
    if (length == 0.0)
        return;
    // nx and ny are the normal (-dy, dx) / length cast to int. The outline runs along both sides
    // of the segment and is closed by repeating its first corner. For example, dx 100 and dy 0
    // give (0, 1): one line a pixel below the segment and one a pixel above.
    const int nx = static_cast<int>(-dy / length);
    const int ny = static_cast<int>(dx / length);
    const POINT outline[5] = {
        {s.x + nx, s.y + ny}, {e.x + nx, e.y + ny}, {e.x - nx, e.y - ny}, {s.x - nx, s.y - ny}, {s.x + nx, s.y + ny},
    };
    dc->Polyline(outline, 5);
}

// Extends the line through p1 and p2 across the box and returns both ends with the heading. The
// bearing of the two points is folded into the half through north, so 200 becomes 20. Headings
// within 45 degrees of north are drawn from the southern point's latitude to each latitude edge;
// other headings are drawn from the eastern point's longitude to each longitude edge. The cosine
// of the box's middle latitude divides longitude offsets and multiplies latitude offsets, so the
// slope is taken over ground distances.
CVelmoraView::GuidanceLine CVelmoraView::TwoPointLine(const tagLOC2& p1, const tagLOC2& p2, const LOCRECT& box)
{
    GuidanceLine line;
    double d = LocBearing(p2, p1);
    if (d > 90.0 && d < 270.0)
        d = WrapDegrees360(d - 180.0);
    line.heading = d;
    const double cosMid = std::cos((box.north + box.south) / 2.0 * kDegToRad);
    if (d >= 315.0 || d <= 45.0) {
        // Within 45 degrees of north: from the south edge to the north edge.
        const tagLOC2& base = p1.latitude <= p2.latitude ? p1 : p2;
        const double t = std::tan(d * kDegToRad);
        line.first = {box.south, base.longitude + t * (box.south - base.latitude) / cosMid};
        line.second = {box.north, base.longitude + t * (box.north - base.latitude) / cosMid};
    } else {
        // Westward: from the east edge to the west edge.
        const tagLOC2& base = p1.longitude >= p2.longitude ? p1 : p2;
        const double t = std::tan(WrapDegrees360(d - 90.0) * kDegToRad);
        line.first = {base.latitude + t * (base.longitude - box.east) * cosMid, box.east};
        line.second = {base.latitude + t * (base.longitude - box.west) * cosMid, box.west};
    }
    return line;
}

void CVelmoraView::DrawTwoPointGuidance(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return;
    // Both points are copied under the lock, so the line is computed and drawn without holding it.
    tagLOC2 p1, p2;
    {
        ModelLockGuard model(GetModelLock());
        p1 = doc->m_guidancePoints[0];
        p2 = doc->m_guidancePoints[1];
    }
    const GuidanceLine line = TwoPointLine(p1, p2, GetVisibleBox());
    m_guidanceLineHeading = line.heading;
    CPen pen(PS_SOLID, 1, PickDayNightEntry(GuideLineColours, 3));
    CPen* old = dc->SelectObject(&pen);
    DrawBandLine(dc, line.first, line.second);
    dc->SelectObject(old);
    // Cross-track is measured from the line's first end to the look-ahead point. It is negated
    // when the course lies more than 90 degrees off the line heading. For example, line heading 20
    // and course 200 flip the sign, so right stays right for an aircraft flying the line the other
    // way.
    double cross = CrossTrackFrom(line.first, line.heading, GetLookAhead());
    if (Behind(m_course.load(), line.heading))
        cross = -cross;
    m_crossTrack = cross;
    m_lightbarRefresh = true;
}

// Picks the two ends of the leg for a state and reports whether one exists. LEG_TO_TRACK runs from
// begin to the track end reached first in the flying direction. LEG_WHOLE spans the track.
// LEG_LAST runs from the last recorded point met to the far end. A state 0..count-1 ends at that
// point and starts at the point before it in the flying direction, or at the track's own start or
// end for the first one. For example, 3 points forward, state 0 gives trackStart to points[0];
// reversed, state 2 gives trackEnd to points[2]. Any other state returns false.
bool CVelmoraView::LegEnds(const tagLOC2& trackStart, const tagLOC2& trackEnd, const std::vector<tagLOC3>& points,
                           int state, bool reverse, const tagLOC2& begin, tagLOC2& start, tagLOC2& end)
{
    const int count = static_cast<int>(points.size());
    switch (state) {
    case LEG_TO_TRACK:
        start = begin;
        end = reverse ? trackEnd : trackStart;
        return true;
    case LEG_LAST:
        if (reverse) {
            start = count ? tagLOC2(points.front()) : trackEnd;
            end = trackStart;
        } else {
            start = count ? tagLOC2(points.back()) : trackStart;
            end = trackEnd;
        }
        return true;
    case LEG_WHOLE:
        start = reverse ? trackEnd : trackStart;
        end = reverse ? trackStart : trackEnd;
        return true;
    default:
        if (state < 0 || state >= count)
            return false;
        if (reverse)
            start = state == count - 1 ? trackEnd : tagLOC2(points[static_cast<size_t>(state) + 1]);
        else
            start = state == 0 ? trackStart : tagLOC2(points[static_cast<size_t>(state) - 1]);
        end = points[static_cast<size_t>(state)];
        return true;
    }
}

// From LEG_TO_TRACK, the next state is the first point in the flying direction, or LEG_WHOLE when
// the track has no points. Numbered legs step by one and go to LEG_LAST past either end; LEG_LAST
// and LEG_WHOLE lead to LEG_ENDED. For example, 3 points reversed: TO_TRACK, 2, 1, 0, LAST, ENDED.
int CVelmoraView::NextLegState(int state, bool reverse, int pointCount)
{
    switch (state) {
    case LEG_TO_TRACK:
        if (pointCount <= 0)
            return LEG_WHOLE;
        return reverse ? pointCount - 1 : 0;
    case LEG_LAST:
    case LEG_WHOLE:
        return LEG_ENDED;
    default:
        if (reverse)
            return state - 1 < 0 ? LEG_LAST : state - 1;
        return state + 1 >= pointCount ? LEG_LAST : state + 1;
    }
}

void CVelmoraView::EndLegGuidance()
{
    // Restores the mode saved in m_legRestoreMode and rewinds the state, so the next leg guidance
    // starts with the leg to the track.
    m_guidanceMode = m_legRestoreMode.load();
    m_legState = LEG_TO_TRACK;
}

void CVelmoraView::DrawLegGuidance(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return;
    const tagLOC2 aircraft = GetAircraftPosition();
    // The state and direction are read once, so the leg drawn and the leg advanced from are the
    // same one.
    const int state = m_legState;
    const bool reverse = m_legReverse;
    tagLOC2 start, end;
    int pointCount = 0;
    {
        ModelLockGuard model(GetModelLock());
        if (m_legFollowsTrack) {
            const auto& tracks = doc->GetRecordedTracks();
            const int index = m_legIndex;
            // An index outside the recorded tracks draws nothing and returns before any guidance
            // value is written.
            if (index < 0 || index >= static_cast<int>(tracks.size()))
                return;
            const CVelmoraDoc::RecordedTrack& track = tracks[static_cast<size_t>(index)];
            pointCount = static_cast<int>(track.points.size());
            if (!LegEnds(track.start, track.end, track.points, state, reverse, m_legStart, start, end))
                return;
        } else {
            // In waypoint mode there is a single leg, from m_legStart to the route's waypoint at
            // m_legIndex.
            const SWaypoint* waypoint = g_Waypoints.GetWaypoint(doc->m_currentRoute, m_legIndex);
            if (!waypoint)
                return;
            start = m_legStart;
            end = tagLOC2{waypoint->latitude, waypoint->longitude};
        }
    }
    const double heading = LocBearing(end, start);
    m_guidanceLineHeading = heading;
    m_crossTrack = CrossTrackFrom(start, heading, aircraft);
    m_lightbarRefresh = true;
    CPen pen(PS_SOLID, 1, PickDayNightEntry(GuideLineColours, 5));
    CPen* old = dc->SelectObject(&pen);
    DrawBandLine(dc, start, end);
    dc->SelectObject(old);
    // The leg advances only when following a recorded track, and only once the bearing between the
    // leg's end and the aircraft lies more than 90 and less than 270 degrees off the leg heading.
    if (!m_legFollowsTrack || !Behind(LocBearing(end, aircraft), heading))
        return;
    const int next = NextLegState(state, reverse, pointCount);
    if (next == LEG_ENDED)
        EndLegGuidance();
    else
        m_legState = next;
}
