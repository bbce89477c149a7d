// The applied coverage on the map: which of the document's strips the frames draw (chosen at most
// every 400 ms), and the strips drawn as filled quads when a swath is wide on the screen, else
// as thick lines through the middle of the boom.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"
#include "view/ViewSettings.h"

namespace {

// The visible box reaches about 70 m further on the side the aircraft flies towards.
constexpr double kAheadDegrees = 0.0006299509079257453;
// The fit test waits this long after the camera's last automatic change.
constexpr uint32_t kFitAfterScaleChangeMs = 200;
// Wider than this many pixels a swath is drawn as filled quads.
constexpr int kWidestLine = 7;

tagLOC2 Midpoint(const tagLOC2 (&pair)[2])
{
    return tagLOC2{(pair[0].latitude + pair[1].latitude) / 2.0, (pair[0].longitude + pair[1].longitude) / 2.0};
}

}  // namespace

LOCRECT CVelmoraView::ExtendBoxAhead(const LOCRECT& visible, double heading)
{
    LOCRECT box = visible;
    if (heading > 300.0 || heading < 60.0)
        box.north += kAheadDegrees;
    if (heading > 120.0 && heading < 240.0)
        box.south -= kAheadDegrees;
    if (heading > 210.0 && heading < 330.0)
        box.west -= kAheadDegrees;
    if (heading > 30.0 && heading < 150.0)
        box.east += kAheadDegrees;
    return box;
}

CVelmoraDoc* CVelmoraView::CoverageDocument() const
{
    return m_frameDoc ? m_frameDoc : g_pDoc;
}

void CVelmoraView::SelectVisibleCoverage(const LOCRECT& centreBox)
{
    m_selectedCount = 0;
    const CVelmoraDoc* doc = CoverageDocument();
    if (m_selectedStrips.empty() || !doc)
        return;
    LOCRECT box = ExtendBoxAhead(GetVisibleBox(), m_course.load());
    UnionLocRect(box, centreBox);
    {
        ModelLockGuard model(GetModelLock());
        const int last = std::min(doc->GetCurrentStripIndex(), doc->GetCoverageStripCount() - 1);
        const int room = static_cast<int>(m_selectedStrips.size());
        for (int i = 0; i <= last && m_selectedCount < room; ++i) {
            const CVelmoraDoc::CoverageStrip* strip = doc->GetCoverageStrip(i);
            // Only a closed strip's box is known; the one being recorded is always drawn.
            if (strip && (!strip->closed || LocRectsOverlap(strip->bounds, box)))
                m_selectedStrips[static_cast<size_t>(m_selectedCount++)] = i;
        }
    }
    if (AutoZoom && GetTickCount() - GetScaleChangeTick() > kFitAfterScaleChangeMs)
        CheckAutoScaleFit();
}

std::vector<int> CVelmoraView::GetSelectedStrips() const
{
    const int n = std::min(m_selectedCount, static_cast<int>(m_selectedStrips.size()));
    return std::vector<int>(m_selectedStrips.begin(), m_selectedStrips.begin() + n);
}

int CVelmoraView::CoveragePenWidth(int pixelsPerMetre, double swathWidth, double scaleRatio)
{
    if (scaleRatio <= 0.0)
        return 1;
    const double h = pixelsPerMetre / 2;
    const double half = std::floor(h * swathWidth / scaleRatio);
    // A swath wider than the screen many times over is drawn as quads all the same.
    return half > 100000.0 ? 200001 : 2 * static_cast<int>(half) + 1;
}

int CVelmoraView::DrawCoverage(CDC* dc)
{
    const int width = CoveragePenWidth(m_pixelsPerMetreX, g_Swathing.GetSwathWidth(), GetScaleRatio());
    return width > kWidestLine ? DrawCoverageQuads(dc) : DrawCoverageLines(dc, width);
}

bool CVelmoraView::CopyStripToScreen(int k, StripPart part)
{
    m_stripLeft.clear();
    m_stripRight.clear();
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return false;
    ModelLockGuard model(GetModelLock());
    const CVelmoraDoc::CoverageStrip* strip = doc->GetCoverageStrip(m_selectedStrips[static_cast<size_t>(k)]);
    if (!strip)
        return false;
    int n = std::clamp<int>(strip->pairCount, 0, CVelmoraDoc::CoverageStrip::kPairs);
    // The strip being recorded is drawn as it was at the frame's start.
    if (k == m_snapshotStrip)
        n = std::min(n, m_snapshotPairs);
    // The strip's ground points, then their pixels in one pass of the transform.
    tagLOC2 ground[2 * CVelmoraDoc::CoverageStrip::kPairs];
    POINT pixels[2 * CVelmoraDoc::CoverageStrip::kPairs];
    const int each = part == StripPart::Middle ? 1 : 2;
    for (int i = 0; i < n; ++i) {
        const auto& pair = strip->pairs[i];
        switch (part) {
        case StripPart::Edges:
            ground[2 * i] = pair[0];
            ground[2 * i + 1] = pair[1];
            break;
        case StripPart::Middle:
            ground[i] = Midpoint(pair);
            break;
        case StripPart::HalfLeft:
        case StripPart::HalfRight:
            ground[2 * i] = pair[part == StripPart::HalfLeft ? 0 : 1];
            ground[2 * i + 1] = Midpoint(pair);
            break;
        }
    }
    g_ViewTransform.LatLonToScreen(ground, each * n, pixels);
    for (int i = 0; i < n; ++i) {
        if (part == StripPart::Middle) {
            // Points on the pixel before add nothing to the line: a strip far out at a small
            // scale is a few pixels long.
            const POINT p = pixels[i];
            if (m_stripLeft.empty() || p.x != m_stripLeft.back().x || p.y != m_stripLeft.back().y || i == n - 1)
                m_stripLeft.push_back(p);
        } else {
            m_stripLeft.push_back(pixels[2 * i]);
            m_stripRight.push_back(pixels[2 * i + 1]);
        }
    }
    return n > 0;
}

