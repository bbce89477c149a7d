// The map view's keys: the hardware keypad's keys go to the view's key router; in touch input the
// on-screen keypad stands in for it; boundary recording, which the keys start and end.
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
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

namespace {

// The recording hint stays this long (ms): the whole of a boundary flight.
constexpr int kRecordingHintMs = 500000;

}  // namespace

void CVelmoraView::BeginBoundaryRecording()
{
    g_Swathing.SetBoundaryRecording(true);
    if (theApp.InputMode == INPUT_TOUCH) {
        if (CButton* mark = GetButton(kMarkButton))
            mark->ShowWindow(SW_HIDE);
        if (CButton* right = GetButton(kRightStepButton)) {
            right->SetWindowText(g_MsgTable.Get(MSG_VIEW, 2009));
            right->ShowWindow(SW_SHOW);
        }
        if (CButton* left = GetButton(kLeftStepButton))
            left->SetWindowText(g_MsgTable.Get(MSG_VIEW, 2010));
        ShowPointButtons(false);
    }
    ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 31002), kRecordingHintMs);
}

void CVelmoraView::EndBoundaryRecording()
{
    g_Swathing.SetBoundaryRecording(false);
    if (theApp.InputMode == INPUT_TOUCH) {
        for (int id : {kLeftStepButton, kMarkButton})
            if (CButton* b = GetButton(id))
                b->ShowWindow(SW_SHOW);
        ShowPointButtons(true);
        UpdateSwathButtonTexts();
    }
    ShowStatusMessage(nullptr, 0);
}
