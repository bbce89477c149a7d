#pragma once
// The framework's static splitter: a child window divided into rows x columns panes, each a
// view made by CreateView, with a bar between neighbouring panes that the mouse can drag to
// share the room anew. Every column but the last keeps the width it was given (the last takes
// what is left), and likewise every row but the last; shared scroll bars, when asked for in
// the style, take a strip at the right or bottom edge.
#include <vector>

#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CWnd.h"

struct CCreateContext;
struct CRuntimeClass;

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)

public:
    CSplitterWnd();

    // WS_HSCROLL and WS_VSCROLL in style ask for shared scroll bars.
    bool CreateStatic(CWnd* parent, int rows, int columns, uint32_t style = WS_CHILD | WS_VISIBLE,
                      unsigned id = AFX_IDW_PANE_FIRST);
    // The pane at (row, column): a view of that class (its window made with the context's
    // document) with an initial size; false when it could not be made.
    virtual bool CreateView(int row, int column, const CRuntimeClass* viewClass, SIZE initialSize,
                            CCreateContext* context);
    CWnd* GetPane(int row, int column) const;
    int IdFromRowCol(int row, int column) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + column; }

    // Places the panes and the bars in the client area.
    virtual void RecalcLayout();
    void SetScrollStyle(uint32_t style) { m_dwScrollStyle = style & (WS_HSCROLL | WS_VSCROLL); }
    uint32_t GetScrollStyle() const { return m_dwScrollStyle; }
    // The width given to a column and to a row (the last one's is only its wish).
    void SetColumnInfo(int column, int ideal);
    void SetRowInfo(int row, int ideal);
    int GetColumnWidth(int column) const;

    int m_cxSplitter = 6;  // width of a bar
    int m_cySplitter = 6;

protected:
    void OnPaint();
    void OnSize(uint32_t type, int cx, int cy);
    void OnLButtonDown(uint32_t flags, CPoint point);
    void OnMouseMove(uint32_t flags, CPoint point);
    void OnLButtonUp(uint32_t flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    // The bar under a client point: column bar i (between columns i and i+1) as i, row bar j
    // as 100 + j, none as -1; offset is how far into the bar the point lies.
    int BarAt(POINT p, int* offset) const;
    RECT PaneArea() const;

    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<int> m_colIdeal;
    std::vector<int> m_rowIdeal;
    uint32_t m_dwScrollStyle = 0;
    int m_tracking = -1;
    int m_grabOffset = 0;  // where in the bar the mouse took it
};
