/*
 * Shows a page where the pilot sets point C by hand: a side of the A/B line, a number of swaths
 * and a distance. The dialog template is the setup page layout, with the back and exit hints
 * relabelled Cancel and Accept and three buttons, each with a text field beside it showing its
 * value. Buttons or keypad keys toggle the side or edit the count and distance. Accept, through
 * the enter button or the exit hint, sends the distance to the swathing controller, negative for
 * the left side, and then returns to the map. Cancel returns without changes.
 */
#include "guidance/DManualC.h"

#include "app/CVLMenus.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"
#include "ui/MenuPage.h"

namespace {

constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;

// Takes the common setup layout and renames its two hint items, so the exit key reads as
// acceptance.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DManualC::kTemplate, "Manual C Input", false);
    for (plat::DialogItemTemplate& item : t.items)
        if (item.id == SVLDialog::kBackHint)
            item.text = "Cancel";
        else if (item.id == SVLDialog::kExitHint)
            item.text = "Accept";
    t.items.push_back({DManualC::kSideButton, "BUTTON", "Direction From\r\nA/B Line", kShown, 30, 36, 120, 36});
    t.items.push_back({DManualC::kSideText, "STATIC", "", WS_VISIBLE | SS_LEFT, 160, 46, 100, 16});
    t.items.push_back({DManualC::kCountButton, "BUTTON", "Number Of\r\nSwaths To C", kShown, 30, 84, 120, 36});
    t.items.push_back({DManualC::kCountText, "STATIC", "", WS_VISIBLE | SS_LEFT, 160, 94, 100, 16});
    t.items.push_back({DManualC::kDistanceButton, "BUTTON", "Distance\r\nTo C", kShown, 30, 132, 120, 36});
    t.items.push_back({DManualC::kDistanceText, "STATIC", "", WS_VISIBLE | SS_LEFT, 160, 142, 120, 16});
    return t;
}

// This object is constructed from Template() during static initialisation.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DManualC::DManualC(CWnd* parent) : SSwathSpanPage(kTemplate, parent)
{
    OpenPage(kTemplate, parent);
}

void DManualC::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kSideButton, m_buttons[0]);
    DDX_Control(dx, kCountButton, m_buttons[1]);
    DDX_Control(dx, kDistanceButton, m_buttons[2]);
}

bool DManualC::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[3] = {
        {&m_buttons[0], kSideButton, SMsg::Key(MSG_BUTTONS, 18400)},
        {&m_buttons[1], kCountButton, SMsg::Key(MSG_BUTTONS, 18402)},
        {&m_buttons[2], kDistanceButton, SMsg::Key(MSG_BUTTONS, 18404)},
    };
    SetFocusTable(table, 3);
    SetDialogFont({kSideText, kCountText, kDistanceText});
    CWnd* enter = GetDlgItem(kEnterButton);
    CWnd* cancel = GetDlgItem(kCancelButton);
    if (enter && cancel)
        SetSelectCancelPictures(*enter, m_enterPicture, *cancel, m_cancelPicture);
    // The page opens on the pattern's current side. With a count of 3 and 20 m swaths, for
    // example, the distance starts at 60 m.
    m_side = g_Swathing.GetDirection();
    m_count = kInitialCount;
    m_span = kInitialCount * g_Swathing.GetSwathWidth();
    ShowValues();
    return true;
}

void DManualC::ShowValues()
{
    SetDlgItemText(kSideText, g_MsgTable.Get(MSG_MAIN, m_side == PD_RIGHT ? 1518 : 1517));
    SetDlgItemText(kCountText, plat::Format("%d", m_count));
    SetDlgItemText(kDistanceText, SpanText());
}

void DManualC::OnSide()
{
    // The side is simply toggled, so any value other than PD_RIGHT becomes PD_RIGHT.
    m_side = m_side == PD_RIGHT ? PD_LEFT : PD_RIGHT;
    ShowValues();
}

void DManualC::OnEnter()
{
    // SetManualPointC takes a negative distance to mean the left side, so 60 m to the left is sent
    // as -60.
    g_Swathing.SetManualPointC(m_side == PD_LEFT ? -m_span : m_span);
    g_Menus.ExitToMap();
}

void DManualC::OnBack()
{
    g_Menus.ExitToMap();
}

// The exit key is labelled Accept, so it does exactly what the enter button does.
void DManualC::OnExit()
{
    OnEnter();
}

// Runs when a keypad edit ends, and commits the value of the field that has focus. Any other field
// just closes the edit.
void DManualC::OnFieldAccepted()
{
    if (m_focusIndex == kCountEntry)
        AcceptCount();
    else if (m_focusIndex == kDistanceEntry)
        AcceptSpan();
    else
        EndFieldEdit();
}

bool DManualC::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kSideButton: OnSide(); return true;
        case kCountButton: OnCount(); return true;
        case kDistanceButton: OnSpan(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DManualC::OnKey(int key)
{
    // While a field is being edited, the edit takes every key first.
    if (FieldEditKey(key))
        return 0;
    // Back and Right both act on the focused entry: they flip the side or open the keypad editor
    // for the count or the distance.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        switch (m_focusIndex) {
        case kSideEntry: OnSide(); break;
        case kCountEntry: EditCountOnKeypad(); break;
        case kDistanceEntry: EditSpanOnKeypad(); break;
        default: break;
        }
        return 0;
    }
    return StandardKey(key);
}
