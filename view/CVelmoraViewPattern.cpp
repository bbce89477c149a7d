// The swath pattern on the map: the swath lines crossing the map (the current one across the
// whole box), the pattern's outline when too many swaths would be needed, the A/B lines and the
// labels of their points. The pattern is copied under the model lock at the start of the layer,
// so the drawing, with its yields, reads only the copy.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "guidance/ABLINE.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPMap.h"
#include "guidance/SPolygon.h"
#include "guidance/SPattern.h"
#include "guidance/SPatternQuicktrackX.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"

namespace {

// Swath lines are drawn only while A or B lies within this many swath widths of the look-ahead
// point.
constexpr double kNearLineWidths = 1500.0;
// More swaths than this across the map, or a first swath further out, and only the outline is
// drawn.
constexpr int kMostSwathLines = 199;
// Exceeding either limit in DrawSwathLines switches to the outline: more than 199 swaths between
// the first and last index across the box, or a first index beyond ±1099.
constexpr int kFarthestFirstSwath = 1099;
// Below this scale ratio the swath lines are 3 pixels wide.
constexpr double kThickLinesBelowScale = 12000.0;

// Moves p by n whole swath steps. The step comes from SwathStepOf, so n = -2 lands two swaths to
// the left of the line's heading.
tagLOC2 Shifted(const tagLOC2& p, int n, double dLat, double dLon)
{
    return tagLOC2{p.latitude + n * dLat, p.longitude + n * dLon};
}

}  // namespace

// The snapshot lives in m_patternCopy. DrawPatternLines and DrawABPointLabels each take it again.
// DrawABLines takes none, so it only sees what the last taker left.
void CVelmoraView::TakePatternSnapshot()
{
    PatternSnapshot& s = m_patternCopy;
    // Resetting first means a missing pattern leaves present false and no lines kept from an
    // earlier frame.
    s = PatternSnapshot{};
    // The guard holds the model lock until the function returns, so every pattern and swathing
    // read below comes from one consistent state.
    ModelLockGuard model(GetModelLock());
    const SPattern* pattern = g_Swathing.GetCurrentPattern();
    if (!pattern)
        return;
    s.present = true;
    s.type = pattern->GetType();
    s.linesUsed = pattern->GetABLinesUsed();
    s.manualSwath = pattern->GetManualSwathNumber();
    s.hasPointC = pattern->HasPointC();
    s.fieldIndex = g_Swathing.GetCurrentFieldIndex();
    g_Swathing.GetSwathRange(s.low, s.high);
    s.currentWidth = g_Swathing.GetSwathWidth();
    const LOCRECT box = GetVisibleBox();
    // The corners run NW, NE, SE, SW of the box the frame shows.
    const tagLOC2 corners[4] = {{box.north, box.west}, {box.north, box.east}, {box.south, box.east}, {box.south, box.west}};
    // Every line up to the capacity is copied, not only the used ones. DrawPatternLines stops at
    // linesUsed, but the two label and A/B layers walk the whole list.
    for (int i = 0; i < pattern->GetABLineCapacity(); ++i) {
        PatternSnapshot::Line line;
        line.line = *pattern->GetABLine(i);
        // Both limits are seeded from the first corner, so the min/max span starts from a real
        // distance. The result is the range of cross-track distances the visible box covers for
        // line i.
        line.crossMin = line.crossMax = pattern->GetCrossTrack(i, 0, corners[0]);
        for (const tagLOC2& c : corners) {
            const double d = pattern->GetCrossTrack(i, 0, c);
            line.crossMin = std::min(line.crossMin, d);
            line.crossMax = std::max(line.crossMax, d);
        }
        s.lines.push_back(line);
    }
}

void CVelmoraView::DrawPatternLines(CDC* dc)
{
    // The fresh copy here is also what DrawABLines, called next by DrawLayers, draws from.
    TakePatternSnapshot();
    const PatternSnapshot& s = m_patternCopy;
    if (!s.present)
        return;
    const tagLOC2 lookAhead = GetLookAhead();
    // The rotation popup is the user-interface thread's; its flag on the view tells it is up.
    const bool popupOpen = m_abFromPolygon;
    // Both bounds are checked, so a pattern reporting more used lines than its capacity cannot
    // index past the copied list.
    for (int i = 0; i < s.linesUsed && i < static_cast<int>(s.lines.size()); ++i) {
        ABLINE& line = m_patternCopy.lines[static_cast<size_t>(i)].line;
        // A width the line cannot have is drawn as the width in use; the stored one is left.
        if (line.swathWidth < 0.0 || line.swathWidth >= 1000.0)
            line.swathWidth = s.currentWidth;
        // In a multi back-to-back pattern, only the line of the current field gets swath lines.
        if (s.type == PT_MULTI_BACK_TO_BACK && i != s.fieldIndex)
            continue;
        // For example, a 20 swath width gives a reach of 30000. A line whose set points are both
        // farther from the look-ahead point than that is skipped unless the popup is open.
        const double reach = kNearLineWidths * line.swathWidth;
        const bool near = (line.isASet && LocDistance(line.A, lookAhead) <= reach) ||
                          (line.isBSet && LocDistance(line.B, lookAhead) <= reach);
        if (near || popupOpen)
            DrawSwathLines(dc, i);
        // A stop request ends the layer between lines; DrawLayers then sees m_drawRun false at its
        // next check.
        if (!m_drawRun)
            return;
    }
}

