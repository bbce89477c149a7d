/*
 * Turns off shared scroll bars before each layout, and skips the splitter's own press handling, so
 * the bar cannot be dragged.
 */
#include "ui/CSplitter.h"

BEGIN_MESSAGE_MAP(CSplitter, CSplitterWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CSplitter::RecalcLayout()
{
    SetScrollStyle(0);
    CSplitterWnd::RecalcLayout();
}

void CSplitter::OnLButtonDown(uint32_t flags, CPoint point)
{
    CWnd::OnLButtonDown(flags, point);
}