int CVelmoraView::DrawCoverageQuads(CDC* dc)
{
    const int count = std::min(m_selectedCount, static_cast<int>(m_selectedStrips.size()));
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 22));
    CBrush brush(PickDayNightEntry(MapPalette, 23));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int oldFill = dc->SetPolyFillMode(WINDING);
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    int result = 0;
    for (int k = std::max(0, count - m_maxStripsToDraw); k < count; ++k) {
        if (CopyStripToScreen(k, StripPart::Edges)) {
            m_stripOutline.assign(m_stripLeft.begin(), m_stripLeft.end());
            m_stripOutline.insert(m_stripOutline.end(), m_stripRight.rbegin(), m_stripRight.rend());
            dc->SelectStockObject(NULL_PEN);
            dc->Polygon(m_stripOutline.data(), static_cast<int>(m_stripOutline.size()));
            dc->SelectObject(&pen);
            dc->Polyline(m_stripLeft.data(), static_cast<int>(m_stripLeft.size()));
            dc->Polyline(m_stripRight.data(), static_cast<int>(m_stripRight.size()));
        }
        if (!ContinueRendering()) {
            result = -1;
            break;
        }
    }
    dc->SetROP2(oldRop);
    dc->SetPolyFillMode(oldFill);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    return result;
}

int CVelmoraView::DrawCoverageLines(CDC* dc, int penWidth)
{
    const int count = std::min(m_selectedCount, static_cast<int>(m_selectedStrips.size()));
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = PickDayNightEntry(MapPalette, 23);
    CPen pen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, penWidth, &lb);
    CPen* oldPen = dc->SelectObject(&pen);
    int result = 0;
    for (int k = std::max(0, count - m_maxStripsToDraw); k < count; ++k) {
        if (CopyStripToScreen(k, StripPart::Middle)) {
            const POINT a = m_stripLeft.front();
            const POINT b = m_stripLeft.back();
            if (a.x != b.x || a.y != b.y)
                dc->Polyline(m_stripLeft.data(), static_cast<int>(m_stripLeft.size()));
        }
        if (!ContinueRendering()) {
            result = -1;
            break;
        }
    }
    dc->SelectObject(oldPen);
    return result;
}

int CVelmoraView::DrawCoverageHalfStrips(CDC* dc)
{
    const int count = std::min(m_selectedCount, static_cast<int>(m_selectedStrips.size()));
    const StripPart part = g_Swathing.GetDirection() == PD_RIGHT ? StripPart::HalfRight : StripPart::HalfLeft;
    CBrush brush(PickDayNightEntry(MapPalette, 23));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    const int oldFill = dc->SetPolyFillMode(WINDING);
    int result = 0;
    for (int k = std::max(0, count - m_maxStripsToDraw); k < count; ++k) {
        if (CopyStripToScreen(k, part)) {
            m_stripOutline.assign(m_stripLeft.begin(), m_stripLeft.end());
            m_stripOutline.insert(m_stripOutline.end(), m_stripRight.rbegin(), m_stripRight.rend());
            dc->Polygon(m_stripOutline.data(), static_cast<int>(m_stripOutline.size()));
        }
        if (!ContinueRendering()) {
            result = -1;
            break;
        }
    }
    dc->SetPolyFillMode(oldFill);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    return result;
}

CVelmoraView::CoverageTail CVelmoraView::FindCoverageTail(const std::vector<CoverageBlock>& blocks, double swathWidth)
{
    CoverageTail tail;
    const int count = static_cast<int>(blocks.size());
    if (count == 0)
        return tail;
    auto same = [](const tagLOC2& a, const tagLOC2& b) { return a.latitude == b.latitude && a.longitude == b.longitude; };
    double sum = 0.0;
    for (int b = count - 1; b >= 0; --b) {
        const CoverageBlock& block = blocks[static_cast<size_t>(b)];
        const int n = block.pairs ? block.count : 0;
        if (b < count - 1 && n > 0) {
            // The older strip carries on the line only when its last pair is the newer
            // strip's first.
            const CoverageBlock& newer = blocks[static_cast<size_t>(b + 1)];
            if (newer.pairs && newer.count > 0 &&
                (!same(newer.pairs[0][0], block.pairs[n - 1][0]) || !same(newer.pairs[0][1], block.pairs[n - 1][1]))) {
                tail.block = b;
                tail.record = n;
                return tail;
            }
        }
        for (int r = n - 1; r > 0; --r) {
            sum += LocDistance(block.pairs[r][0], block.pairs[r - 1][0]) +
                   LocDistance(block.pairs[r][1], block.pairs[r - 1][1]);
            if (sum > 2.0 * swathWidth) {
                tail.block = b;
                tail.record = r - 1;
                return tail;
            }
        }
    }
    tail.block = 0;
    tail.record = 0;
    return tail;
}

CVelmoraView::CoverageTail CVelmoraView::FindCoverageTail() const
{
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return CoverageTail{};
    ModelLockGuard model(GetModelLock());
    std::vector<CoverageBlock> blocks;
    for (int i : GetSelectedStrips())
        if (const CVelmoraDoc::CoverageStrip* strip = doc->GetCoverageStrip(i))
            blocks.push_back(
                CoverageBlock{strip->pairs, std::clamp<int>(strip->pairCount, 0, CVelmoraDoc::CoverageStrip::kPairs)});
    return FindCoverageTail(blocks, g_Swathing.GetSwathWidth());
}
