// The breadcrumb track: the aircraft's recent track as a thin line, recorded from the per-fix
// update into a ring of fixed blocks and drawn by the draw thread. Clipped-line drawing, which
// the track shares with the other map layers, is here too.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "foundation/Geodesy.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"

namespace {

// Appends are at most one a second; on straight flight (a heading change below 2 degrees) the
// line's end follows the aircraft for 16 fixes before a point is appended.
constexpr int kAppendEveryMs = 1000;
constexpr double kTurnDegrees = 2.0;
constexpr int kStraightRunFixes = 15;
// A block switch makes the next fix count as a turn.
constexpr double kNoHeading = 1000.0;
// Points further apart than about 1000 m in latitude or longitude are a gap, not a line.
constexpr double kGapDegrees = 0.008999298684653503;
constexpr int kBlockSwitchHoldMs = 800;

}  // namespace

int CVelmoraView::DrawClippedLine(CDC* dc, const tagLOC2& a, const tagLOC2& b, const LOCRECT& box)
{
    if (!IsUsableLoc(a) || !IsUsableLoc(b))
        return -1;
    tagLOC2 p = a;
    tagLOC2 q = b;
    const int result = ClipSegmentPointsToLocRect(p, q, box);
    if (result < 0)
        return -1;
    const tagLOC2 ends[2] = {p, q};
    POINT pixels[2];
    g_ViewTransform.LatLonToScreen(ends, 2, pixels);
    dc->MoveTo(pixels[0]);
    dc->LineTo(pixels[1]);
    return result;
}

int CVelmoraView::DrawClippedScreenLine(CDC* dc, int x1, int y1, int x2, int y2, const RECT& rect)
{
    POINT s{x1, y1};
    POINT t{x2, y2};
    const int result = ClipSegmentPointsToRect(s, t, rect);
    if (result < 0)
        return -1;
    dc->MoveTo(s);
    dc->LineTo(t);
    return result;
}

void CVelmoraView::RecordBreadcrumb(const SPosGps& fix, bool force)
{
    if (fix.latitude == m_lastBreadcrumbFix.latitude && fix.longitude == m_lastBreadcrumbFix.longitude)
        return;
    BreadcrumbBlock* newest = m_breadcrumbs[0].get();
    if (!newest)
        return;
    m_lastBreadcrumbFix = fix;
    double turn = std::fabs(fix.heading - m_lastBreadcrumbHeading);
    if (turn > 180.0)
        turn = std::fabs(turn - 360.0);
    if (turn < kTurnDegrees && m_straightRun <= kStraightRunFixes && !force) {
        if (m_straightRun > 0 && newest->count > 1) {
            MoveBreadcrumbEnd(fix);
        } else if (!AppendBreadcrumb(newest, fix, false)) {
            MoveBreadcrumbEnd(fix);
        }
        ++m_straightRun;
    } else if (AppendBreadcrumb(newest, fix, force)) {
        m_straightRun = 0;
    } else {
        // Held back by the one-second limit: the end still follows the aircraft, and the run
        // goes on, so the point comes as soon as the limit allows.
        MoveBreadcrumbEnd(fix);
    }
    m_lastBreadcrumb = fix;
}

void CVelmoraView::MoveBreadcrumbEnd(const tagLOC2& fix)
{
    // A block's first point stays: it is where the track begins, the point that joins the
    // blocks, or where the spray went off.
    BreadcrumbBlock* newest = m_breadcrumbs[0].get();
    if (!newest || newest->count < 2)
        return;
    std::lock_guard<std::mutex> lock(m_breadcrumbLock);
    newest->points[newest->count - 1] = fix;
}

bool CVelmoraView::AppendBreadcrumb(BreadcrumbBlock* block, const SPosGps& fix, bool force)
{
    if (!block)
        return false;
    if (!force && !m_breadcrumbTimer.IsExpired())
        return false;
    m_breadcrumbTimer.Set(kAppendEveryMs);
    if (block->count >= kBreadcrumbPoints) {
        // The handshake keeps the frame from starting mid-switch; the lock keeps the switch
        // sound when the take times out.
        const bool held = AcquireDrawState(true, kBlockSwitchHoldMs);
        {
            std::lock_guard<std::mutex> lock(m_breadcrumbLock);
            if (NewBreadcrumbBlockLocked() == 0) {
                block = m_breadcrumbs[0].get();
                m_straightRun = 0;
                // The last point opens the new block, so the line runs on across blocks.
                if (IsUsableLoc(m_lastBreadcrumb)) {
                    block->points[0] = m_lastBreadcrumb;
                    block->count = 1;
                }
            } else {
                block = nullptr;
            }
        }
        if (held)
            AcquireDrawState(false, kBlockSwitchHoldMs);
        if (!block)
            return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_breadcrumbLock);
        block->points[block->count] = fix;
        ++block->count;
    }
    m_lastBreadcrumbHeading = fix.heading;
    return true;
}

