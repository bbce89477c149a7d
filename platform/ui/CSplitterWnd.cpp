/*
 * Lays out a grid of pane windows from one ideal size per column and per row, with Starts turning
 * those into positions. RecalcLayout, BarAt and the drag handlers each recompute the same layout
 * from m_colIdeal, m_rowIdeal, PaneArea and the bar widths, so a bar found under the mouse matches
 * what is on screen. A drag turns the mouse position into a new ideal for one column or row and
 * lays everything out again. Panes are child windows identified by IdFromRowCol, so GetPane finds
 * them by dialog id.
 */
#include "platform/ui/CSplitterWnd.h"

#include <algorithm>

#include "platform/kernel/CObject.h"
#include "platform/ui/CDC.h"

// The window paints its bars, lays out again on resize and drags bars with the left mouse button.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
ON_WM_PAINT()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace {

// Sizes along one side: every entry but the last keeps its ideal as far as there is room, the
// last takes what is left; bar is the gap between neighbours. Returns the start of each.
std::vector<int> Starts(const std::vector<int>& ideal, int from, int length, int bar, std::vector<int>* sizes)
{
    // For ideal {100,50,0}, from 0, length 200 and bar 6, this gives starts {0,106,162} and sizes
    // {100,50,38}; with length 80 and ideal {100,50}, the first entry is cut to 80 and the last
    // gets 0.
    std::vector<int> starts;
    sizes->clear();
    int x = from, end = from + length;
    for (size_t i = 0; i < ideal.size(); ++i) {
        // The last entry takes all that remains, so its ideal is never used for its size. The
        // others are clamped to the room still left.
        int size = i + 1 == ideal.size() ? end - x : std::clamp(ideal[i], 0, std::max(end - x, 0));
        // Guards against a negative length, where end-x would otherwise be negative.
        size = std::max(size, 0);
        starts.push_back(x);
        sizes->push_back(size);
        // Capping x at end keeps the later starts inside the area when the earlier entries used up
        // all of it.
        x = std::min(x + size + bar, end);
    }
    return starts;
}

}  // namespace

CSplitterWnd::CSplitterWnd() = default;

bool CSplitterWnd::CreateStatic(CWnd* parent, int rows, int columns, uint32_t style, unsigned id)
{
    // The limit of 16 comes from IdFromRowCol, which gives each row 16 ids; more columns would
    // make the ids of neighbouring rows collide.
    if (!parent || rows < 1 || columns < 1 || rows > 16 || columns > 16)
        return false;
    m_nRows = rows;
    m_nCols = columns;
    m_rowIdeal.assign(static_cast<size_t>(rows), 0);
    m_colIdeal.assign(static_cast<size_t>(columns), 0);
    // The scroll bits are kept only to reserve strips in PaneArea; they are taken out of the
    // window's own style below.
    m_dwScrollStyle = style & (WS_HSCROLL | WS_VSCROLL);
    RECT client;
    parent->GetClientRect(&client);
    // The splitter starts at the parent's client origin and has the parent's client size.
    return CreateEx(0, nullptr, "", (style & ~(WS_HSCROLL | WS_VSCROLL)) | WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                    client.right, client.bottom, parent->m_hWnd, id);
}

bool CSplitterWnd::CreateView(int row, int column, const CRuntimeClass* viewClass, SIZE initialSize,
                              CCreateContext* context)
{
    // An occupied cell is refused, so a pane cannot be replaced this way.
    if (row < 0 || row >= m_nRows || column < 0 || column >= m_nCols || !viewClass || GetPane(row, column))
        return false;
    // The initial size sets the ideal for the whole column and row, so a later view in the same
    // column or row overrides the earlier view's width or height.
    m_colIdeal[static_cast<size_t>(column)] = initialSize.cx;
    m_rowIdeal[static_cast<size_t>(row)] = initialSize.cy;
    CObject* object = viewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    // A class that is not a window is refused, and the object made from it is deleted here.
    if (!view) {
        delete object;
        return false;
    }
    // A view whose window fails deletes itself as the window goes.
    RECT none{0, 0, 0, 0};
    // The view starts with an empty rectangle; RecalcLayout gives it its place.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this,
                      static_cast<unsigned>(IdFromRowCol(row, column)), context))
        return false;
    RecalcLayout();
    return true;
}

CWnd* CSplitterWnd::GetPane(int row, int column) const
{
    // Any child whose id matches the cell counts as its pane.
    return CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, IdFromRowCol(row, column)));
}

void CSplitterWnd::SetColumnInfo(int column, int ideal)
{
    if (column >= 0 && column < m_nCols)
        m_colIdeal[static_cast<size_t>(column)] = std::max(ideal, 0);
}

void CSplitterWnd::SetRowInfo(int row, int ideal)
{
    if (row >= 0 && row < m_nRows)
        m_rowIdeal[static_cast<size_t>(row)] = std::max(ideal, 0);
}

// This is the width the pane has on screen, read from the pane in row 0, and not the ideal; a
// column with no pane there gives 0.
int CSplitterWnd::GetColumnWidth(int column) const
{
    CWnd* pane = GetPane(0, column);
    if (!pane)
        return 0;
    RECT r;
    pane->GetWindowRect(&r);
    return r.right - r.left;
}

