// The draw thread and the frame: the map is rendered into the off-screen bitmap on the draw
// thread, layer by layer in a fixed order, and the paint handler only copies it to the window.
#include <new>

#include "app/CVelmoraDoc.h"
#include "app/CVelmoraApp.h"
#include "devices/SGps.h"
#include "foundation/ModelLock.h"
#include "foundation/STimer.h"
#include "guidance/ABLINE.h"
#include "guidance/CSwathing.h"
#include "guidance/SPattern.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CWnd.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"
#include "view/ViewSettings.h"

namespace {

// The draw thread's waits: idle, and after a request that came while a frame was rendered.
constexpr uint32_t kDrawIdleWaitMs = 500;
constexpr uint32_t kDrawPendingWaitMs = 50;
// A rendered frame not yet shown holds the next one back this long.
constexpr uint32_t kFrameHoldMs = 1000;
constexpr uint32_t kYieldMs = 10;
// The coverage strips on the map are selected again at most this often.
constexpr uint32_t kReselectMs = 400;
// Slots the view's selected-strip array keeps beyond the document's strips.
constexpr int kSelectionSpare = 50;
// The paint statistics are worked out over this much time; beyond the limit they restart.
constexpr double kStatisticsPeriodMs = 5000.0;
constexpr double kStatisticsLimitMs = 9999999.0;

bool TickPassed(uint32_t now, uint32_t deadline)
{
    return static_cast<int32_t>(now - deadline) > 0;
}

}  // namespace

// The draw thread: renders a frame whenever "MapDraw" is set, at most one a second while the
// last one waits to be shown.
uint32_t MapDrawThread(void* param)
{
    auto* view = static_cast<CVelmoraView*>(param);
    view->RunDrawLoop();
    return 0;
}

void CVelmoraView::RunDrawLoop()
{
    m_drawThreadId = std::this_thread::get_id();
    // The run flag was set before the thread started, so a stop that comes first is kept.
    uint32_t wait = kDrawIdleWaitMs;
    bool pending = false;
    uint32_t nextAllowed = 0;
    while (m_drawRun) {
        const bool signalled = m_mapDraw.Lock(wait);
        if (!m_drawRun)
            break;
        ++m_drawPolls;
        if (signalled) {
            m_mapDraw.ResetEvent();
            pending = true;
            wait = kDrawPendingWaitMs;
        }
        if (!pending)
            continue;
        const bool holdPassed = TickPassed(GetTickCount(), nextAllowed);
        if (m_drawState != DRAW_FREE && !holdPassed)
            continue;
        const Frame frame = RenderFrame(holdPassed);
        // The paint handler or a writer holds the bitmap: the request waits for the next poll.
        if (frame == Frame::NotTaken)
            continue;
        pending = false;
        // The window is the user-interface thread's: it repaints when it takes the message.
        if (frame == Frame::Complete && m_hWnd)
            ::PostMessage(m_hWnd, WM_MAPFRAME, 0, 0);
        nextAllowed = GetTickCount() + kFrameHoldMs;
        wait = kDrawIdleWaitMs;
    }
    m_drawThreadId = std::thread::id();
    m_drawState = DRAW_ENDED;
}

bool CVelmoraView::RenderMap()
{
    return RenderFrame(true) == Frame::Complete;
}

