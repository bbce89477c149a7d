/*
 * Gives the static its night look. When the document exists and its DisplayMode is 1, it answers
 * the colour request itself: palette entry 4 (5 when disabled) on black. Otherwise the base
 * handles it.
 */
#include "ui/CMyStatic.h"

#include "app/CVelmoraDoc.h"
#include "platform/ui/CDC.h"
#include "view/DayNight.h"

CMyStatic::CMyStatic() = default;

bool CMyStatic::OnChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_CTLCOLORSTATIC || !g_pDoc || g_pDoc->DisplayMode != 1)
        return CStatic::OnChildNotify(message, wParam, lParam, result);
    CDC* dc = CDC::FromHandle(reinterpret_cast<HDC>(wParam));
    dc->SetTextColor(PickDayNightEntry(MapPalette, IsWindowEnabled() ? 4 : 5));
    dc->SetBkColor(RGB(0, 0, 0));
    // A stock brush is never freed, so handing it back is enough.
    if (result)
        *result = reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    return true;
}