void CVelmoraView::SwathStepOf(const ABLINE& line, double& dLat, double& dLon)
{
    const double w = LaidOutSwathWidth(line);
    const double h = line.heading * kDegToRad;
    // The step is perpendicular to the line, toward the right of its heading. Heading 0 gives a
    // pure longitude step (east); heading 90 gives a negative latitude step (south).
    dLat = -w * kPatternDegreesPerMetre * std::sin(h);
    // The longitude step is divided by the cosine of A's latitude, so an east-west step keeps its
    // length in metres away from the equator.
    dLon = w * kPatternDegreesPerMetre * std::cos(h) / std::cos(line.A.latitude * kDegToRad);
}

void CVelmoraView::DrawSwathLines(CDC* dc, int index)
{
    const PatternSnapshot& s = m_patternCopy;
    if (index < 0 || index >= static_cast<int>(s.lines.size()))
        return;
    const PatternSnapshot::Line& entry = s.lines[static_cast<size_t>(index)];
    const ABLINE& line = entry.line;
    // Without both points there is no line to shift, and ExtendLineToBox would have no direction.
    if (!line.isASet || !line.isBSet)
        return;
    const double w = LaidOutSwathWidth(line);
    // Only whole swath indices whose lines fall inside the box are kept. Example: crossMin -250,
    // crossMax 430, w 100 gives first = ceil(-2.5) = -2 and last = floor(4.3) = 4.
    const int first = static_cast<int>(std::ceil(entry.crossMin / w));
    const int last = static_cast<int>(std::floor(entry.crossMax / w));
    if (last - first > kMostSwathLines || std::abs(first) > kFarthestFirstSwath) {
        DrawPatternOutline(dc, index);
        return;
    }
    double dLat = 0.0;
    double dLon = 0.0;
    SwathStepOf(line, dLat, dLon);
    // A fifth of the visible count is added on each side. In the example, spare = 6 / 5 = 1, so
    // swaths -3 to 5 are tried, clamped to the pattern's low..high range.
    const int spare = (last - first) / 5;
    const int from = std::max(first - spare, s.low);
    const int to = std::min(last + spare, s.high);
    const int interval = QtxSwathCount;
    for (int n = from; n <= to; ++n) {
        // Kind 1 marks swath 0. In QuickTrack-X it marks every interval-th swath instead, or every
        // swath when the interval is not positive. Example: interval 4 marks -4, 0, 4, 8.
        int kind = n == 0 ? 1 : 0;
        if (s.type == PT_QUICKTRACK_X)
            kind = interval <= 0 || n % interval == 0 ? 1 : 0;
        DrawSwathLine(dc, Shifted(line.A, n, dLat, dLon), Shifted(line.B, n, dLat, dLon), kind);
        // ContinueRendering yields now and then and returns false on a stop. Returning here also
        // skips the manual swath.
        if (!ContinueRendering())
            return;
    }
    const int n = s.manualSwath;
    // The manual swath is drawn last, so it lies on top. It is drawn only when its index falls
    // among the swaths the box shows. It is then stretched edge to edge of the box as kind 2.
    if (n >= first && n <= last) {
        tagLOC2 a = Shifted(line.A, n, dLat, dLon);
        tagLOC2 b = Shifted(line.B, n, dLat, dLon);
        ExtendLineToBox(a, b);
        DrawSwathLine(dc, a, b, 2);
    }
}

void CVelmoraView::ExtendLineToBox(tagLOC2& a, tagLOC2& b) const
{
    ExtendLineToBox(a, b, GetVisibleBox());
}

