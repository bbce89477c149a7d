/*
 * Repeats a held button's click. The press arms the timer at the first delay. Each tick re-arms it
 * at the repeat interval and sends m_step clicks to the parent. The release stops the timer and
 * sends one click only when no repeat fired.
 */
#include "ui/CRepeatButton.h"

BEGIN_MESSAGE_MAP(CRepeatButton, CButton)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

CRepeatButton::CRepeatButton() = default;

void CRepeatButton::SetTimes(int firstDelayMs, int repeatMs)
{
    if (m_hWnd)
        KillTimer(kRepeatTimer);
    m_firstDelay = firstDelayMs;
    m_repeatInterval = repeatMs;
}

void CRepeatButton::SetStep(int clicks)
{
    m_step = clicks;
}

void CRepeatButton::SendClick()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(GetDlgCtrlID()), BN_CLICKED),
                            reinterpret_cast<LPARAM>(m_hWnd));
}

void CRepeatButton::OnLButtonDown(uint32_t flags, CPoint point)
{
    SetTimer(kRepeatTimer, static_cast<uint32_t>(m_firstDelay));
    // Counts the clicks this press has sent; zero at release means the release must click.
    m_repeatCount = 0;
    CButton::OnLButtonDown(flags, point);
}

void CRepeatButton::OnTimer(uintptr_t id)
{
    if (id != kRepeatTimer) {
        CButton::OnTimer(id);
        return;
    }
    // Dragged off the button: no repeats until the pointer comes back onto it.
    if (!(GetState() & BST_PUSHED))
        return;
    // Setting the same timer id again replaces the first delay with the repeat interval.
    SetTimer(kRepeatTimer, static_cast<uint32_t>(m_repeatInterval));
    HWND self = m_hWnd;
    // A click may destroy the button, so each send checks the window first, and no member is
    // touched once it is gone.
    for (int i = 0; i < m_step && ::IsWindow(self); ++i)
        SendClick();
    if (!::IsWindow(self))
        return;  // a click closed the page
    m_repeatCount += m_step;
    CButton::OnTimer(id);
}

void CRepeatButton::OnLButtonUp(uint32_t flags, CPoint point)
{
    KillTimer(kRepeatTimer);
    if (CWnd::GetCapture()) {
        // Letting go of the capture first keeps the button's own handling from clicking too.
        ::ReleaseCapture();
        // With m_step 1 and two ticks, the count is 2 and the release sends nothing.
        if (m_repeatCount == 0) {
            HWND self = m_hWnd;
            SendClick();
            if (!::IsWindow(self))
                return;
        }
    }
    CButton::OnLButtonUp(flags, point);
}
