// The applied coverage on the map: which of the document's strips the frames draw (chosen at most
// every 400 ms), and the strips drawn as filled quads when a swath is wide on the screen, else
// as thick lines through the middle of the boom.
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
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
// A pair that moves a strip's lines by less than this many pixels is left out.
constexpr double kStrayPixels = 0.5;

struct Flat {
    double x;
    double y;
};

// The strips of a layer are drawn holding the model lock this many at a time.
constexpr int kStripsPerHold = 64;

// Half a pixel in metres at the map's scale, along the axis with the more pixels to the metre.
double StrayTolerance()
{
    const double aspect =
        static_cast<double>(g_ViewTransform.GetPixelsPerInchX()) / std::max(g_ViewTransform.GetPixelsPerInchY(), 1);
    const double pixelsPerMetre = g_ViewTransform.GetPixelsPerDegree() * kPatternDegreesPerMetre * std::max(aspect, 1.0);
    return pixelsPerMetre > 0.0 ? kStrayPixels / pixelsPerMetre : 0.0;
}

// A span of a strip whose pairs all lie this close (metres) to its lines is straight at any scale
// the map shows.
constexpr double kStraightMetres = 0.001;

// The square of how far p lies from the segment a-b.
double SegmentDistanceSquared(Flat p, Flat a, Flat b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey;
}

tagLOC2 Midpoint(const tagLOC2* pair)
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

void CVelmoraView::RankStripPairs(const tagLOC2 (*pairs)[2], int n, float* stray)
{
    if (n <= 0)
        return;
    // Metres east and north of the first left point.
    constexpr int kPairs = CVelmoraDoc::CoverageStrip::kPairs;
    n = std::min(n, kPairs);
    const double east = std::cos(pairs[0][0].latitude * kDegToRad) / kPatternDegreesPerMetre;
    Flat lines[3][kPairs];
    for (int i = 0; i < n; ++i) {
        const tagLOC2 points[3] = {pairs[i][0], pairs[i][1], Midpoint(pairs[i])};
        for (int l = 0; l < 3; ++l)
            lines[l][i] = Flat{(points[l].longitude - pairs[0][0].longitude) * east,
                               (points[l].latitude - pairs[0][0].latitude) / kPatternDegreesPerMetre};
    }
    const float unlimited = std::numeric_limits<float>::max();
    stray[0] = stray[n - 1] = unlimited;
    // Each span splits at its inner pair lying furthest from the span's lines; that pair's stray
    // is capped by the stray of the pair whose split made the span, so that no pair is kept
    // without the pairs its lines run to.
    struct Span {
        int a;
        int b;
        float limit;
    };
    Span spans[kPairs];
    int open = 0;
    spans[open++] = Span{0, n - 1, unlimited};
    while (open > 0) {
        const Span span = spans[--open];
        if (span.b - span.a < 2)
            continue;
        int furthest = span.a + 1;
        double most = -1.0;
        for (int i = span.a + 1; i < span.b; ++i) {
            double d = 0.0;
            for (const Flat* line : lines)
                d = std::max(d, SegmentDistanceSquared(line[i], line[span.a], line[span.b]));
            if (d > most) {
                most = d;
                furthest = i;
            }
        }
        const float s = std::min(static_cast<float>(std::sqrt(most)), span.limit);
        if (s < kStraightMetres) {
            // Straight: every pair strays at most this, and splitting on would take a step a pair.
            std::fill(stray + span.a + 1, stray + span.b, s);
            continue;
        }
        stray[furthest] = s;
        spans[open++] = Span{span.a, furthest, s};
        spans[open++] = Span{furthest, span.b, s};
    }
}

const CVelmoraView::StripRanks* CVelmoraView::KeptRanks(int stripNumber, const void* pairsAt, uint64_t generation) const
{
    // Closed strips never change, and only a reset of the store lets them go.
    if (static_cast<size_t>(stripNumber) >= m_stripRanks.size())
        return nullptr;
    const StripRanks& ranks = m_stripRanks[static_cast<size_t>(stripNumber)];
    return ranks.pairsAt == pairsAt && ranks.generation == generation ? &ranks : nullptr;
}

