// What the map shows: the visible latitude/longitude box the layers clip to, the box about the
// map centre, and the auto-scale fit test that tells the camera to zoom out when something the
// pilot needs lies off the map, or in when everything lies well inside it.
#include "view/CVelmoraView.h"

#include <algorithm>
#include <cmath>

#include "app/CVelmoraDoc.h"
#include "devices/SGps.h"
#include "app/CVelmoraApp.h"
#include "foundation/Geodesy.h"
#include "guidance/ABLINE.h"
#include "guidance/CSwathing.h"
#include "guidance/SPattern.h"
#include "platform/ui/CRect.h"
#include "view/SViewTransform.h"

namespace {

constexpr double kDegreesPerMetre = 8.999298684653504e-6;
// The visible box reaches this far past the map's edges: little while the aircraft is centred,
// much while it sits low on the map.
constexpr int kCentredMargin = 25;
constexpr int kLowMargin = 300;
// The fit test's outer rectangle lies this far inside the map; the inner one is never smaller.
constexpr int kOuterInset = 50;
constexpr int kInnerMinimum = 50;
// The swath box of an A/B line: a line narrower than a metre is taken as 65 ft wide, and the box
// reaches 150 m past the swath's ends and sides.
constexpr double kFallbackSwathWidth = 19.812;
constexpr double kSwathBoxMargin = 0.0013498948026980256;
constexpr int kSwathBoxReuses = 10;
// Every third pair of a finished strip is looked at; of the strip being painted, every pair.
constexpr int kClosedStripStride = 3;

// A rectangle's corners as ground points: left-top, right-top, right-bottom, left-bottom. The
// fit test needs what the screen shows (shown): the drawing code's conversion would turn its
// quads the other way, so that on a turned map a target off the screen could count as on it.
void GroundCorners(const RECT& r, tagLOC2 (&corners)[4], bool shown)
{
    const POINT at[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int i = 0; i < 4; ++i) {
        if (shown)
            g_ViewTransform.ScreenToShownLatLon(at[i].x, at[i].y, corners[i]);
        else
            g_ViewTransform.ScreenToLatLon(at[i].x, at[i].y, corners[i]);
    }
}

bool InQuad(const tagLOC2 (&quad)[4], const tagLOC2& point)
{
    return PointInPolygon(quad, 4, point);
}

// The points of an A/B line that are set and usable: A, B, C.
int UsablePoints(const ABLINE& line, tagLOC2 (&points)[3])
{
    int n = 0;
    if (line.isASet && IsUsableLoc(line.A))
        points[n++] = line.A;
    if (line.isBSet && IsUsableLoc(line.B))
        points[n++] = line.B;
    if (line.isCSet && IsUsableLoc(line.C))
        points[n++] = line.C;
    return n;
}

}  // namespace

void CVelmoraView::ComputeVisibleBounds()
{
    // The user-interface thread keeps the document pointer; the draw thread only reads it.
    if (!IsDrawThread())
        if (auto* doc = dynamic_cast<CVelmoraDoc*>(GetDocument()); doc && doc != g_pDoc)
            g_pDoc = doc;
    const bool centred = !g_pDoc || g_pDoc->m_centerAircraft != 0;
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    CRect r(m_mapRect);
    const int margin = centred ? kCentredMargin : kLowMargin;
    r.InflateRect(margin, margin);
    // The drawing code's conversion turns the other way on a turned map; about the anchor its
    // box is the same, and the margin covers an anchor low on the map.
    tagLOC2 corners[4];
    GroundCorners(r, corners, false);
    LOCRECT box{corners[0].longitude, corners[0].latitude, corners[0].longitude, corners[0].latitude};
    for (const tagLOC2& c : corners) {
        box.west = std::min(box.west, c.longitude);
        box.east = std::max(box.east, c.longitude);
        box.south = std::min(box.south, c.latitude);
        box.north = std::max(box.north, c.latitude);
    }
    m_visibleBox = box;
}

LOCRECT CVelmoraView::GetVisibleBox() const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    return m_visibleBox;
}