CVelmoraView::Frame CVelmoraView::RenderFrame(bool holdPassed)
{
    // The frame works from the document it started with, whatever g_pDoc becomes meanwhile.
    CVelmoraDoc* doc = g_pDoc;
    if (!m_bufferMade || !doc)
        return Frame::Abandoned;
    // The bitmap is taken only from free, or from a frame not shown once its hold has passed:
    // never over a paint or a writer that holds it.
    int expected = DRAW_FREE;
    if (!m_drawState.compare_exchange_strong(expected, DRAW_RENDERING)) {
        if (expected != DRAW_RENDERED || !holdPassed ||
            !m_drawState.compare_exchange_strong(expected, DRAW_RENDERING))
            return Frame::NotTaken;
    }
    const int taken = expected;
    ++m_framesBegun;
    CPen* oldPen = m_memDC.GetCurrentPen();
    CBrush* oldBrush = m_memDC.GetCurrentBrush();
    bool complete = false;

    // The selection must hold a slot for every strip of the document: when it would not, it
    // grows and this frame is skipped.
    int documentCapacity = 0;
    {
        ModelLockGuard model(GetModelLock());
        documentCapacity = doc->GetCoverageCapacity();
    }
    bool grown = false;
    if (documentCapacity >= static_cast<int>(m_selectedStrips.size())) {
        try {
            m_selectedStrips.resize(static_cast<size_t>(documentCapacity) + kSelectionSpare);
        } catch (const std::bad_alloc&) {
            // The array keeps its old size; the next request tries again.
        }
        grown = true;
    }

    if (!grown) {
        // Where the map looks this frame.
        const double rotation = GetMapRotation();
        m_mapRotation = rotation;
        g_ViewTransform.SetAngle(rotation);
        UpdateCamera();
        ComputeVisibleBounds();
        {
            LOCRECT box;
            ComputeCentreBox(box);
            std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
            m_centreBox = box;
        }

        const uint32_t now = GetTickCount();
        m_frameDoc = doc;
        if (m_forceReselect.exchange(false) || TickPassed(now, m_nextReselectTick)) {
            LOCRECT centreBox;
            {
                std::lock_guard<std::recursive_mutex> lock(m_cameraLock);
                centreBox = m_centreBox;
            }
            SelectVisibleCoverage(centreBox);
            m_nextReselectTick = now + kReselectMs;
        }

        m_framePosition = doc->GetLastFixPosition();
        m_frameHeading = 0.0;
        if (SGps* gps = theApp.g_pGps.load()) {
            SPosGps fix;
            if (gps->GetPublishedFix(fix, INFINITE) == 0)
                m_frameHeading = fix.heading;
        }

        {
            ModelLockGuard model(GetModelLock());
            m_snapshotStrip = m_selectedCount - 1;
            m_snapshotPairs = 0;
            if (m_snapshotStrip >= 0 && m_snapshotStrip < static_cast<int>(m_selectedStrips.size()))
                if (const auto* strip = doc->GetCoverageStrip(m_selectedStrips[static_cast<size_t>(m_snapshotStrip)]))
                    m_snapshotPairs = strip->pairCount;
        }

        if (ContinueRendering()) {
            m_memDC.FillSolidRect(&m_bitmapRect, PickDayNightEntry(MapPalette, 2));
            complete = DrawLayers(m_memDC, *doc);
        }
    }

    m_frameDoc = nullptr;
    m_memDC.SelectObject(oldPen);
    m_memDC.SelectObject(oldBrush);
    // A frame skipped for the array's growth drew nothing: the bitmap is as it was taken, and
    // marking it unshown would hold the next request back a second.
    m_drawState = grown ? taken : DRAW_RENDERED;
    if (complete)
        ++m_framesCompleted;
    return complete ? Frame::Complete : Frame::Abandoned;
}

