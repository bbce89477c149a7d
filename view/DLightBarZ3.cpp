/*
 * Runs the Z3 lightbar's display setup page on top of the shared lightbar-display page base. One
 * table, kWindows, lays out the four window rows, each a button and a drop-down list of kinds, and
 * marks the centre rows, whose lists take the shorter centre set. Focus entries 1 to 4 map through
 * Setting and List to a global window setting and its combo box. Touch goes through OnCommand and
 * keys through OnKey; both write the global setting and then call Refresh, which pushes the
 * settings back into the lists and the shared threshold part. Opening sets the arrows on, which
 * keeps the centre rows disabled; closing saves and sends display mode 2.
 */
#include "view/DLightBarZ3.h"

#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/ui/Resources.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"
#include "view/ViewSettings.h"

namespace {

using D = DLightBarZ3;

// By window, left to right: the button, the list, whether it is a centre window.
struct Window {
    // The row's button id; a row's position in kWindows plus one is its focus entry.
    int button;
    int list;
    const char* text;
    // True picks the centre set of kinds for the row's list, both in FillKinds and in the keypad's
    // stepping.
    bool centre;
};
// The order must follow kLeftEntry to kRightEntry: OnCommand maps row i to Setting(i + 1), and
// List maps an entry back to m_lists[entry - 1].
constexpr Window kWindows[4] = {
    {D::kLeftButton, D::kLeftList, "Left Display", false},
    {D::kLeftCentreButton, D::kLeftCentreList, "Left Center Display", true},
    {D::kRightCentreButton, D::kRightCentreList, "Right Center Display", true},
    {D::kRightButton, D::kRightList, "Right Display", false},
};

// Rows stand 34 dialog units apart from y 24, so the four rows take y 24, 58, 92 and 126, and the
// arrows row falls at y 160. Each list sits 2 units below its button.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(D::kTemplate, "Z3 Lightbar Setup", true);
    constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kList = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    int y = 24;
    for (const Window& w : kWindows) {
        t.items.push_back({w.button, "BUTTON", w.text, kShown, 6, y, 96, 31});
        // For a drop-down combo box, the height of 180 is the height of the opened list, not of
        // the closed box.
        t.items.push_back({w.list, "COMBOBOX", "", kList, 106, y + 2, 132, 180});
        y += 34;
    }
    t.items.push_back({D::kArrowsButton, "BUTTON", "Display Arrows", kShown, 6, y, 130, 31});
    t.items.push_back({D::kArrowsState, "STATIC", "Y/N", WS_VISIBLE | SS_LEFT, 142, y + 6, 60, 20});
    t.items.push_back({D::kThresholdList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 244, 24,
                       116, 190});
    t.items.push_back({D::kUnits, "STATIC", "Feet", WS_VISIBLE | SS_LEFT, 364, 28, 52, 20});
    t.items.push_back({D::kDefaultButton, "BUTTON", "Default", kShown, 364, 178, 50, 34});
    t.items.push_back({D::kHint, "STATIC", "", WS_VISIBLE | SS_LEFT, 6, 196, 232, 18});
    return t;
}

// Registered at static initialisation, so kTemplate resolves when the constructor opens the page.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// kRows (21) gives the base the number of threshold rows it handles.
DLightBarZ3::DLightBarZ3(CWnd* parent) : SLightbarDisplayPage(kTemplate, parent, kRows)
{
    OpenPage(kTemplate, parent);
}

void DLightBarZ3::DoDataExchange(CDataExchange* dx)
{
    SLightbarDisplayPage::DoDataExchange(dx);
    // m_buttons 0 to 3 follow kWindows, which lets the focus table below name them by row.
    for (int i = 0; i < 4; ++i) {
        DDX_Control(dx, kWindows[i].button, m_buttons[i]);
        DDX_Control(dx, kWindows[i].list, m_lists[i]);
    }
    DDX_Control(dx, kArrowsButton, m_buttons[4]);
    DDX_Control(dx, kDefaultButton, m_buttons[5]);
    DDX_Control(dx, kThresholdList, m_thresholdList);
}

bool DLightBarZ3::OnInitDialog()
{
    SLightbarDisplayPage::OnInitDialog();
    // The table's order follows the Entry enum, which OnKey compares m_focusIndex against.
    const SVLFocusEntry table[6] = {
        {&m_buttons[0], kLeftButton, SMsg::Key(MSG_BUTTONS, 18640)},
        {&m_buttons[1], kLeftCentreButton, SMsg::Key(MSG_BUTTONS, 18641)},
        {&m_buttons[2], kRightCentreButton, SMsg::Key(MSG_BUTTONS, 18643)},
        {&m_buttons[3], kRightButton, SMsg::Key(MSG_BUTTONS, 18642)},
        {&m_buttons[4], kArrowsButton, SMsg::Key(MSG_BUTTONS, 18645)},
        {&m_buttons[5], kDefaultButton, SMsg::Key(MSG_BUTTONS, 18648)},
    };
    SetFocusTable(table, 6);
    SetDialogFont({kLeftList, kLeftCentreList, kRightCentreList, kRightList, kThresholdList, kUnits, kArrowsState});
    for (CComboBox& list : m_lists) {
        // Index -1 sets the height of the selection field and 0 the height of the list items.
        list.SetItemHeight(-1, 35);
        list.SetItemHeight(0, 35);
    }
    StartPage(35);
    // The centre windows carry the steering arrows.
    Display_Arrows = 1;
    g_Lightbar.SetArrowsFlag(1);
    EnableItems({kArrowsButton, kArrowsState}, false);
    for (int i = 0; i < 4; ++i)
        FillKinds(m_lists[i], kWindows[i].centre);
    FillThresholds();
    SetDlgItemText(kHint, g_MsgTable.Get(MSG_PROMPT, 30500));
    Refresh();
    return true;
}