void CVelmoraView::ExtendLineToBox(tagLOC2& a, tagLOC2& b, const LOCRECT& box)
{
    const double bearing = LocBearing(a, b);
    // The edge pair is chosen from the bearing. Example: a bearing of 100 is within 45 of 90, so
    // the line is extended to the west and east edges; a bearing of 10 is extended to the south
    // and north edges.
    const bool eastWest = std::fabs(bearing - 90.0) <= 45.0 || std::fabs(bearing - 270.0) <= 45.0;
    if (eastWest) {
        // Equal coordinates would make the slope below divide by zero, so the points are left as
        // they are.
        if (a.longitude == b.longitude)
            return;
        // After the swap, a is always the western point, so the result runs west to east.
        if (a.longitude > b.longitude)
            std::swap(a, b);
        const double slope = (b.latitude - a.latitude) / (b.longitude - a.longitude);
        const tagLOC2 west{a.latitude + slope * (box.west - a.longitude), box.west};
        const tagLOC2 east{a.latitude + slope * (box.east - a.longitude), box.east};
        a = west;
        b = east;
    } else {
        if (a.latitude == b.latitude)
            return;
        // Likewise, a ends up as the southern point, so the result runs south to north.
        if (a.latitude > b.latitude)
            std::swap(a, b);
        const double slope = (b.longitude - a.longitude) / (b.latitude - a.latitude);
        const tagLOC2 south{box.south, a.longitude + slope * (box.south - a.latitude)};
        const tagLOC2 north{box.north, a.longitude + slope * (box.north - a.latitude)};
        a = south;
        b = north;
    }
}

void CVelmoraView::DrawSwathLine(CDC* dc, const tagLOC2& a, const tagLOC2& b, int kind)
{
    static constexpr int kEntries[3] = {40, 42, 41};
    // Kind 0 is a plain swath, 1 a marked swath, 2 the manual swath. Out-of-range kinds are
    // clamped, so -1 draws as 0.
    const int k = std::clamp(kind, 0, 2);
    const int width = GetScaleRatio() < kThickLinesBelowScale ? 3 : 1;
    const COLORREF colour = PickDayNightEntry(MapPalette, kEntries[k]);
    // The pens live across the frame's swath lines: one per kind, made again only on a change.
    SwathPen& pen = m_swathPens[k];
    // A pen is rebuilt only when it is missing, or when the scale crosses 12000 or the day/night
    // palette changes its colour. Otherwise it is reused from the last line of its kind.
    if (!pen.pen.m_hObject || pen.width != width || pen.colour != colour) {
        pen.pen.DeleteObject();
        pen.pen.CreatePen(PS_SOLID, width, colour);
        pen.width = width;
        pen.colour = colour;
    }
    // The spy sees each segment with its clamped kind before it is drawn. DrawPatternOutline
    // reports its edges with kind -1.
    if (m_swathLineSpy)
        m_swathLineSpy(a, b, k);
    CPen* old = dc->SelectObject(&pen.pen);
    DrawClippedLine(dc, a, b, GetVisibleBox());
    dc->SelectObject(old);
}

void CVelmoraView::DrawPatternOutline(CDC* dc, int index)
{
    const PatternSnapshot& s = m_patternCopy;
    if (index < 0 || index >= static_cast<int>(s.lines.size()))
        return;
    const ABLINE& line = s.lines[static_cast<size_t>(index)].line;
    double dLat = 0.0;
    double dLon = 0.0;
    SwathStepOf(line, dLat, dLon);
    // The four corners are A and B shifted to the lowest and highest swath. Joined in this order
    // they enclose every swath the pattern can have.
    const tagLOC2 corners[4] = {Shifted(line.A, s.low, dLat, dLon), Shifted(line.A, s.high, dLat, dLon),
                                Shifted(line.B, s.high, dLat, dLon), Shifted(line.B, s.low, dLat, dLon)};
    CPen pen(PS_DOT, 1, PickDayNightEntry(MapPalette, 43));
    CPen* old = dc->SelectObject(&pen);
    const LOCRECT box = GetVisibleBox();
    for (int i = 0; i < 4; ++i) {
        if (m_swathLineSpy)
            m_swathLineSpy(corners[i], corners[(i + 1) % 4], -1);
        DrawClippedLine(dc, corners[i], corners[(i + 1) % 4], box);
    }
    // The old pen goes back before the local pen is destroyed at scope end, so the device context
    // never keeps a deleted pen selected.
    dc->SelectObject(old);
}

void CVelmoraView::DrawABLines(CDC* dc)
{
    const PatternSnapshot& s = m_patternCopy;
    if (!s.present)
        return;
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 42));
    CPen* old = dc->SelectObject(&pen);
    const LOCRECT visible = GetVisibleBox();
    for (int i = 0; i < static_cast<int>(s.lines.size()); ++i) {
        const ABLINE& line = s.lines[static_cast<size_t>(i)].line;
        if (!line.isASet || !line.isBSet)
            continue;
        // This is the A-B line's bounding box in the same form as the visible box. A line whose
        // box misses the view is skipped before any clipping is tried.
        const LOCRECT spanned{std::min(line.A.longitude, line.B.longitude), std::max(line.A.latitude, line.B.latitude),
                              std::max(line.A.longitude, line.B.longitude), std::min(line.A.latitude, line.B.latitude)};
        // A negative result from DrawClippedLine means the line was not drawn, and its labels are
        // skipped as well.
        if (!LocRectsOverlap(spanned, visible) || DrawClippedLine(dc, line.A, line.B, visible) < 0)
            continue;
        DrawPointLabel(dc, line.A, std::string(1, static_cast<char>('A' + 2 * i)));
        DrawPointLabel(dc, line.B, std::string(1, static_cast<char>('B' + 2 * i)));
        if (s.type != PT_MULTI_BACK_TO_BACK && line.isCSet && IsUsableLoc(line.C) && s.hasPointC)
            DrawPointLabel(dc, line.C, "C");
        // The line pen is selected again after the labels. The next A/B line is then drawn with
        // it, whatever the mark and text drawing left selected.
        dc->SelectObject(&pen);
    }
    dc->SelectObject(old);
}

