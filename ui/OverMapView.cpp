/*
 * Places a box against the right edge of the map view, or of the fallback window, keeping the
 * box's own size.
 */
#include "ui/OverMapView.h"

#include <algorithm>

#include "platform/ui/CRect.h"
#include "platform/ui/CWnd.h"
#include "view/CVelmoraView.h"

void PlaceOverMapView(CWnd& box, CWnd* fallback, int rightGap, int minX, int above)
{
    CWnd* over = (g_pView && g_pView->m_hWnd) ? static_cast<CWnd*>(g_pView) : fallback;
    if (!over || !over->m_hWnd)
        return;
    CRect view, placed;
    over->GetWindowRect(&view);
    box.GetWindowRect(&placed);
    // For example, with the view's right edge at 800, a box 200 wide and a rightGap of 10, x is
    // 590, or minX if minX is larger.
    const int x = std::max(minX, view.right - placed.Width() - rightGap);
    const int y = std::max(0, view.top - above);
    box.SetWindowPos(&CWnd::wndTop, x, y, 0, 0, SWP_NOSIZE);
}
