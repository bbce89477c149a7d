/*
 * Paints a framework progress bar itself. It draws a sunken frame, then fills the share of the
 * client area that the position has reached in the range with solid blue, from the left or, with
 * PBS_VERTICAL, from the bottom.
 */
#include "ui/HProgressBar.h"

#include "platform/ui/CDC.h"

BEGIN_MESSAGE_MAP(HProgressBar, CProgressCtrl)
ON_WM_PAINT()
END_MESSAGE_MAP()

void HProgressBar::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    int w = rc.Width(), h = rc.Height();
    dc.Draw3dRect(0, 0, w, h, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
    CRect area(1, 1, w + 1, h + 1);
    int low = 0, high = 0;
    GetRange(low, high);
    int pos = GetPos();
    // A position outside the range draws the frame alone.
    if (pos < low || pos > high)
        return;
    // An empty range has no progress to show: the frame alone, rather than a division by zero.
    if (high == low)
        return;
    // The percentage is computed in 64 bits, so the product with 100 cannot overflow for wide int
    // ranges. For a range of 0 to 200 at position 50, this gives 50 * 100 / 200 = 25.
    long long pct = (static_cast<long long>(pos) - low) * 100 / (static_cast<long long>(high) - low);
    CRect bar = area;
    if (GetStyle() & PBS_VERTICAL)
        bar.top = bar.bottom - static_cast<int>(area.Height() * pct / 100 + area.top);
    else
        bar.right = bar.left + static_cast<int>(area.Width() * pct / 100 + area.left);
    CBrush blue(RGB(0, 0, 255));
    dc.FillRect(&bar, &blue);
}
