/*
 * Builds and runs advanced setup 2: three buttons each flip an int option held in the document,
 * and a fourth opens DMarkMode modally. A static label beside each of the first three shows its
 * option's state. Touch and keypad share one path, because OnKey turns VK_BACK or VK_RIGHT into a
 * BN_CLICKED command for the focused entry's button. Each toggle is followed by ShowValues, which
 * rereads the three options from g_Pdoc and rewrites the labels. With no document, clicks pass to
 * the base page and the labels keep their template text.
 */
#include "app/DSetupAdv2.h"

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/DMarkMode.h"
#include "foundation/SMsg.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"

namespace {

constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
// Left-aligned static text for the values, not a tab stop.
constexpr uint32_t kValue = WS_VISIBLE | SS_LEFT;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DSetupAdv2::kTemplate, "Advanced Setup 2", false);
    t.items.push_back({DSetupAdv2::kMark0Button, "BUTTON", "Mark 0", kShown, 30, 30, 130, 36});
    // "y/n" is only the template text; ShowValues replaces it when a document exists.
    t.items.push_back({DSetupAdv2::kMark0Text, "STATIC", "y/n", kValue, 170, 40, 60, 16});
    t.items.push_back({DSetupAdv2::kTrailsButton, "BUTTON", "Display Trails", kShown, 30, 76, 130, 36});
    t.items.push_back({DSetupAdv2::kTrailsText, "STATIC", "y/n", kValue, 170, 86, 60, 16});
    t.items.push_back({DSetupAdv2::kCenterButton, "BUTTON", "Center Aircraft\non Map Bottom", kShown, 30, 122, 130, 36});
    t.items.push_back({DSetupAdv2::kCenterText, "STATIC", "y/n", kValue, 170, 132, 60, 16});
    t.items.push_back({DSetupAdv2::kMarkModeButton, "BUTTON", "Select Return/Mark\nMODE", kShown, 30, 168, 130, 36});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

std::string YesNo(bool yes)
{
    // Both words come from the message table: entry 1021 of MSG_MAIN for yes, 1022 for no.
    return g_MsgTable.Get(MSG_MAIN, yes ? 1021 : 1022);
}

}  // namespace

DSetupAdv2::DSetupAdv2(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

void DSetupAdv2::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kMark0Button, m_buttons[0]);
    DDX_Control(dx, kTrailsButton, m_buttons[1]);
    DDX_Control(dx, kCenterButton, m_buttons[2]);
    DDX_Control(dx, kMarkModeButton, m_buttons[3]);
}

bool DSetupAdv2::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[4] = {
        {&m_buttons[0], kMark0Button, SMsg::Key(MSG_BUTTONS, 18073)},
        {&m_buttons[1], kTrailsButton, SMsg::Key(MSG_BUTTONS, 18069)},
        {&m_buttons[2], kCenterButton, SMsg::Key(MSG_BUTTONS, 18071)},
        {&m_buttons[3], kMarkModeButton, SMsg::Key(MSG_BUTTONS, 18079)},
    };
    SetFocusTable(table, 4);
    SetDialogFont({kMark0Text, kTrailsText, kCenterText});
    // Filled at once, so the page opens on the current options.
    ShowValues();
    return true;
}

void DSetupAdv2::ShowValues()
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    // Any non-zero value reads as yes.
    SetDlgItemText(kMark0Text, YesNo(doc->m_mark0 != 0));
    SetDlgItemText(kTrailsText, YesNo(doc->m_displayTurns != 0));
    // The button asks about the map's bottom: centred reads NO.
    SetDlgItemText(kCenterText, YesNo(doc->m_centerAircraft == 0));
}

void DSetupAdv2::OnMarkMode()
{
    // DoModal blocks until the dialog closes; the dialog lives on the stack only for that time.
    DMarkMode dialog(this);
    dialog.DoModal();
}

void DSetupAdv2::OnCancel()
{
    SSetupPage::OnCancel();
    // Runs after the base page's cancel handling, whatever led to the cancel.
    g_FlowControl.LoadSaveSettings(1);
}

void DSetupAdv2::Toggle(std::atomic<int>& setting)
{
    // Any non-zero value becomes 0 and 0 becomes 1, so a stored 2 turns off, not on.
    setting = setting != 0 ? 0 : 1;
}

bool DSetupAdv2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CVelmoraDoc* doc = g_pDoc;
    // With no document every click falls through to the base page, so nothing toggles.
    if (HIWORD(wParam) == BN_CLICKED && doc) {
        switch (static_cast<int>(LOWORD(wParam))) {
        // Each toggle is shown at once by redrawing all three labels.
        case kMark0Button: Toggle(doc->m_mark0); ShowValues(); return true;
        case kTrailsButton: Toggle(doc->m_displayTurns); ShowValues(); return true;
        case kCenterButton: Toggle(doc->m_centerAircraft); ShowValues(); return true;
        case kMarkModeButton: OnMarkMode(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DSetupAdv2::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // Every entry acts as its button: a keypad pilot has no other way to the trails or the
        // return/mark mode.
        static constexpr int kButtons[] = {kMark0Button, kTrailsButton, kCenterButton, kMarkModeButton};
        // Entry n maps to kButtons[n - kMark0Entry]; for example kCenterEntry, 3, gives
        // kButtons[2], kCenterButton. Going through OnCommand keeps the document check and the
        // redraw in one place.
        if (m_focusIndex >= kMark0Entry && m_focusIndex <= kMarkModeEntry)
            OnCommand(MAKEWPARAM(kButtons[m_focusIndex - kMark0Entry], BN_CLICKED), 0);
        // Returns 0 even when the focus is outside the four entries and nothing happens.
        return 0;
    }
    // F1 is returned as it came, without going through StandardKey.
    if (key == static_cast<int>(VK_F1))
        return key;
    return StandardKey(key);
}
