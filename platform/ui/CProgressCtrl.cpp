/*
 * Every member except Create sends one progress-bar message to m_hWnd and passes the control's
 * reply back, so the window has to exist first. The 16-bit and 32-bit range setters fill the same
 * range that GetRange reads.
 */
#include "platform/ui/CProgressCtrl.h"

bool CProgressCtrl::Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id)
{
    return CWnd::Create("msctls_progress32", nullptr, style, rect, parent, id);
}

// MAKELPARAM packs both limits into 16-bit halves, which is why this form takes shorts; wider
// ranges go through SetRange32.
void CProgressCtrl::SetRange(short low, short high)
{
    ::SendMessage(m_hWnd, PBM_SETRANGE, 0, MAKELPARAM(low, high));
}

void CProgressCtrl::SetRange32(int low, int high)
{
    ::SendMessage(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(static_cast<intptr_t>(low)), high);
}

void CProgressCtrl::GetRange(int& low, int& high) const
{
    // With wParam 1 the control fills the PBRANGE with both limits; the message's own return value
    // is not used.
    PBRANGE r;
    ::SendMessage(m_hWnd, PBM_GETRANGE, 1, reinterpret_cast<LPARAM>(&r));
    low = r.iLow;
    high = r.iHigh;
}

int CProgressCtrl::GetPos() const
{
    return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS, 0, 0));
}

int CProgressCtrl::SetPos(int pos)
{
    // Going through intptr_t sign-extends the int, so a negative position such as -5 reaches the
    // control as -5 and not as a large unsigned value.
    return static_cast<int>(::SendMessage(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(static_cast<intptr_t>(pos)), 0));
}

int CProgressCtrl::OffsetPos(int delta)
{
    // PBM_DELTAPOS moves the position by delta and replies with the position it had before.
    return static_cast<int>(::SendMessage(m_hWnd, PBM_DELTAPOS, static_cast<WPARAM>(static_cast<intptr_t>(delta)), 0));
}

int CProgressCtrl::SetStep(int step)
{
    return static_cast<int>(::SendMessage(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(static_cast<intptr_t>(step)), 0));
}

int CProgressCtrl::StepIt()
{
    // PBM_STEPIT advances by the step set with SetStep and replies with the position it had
    // before.
    return static_cast<int>(::SendMessage(m_hWnd, PBM_STEPIT, 0, 0));
}