void CVelmoraView::DrawABPointLabels(CDC* dc)
{
    // The snapshot is taken again because this layer also runs when the guidance mode draws no
    // pattern lines.
    TakePatternSnapshot();
    const PatternSnapshot& s = m_patternCopy;
    if (!s.present)
        return;
    int count = static_cast<int>(s.lines.size());
    if (s.type == PT_MULTI_BACK_TO_BACK)
        count = std::min(count, s.fieldIndex + 1);
    for (int i = 0; i < count; ++i) {
        const ABLINE& line = s.lines[static_cast<size_t>(i)].line;
        if (line.isASet)
            DrawPointLabel(dc, line.A, std::string(1, static_cast<char>('A' + 2 * i)));
        if (line.isBSet)
            DrawPointLabel(dc, line.B, std::string(1, static_cast<char>('B' + 2 * i)));
        if (line.isCSet)
            DrawPointLabel(dc, line.C, "C");
    }
}

void CVelmoraView::DrawPointLabel(CDC* dc, const tagLOC2& point, const std::string& text)
{
    // Unusable points and points outside the visible box get neither mark nor text, so callers
    // need not check.
    if (!IsUsableLoc(point) || !IsInsideBox(point, GetVisibleBox()))
        return;
    POINT p;
    g_ViewTransform.LatLonToScreen(point, p.x, p.y);
    DrawPointMark(dc, p.x, p.y);
    // The text sits 3 pixels right of and below the mark, anchored at its top-left corner.
    DrawTextAt(dc, m_smallFont, PickDayNightEntry(MapPalette, 38), TA_LEFT | TA_TOP, p.x + 3, p.y + 3, text);
}

// ---- Outlines nothing in the program draws: clipped red lines ----

void CVelmoraView::DrawBoxOutline(CDC* dc, const LOCRECT& box)
{
    // Joining corner i to (i + 1) % 4 closes the box, NW back to NW.
    const tagLOC2 corners[4] = {{box.north, box.west}, {box.north, box.east}, {box.south, box.east}, {box.south, box.west}};
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 42));
    CPen* old = dc->SelectObject(&pen);
    const LOCRECT visible = GetVisibleBox();
    for (int i = 0; i < 4; ++i)
        DrawClippedLine(dc, corners[i], corners[(i + 1) % 4], visible);
    dc->SelectObject(old);
}

void CVelmoraView::DrawPolygonBounds(CDC* dc, const SPolygon& polygon)
{
    LOCRECT bounds;
    {
        // The lock is held only while the bounds are read; the drawing runs without it.
        ModelLockGuard model(GetModelLock());
        bounds = polygon.GetBounds();
    }
    DrawBoxOutline(dc, bounds);
}

void CVelmoraView::DrawPolygonEdges(CDC* dc, const SPolygon& polygon)
{
    std::vector<tagLOC2> corners;
    {
        ModelLockGuard model(GetModelLock());
        const PolygonCorner* c = polygon.GetCorners();
        // A null corner array yields no corners, and the size check below then draws nothing.
        for (int i = 0; c && i < polygon.GetCornerCount(); ++i)
            corners.push_back(tagLOC2{c[i].latitude, c[i].longitude});
    }
    if (corners.size() < 2)
        return;
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 42));
    CPen* old = dc->SelectObject(&pen);
    const LOCRECT visible = GetVisibleBox();
    for (size_t i = 0; i < corners.size(); ++i)
        DrawClippedLine(dc, corners[i], corners[(i + 1) % corners.size()], visible);
    dc->SelectObject(old);
}

void CVelmoraView::DrawPrescriptionMapBounds(CDC* dc)
{
    LOCRECT bounds;
    {
        ModelLockGuard model(GetModelLock());
        const CVelmoraDoc* doc = CoverageDocument();
        const SPMap* map = doc ? doc->GetPrescriptionMap() : nullptr;
        // Returning here releases the lock through the guard, so a missing or unloaded map draws
        // nothing.
        if (!map || !map->IsLoaded())
            return;
        bounds = map->GetBounds();
    }
    DrawBoxOutline(dc, bounds);
}
