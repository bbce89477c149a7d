/*
 * Builds and runs the settings page for the Dizerorove D group size. The template reuses the
 * standard setup layout with its back and exit buttons renamed CANCEL and Select, then adds a
 * count row, a width row and a read-only explanation. On opening, the count comes from the
 * swathing settings and the width is derived from it. Edits go through the swath-span base page,
 * and only Leave(true) writes the count back. Both ways out then go back a screen, or to the map
 * when going back reports nonzero.
 */
#include "guidance/DQtxSettings.h"

#include "app/CVLMenus.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"
#include "view/DayNight.h"

namespace {

constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
// One day/night pair each, read at entry 0 through PickDayNightEntry, so the button picture
// follows the display mode when the page opens.
const DayNight<const char*> kSelectPictures[] = {{"EXITU", "EXITNU"}};
const DayNight<const char*> kCancelPictures[] = {{"CLEARU", "CLEARNU"}};

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DQtxSettings::kTemplate, "Dizerorove D Settings", false);
    // CANCEL where BACK is (the CLEAR key), Select where EXIT is (the EXIT key).
    for (plat::DialogItemTemplate& item : t.items)
        if (item.id == SVLDialog::kBackButton) {
            item.id = DQtxSettings::kCancelButton;
            item.text = "CANCEL";
        } else if (item.id == SVLDialog::kExitButton) {
            item.id = DQtxSettings::kSelectButton;
            item.text = "Select";
        } else if (item.id == SVLDialog::kBackHint) {
            item.text = "Cancel";
        } else if (item.id == SVLDialog::kExitHint) {
            item.text = "Select";
        }
    // Wide enough for "Number Of Swaths" on one line of the dialog font.
    t.items.push_back({DQtxSettings::kCountButton, "BUTTON", "Number Of Swaths\r\nin Pattern", kShown, 14, 30, 144, 38});
    t.items.push_back({DQtxSettings::kCountText, "STATIC", "", WS_VISIBLE | SS_LEFT, 164, 41, 60, 16});
    t.items.push_back({DQtxSettings::kWidthButton, "BUTTON", "Pattern Width", kShown, 14, 78, 144, 36});
    t.items.push_back({DQtxSettings::kWidthText, "STATIC", "", WS_VISIBLE | SS_LEFT, 164, 88, 78, 16});
    t.items.push_back({DQtxSettings::kExplanation, "EDIT", "", WS_VISIBLE | ES_MULTILINE | ES_READONLY, 244, 28, 168, 180});
    return t;
}

// Registered at static initialisation, so the template exists before any page is opened by its id.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DQtxSettings::DQtxSettings(CWnd* parent) : SSwathSpanPage(kTemplate, parent)
{
    OpenPage(kTemplate, parent);
}

void DQtxSettings::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kCountButton, m_buttons[0]);
    DDX_Control(dx, kWidthButton, m_buttons[1]);
    DDX_Control(dx, kExplanation, m_explanation);
    DDX_Control(dx, kSelectButton, m_select);
    DDX_Control(dx, kCancelButton, m_cancel);
}

bool DQtxSettings::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[2] = {
        {&m_buttons[0], kCountButton, SMsg::Key(MSG_BUTTONS, 18422)},
        {&m_buttons[1], kWidthButton, SMsg::Key(MSG_BUTTONS, 18424)},
    };
    SetFocusTable(table, 2);
    SetDialogFont({kCountText, kWidthText});
    // The explanation box gets its own bold 20-high font and 10-unit margins, apart from the
    // dialog font the value texts use.
    m_font.CreateFont(20, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_explanation.SetFont(&m_font);
    m_explanation.SetMargins(10, 10);
    m_explanation.SetWindowText(g_MsgTable.Get(MSG_QTXSET, 21400));
    // A picture is put on Select or CANCEL only when its bitmap loads; if loading fails, the
    // button stays as the template made it.
    if (m_selectPicture.LoadBitmap(PickDayNightEntry(kSelectPictures, 0)))
        m_select.SetBitmap(m_selectPicture);
    if (m_cancelPicture.LoadBitmap(PickDayNightEntry(kCancelPictures, 0)))
        m_cancel.SetBitmap(m_cancelPicture);
    m_count = g_Swathing.GetQtxNumberOfSwaths();
    // The width is derived, never read from storage: for example, 4 swaths of width 18 give 72,
    // and the pilot can then edit either value.
    m_span = m_count * g_Swathing.GetSwathWidth();
    ShowValues();
    return true;
}

void DQtxSettings::ShowValues()
{
    // The leading space offsets the count within its text box.
    SetDlgItemText(kCountText, plat::Format(" %d", m_count));
    SetDlgItemText(kWidthText, SpanText());
}

void DQtxSettings::Leave(bool keep)
{
    // Only the count is written. The width shown is not stored on its own.
    if (keep)
        g_Swathing.SetQtxNumberOfSwaths(m_count);
    // When going back a screen reports nonzero, the page goes straight to the map instead.
    if (g_Menus.GoBack() != 0)
        g_Menus.ExitToMap();
}

void DQtxSettings::OnFieldAccepted()
{
    // The accept handlers belong to the swath-span base. A popup accepted while neither entry has
    // focus is just closed.
    if (m_focusIndex == kCountEntry)
        AcceptCount();
    else if (m_focusIndex == kWidthEntry)
        AcceptSpan();
    else
        EndFieldEdit();
}

bool DQtxSettings::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kCountButton: OnCount(); return true;
        case kWidthButton: OnSpan(); return true;
        case kSelectButton: Leave(true); return true;
        case kCancelButton: Leave(false); return true;
        default: break;
        }
    }
    // Other clicks and every non-click notification fall through to the setup page.
    return SSetupPage::OnCommand(wParam, lParam);
}

int DQtxSettings::OnKey(int key)
{
    // An open field-edit popup takes keys first, so the keys below act only when no popup is open.
    if (FieldEditKey(key))
        return 0;
    // BACK or RIGHT opens the keypad for the focused entry. With any other focus, the key is still
    // swallowed.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex == kCountEntry)
            EditCountOnKeypad();
        else if (m_focusIndex == kWidthEntry)
            EditSpanOnKeypad();
        return 0;
    }
    // F3 leaves like CANCEL and F4 like Select, matching the two buttons.
    if (key == static_cast<int>(VK_F3)) {
        Leave(false);
        return 0;
    }
    if (key == static_cast<int>(VK_F4)) {
        Leave(true);
        return 0;
    }
    // Keys left unhandled go back to the caller.
    return key;
}
