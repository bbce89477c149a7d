/*
 * Shows the field area and the total area sprayed, in hectares or acres, beside two reset buttons.
 * Each reset first asks a YES/NO question and zeros the document's figures only on YES. The
 * display is redrawn after either answer. Keys and keypad commands reach the same handlers as
 * touches, and EXIT, by key or button, closes the box with IDOK.
 */
#include "guidance/DResetArea.h"

#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resources.h"
#include "ui/ConfirmBox.h"
#include "ui/KeypadKey.h"

namespace {

// Areas are held in hectares and multiplied by this to show acres: for example, 10 ha shows as
// 24.7.
constexpr double kAcresPerHectare = 2.471053814671653;
constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;

plat::DialogTemplate Template()
{
    // Built from scratch rather than from the setup layout: a small captioned popup holding the
    // two rows and an EXIT bitmap button.
    plat::DialogTemplate t;
    t.id = DResetArea::kTemplate;
    t.style = WS_POPUP | WS_BORDER | WS_CAPTION;
    t.caption = "Reset Area";
    t.cx = 260;
    t.cy = 150;
    t.items.push_back({DResetArea::kFieldButton, "BUTTON", "Reset Current\nField Area", kShown, 10, 10, 110, 36});
    t.items.push_back({DResetArea::kFieldText, "STATIC", "", WS_VISIBLE | SS_LEFT, 130, 20, 120, 16});
    t.items.push_back({DResetArea::kTotalButton, "BUTTON", "Reset\nTotal Area", kShown, 10, 56, 110, 36});
    t.items.push_back({DResetArea::kTotalText, "STATIC", "", WS_VISIBLE | SS_LEFT, 130, 66, 120, 16});
    t.items.push_back({SVLDialog::kExitButton, "BUTTON", "EXIT", WS_VISIBLE | BS_BITMAP, 200, 106, 50, 36});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// SAVE is dispatched as BACK, so it resets whichever area has focus, question included.
BEGIN_MESSAGE_MAP(DResetArea, SVLDialog)
ON_COMMAND(SVLDialog::kAbcCommand, OnKeypadAbc)
ON_COMMAND(SVLDialog::kDecCommand, OnKeypadDec)
ON_COMMAND(SVLDialog::kEnterCommand, OnKeypadEnter)
ON_COMMAND(SVLDialog::kSaveCommand, OnKeypadSave)
ON_COMMAND(SVLDialog::kExitCommand, OnKeypadExit)
ON_BN_CLICKED(DResetArea::kFieldButton, OnResetField)
ON_BN_CLICKED(DResetArea::kTotalButton, OnResetTotal)
ON_BN_CLICKED(SVLDialog::kExitButton, OnKeypadExit)
END_MESSAGE_MAP()

DResetArea::DResetArea(CWnd* parent) : SVLDialog(kTemplate, parent, true) {}

void DResetArea::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    DDX_Control(dx, kFieldButton, m_field);
    DDX_Control(dx, kTotalButton, m_total);
}

bool DResetArea::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    const SVLFocusEntry table[2] = {
        {&m_field, kFieldButton, SMsg::Key(MSG_BUTTONS, 18672)},
        {&m_total, kTotalButton, SMsg::Key(MSG_BUTTONS, 18673)},
    };
    SetFocusTable(table, 2);
    ShowAreas();
    return true;
}

void DResetArea::ShowAreas()
{
    CVelmoraDoc* doc = g_pDoc;
    // With no document, both areas show as 0.0.
    const double field = doc ? doc->m_fieldArea.load() : 0.0;
    const double total = doc ? doc->m_totalAreaSprayed.load() : 0.0;
    const bool hectares = g_Units.Area == UNITS_METRIC;
    const double factor = hectares ? 1.0 : kAcresPerHectare;
    // The unit label comes from the message table and follows the same metric test as the factor.
    const std::string unit = g_MsgTable.Get(MSG_MAIN, hectares ? 1114 : 1111);
    SetDlgItemText(kFieldText, plat::Format("%6.1lf %s", field * factor, unit.c_str()));
    SetDlgItemText(kTotalText, plat::Format("%6.1lf %s", total * factor, unit.c_str()));
}

void DResetArea::OnResetField()
{
    if (ShowConfirmBox(g_MsgTable.Get(MSG_FLOW, 6771), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_YES)
        if (CVelmoraDoc* doc = g_pDoc) {
            // Zeroing the field area also zeros both spray times, so spraying time restarts along
            // with the field.
            doc->m_fieldArea = 0.0;
            doc->m_sprayTime = 0.0f;
            doc->m_previousSprayTime = 0.0f;
        }
    // Redrawn even after NO, which leaves the figures as they were.
    ShowAreas();
}

void DResetArea::OnResetTotal()
{
    if (ShowConfirmBox(g_MsgTable.Get(MSG_FLOW, 6770), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_YES)
        if (CVelmoraDoc* doc = g_pDoc) {
            // A total reset also has the document clear the per-field totals.
            doc->m_totalAreaSprayed = 0.0;
            doc->ClearFieldTotals();
        }
    ShowAreas();
}

int DResetArea::OnKey(int key)
{
    // BACK or RIGHT on a focused row runs the same confirmed reset as touching that row.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex == kFieldEntry)
            OnResetField();
        else if (m_focusIndex == kTotalEntry)
            OnResetTotal();
        return 0;
    }
    // F4 closes the box like EXIT.
    if (key == static_cast<int>(VK_F4)) {
        EndDialog(IDOK);
        return 0;
    }
    return key;
}
