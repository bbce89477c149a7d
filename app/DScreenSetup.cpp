/*
 * Runs the main screen setup page. The display mode is the document's DisplayMode, and a non-zero
 * mode turns on the buttons' night mode and picks the button bitmaps. Orientation and motion live
 * in the view's display blocks and are written to the saved and working copies together. The
 * Displays and Language buttons leave for other screens through the menus. Touch selections arrive
 * as CBN_SELCHANGE; keypad users open a list and step the value with Up or Down, and each step is
 * applied at once and followed by Refresh.
 */
#include "app/DScreenSetup.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "platform/ui/Resources.h"
#include "ui/KeypadKey.h"
#include "view/CInfoView.h"
#include "view/CVelmoraView.h"

namespace {

constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
constexpr uint32_t kList = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DScreenSetup::kTemplate, "Screen Setup", true);
    t.items.push_back({DScreenSetup::kModeButton, "BUTTON", "Mode", kShown, 10, 26, 110, 34});
    t.items.push_back({DScreenSetup::kModeList, "COMBOBOX", "", kList, 130, 32, 110, 110});
    t.items.push_back({DScreenSetup::kDisplaysButton, "BUTTON", "Displays", kShown, 250, 26, 110, 34});
    t.items.push_back({DScreenSetup::kOrientationButton, "BUTTON", "Screen\nOrientation", kShown, 10, 66, 110, 34});
    t.items.push_back({DScreenSetup::kOrientationList, "COMBOBOX", "", kList, 130, 72, 170, 150});
    t.items.push_back({DScreenSetup::kMotionButton, "BUTTON", "Screen\nMotion", kShown, 10, 106, 110, 34});
    t.items.push_back({DScreenSetup::kMotionList, "COMBOBOX", "", kList, 130, 112, 220, 110});
    t.items.push_back({DScreenSetup::kLanguageButton, "BUTTON", "Select\nLanguage", kShown, 10, 146, 110, 34});
    t.items.push_back({DScreenSetup::kLanguageName, "STATIC", "", WS_VISIBLE | SS_LEFT, 130, 156, 200, 18});
    // A fixed label; its id 2000 is not used anywhere else on this page.
    t.items.push_back({2000, "STATIC", "Color Test:", WS_VISIBLE | SS_LEFT, 10, 190, 80, 16});
    t.items.push_back({DScreenSetup::kColorTest, "STATIC", "", WS_VISIBLE, 92, 186, 260, 24});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// Six bitmaps in two sets of three, each in setup, exit, back order. ShowModeBitmaps uses entries
// 3 to 5 when DisplayMode is 1, otherwise 0 to 2.
constexpr const char* kPictureNames[6] = {"SETUP2U", "EXITU", "BACKU", "SETUPNU", "EXITNU", "BACK2NU"};

}  // namespace

DScreenSetup::DScreenSetup(CWnd* parent) : SSetupPage(kTemplate, parent, kAdvancedScreen, MSG_SCREEN)
{
    OpenPage(kTemplate, parent);
}

void DScreenSetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    const int ids[5] = {kModeButton, kDisplaysButton, kOrientationButton, kMotionButton, kLanguageButton};
    for (int i = 0; i < 5; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kModeList, m_modeList);
    DDX_Control(dx, kOrientationList, m_orientationList);
    DDX_Control(dx, kMotionList, m_motionList);
}

bool DScreenSetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // The active document, the view and the info view are looked up before any list or value reads
    // g_pDoc or g_pView.
    RefreshActiveDoc();
    RefreshMapView();
    g_pInfoView = FindInfoView();
    m_modeList.ResetContent();
    // Mode list: index 0 stands for mode 0, and index 1 for any other mode.
    m_modeList.AddString(g_MsgTable.Get(MSG_SCREEN, 9211));
    m_modeList.AddString(g_MsgTable.Get(MSG_SCREEN, 9212));
    // The list index is the view's upMode (0 to 2); the motion list below maps likewise to
    // screenMotion (0 to 1).
    for (int n : {11412, 11414, 11416})
        m_orientationList.AddString(g_MsgTable.Get(MSG_DISPLAY, n));
    for (int n : {11432, 11434})
        m_motionList.AddString(g_MsgTable.Get(MSG_DISPLAY, n));
    for (CComboBox* list : {&m_modeList, &m_orientationList, &m_motionList})
        SetListHeights(*list, true);
    // Attaches m_colorTest to the template's colour test control.
    m_colorTest.SubclassDlgItem(kColorTest, this);
    for (int i = 0; i < 6; ++i)
        m_pictures[i].LoadBitmap(kPictureNames[i]);
    ShowModeBitmaps();
    const SVLFocusEntry table[5] = {
        {&m_buttons[0], kModeButton, SMsg::Key(MSG_BUTTONS, 18900)},
        {&m_buttons[1], kDisplaysButton, SMsg::Key(MSG_BUTTONS, 18902)},
        {&m_buttons[2], kOrientationButton, SMsg::Key(MSG_BUTTONS, 18904)},
        {&m_buttons[3], kMotionButton, SMsg::Key(MSG_BUTTONS, 18906)},
        {&m_buttons[4], kLanguageButton, SMsg::Key(MSG_BUTTONS, 18908)},
    };
    SetFocusTable(table, 5);
    SetDialogFont({kModeList, kOrientationList, kMotionList, kLanguageName});
    Refresh();
    return true;
}