int CVelmoraView::NewBreadcrumbBlock()
{
    std::lock_guard<std::mutex> lock(m_breadcrumbLock);
    return NewBreadcrumbBlockLocked();
}

int CVelmoraView::NewBreadcrumbBlockLocked()
{
    m_lastBreadcrumbHeading = kNoHeading;
    m_straightRun = 0;
    std::unique_ptr<BreadcrumbBlock> block = std::move(m_breadcrumbs[kBreadcrumbBlocks - 1]);
    if (!block) {
        if (m_breadcrumbBlockLimit > 0 && m_breadcrumbBlocksMade >= m_breadcrumbBlockLimit)
            return -1;
        block.reset(new (std::nothrow) BreadcrumbBlock);
        if (!block)
            return -1;
        ++m_breadcrumbBlocksMade;
    }
    for (int i = kBreadcrumbBlocks - 1; i > 0; --i)
        m_breadcrumbs[i] = std::move(m_breadcrumbs[i - 1]);
    block->count = 0;
    m_breadcrumbs[0] = std::move(block);
    return 0;
}

void CVelmoraView::ClearBreadcrumbs()
{
    FreeBreadcrumbBlocks();
    ResetBreadcrumbs();
}

void CVelmoraView::FreeBreadcrumbBlocks()
{
    const bool held = AcquireDrawState(true, kBlockSwitchHoldMs);
    {
        std::lock_guard<std::mutex> lock(m_breadcrumbLock);
        for (auto& block : m_breadcrumbs)
            block.reset();
        m_breadcrumbBlocksMade = 0;
    }
    if (held)
        AcquireDrawState(false, kBlockSwitchHoldMs);
}

void CVelmoraView::ResetBreadcrumbs()
{
    const bool held = AcquireDrawState(true, kBlockSwitchHoldMs);
    {
        std::lock_guard<std::mutex> lock(m_breadcrumbLock);
        // Whatever is left is given back, so a reset alone leaks nothing.
        for (auto& block : m_breadcrumbs)
            block.reset();
        m_breadcrumbBlocksMade = 0;
        NewBreadcrumbBlockLocked();
        m_lastBreadcrumb = tagLOC2{};
        m_lastBreadcrumbFix = tagLOC2{};
    }
    // A track begun afresh starts at its first fix.
    m_breadcrumbTimer.Set(-1);
    if (held)
        AcquireDrawState(false, kBlockSwitchHoldMs);
}

std::vector<std::vector<tagLOC2>> CVelmoraView::GetBreadcrumbBlocks() const
{
    std::lock_guard<std::mutex> lock(m_breadcrumbLock);
    std::vector<std::vector<tagLOC2>> blocks;
    for (const auto& block : m_breadcrumbs)
        if (block)
            blocks.emplace_back(block->points, block->points + block->count);
    return blocks;
}

void CVelmoraView::DrawBreadcrumbs(CDC* dc)
{
    m_crumbCopy.clear();
    m_crumbBlockEnds.clear();
    {
        std::lock_guard<std::mutex> lock(m_breadcrumbLock);
        for (const auto& block : m_breadcrumbs) {
            if (!block)
                continue;
            const int n = std::min<int>(block->count, kBreadcrumbPoints);
            m_crumbCopy.insert(m_crumbCopy.end(), block->points, block->points + n);
            m_crumbBlockEnds.push_back(static_cast<int>(m_crumbCopy.size()));
        }
    }
    const LOCRECT box = GetVisibleBox();
    const SViewTransform::Placement placement = g_ViewTransform.GetPlacement();
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 21));
    CPen* old = dc->SelectObject(&pen);
    // Segments whose ends both lie on the map run on as one line through points placed once,
    // pixel for pixel the segments drawn one by one; one reaching off the map is clipped alone.
    auto drawRun = [&] {
        if (m_crumbRun.size() > 1)
            dc->Polyline(m_crumbRun.data(), static_cast<int>(m_crumbRun.size()));
        m_crumbRun.clear();
    };
    auto onMap = [&](const tagLOC2& p) { return IsUsableLoc(p) && IsInsideBox(p, box); };
    int begin = 0;
    for (int end : m_crumbBlockEnds) {
        for (int i = end - 1; i > begin; --i) {
            const tagLOC2& p = m_crumbCopy[static_cast<size_t>(i)];
            const tagLOC2& q = m_crumbCopy[static_cast<size_t>(i - 1)];
            if (std::fabs(p.latitude - q.latitude) >= kGapDegrees || std::fabs(p.longitude - q.longitude) >= kGapDegrees) {
                drawRun();
            } else if (onMap(p) && onMap(q)) {
                if (m_crumbRun.empty())
                    m_crumbRun.push_back(placement.Place(p));
                m_crumbRun.push_back(placement.Place(q));
            } else {
                drawRun();
                DrawClippedLine(dc, p, q, box);
            }
        }
        drawRun();
        begin = end;
    }
    dc->SelectObject(old);
}
