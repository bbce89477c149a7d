/*
 * Each method sends one BM_ message to the button's own window and converts the LRESULT to its
 * return type; OnChildNotify turns a WM_DRAWITEM it receives back into a DrawItem call.
 */
#include "platform/ui/CButton.h"

#include "platform/ui/WinGdi.h"

bool CButton::Create(const char* text, uint32_t style, const RECT& rect, CWnd* parent, unsigned id)
{
    return CWnd::Create("BUTTON", text, style, rect, parent, id);
}

uint32_t CButton::GetState() const
{
    return static_cast<uint32_t>(::SendMessage(m_hWnd, BM_GETSTATE, 0, 0));
}

void CButton::SetState(bool highlight)
{
    ::SendMessage(m_hWnd, BM_SETSTATE, highlight ? 1 : 0, 0);
}

int CButton::GetCheck() const
{
    return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK, 0, 0));
}

void CButton::SetCheck(int check)
{
    ::SendMessage(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(check), 0);
}

uint32_t CButton::GetButtonStyle() const
{
    // The low word of the window style holds the BS_ type and its flags, the high word the general
    // window styles.
    return GetStyle() & 0xFFFF;
}

void CButton::SetButtonStyle(uint32_t style, bool redraw)
{
    ::SendMessage(m_hWnd, BM_SETSTYLE, style, redraw ? 1 : 0);
}

HBITMAP CButton::SetBitmap(HBITMAP bitmap)
{
    // The previous image comes back in the LRESULT and is converted to HBITMAP.
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
}

HBITMAP CButton::GetBitmap() const
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

void CButton::DrawItem(DRAWITEMSTRUCT*) {}

bool CButton::OnChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Handled here with a result of 1 and true; every other message falls through to CWnd.
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
        if (result)
            *result = 1;
        return true;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}
