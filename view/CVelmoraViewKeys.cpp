// The map view's keys: the hardware keypad's keys go to the view's key router; in touch input the
// on-screen keypad stands in for it.
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "platform/ui/CButton.h"
#include "ui/CKeyProcess.h"
#include "ui/CKeypadSup.h"
#include "ui/DKeypadDay.h"
#include "ui/DKeypadNight.h"
#include "view/CVelmoraView.h"

CKeypadSup* CVelmoraView::GetKeypadSup()
{
    if (!m_keypadSup)
        m_keypadSup.reset(CKeypadSup::Create());
    return m_keypadSup.get();
}

void CVelmoraView::OnKeyDown(uint32_t key, uint32_t /*repeat*/, uint32_t /*flags*/)
{
    if (theApp.InputMode != INPUT_KEYPAD)
        return;
    GetKeypadSup()->OnKeyDown(static_cast<int>(key), this);
}

void CVelmoraView::EnableZoomControl(bool enable)
{
    if (CButton* button = GetButton(kZoomPanButton); button && button->m_hWnd)
        button->EnableWindow(enable);
}

bool CVelmoraView::IsZoomControlEnabled()
{
    CButton* button = GetButton(kZoomPanButton);
    return button && button->m_hWnd && button->IsWindowEnabled();
}

void CVelmoraView::CreateKeypadDialog()
{
    if (g_KeypadDlgOpen)
        return;
    const bool night = g_pDoc && g_pDoc->DisplayMode == 1;
    DKeypad* pad = night ? static_cast<DKeypad*>(new DKeypadNight(this)) : new DKeypadDay(this);
    // A pad whose window could not be made has nothing to delete it.
    if (!pad->m_hWnd)
        delete pad;
}
