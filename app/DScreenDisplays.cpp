/*
 * Runs the screen displays page: five button and list pairs, one per view data field, each list
 * holding every data-field kind in index order. Refresh copies the view's Disp_Field values into
 * the lists and recomputes the view's distance flags. A touch selection or a keypad arrow step
 * writes Disp_Field and then calls Refresh. Touch users pick from a dropped list; keypad users
 * open a list with Back or Right, step with Up or Down, and close it with Back or Right again.
 */
#include "app/DScreenDisplays.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"
#include "view/CVelmoraView.h"
#include "view/DataFieldKind.h"

namespace {

// Written to the menus' m_nScreen when the page starts.
constexpr int kScreen = 7;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DScreenDisplays::kTemplate, "Screen Displays", false);
    const char* captions[DScreenDisplays::kFieldCount] = {"Left\nDisplay", "Right\nDisplay", "Field 1", "Field 2",
                                                          "Field 3"};
    // Rows start at y 26 and step by 38, so the fifth row starts at 178; the list height of 190 is
    // its dropped extent.
    int y = 26;
    for (int i = 0; i < DScreenDisplays::kFieldCount; ++i) {
        t.items.push_back({DScreenDisplays::kButtons[i], "BUTTON", captions[i], WS_VISIBLE | WS_TABSTOP, 10, y, 110, 34});
        t.items.push_back({DScreenDisplays::kLists[i], "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL,
                           130, y + 6, 220, 190});
        y += 38;
    }
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DScreenDisplays::DScreenDisplays(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

void DScreenDisplays::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    for (int i = 0; i < kFieldCount; ++i) {
        DDX_Control(dx, kButtons[i], m_buttons[i]);
        DDX_Control(dx, kLists[i], m_lists[i]);
    }
}

bool DScreenDisplays::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    g_Menus.m_nScreen = kScreen;
    const SVLFocusEntry table[kFieldCount] = {
        {&m_buttons[0], kButtons[0], SMsg::Key(MSG_BUTTONS, 18940)},
        {&m_buttons[1], kButtons[1], SMsg::Key(MSG_BUTTONS, 18942)},
        {&m_buttons[2], kButtons[2], SMsg::Key(MSG_BUTTONS, 18944)},
        {&m_buttons[3], kButtons[3], SMsg::Key(MSG_BUTTONS, 18946)},
        {&m_buttons[4], kButtons[4], SMsg::Key(MSG_BUTTONS, 18948)},
    };
    SetFocusTable(table, kFieldCount);
    for (CComboBox& list : m_lists) {
        list.ResetContent();
        // The item index equals the kind number, so SetCurSel(kind) and GetCurSel map directly.
        for (int kind = 0; kind < kKindCount; ++kind)
            list.AddString(CVelmoraView::GetFieldKindText(kind));
        SetListHeights(list, true);
        list.SetFont(&theApp.g_DialogFont);
    }
    Refresh();
    return true;
}

void DScreenDisplays::Refresh()
{
    CVelmoraView* view = g_pView;
    if (!view)
        return;
    for (int i = 0; i < kFieldCount; ++i) {
        const int kind = view->Disp_Field[i];
        // A kind outside the list, such as a negative one, shows no selection (-1).
        m_lists[i].SetCurSel(kind >= 0 && kind < m_lists[i].GetCount() ? kind : -1);
    }
    // Recomputed after every change, so a distance dropped from every field clears its flag.
    view->m_showDist2AB = view->IsFieldKindInUse(DFK_DIST2AB, LFK_NULL);
    view->m_showDist2A = view->IsFieldKindInUse(DFK_DIST2A, LFK_NULL);
    view->m_showDist2B = view->IsFieldKindInUse(DFK_DIST2B, LFK_NULL);
    view->m_showDist2Spray = view->IsFieldKindInUse(DFK_DIST2SPRAY, LFK_NULL);
    UpdateData(false);
}

void DScreenDisplays::CloseLists()
{
    for (CComboBox& list : m_lists)
        list.ShowDropDown(false);
    // While set, Up and Down step the focused field. Clearing it hands those keys back to the
    // caller.
    m_navigationOff = false;
}

bool DScreenDisplays::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    for (int i = 0; i < kFieldCount; ++i) {
        if (code == BN_CLICKED && id == kButtons[i]) {
            DropList(m_lists[i]);
            return true;
        }
        if (code == CBN_SELCHANGE && id == kLists[i]) {
            CVelmoraView* view = g_pView;
            // Selection changes in other input modes are ignored, because the keypad path writes
            // the field itself in OnKey.
            if (theApp.InputMode == INPUT_TOUCH && view) {
                const int kind = m_lists[i].GetCurSel();
                // A selection of -1 falls back to kind 0.
                view->Disp_Field[i] = kind >= 0 && kind < kKindCount ? kind : 0;
                Refresh();
            }
            return true;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DScreenDisplays::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_navigationOff) {
            CloseLists();
            Refresh();
        } else if (m_focusIndex >= 1 && m_focusIndex <= kFieldCount) {
            // Focus entries are 1-based, so entry 1 opens list 0.
            OpenListForKeypad(m_lists[m_focusIndex - 1]);
        }
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        if (!m_navigationOff)
            return key;
        CVelmoraView* view = g_pView;
        if (view && m_focusIndex >= 1 && m_focusIndex <= kFieldCount) {
            int& field = view->Disp_Field[m_focusIndex - 1];
            // Steps through the 49 kinds, wrapping at both ends.
            field = StepIndex(field, kKindCount, key, kWrap);
        }
        Refresh();
        return 0;
    }
    return StandardKey(key);
}