int DScreenSetup::Orientation()
{
    CVelmoraView* view = g_pView;
    return view ? view->GetSavedBlock().upMode : 0;
}

int DScreenSetup::Motion()
{
    CVelmoraView* view = g_pView;
    return view ? view->GetSavedBlock().screenMotion : 0;
}

void DScreenSetup::SetOrientation(int upMode)
{
    if (CVelmoraView* view = g_pView)
        view->ChangeDisplayBlocks([&](CVelmoraView::DisplayBlock& saved, CVelmoraView::DisplayBlock& working) {
            saved.upMode = upMode;
            working.upMode = upMode;
        });
}

void DScreenSetup::SetMotion(int motion)
{
    if (CVelmoraView* view = g_pView)
        view->ChangeDisplayBlocks([&](CVelmoraView::DisplayBlock& saved, CVelmoraView::DisplayBlock& working) {
            saved.screenMotion = motion;
            working.screenMotion = motion;
        });
}

void DScreenSetup::Refresh()
{
    // Without a document, the mode counts as 0.
    const int mode = g_pDoc ? g_pDoc->DisplayMode.load() : 0;
    m_modeList.SetCurSel(mode == 0 ? 0 : 1);
    SVLButton::SetNightMode(mode != 0);
    m_orientationList.SetCurSel(Orientation());
    m_motionList.SetCurSel(Motion());
    SetDlgItemText(kLanguageName, theApp.m_language);
    UpdateData(false);
    // The view is redrawn so a changed mode, orientation or motion shows at once.
    if (CVelmoraView* view = g_pView)
        view->RequestRedraw();
}

void DScreenSetup::ShowModeBitmaps()
{
    const int base = g_pDoc && g_pDoc->DisplayMode == 1 ? 3 : 0;
    const int buttons[3] = {kSetupButton, kExitButton, kBackButton};
    for (int i = 0; i < 3; ++i)
        if (HWND button = ::GetDlgItem(m_hWnd, buttons[i]))
            ::SendMessage(button, BM_SETIMAGE, IMAGE_BITMAP,
                          reinterpret_cast<LPARAM>(m_pictures[base + i].m_hObject));
}

void DScreenSetup::SetMode(int mode)
{
    if (g_pDoc)
        g_pDoc->DisplayMode = mode;
    SVLButton::SetNightMode(mode != 0);
    ShowModeBitmaps();
}

void DScreenSetup::CloseLists()
{
    for (CComboBox* list : {&m_modeList, &m_orientationList, &m_motionList})
        list->ShowDropDown(false);
    m_navigationOff = false;
}

bool DScreenSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kModeButton: DropList(m_modeList); return true;
        case kDisplaysButton: g_Menus.GoToScreen(kDisplaysScreen); return true;
        case kOrientationButton: DropList(m_orientationList); return true;
        case kMotionButton: DropList(m_motionList); return true;
        case kLanguageButton: g_Menus.GoToScreen(kLanguageScreen); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE) {
        // Selection changes in other input modes are ignored; the keypad changes values with Up
        // and Down in OnKey.
        if (theApp.InputMode != INPUT_TOUCH)
            return true;
        if (id == kModeList) {
            const int mode = m_modeList.GetCurSel() == 0 ? 0 : 1;
            SetMode(mode);
            // The info view and this page are repainted at once so their colours follow the new
            // mode.
            if (CInfoView* info = g_pInfoView) {
                info->Invalidate();
                info->UpdateWindow();
            }
            UpdateData(false);
            Invalidate();
            UpdateWindow();
        } else if (id == kOrientationList) {
            const int index = m_orientationList.GetCurSel();
            // A selection of -1 changes nothing.
            if (index >= 0)
                SetOrientation(index);
            UpdateData(false);
        } else if (id == kMotionList) {
            const int index = m_motionList.GetCurSel();
            if (index >= 0)
                SetMotion(index);
            UpdateData(false);
        }
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DScreenSetup::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        // A second Back or Right closes the open list and shows the stored values.
        if (m_navigationOff) {
            CloseLists();
            Refresh();
            return 0;
        }
        switch (m_focusIndex) {
        case kModeEntry: OpenListForKeypad(m_modeList); break;
        case kDisplaysEntry: g_Menus.GoToScreen(kDisplaysScreen); break;
        case kOrientationEntry: OpenListForKeypad(m_orientationList); break;
        case kMotionEntry: OpenListForKeypad(m_motionList); break;
        case kLanguageEntry: g_Menus.GoToScreen(kLanguageScreen); break;
        default: break;
        }
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        if (!m_navigationOff)
            return key;
        switch (m_focusIndex) {
        // Toggles 0 to 1 and any other value to 0. Without a document the result is 0, which only
        // turns night mode off.
        case kModeEntry: SetMode(g_pDoc && g_pDoc->DisplayMode == 0 ? 1 : 0); break;
        case kOrientationEntry: SetOrientation(StepIndex(Orientation(), 3, key, kWrap)); break;
        // Cycles 0 to 1 and back whichever arrow is pressed; a stored value of 1 or more goes to
        // 0.
        case kMotionEntry: SetMotion(Motion() + 1 >= 2 ? 0 : Motion() + 1); break;
        default: break;
        }
        Refresh();
        return 0;
    }
    return StandardKey(key);
}
