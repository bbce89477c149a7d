#include "guidance/DResetArea.h"

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/Resources.h"
#include "ui/ConfirmBox.h"
#include "ui/KeypadKey.h"

namespace {

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DResetArea::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    t.caption = "Reset Area";
    t.cx = 200;
    t.cy = 120;
    t.items.push_back({DResetArea::kResetField, "BUTTON", "Reset Current\nField Area", WS_VISIBLE | WS_TABSTOP | BS_MULTILINE,
                       8, 8, 90, 34});
    t.items.push_back({DResetArea::kFieldText, "STATIC", "", WS_VISIBLE | SS_CENTER, 104, 18, 88, 12});
    t.items.push_back({DResetArea::kResetTotal, "BUTTON", "Reset\nTotal Area", WS_VISIBLE | WS_TABSTOP | BS_MULTILINE,
                       8, 48, 90, 34});
    t.items.push_back({DResetArea::kTotalText, "STATIC", "", WS_VISIBLE | SS_CENTER, 104, 58, 88, 12});
    t.items.push_back({SVLDialog::kExitButton, "BUTTON", "EXIT", WS_VISIBLE | WS_TABSTOP, 140, 92, 52, 22});
    return t;
}
const plat::DialogTemplateRegistrar s_template{Template()};

// An area (hectares) in the pilot's area unit with its unit text.
std::string AreaText(double hectares)
{
    if (g_Units.Area == UNITS_METRIC)
        return plat::Format("%6.1lf %s", hectares, g_MsgTable.Get(MSG_MAIN, 1114));
    return plat::Format("%6.1lf %s", hectares * 2.471053814671653, g_MsgTable.Get(MSG_MAIN, 1111));
}

}  // namespace

DResetArea::DResetArea(CWnd* parent) : SVLDialog(kTemplate, parent, true) {}

void DResetArea::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kResetField, m_fieldButton);
    DDX_Control(dx, kResetTotal, m_totalButton);
    DDX_Text(dx, kFieldText, m_fieldText);
    DDX_Text(dx, kTotalText, m_totalText);
}

bool DResetArea::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    LoadKeypadAccelerators();
    const SVLFocusEntry table[] = {
        {&m_fieldButton, kResetField, SMsg::Key(MSG_BUTTONS, 18672)},
        {&m_totalButton, kResetTotal, SMsg::Key(MSG_BUTTONS, 18673)},
    };
    SetFocusTable(table, 2);
    UpdateTexts();
    return true;
}

void DResetArea::UpdateTexts()
{
    CVelmoraDoc* doc = g_pDoc;
    m_fieldText = AreaText(doc ? doc->m_fieldArea.load() : 0.0);
    m_totalText = AreaText(doc ? doc->m_totalAreaSprayed.load() : 0.0);
    if (m_hWnd)
        UpdateData(false);
}

void DResetArea::OnResetField()
{
    if (ShowConfirmBox(g_MsgTable.Get(MSG_FLOW, 6771), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_YES) {
        if (CVelmoraDoc* doc = g_pDoc)
            doc->m_fieldArea = 0.0;
    }
    UpdateTexts();
}

void DResetArea::OnResetTotal()
{
    if (ShowConfirmBox(g_MsgTable.Get(MSG_FLOW, 6770), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_YES) {
        if (CVelmoraDoc* doc = g_pDoc) {
            doc->m_totalAreaSprayed = 0.0;
            doc->m_fieldArea = 0.0;
        }
    }
    UpdateTexts();
}

bool DResetArea::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    if (HIWORD(wParam) == BN_CLICKED) {
        if (id == kResetField) {
            OnResetField();
            return true;
        }
        if (id == kResetTotal) {
            OnResetTotal();
            return true;
        }
        if (id == kExitButton) {
            EndDialog(IDOK);
            return true;
        }
    }
    return SVLDialog::OnCommand(wParam, lParam);
}

int DResetArea::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex == 1)
            OnResetField();
        else if (m_focusIndex == 2)
            OnResetTotal();
        return 0;
    }
    if (IsKey(key, VK_F4)) {
        EndDialog(IDOK);
        return 0;
    }
    return key;
}