// Static because the settings are globals. Entries 5 and 6 get null, and callers dereference the
// result only for 1 to 4.
int32_t* DLightBarZ3::Setting(int entry)
{
    switch (entry) {
    case kLeftEntry: return &LbLeft;
    case kLeftCentreEntry: return &LbZ3LeftCenter;
    case kRightCentreEntry: return &LbZ3RightCenter;
    case kRightEntry: return &LbRight;
    default: return nullptr;
    }
}

CComboBox* DLightBarZ3::List(int entry)
{
    // kRightCentreEntry (3) gives m_lists[2]. kArrowsEntry or kDefaultEntry give null, so OnKey
    // goes on to its Default check.
    return entry >= kLeftEntry && entry <= kRightEntry ? &m_lists[entry - 1] : nullptr;
}

void DLightBarZ3::Refresh()
{
    // The stored kind doubles as the list index, so the selection always mirrors the global.
    for (int entry = kLeftEntry; entry <= kRightEntry; ++entry)
        m_lists[entry - 1].SetCurSel(*Setting(entry));
    RefreshShared(true);
    SetDlgItemText(kArrowsState, g_MsgTable.Get(MSG_MAIN, 1021));
    // The centre rows stay editable only while the arrows are off.
    EnableItems({kLeftCentreList, kRightCentreList, kLeftCentreButton, kRightCentreButton}, Display_Arrows == 0);
    UpdateData(false);
}

bool DLightBarZ3::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // Clicks and list changes act only under touch input; under the keypad, OnKey drives the
    // lists. Either way the notification is taken here and not passed to the base.
    const bool touch = theApp.InputMode == INPUT_TOUCH;
    for (int i = 0; i < 4; ++i) {
        if (code == BN_CLICKED && id == kWindows[i].button) {
            if (touch)
                DropList(m_lists[i]);
            return true;
        }
        if (code == CBN_SELCHANGE && id == kWindows[i].list) {
            if (touch) {
                *Setting(i + 1) = ChosenKind(m_lists[i]);
                Refresh();
            }
            return true;
        }
    }
    if (code == BN_CLICKED && id == kDefaultButton) {
        Defaults();
        return true;
    }
    if (code == LBN_SELCHANGE && id == kThresholdList) {
        if (touch)
            EditThresholdOnPad(m_thresholdList.GetCurSel());
        return true;
    }
    return SLightbarDisplayPage::OnCommand(wParam, lParam);
}

// Does nothing when there is no view or no keypad router.
void DLightBarZ3::ClosePopup()
{
    CVelmoraView* view = g_pView;
    if (CKeypadSup* router = view ? view->GetKeypadSup() : nullptr)
        router->ClosePopup();
}

int DLightBarZ3::OnKey(int key)
{
    // Outside editing, BACK or RIGHT opens the focused list for the keypad, or restores the
    // defaults on the Default entry. While editing, it closes the list again. On the arrows entry
    // it only refreshes.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (!IsEditing()) {
            if (CComboBox* list = List(m_focusIndex))
                OpenListForKeypad(*list);
            else if (m_focusIndex == kDefaultEntry)
                Defaults();
        } else if (CComboBox* list = List(m_focusIndex)) {
            CloseListForKeypad(*list);
        }
        Refresh();
        return 0;
    }
    // Outside editing the hint is restored and the key is returned unconsumed. While editing, the
    // focused list's setting steps and wraps within its row's kind count.
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        if (!IsEditing()) {
            SetDlgItemText(kHint, g_MsgTable.Get(MSG_PROMPT, 30500));
            return key;
        }
        if (int32_t* setting = Setting(m_focusIndex)) {
            const bool centre = m_focusIndex == kLeftCentreEntry || m_focusIndex == kRightCentreEntry;
            *setting = StepIndex(*setting, centre ? kCentreKindCount : kKindCount, key, kWrap);
        }
        Refresh();
        return 0;
    }
    if (IsKey(key, VK_LEFT))
        return 0;
    // Either popup result closes the popup and refreshes; only a cancel turns navigation back on.
    if (key == DFieldEditSup::kAccepted || key == DFieldEditSup::kCancelled) {
        ClosePopup();
        Refresh();
        if (key == DFieldEditSup::kCancelled)
            m_navigationOff = false;
        return 0;
    }
    return StandardKey(key);
}

// Saves the [Lightbar] settings before the lightbar is sent to display mode 2 and the page closes.
void DLightBarZ3::OnCancel()
{
    if (CVelmoraView* view = g_pView)
        view->SerializeLightbarSettings(false);
    g_Lightbar.Control(2, 2);
    SLightbarDisplayPage::OnCancel();
}