const CVelmoraView::StripRanks& CVelmoraView::RankStrip(int stripNumber, const tagLOC2 (*pairs)[2], int pairCount,
                                                        uint64_t generation)
{
    if (static_cast<size_t>(stripNumber) >= m_stripRanks.size())
        m_stripRanks.resize(static_cast<size_t>(stripNumber) + 1);
    constexpr int kPairs = CVelmoraDoc::CoverageStrip::kPairs;
    const int n = std::clamp(pairCount, 2, kPairs);
    float stray[kPairs];
    RankStripPairs(pairs, n, stray);
    int inner[kPairs];
    const int innerCount = n - 2;
    for (int i = 0; i < innerCount; ++i)
        inner[i] = i + 1;
    const int kept = std::min(innerCount, kRankedPairs);
    std::partial_sort(inner, inner + kept, inner + innerCount, [&](int a, int b) { return stray[a] > stray[b]; });
    StripRanks& ranks = m_stripRanks[static_cast<size_t>(stripNumber)];
    ranks = StripRanks{};
    ranks.pairsAt = pairs;
    ranks.generation = generation;
    for (int side = 0; side < 2; ++side) {
        ranks.ends[0][side] = pairs[0][side];
        ranks.ends[1][side] = pairs[n - 1][side];
    }
    ranks.pairs = static_cast<int16_t>(n);
    ranks.count = static_cast<uint8_t>(kept);
    for (int j = 0; j < kept; ++j) {
        ranks.index[j] = static_cast<uint8_t>(inner[j]);
        ranks.stray[j] = stray[inner[j]];
    }
    for (int j = kept; j < innerCount; ++j)
        ranks.rest = std::max(ranks.rest, stray[inner[j]]);
    return ranks;
}