bool CVelmoraView::DrawLayers(CDC& dc, const CVelmoraDoc& doc)
{
    // Between the layers the frame checks whether it is to end: a stop cuts it short there.
    if (!ContinueRendering())
        return false;
    DrawGrid(&dc);
    if (!ContinueRendering())
        return false;
    if (doc.m_displayTurns)
        DrawBreadcrumbs(&dc);
    if (!ContinueRendering())
        return false;
    if (DrawCoverage(&dc) < 0)
        return false;
    if (!ContinueRendering())
        return false;
    // The navigation target: the circle round a waypoint, the line to any target.
    if (const int nav = doc.GetNavMode(); nav != NAV_NONE) {
        if (nav == NAV_ROUTE)
            DrawWaypointCircle(&dc);
        DrawTargetLine(&dc);
    }
    if (m_projectionLine)
        DrawProjectionLine(&dc);
    // The guidance the map draws: the two-point line (3), the leg (4), else the pattern's
    // swath lines, whose A/B line heading the map keeps.
    const int guidance = m_guidanceMode;
    if (guidance == 3) {
        DrawTwoPointGuidance(&dc);
    } else if (guidance == 4) {
        DrawLegGuidance(&dc);
    } else {
        double heading = 0.0;
        bool lines = false;
        {
            ModelLockGuard model(GetModelLock());
            if (const SPattern* pattern = g_Swathing.GetCurrentPattern(); pattern && pattern->GetABLinesUsed() > 0) {
                lines = true;
                if (const ABLINE* line = g_Swathing.GetActiveABLine())
                    heading = line->heading;
            }
        }
        m_guidanceLineHeading = heading;
        // The layers copy the pattern under the lock and draw from the copy.
        if (lines) {
            DrawPatternLines(&dc);
            DrawABLines(&dc);
        }
    }
    DrawABPointLabels(&dc);
    if (!ContinueRendering())
        return false;
    DrawPrescriptionPolygons(&dc);
    if (!ContinueRendering())
        return false;
    DrawJobPolygons(&dc);
    if (!ContinueRendering())
        return false;
    DrawBoundaries(&dc);
    DrawWaypoints(&dc);
    DrawCurrentRoute(&dc);
    DrawRecordedTracks(&dc);
    if (!ContinueRendering())
        return false;
    DrawCompass(&dc);
    DrawScaleBar(&dc);
    if (m_testLayer)
        m_testLayer(dc);
    if (!ContinueRendering())
        return false;
    if (!doc.m_aircraftHidden) {
        DrawAircraft(&dc, m_framePosition, m_frameHeading);
        DrawReferencePoint(&dc);
    }
    if (!ContinueRendering())
        return false;
    DrawStatusBitmaps(&dc);
    if (!ContinueRendering())
        return false;
    FormatMapFields();
    if (m_guideWin)
        DrawSwathInfoBox(&dc);
    if (!ContinueRendering())
        return false;
    DrawPrescriptionNameBox(&dc);
    if (ShowLL)
        DrawCoordinatesBox(&dc);
    DrawMapModeLine(&dc);
    const RECT map = GetMapRect();
    const int x = map.right / 2;
    int y = (map.top + map.bottom) / 2 - 80;
    if (m_sprayWarning)
        DrawDoubleSprayWarning(&dc, x, y);
    y -= 20;
    if (m_trimAlert)
        DrawTrimLimitWarning(&dc, x, y);
    DrawStatusMessage(&dc);
    DrawLinkBitmap(&dc);
    DrawModemBitmap(&dc);
    DrawDriveBitmap(&dc);
    return m_drawRun;
}

bool CVelmoraView::ContinueRendering()
{
    const uint32_t now = GetTickCount();
    if (m_drawRun && static_cast<int32_t>(now - m_yieldDeadline) >= 0) {
        m_yieldDeadline = now + kYieldMs;
        Sleep(0);
    }
    return m_drawRun;
}

bool CVelmoraView::StopDrawThread()
{
    AcquireDrawState(true, 800);
    m_drawRun = false;
    m_mapDraw.SetEvent();
    STimer limit(3000);
    while (m_drawState != DRAW_ENDED) {
        if (limit.IsExpired())
            return false;
        Sleep(50);
    }
    m_drawThread = nullptr;
    return true;
}

int CVelmoraView::SetDrawThreadPriority(int priority)
{
    if (!m_drawThread || !m_drawRun)
        return -1;
    const int previous = m_drawThread->GetThreadPriority();
    m_drawThread->SetThreadPriority(priority);
    return previous;
}

void CVelmoraView::UpdateDrawStatistics(bool start)
{
    const uint32_t now = GetTickCount();
    const double elapsed = static_cast<double>(now - m_lastStatisticsTick);
    m_lastStatisticsTick = now;
    if (!start) {
        m_insidePaintMs += elapsed;
        return;
    }
    m_betweenPaintsMs += elapsed;
    const double sum = m_insidePaintMs + m_betweenPaintsMs;
    if (sum > kStatisticsLimitMs) {
        m_paintingShare = 0.0;
        m_insidePaintMs = 0.0;
        m_betweenPaintsMs = 0.0;
    } else if (sum > kStatisticsPeriodMs) {
        m_paintingShare = m_insidePaintMs / sum;
        m_insidePaintMs = 0.0;
        m_betweenPaintsMs = 0.0;
    }
}

bool CVelmoraView::RenderMapForTest()
{
    if (m_drawThread)
        return false;
    m_drawRun = true;
    const bool complete = RenderMap();
    m_drawRun = false;
    return complete;
}

bool CVelmoraView::RunLayerForTest(const std::function<void()>& layer)
{
    if (m_drawThread)
        return false;
    m_drawRun = true;
    layer();
    m_drawRun = false;
    return true;
}

void CVelmoraView::SetTestLayerForTest(std::function<void(CDC&)> layer)
{
    m_testLayer = std::move(layer);
}

MEMORYSTATUS g_MemoryStatus;

void CVelmoraView::ReadMemoryStatus()
{
    GlobalMemoryStatus(&g_MemoryStatus);
}