RECT CSplitterWnd::PaneArea() const
{
    RECT r;
    GetClientRect(&r);
    // The scroll-bar strips are cut off the client area, but never so far that the area's width or
    // height turns negative.
    if (m_dwScrollStyle & WS_VSCROLL)
        r.right = std::max(r.left, r.right - GetSystemMetrics(SM_CXVSCROLL));
    if (m_dwScrollStyle & WS_HSCROLL)
        r.bottom = std::max(r.top, r.bottom - GetSystemMetrics(SM_CYHSCROLL));
    return r;
}

void CSplitterWnd::RecalcLayout()
{
    // Nothing to place before the window exists; the constructor and CreateView can reach this
    // early.
    if (!m_hWnd)
        return;
    RECT area = PaneArea();
    std::vector<int> widths, heights;
    std::vector<int> xs = Starts(m_colIdeal, area.left, area.right - area.left, m_cxSplitter, &widths);
    std::vector<int> ys = Starts(m_rowIdeal, area.top, area.bottom - area.top, m_cySplitter, &heights);
    // Cells without a pane are skipped, so a partly filled grid still lays out.
    for (int row = 0; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col)
            if (CWnd* pane = GetPane(row, col))
                pane->MoveWindow(xs[static_cast<size_t>(col)], ys[static_cast<size_t>(row)],
                                 widths[static_cast<size_t>(col)], heights[static_cast<size_t>(row)]);
    // The bars lie between the panes and are drawn only by OnPaint, so the whole window is
    // repainted.
    Invalidate();
}

int CSplitterWnd::BarAt(POINT p, int* offset) const
{
    RECT area = PaneArea();
    std::vector<int> widths, heights;
    std::vector<int> xs = Starts(m_colIdeal, area.left, area.right - area.left, m_cxSplitter, &widths);
    std::vector<int> ys = Starts(m_rowIdeal, area.top, area.bottom - area.top, m_cySplitter, &heights);
    // A column bar lies right after column i and is m_cxSplitter wide: with widths {100,50,38},
    // x=103 is on bar 0 with offset 3. The last column has no bar after it.
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        int from = xs[i] + widths[i];
        if (p.x >= from && p.x < from + m_cxSplitter) {
            *offset = p.x - from;
            return static_cast<int>(i);
        }
    }
    // Column bars are checked first, so a point where a row bar crosses a column bar picks the
    // column bar.
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        int from = ys[j] + heights[j];
        if (p.y >= from && p.y < from + m_cySplitter) {
            *offset = p.y - from;
            return 100 + static_cast<int>(j);
        }
    }
    return -1;
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The window is made with WS_CLIPCHILDREN, so this fill reaches only the bars and strips
    // around the panes.
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    RECT area = PaneArea();
    // The scroll-bar strip is filled in the scroll-bar colour.
    if (area.right < client.right)
        dc.FillSolidRect(area.right, client.top, client.right - area.right, client.Height(),
                         ::GetSysColor(COLOR_SCROLLBAR));
    if (area.bottom < client.bottom)
        dc.FillSolidRect(client.left, area.bottom, client.Width(), client.bottom - area.bottom,
                         ::GetSysColor(COLOR_SCROLLBAR));
}

void CSplitterWnd::OnSize(uint32_t type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Runs after the base handler, so the panes follow every change of the splitter's size.
    RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(uint32_t, CPoint point)
{
    // The bar code, or -1, is kept for the whole drag; capture keeps the mouse messages coming
    // when the cursor leaves the window.
    m_tracking = BarAt(point, &m_grabOffset);
    if (m_tracking >= 0)
        SetCapture();
}

void CSplitterWnd::OnMouseMove(uint32_t, CPoint point)
{
    if (m_tracking < 0)
        return;
    RECT area = PaneArea();
    std::vector<int> widths, heights;
    // The new ideal keeps the grabbed spot under the mouse: with column 0 starting at 0, a grab
    // offset of 3 and the mouse at 153, the ideal becomes 150 and the bar covers 150 to 155.
    // SetColumnInfo turns a negative result into 0.
    if (m_tracking < 100) {
        std::vector<int> xs = Starts(m_colIdeal, area.left, area.right - area.left, m_cxSplitter, &widths);
        SetColumnInfo(m_tracking, point.x - m_grabOffset - xs[static_cast<size_t>(m_tracking)]);
    } else {
        std::vector<int> ys = Starts(m_rowIdeal, area.top, area.bottom - area.top, m_cySplitter, &heights);
        // Row bars are coded as 100 + j, so the row index is recovered by subtracting 100.
        SetRowInfo(m_tracking - 100, point.y - m_grabOffset - ys[static_cast<size_t>(m_tracking - 100)]);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonUp(uint32_t, CPoint)
{
    if (m_tracking < 0)
        return;
    // Clearing the bar code ends the drag, so later mouse moves are ignored.
    m_tracking = -1;
    ::ReleaseCapture();
}