bool CVelmoraView::CopyStripToScreen(int k, StripPart part)
{
    m_stripLeft.clear();
    m_stripRight.clear();
    const CVelmoraDoc* doc = CoverageDocument();
    if (!doc)
        return false;
    ModelLockGuard model(GetModelLock());
    const int stripNumber = m_selectedStrips[static_cast<size_t>(k)];
    const CVelmoraDoc::CoverageStrip* strip = doc->GetCoverageStrip(stripNumber);
    if (!strip)
        return false;
    constexpr int kPairs = CVelmoraDoc::CoverageStrip::kPairs;
    const uint64_t generation = doc->GetCoverageGeneration();
    const StripRanks* ranks = m_everyPair ? nullptr : KeptRanks(stripNumber, strip->pairs, generation);
    int n = ranks ? ranks->pairs : std::clamp<int>(strip->pairCount, 0, kPairs);
    if (!ranks) {
        // The strip being recorded is drawn as it was at the frame's start.
        if (k == m_snapshotStrip)
            n = std::min(n, m_snapshotPairs);
        if (!m_everyPair && strip->closed && n > 2 && n == strip->pairCount)
            ranks = &RankStrip(stripNumber, strip->pairs, n, generation);
    }
    // The pairs drawn: a closed strip's ends and those of its ranked pairs that stray by the
    // tolerance or more, unless a pair not ranked does too; else all.
    int drawn[kPairs];
    int count = 0;
    const bool thinned = ranks && !(ranks->rest >= m_strayTolerance);
    if (thinned) {
        drawn[count++] = 0;
        for (int j = 0; j < ranks->count && ranks->stray[j] >= m_strayTolerance; ++j)
            drawn[count++] = ranks->index[j];
        std::sort(drawn + 1, drawn + count);
        drawn[count++] = n - 1;
    } else {
        for (int i = 0; i < n; ++i)
            drawn[count++] = i;
    }
    // A thinned strip's ends come from its ranks: a straight one is drawn without reading it.
    auto pairAt = [&](int i) -> const tagLOC2* {
        if (thinned && i == 0)
            return ranks->ends[0];
        if (thinned && i == n - 1)
            return ranks->ends[1];
        return strip->pairs[i];
    };
    // The pairs' ground points, then their pixels.
    m_stripGround.resize(2 * kPairs);
    m_stripPixels.resize(2 * kPairs);
    tagLOC2* ground = m_stripGround.data();
    POINT* pixels = m_stripPixels.data();
    const int each = part == StripPart::Middle ? 1 : 2;
    for (int i = 0; i < count; ++i) {
        const tagLOC2* pair = pairAt(drawn[i]);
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
    m_stripPlacement.Place(ground, each * count, pixels);
    for (int i = 0; i < count; ++i) {
        if (part == StripPart::Middle) {
            // Points on the pixel before add nothing to the line: a strip far out at a small
            // scale is a few pixels long.
            const POINT p = pixels[i];
            if (m_stripLeft.empty() || p.x != m_stripLeft.back().x || p.y != m_stripLeft.back().y || i == count - 1)
                m_stripLeft.push_back(p);
        } else {
            m_stripLeft.push_back(pixels[2 * i]);
            m_stripRight.push_back(pixels[2 * i + 1]);
        }
    }
    return count > 0;
}

template <class Draw>
int CVelmoraView::DrawStrips(StripPart part, Draw&& draw)
{
    m_strayTolerance = StrayTolerance();
    m_stripPlacement = g_ViewTransform.GetPlacement();
    const int count = std::min(m_selectedCount, static_cast<int>(m_selectedStrips.size()));
    const int first = std::max(0, count - m_maxStripsToDraw);
    std::unique_lock<std::recursive_mutex> model(GetModelLock(), std::defer_lock);
    for (int k = first; k < count; ++k) {
        if ((k - first) % kStripsPerHold == 0) {
            if (model.owns_lock())
                model.unlock();
            model.lock();
        }
        if (CopyStripToScreen(k, part))
            draw();
        if (!ContinueRendering())
            return -1;
    }
    return 0;
}

int CVelmoraView::DrawCoverageQuads(CDC* dc)
{
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 22));
    CBrush brush(PickDayNightEntry(MapPalette, 23));
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int oldFill = dc->SetPolyFillMode(WINDING);
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    const int result = DrawStrips(StripPart::Edges, [&] {
        m_stripOutline.assign(m_stripLeft.begin(), m_stripLeft.end());
        m_stripOutline.insert(m_stripOutline.end(), m_stripRight.rbegin(), m_stripRight.rend());
        dc->SelectStockObject(NULL_PEN);
        dc->Polygon(m_stripOutline.data(), static_cast<int>(m_stripOutline.size()));
        dc->SelectObject(&pen);
        dc->Polyline(m_stripLeft.data(), static_cast<int>(m_stripLeft.size()));
        dc->Polyline(m_stripRight.data(), static_cast<int>(m_stripRight.size()));
    });
    dc->SetROP2(oldRop);
    dc->SetPolyFillMode(oldFill);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    return result;
}

int CVelmoraView::DrawCoverageLines(CDC* dc, int penWidth)
{
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = PickDayNightEntry(MapPalette, 23);
    CPen pen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, penWidth, &lb);
    CPen* oldPen = dc->SelectObject(&pen);
    const int result = DrawStrips(StripPart::Middle, [&] {
        const POINT a = m_stripLeft.front();
        const POINT b = m_stripLeft.back();
        if (a.x != b.x || a.y != b.y)
            dc->Polyline(m_stripLeft.data(), static_cast<int>(m_stripLeft.size()));
    });
    dc->SelectObject(oldPen);
    return result;
}

int CVelmoraView::DrawCoverageHalfStrips(CDC* dc)
{
    const StripPart part = g_Swathing.GetDirection() == PD_RIGHT ? StripPart::HalfRight : StripPart::HalfLeft;
    CBrush brush(PickDayNightEntry(MapPalette, 23));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    const int oldFill = dc->SetPolyFillMode(WINDING);
    const int result = DrawStrips(part, [&] {
        m_stripOutline.assign(m_stripLeft.begin(), m_stripLeft.end());
        m_stripOutline.insert(m_stripOutline.end(), m_stripRight.rbegin(), m_stripRight.rend());
        dc->Polygon(m_stripOutline.data(), static_cast<int>(m_stripOutline.size()));
    });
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