void CVelmoraView::EnsureMinRectSize(RECT& rect, int minimum)
{
    if (rect.right - rect.left < minimum) {
        const int centre = (rect.left + rect.right) / 2;
        rect.left = centre - minimum / 2;
        rect.right = rect.left + minimum;
    }
    if (rect.bottom - rect.top < minimum) {
        const int centre = (rect.top + rect.bottom) / 2;
        rect.top = centre - minimum / 2;
        rect.bottom = rect.top + minimum;
    }
}

bool CVelmoraView::LocRectsOverlap(const LOCRECT& a, const LOCRECT& b)
{
    return ::LocRectsOverlap(a, b);
}

bool CVelmoraView::BoxesOverlap(const LOCRECT& a, const LOCRECT& b)
{
    return ::LocRectsOverlap(a, b);
}

bool CVelmoraView::IsInsideBox(const tagLOC2& point, const LOCRECT& box)
{
    return LocInRect(point, box);
}

void CVelmoraView::ComputeCentreBox(LOCRECT& out) const
{
    const tagLOC2 centre = GetMapCentre();
    const double halfHeight = m_boxRadius * kDegreesPerMetre;
    const double halfWidth = halfHeight / std::cos(centre.latitude * kDegToRad);
    out = LOCRECT{centre.longitude - halfWidth, centre.latitude + halfHeight, centre.longitude + halfWidth,
                  centre.latitude - halfHeight};
}

void CVelmoraView::GetFitQuads(tagLOC2 (&outer)[4], tagLOC2 (&inner)[4]) const
{
    std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
    std::copy(std::begin(m_outerQuad), std::end(m_outerQuad), outer);
    std::copy(std::begin(m_innerQuad), std::end(m_innerQuad), inner);
}

LOCRECT CVelmoraView::ComputeSwathBox(const ABLINE& line)
{
    ModelLockGuard model(GetModelLock());
    const int swathNumber = g_Swathing.GetPatternSwathNumber();
    if (m_swathBox.line == &line && m_swathBox.swathNumber == swathNumber && m_swathBox.reuses < kSwathBoxReuses) {
        ++m_swathBox.reuses;
        return m_swathBox.box;
    }
    LOCRECT box;
    if (line.isASet && line.isBSet) {
        const double width = line.swathWidth < 1.0 ? kFallbackSwathWidth : line.swathWidth;
        const int swath = g_Swathing.GetSwathForPass(swathNumber);
        const double heading = line.heading * kDegToRad;
        const double offset = swath * width * kDegreesPerMetre;
        const double c = std::max(std::cos(line.A.latitude * kDegToRad), 1e-6);
        // The swath lies `swath` widths to the right of the line (direction A to B).
        const double dLat = -offset * std::sin(heading);
        const double dLon = offset * std::cos(heading) / c;
        const double latA = line.A.latitude + dLat, lonA = line.A.longitude + dLon;
        const double latB = line.B.latitude + dLat, lonB = line.B.longitude + dLon;
        box = LOCRECT{std::min(lonA, lonB) - kSwathBoxMargin, std::max(latA, latB) + kSwathBoxMargin,
                      std::max(lonA, lonB) + kSwathBoxMargin, std::min(latA, latB) - kSwathBoxMargin};
    }
    m_swathBox = SwathBoxCache{&line, swathNumber, 0, box};
    return box;
}

bool CVelmoraView::PatternPointsInQuad(const tagLOC2 (&quad)[4]) const
{
    ModelLockGuard model(GetModelLock());
    const SPattern* pattern = g_Swathing.GetCurrentPattern();
    if (!pattern)
        return false;
    for (int i = 0; i < pattern->GetABLinesUsed(); ++i) {
        const ABLINE* line = pattern->GetABLine(i);
        if (!line)
            continue;
        tagLOC2 points[3];
        const int n = UsablePoints(*line, points);
        for (int k = 0; k < n; ++k)
            if (InQuad(quad, points[k]))
                return true;
    }
    return false;
}

