/*
 * Builds the lightbar display setup page and turns touch and keypad input into changes of its
 * settings. The dialog layout is registered during static initialisation, DoDataExchange binds the
 * controls, and OnInitDialog builds the focus table, fills the lists and shows the first state.
 * The left and right display kinds live in LbLeft and LbRight, written from touch selections in
 * OnCommand or keypad steps in OnKey, and Refresh copies them back into the combo boxes. A
 * threshold row is chosen by m_row, where -1 means none, together with m_navigationOff and hint
 * 30520. An accepted number for that row is stored in the view's m_ledXTrack.
 */
#include "view/DLightBar.h"

#include "app/CVelmoraApp.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinGdi.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "view/CVelmoraView.h"
#include "view/ViewSettings.h"

namespace {

using D = DLightBar;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(D::kTemplate, "Light Bar Setup", true);
    constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kList = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    t.items.push_back({D::kLeftButton, "BUTTON", "Left Display", kShown, 6, 24, 96, 36});
    t.items.push_back({D::kLeftList, "COMBOBOX", "", kList, 106, 28, 132, 180});
    t.items.push_back({D::kRightButton, "BUTTON", "Right Display", kShown, 6, 66, 96, 36});
    t.items.push_back({D::kRightList, "COMBOBOX", "", kList, 106, 70, 132, 180});
    // Never shown: the display of the second controller channel.
    t.items.push_back({D::kControllerButton, "BUTTON", "Display\nController 1", WS_TABSTOP, 6, 108, 96, 36});
    t.items.push_back({D::kThresholdLabel, "BUTTON", "LED Cross Track\nDistance Sensitivity", kShown, 244, 24, 170,
                       36});
    t.items.push_back({D::kThresholdList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 244, 64,
                       116, 150});
    t.items.push_back({D::kUnits, "STATIC", "Feet", WS_VISIBLE | SS_LEFT, 364, 68, 52, 20});
    t.items.push_back({D::kDefaultButton, "BUTTON", "Default", kShown, 364, 178, 50, 34});
    t.items.push_back({D::kHint, "STATIC", "", WS_VISIBLE | SS_LEFT, 6, 150, 232, 40});
    return t;
}

// Built from Template() during static initialisation, before any page is constructed from
// kTemplate.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

// kRows goes to the base page; OpenPage then creates the window from the registered template.
DLightBar::DLightBar(CWnd* parent) : SLightbarDisplayPage(kTemplate, parent, kRows)
{
    OpenPage(kTemplate, parent);
}

void DLightBar::DoDataExchange(CDataExchange* dx)
{
    SLightbarDisplayPage::DoDataExchange(dx);
    // This order fixes the m_buttons indices that OnInitDialog relies on: index 2 is the
    // controller button and index 3 is the threshold label.
    const int ids[5] = {kLeftButton, kRightButton, kControllerButton, kThresholdLabel, kDefaultButton};
    for (int i = 0; i < 5; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kLeftList, m_leftList);
    DDX_Control(dx, kRightList, m_rightList);
    DDX_Control(dx, kThresholdList, m_thresholdList);
}

bool DLightBar::OnInitDialog()
{
    SLightbarDisplayPage::OnInitDialog();
    // The controller entry has no message key (0); the other four each name a button message.
    const SVLFocusEntry table[5] = {
        {&m_buttons[0], kLeftButton, SMsg::Key(MSG_BUTTONS, 18640)},
        {&m_buttons[1], kRightButton, SMsg::Key(MSG_BUTTONS, 18642)},
        {&m_buttons[2], kControllerButton, 0},
        {&m_buttons[3], kThresholdLabel, SMsg::Key(MSG_BUTTONS, 18646)},
        {&m_buttons[4], kDefaultButton, SMsg::Key(MSG_BUTTONS, 18648)},
    };
    SetFocusTable(table, 5);
    SetDialogFont({kLeftList, kRightList, kThresholdList, kUnits});
    // For a combo box, height -1 sets the selection field and 0 sets the list items, so both are
    // made 40.
    for (CComboBox* list : {&m_leftList, &m_rightList}) {
        list->SetItemHeight(-1, 40);
        list->SetItemHeight(0, 40);
    }
    StartPage(40);
    // The controller button stays disabled unless the flow controller is the dual kind.
    if (g_FlowControl.GetControllerKind() != FCK_DUAL_RIVULON)
        EnableItems({kControllerButton}, false);
    // The threshold "label" is a button, so it is given the face colour to read as plain text.
    m_buttons[3].SetBkColour(GetSysColor(COLOR_BTNFACE));
    FillKinds(m_leftList, false);
    FillKinds(m_rightList, false);
    FillThresholds();
    // 30500 is the hint for when no threshold row is chosen; 30520 is used while a row is chosen.
    SetHint(30500);
    Refresh();
    return true;
}

void DLightBar::SetHint(int number)
{
    // Any number other than 30520 shows prompt 30500.
    SetDlgItemText(kHint, number == 30520 ? g_MsgTable.Get(MSG_PROMPT, 30520) : g_MsgTable.Get(MSG_PROMPT, 30500));
}

void DLightBar::Refresh()
{
    // LbLeft and LbRight are used directly as list indices, so each kind's value must equal its
    // position in the list.
    m_leftList.SetCurSel(LbLeft);
    m_rightList.SetCurSel(LbRight);
    RefreshShared(false);
    UpdateData(false);
}

