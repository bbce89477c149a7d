/*
 * Creates the "STATIC" control, and sets or reads its bitmap by sending STM_SETIMAGE and
 * STM_GETIMAGE with IMAGE_BITMAP.
 */
#include "platform/ui/CStatic.h"

#include "platform/ui/WinGdi.h"

bool CStatic::Create(const char* text, uint32_t style, const RECT& rect, CWnd* parent, unsigned id)
{
    return CWnd::Create("STATIC", text, style, rect, parent, id);
}

HBITMAP CStatic::SetBitmap(HBITMAP bitmap)
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CStatic::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
}