void CVelmoraView::CheckAutoScaleFit()
{
    const RECT map = GetMapRect();
    const int a = (map.right - map.left - kOuterInset) / 2;
    const int b = static_cast<int>(std::trunc(a * 0.25)) + kOuterInset;
    CRect outerRect(map);
    outerRect.DeflateRect(kOuterInset, kOuterInset);
    EnsureMinRectSize(outerRect, b);
    CRect innerRect(map);
    innerRect.DeflateRect(b, b);
    EnsureMinRectSize(innerRect, kInnerMinimum);
    tagLOC2 outer[4];
    tagLOC2 inner[4];
    GroundCorners(outerRect, outer, true);
    GroundCorners(innerRect, inner, true);
    {
        std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
        std::copy(std::begin(outer), std::end(outer), m_outerQuad);
        std::copy(std::begin(inner), std::end(inner), m_innerQuad);
    }

    const bool mayZoomIn = 1.2 * kAutoZoomFloor <= GetScaleRatio();
    enum class Fit { None, ZoomOut, Preset };
    Fit fit = Fit::None;
    bool present = false;
    bool zoomIn = false;
    // What the test looks at is read under the model lock; the answer is acted on after it.
    bool lineFound = false;
    LOCRECT swathBox;
    {
        ModelLockGuard model(GetModelLock());
        const CVelmoraDoc* doc = g_pDoc;
        const tagLOC2 target = doc ? doc->GetTarget() : tagLOC2{};
        const ABLINE* line = g_Swathing.GetActiveABLine();
        if (doc && doc->GetNavMode() != NAV_NONE && IsUsableLoc(target)) {
            present = true;
            if (!InQuad(outer, target))
                fit = Fit::ZoomOut;
            else if (mayZoomIn)
                zoomIn = InQuad(inner, target);
        } else if (line) {
            present = true;
            lineFound = true;
            swathBox = ComputeSwathBox(*line);
            tagLOC2 points[3];
            const int n = UsablePoints(*line, points);
            const bool allInOuter = std::all_of(points, points + n, [&](const tagLOC2& p) { return InQuad(outer, p); });
            if (!allInOuter)
                fit = Fit::ZoomOut;
            else if (mayZoomIn)
                zoomIn = std::all_of(points, points + n, [&](const tagLOC2& p) { return InQuad(inner, p); });
        } else {
            // The selected coverage: is any of it on the map (then well inside it)?
            auto anyInside = [&](const tagLOC2 (&quad)[4]) {
                const int count = std::min(m_selectedCount, static_cast<int>(m_selectedStrips.size()));
                for (int s = 0; s < count; ++s) {
                    const CVelmoraDoc::CoverageStrip* strip = doc ? doc->GetCoverageStrip(m_selectedStrips[s]) : nullptr;
                    const int pairs = strip ? std::min<int>(strip->pairCount, CVelmoraDoc::CoverageStrip::kPairs) : 0;
                    if (pairs <= 0)
                        continue;
                    present = true;
                    const int stride = strip->closed ? kClosedStripStride : 1;
                    for (int i = 0; i < pairs; i += stride)
                        if (InQuad(quad, strip->pairs[i][0]))
                            return true;
                    if (InQuad(quad, strip->pairs[pairs - 1][0]))
                        return true;
                }
                return false;
            };
            const bool onMap = anyInside(outer);
            if (!present)
                zoomIn = mayZoomIn;
            else if (!onMap)
                fit = Fit::ZoomOut;
            else if (mayZoomIn)
                zoomIn = anyInside(inner);
        }
    }
    // Over the line's current swath the map goes to the pilot's preset scale.
    if (lineFound) {
        SGps* gps = theApp.g_pGps.load();
        SPosGps fix;
        if (gps && gps->GetPublishedFix(fix, INFINITE) == 0 && IsUsableLoc(fix) && LocInRect(fix, swathBox)) {
            fit = Fit::Preset;
            zoomIn = false;
        }
    }
    m_objectsPresent = present;
    switch (fit) {
    case Fit::ZoomOut:
        m_zoomOutRequest = 1;
        break;
    case Fit::Preset:
        SetMapScale(GetPresetScaleRatio());
        break;
    case Fit::None:
        if (zoomIn)
            m_zoomInRequest = 1;
        break;
    }
}