int32_t* DLightBar::Setting(int entry)
{
    // OnKey steps the setting through this pointer; entries other than left and right get null and
    // fall through to the threshold branch.
    return entry == kLeftEntry ? &LbLeft : entry == kRightEntry ? &LbRight : nullptr;
}

CComboBox* DLightBar::List(int entry)
{
    return entry == kLeftEntry ? &m_leftList : entry == kRightEntry ? &m_rightList : nullptr;
}

bool DLightBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // Outside touch mode, clicks and selection changes are swallowed here, and keypad input goes
    // through OnKey instead.
    const bool touch = theApp.InputMode == INPUT_TOUCH;
    if (code == BN_CLICKED) {
        switch (id) {
        case kLeftButton:
            if (touch)
                DropList(m_leftList);
            return true;
        case kRightButton:
            if (touch)
                DropList(m_rightList);
            return true;
        case kDefaultButton: Defaults(); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE && (id == kLeftList || id == kRightList)) {
        if (touch) {
            (id == kLeftList ? LbLeft : LbRight) = ChosenKind(id == kLeftList ? m_leftList : m_rightList);
            Refresh();
        }
        return true;
    } else if (code == LBN_SELCHANGE && id == kThresholdList) {
        if (touch)
            EditThresholdOnPad(m_thresholdList.GetCurSel());
        return true;
    }
    // Commands not handled above go to the base page.
    return SLightbarDisplayPage::OnCommand(wParam, lParam);
}

void DLightBar::CloseEdit()
{
    CVelmoraView* view = g_pView;
    // Nothing is closed if there is no view or no keypad router.
    if (CKeypadSup* router = view ? view->GetKeypadSup() : nullptr)
        router->ClosePopup();
}

int DLightBar::OnKey(int key)
{
    // BACK and RIGHT act as enter: when not editing they open the focused item, and when editing
    // they close a list or open the number popup for the chosen row.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (!IsEditing()) {
            if (CComboBox* list = List(m_focusIndex)) {
                OpenListForKeypad(*list);
            } else if (m_focusIndex == kThresholdEntry) {
                // Entering the threshold list chooses row 0, turns navigation off and shows hint
                // 30520, so UP and DOWN now move between rows.
                m_row = 0;
                m_navigationOff = true;
                m_thresholdList.SetCurSel(m_row);
                SetHint(30520);
            } else if (m_focusIndex == kDefaultEntry) {
                Defaults();
            }
        } else if (CComboBox* list = List(m_focusIndex)) {
            CloseListForKeypad(*list);
        } else if (m_focusIndex == kThresholdEntry && m_row >= 0) {
            NumberEntry entry = ThresholdEntry();
            // The title shows the row 1-based, so m_row 4 is titled with 5.
            entry.title = plat::Format(g_MsgTable.Get(MSG_LIGHTBAR, 8002), m_row + 1);
            OpenNumberEdit(entry, InMetres() ? "Meters" : "Feet");
        }
        // Every BACK or RIGHT path ends with a Refresh and reports the key as handled with 0.
        Refresh();
        return 0;
    }
    if (IsKey(key, VK_LEFT)) {
        if (m_focusIndex == kThresholdEntry) {
            // LEFT leaves the threshold list: no row is chosen, the list selection is cleared and
            // the default hint comes back.
            m_row = -1;
            m_thresholdList.SetCurSel(-1);
            SetHint(30500);
            m_navigationOff = false;
        }
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        if (!IsEditing()) {
            SetHint(30500);
            // When not editing, the key is returned so the caller can move focus.
            return key;
        }
        if (int32_t* setting = Setting(m_focusIndex)) {
            *setting = StepIndex(*setting, kKindCount, key, kWrap);
        } else if (m_focusIndex == kThresholdEntry) {
            // The row steps within kRows using StepIndex with kWrap, and the list selection
            // follows it.
            m_row = StepIndex(m_row, kRows, key, kWrap);
            m_thresholdList.SetCurSel(m_row);
        }
        Refresh();
        return 0;
    }
    if (key == DFieldEditSup::kAccepted) {
        DFieldEditSup* popup = GetFieldEdit();
        CVelmoraView* view = g_pView;
        if (!popup)
            return 0;
        // The row is bounds-checked before it indexes m_ledXTrack, and it is copied so the lambda
        // stores into a fixed row.
        if (m_focusIndex == kThresholdEntry && view && m_row >= 0 && m_row < kRows) {
            const int row = m_row;
            if (!AcceptNumberEdit(ThresholdEntry(), [&](double typed) {
                    // The typed value goes through FromShown before it is stored as a float.
                    view->m_ledXTrack[row] = static_cast<float>(FromShown(typed));
                }))
                return 0;  // refused: the popup stays open, emptied
            // The row stays chosen: the next SAVE types it again.
            m_navigationOff = true;
            // The list is filled again so it shows the value just stored.
            FillThresholds();
        } else {
            // Without a valid threshold row, acceptance only closes the popup.
            CloseEdit();
        }
        Refresh();
        return 0;
    }
    if (key == DFieldEditSup::kCancelled) {
        // Cancel closes the popup, clears any chosen threshold row and restores the default hint.
        CloseEdit();
        Refresh();
        m_navigationOff = false;
        if (m_focusIndex == kThresholdEntry) {
            m_row = -1;
            m_thresholdList.SetCurSel(-1);
            SetHint(30500);
        }
        return 0;
    }
    // Any other key goes to the shared key handling.
    return StandardKey(key);
}
