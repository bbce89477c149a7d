/*
 * Runs the lightbar's advanced setup page. Each toggle flips a global [Lightbar] setting, acts at
 * once on g_Lightbar or the main frame, and then calls Refresh. Refresh rebuilds all five state
 * texts and the factor from the globals, so the page keeps no copy of them; its only own state is
 * the heading row being chosen, m_row. The heading list shows the view's m_ledHdgAng, with
 * HeadingRows setting the count from theApp.LB_Type. Touch reaches the pad editors through
 * OnCommand. With the keypad, OnKey first lets the pilot pick a heading row with navigation off,
 * then opens a popup; its kAccepted result is written back by AcceptTyped.
 */
#include "view/DLightbarAdv.h"

#include <cmath>

#include "app/CMainFrame.h"
#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinGdi.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "ui/TimedMessage.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

using D = DLightbarAdv;

// The bar numbers that g_Lightbar's solid-bar calls take for the upper and the lower bar.
constexpr int kUpperBar = 4;
constexpr int kLowerBar = 5;
// How long ShowVersion's timed message stays up.
constexpr uint32_t kVersionMessageMs = 4000;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(D::kTemplate, "Lightbar Setup Advanced", false);
    // The base lays the title out as a static with id -1. It is found by its text and given
    // kTitle, so OnInitDialog can rename it per model. The text here must match the string passed
    // to Layout, or the title keeps id -1.
    for (plat::DialogItemTemplate& item : t.items)
        if (item.id == -1 && item.text == "Lightbar Setup Advanced")
            item.id = D::kTitle;
    constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kState = WS_VISIBLE | SS_LEFT;
    const struct {
        int button;
        const char* text;
        int state;
    } rows[4] = {{D::kUpperButton, "Upper Bar\nSolid", D::kUpperState},
                 {D::kLowerButton, "Lower Bar Solid", D::kLowerState},
                 {D::kDesenseButton, "Non-Swath\nDesensitize", D::kDesenseState},
                 {D::kVirtualButton, "Virtual Lightbar", D::kVirtualState}};
    // Rows stand 38 units apart from y 24: upper 24, lower 62, desensitize 100, virtual 138, and
    // the factor row follows at 176.
    int y = 24;
    for (const auto& row : rows) {
        t.items.push_back({row.button, "BUTTON", row.text, kShown, 6, y, 104, 34});
        t.items.push_back({row.state, "STATIC", "", kState, 114, y + 8, 70, 20});
        y += 38;
    }
    t.items.push_back({D::kFactorButton, "BUTTON", "Desensitize\nFactor", kShown, 6, y, 104, 34});
    // Read-only, so the factor changes only through the pad or the keypad's popup.
    t.items.push_back({D::kFactorValue, "EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_READONLY | ES_RIGHT, 114, y + 4, 44,
                       26});
    // A button used as the heading list's label: it still gets a focus entry for the keypad, and
    // its background is set to the button face colour.
    t.items.push_back({D::kHeadingLabel, "BUTTON", "LED Heading\nAngle Sensitivity", kShown, 188, 24, 136, 34});
    t.items.push_back({D::kDegrees, "STATIC", "Degrees", kState, 330, 32, 84, 20});
    t.items.push_back({D::kHeadingList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 188, 62, 136,
                       148});
    t.items.push_back({D::kCentreButton, "BUTTON", "Center LEDs always ON", kShown, 330, 62, 84, 34});
    t.items.push_back({D::kCentreState, "STATIC", "", kState, 336, 98, 76, 20});
    t.items.push_back({D::kDefaultButton, "BUTTON", "Default", kShown, 330, 122, 84, 32});
    t.items.push_back({D::kVersionButton, "BUTTON", "Display Z3\nVersion", kShown, 330, 160, 84, 36});
    t.items.push_back({D::kHint, "STATIC", "", WS_VISIBLE | SS_CENTER, 6, 214, 408, 20});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// Any nonzero value counts as on.
std::string YesNo(uint8_t on)
{
    return on ? g_MsgTable.Get(MSG_MAIN, 1001) : g_MsgTable.Get(MSG_MAIN, 1002);
}

}  // namespace

DLightbarAdv::DLightbarAdv(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_LIGHTBAR)
{
    SetFieldButtons({{kFactorValue, kFactorButton}});
    OpenPage(kTemplate, parent);
}

void DLightbarAdv::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    const int ids[9] = {kUpperButton, kLowerButton, kDesenseButton, kVirtualButton, kFactorButton,
                        kHeadingLabel, kCentreButton, kDefaultButton, kVersionButton};
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kHeadingList, m_headingList);
}

// Any LB_Type other than 0 or 1 gives 0 rows. The list then stays empty, and heading edits and row
// choice are refused.
int DLightbarAdv::HeadingRows()
{
    if (theApp.LB_Type == 0)
        return 15;
    if (theApp.LB_Type == 1)
        return CVelmoraView::kLedHdgAngCount;
    return 0;
}

bool DLightbarAdv::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // Refreshed before the focus table and fonts are set, so the state texts are already filled.
    Refresh();
    const SVLFocusEntry table[9] = {
        {&m_buttons[0], kUpperButton, SMsg::Key(MSG_BUTTONS, 18660)},
        {&m_buttons[1], kLowerButton, SMsg::Key(MSG_BUTTONS, 18662)},
        {&m_buttons[2], kDesenseButton, SMsg::Key(MSG_BUTTONS, 18664)},
        {&m_buttons[3], kVirtualButton, SMsg::Key(MSG_BUTTONS, 18665)},
        {&m_buttons[4], kFactorButton, SMsg::Key(MSG_BUTTONS, 18666)},
        {&m_buttons[5], kHeadingLabel, SMsg::Key(MSG_BUTTONS, 18668)},
        {&m_buttons[6], kCentreButton, SMsg::Key(MSG_BUTTONS, 18669)},
        {&m_buttons[7], kDefaultButton, SMsg::Key(MSG_BUTTONS, 18670)},
        {&m_buttons[8], kVersionButton, SMsg::Key(MSG_BUTTONS, 19103)},
    };
    SetFocusTable(table, 9);
    SetDialogFont({kUpperState, kLowerState, kDesenseState, kFactorValue, kHeadingList, kDegrees, kBackButton,
                   kExitButton, kVirtualState, kCentreState});
    // An 18-high bold Arial font, used only for the hint.
    m_hintFont.CreateFont(18, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* hint = GetDlgItem(kHint))
        hint->SetFont(&m_hintFont);
    std::string caption;
    // Only the two known models get a caption; any other LB_Type keeps the template's title. The
    // Ostra also hides the version button.
    if (theApp.LB_Type == 1) {
        caption = "Z3 Lightbar Advanced Setup";
    } else if (theApp.LB_Type == 0) {
        caption = "Ostra Lightbar Advanced Setup";
        ShowItems({kVersionButton}, false);
    }
    if (!caption.empty()) {
        SetWindowText(caption);
        SetDlgItemText(kTitle, caption);
    }
    m_headingList.SetItemHeight(0, 40);
    FillHeadingList();
    m_buttons[5].SetBkColour(GetSysColor(COLOR_BTNFACE));
    SetHint(30522);
    return true;
}

void DLightbarAdv::FillHeadingList()
{
    CVelmoraView* view = g_pView;
    m_headingList.ResetContent();
    // Without a view the list stays empty. Rows are numbered from 1, and the angle shows one
    // decimal: row 0 at 2.5 degrees reads " 1     2.5".
    for (int i = 0; view && i < HeadingRows(); ++i)
        m_headingList.AddString(plat::Format("%2d  %6.1f", i + 1, static_cast<double>(view->m_ledHdgAng[i].load())));
    // Keeps the row being edited highlighted; outside editing nothing is selected.
    m_headingList.SetCurSel(IsEditing() ? m_row : -1);
}

void DLightbarAdv::SetHint(int number)
{
    // Only 30520 shows its own prompt; any other number shows 30522.
    SetDlgItemText(kHint, number == 30520 ? g_MsgTable.Get(MSG_PROMPT, 30520) : g_MsgTable.Get(MSG_PROMPT, 30522));
}

void DLightbarAdv::Refresh()
{
    m_states[0] = YesNo(LB_Upper_Bar_Solid);
    m_states[1] = YesNo(LB_Lower_Bar_Solid);
    // Desensitize and virtual use a different message pair from the yes/no of the other three
    // states.
    m_states[2] = LB_Desense_Factor ? g_MsgTable.Get(MSG_MAIN, 1005) : g_MsgTable.Get(MSG_MAIN, 1006);
    m_states[3] = LB_VBL ? g_MsgTable.Get(MSG_MAIN, 1005) : g_MsgTable.Get(MSG_MAIN, 1006);
    m_states[4] = YesNo(LB_Center_LEDS);
    const int ids[5] = {kUpperState, kLowerState, kDesenseState, kVirtualState, kCentreState};
    for (int i = 0; i < 5; ++i)
        SetDlgItemText(ids[i], m_states[i]);
    // The factor field is enabled only while desensitize is on.
    EnableItems({kFactorValue}, LB_Desense_Factor != 0);
    SetDlgItemText(kFactorValue, plat::Format("%2d", LB_Desense_Value));
    UpdateData(false);
}

void DLightbarAdv::ToggleBar(bool upper)
{
    // Bound by reference, so the toggle writes the global itself, and Refresh reads it back.
    uint8_t& solid = upper ? LB_Upper_Bar_Solid : LB_Lower_Bar_Solid;
    solid = solid ? 0 : 1;
    const int bar = upper ? kUpperBar : kLowerBar;
    if (solid)
        g_Lightbar.SetBarSolid(bar, true);
    else
        g_Lightbar.ClearBarSolid(bar, true);
    Refresh();
}

void DLightbarAdv::ToggleDesense()
{
    LB_Desense_Factor = LB_Desense_Factor ? 0 : 1;
    EnableItems({kFactorValue}, LB_Desense_Factor != 0);
    Refresh();
}

void DLightbarAdv::ToggleVirtual()
{
    LB_VBL = LB_VBL ? 0 : 1;
    // If the main window is not a CMainFrame, the setting still toggles but no window opens or
    // closes. The self test is cleared whenever the lightbar turns on.
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (LB_VBL) {
        if (frame)
            frame->ShowVirtualLightbar();
        g_Lightbar.ClearSelfTest();
    } else if (frame) {
        frame->CloseVirtualLightbar();
    }
    Refresh();
}

void DLightbarAdv::ToggleCentre()
{
    LB_Center_LEDS = LB_Center_LEDS ? 0 : 1;
    // Sends 7 when the centre LEDs turn on and 8 when they turn off.
    g_Lightbar.SendZ3Update(LB_Center_LEDS ? 7 : 8);
    Refresh();
}

void DLightbarAdv::Defaults()
{
    // Restores only the heading thresholds; the toggles and the factor stay as they are.
    if (CVelmoraView* view = g_pView)
        view->ResetLedHdgAngDefaults();
    FillHeadingList();
}

void DLightbarAdv::ShowVersion()
{
    // Uses the day/night message colour entries 2 and 3 for the text and background.
    ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 31710), PickDayNightEntry(MessageColours, 2),
                     PickDayNightEntry(MessageColours, 3), kVersionMessageMs, false);
    g_Lightbar.Control(3, 20);
}

SSetupPage::NumberEntry DLightbarAdv::FactorEntry()
{
    // Accepts values from kMinFactor to kMaxFactor, 1 to 99.
    return {g_MsgTable.Get(MSG_LIGHTBAR, 8005), "", 2, 0, kMinFactor, kMaxFactor};
}

SSetupPage::NumberEntry DLightbarAdv::HeadingEntry()
{
    // Accepts values from 0 to kMaxHeading, 180 degrees.
    return {g_MsgTable.Get(MSG_LIGHTBAR, 8007), "", 2, 1, 0.0, kMaxHeading};
}

void DLightbarAdv::EditFactorOnPad()
{
    double typed = 0.0;
    // Truncated to a whole percent: a typed 42.7 is stored as 42. The bounds keep it within 1 to
    // 99.
    if (EditOnPad(FactorEntry(), LB_Desense_Value, true, typed))
        LB_Desense_Value = static_cast<int32_t>(std::floor(typed));
    Refresh();
}

void DLightbarAdv::EditHeadingOnPad(int row)
{
    CVelmoraView* view = g_pView;
    // A row of -1 (no selection) or a row past the list's end is ignored.
    if (!view || row < 0 || row >= HeadingRows())
        return;
    double typed = 0.0;
    if (EditOnPad(HeadingEntry(), view->m_ledHdgAng[row], false, typed)) {
        view->m_ledHdgAng[row] = static_cast<float>(typed);
        FillHeadingList();
    }
}

void DLightbarAdv::OnBack()
{
    // The focus entry is cleared before the base leaves the page; OnExit does the same.
    m_focusIndex = 0;
    SSetupPage::OnBack();
}

void DLightbarAdv::OnExit()
{
    m_focusIndex = 0;
    SSetupPage::OnExit();
}

void DLightbarAdv::OnCancel()
{
    if (CVelmoraView* view = g_pView)
        view->SerializeLightbarSettings(false);
    // Resets the lightbar by model: the Z3 goes to display mode 2 and the Ostra has all displays
    // cleared. Other models only have their settings saved.
    if (theApp.LB_Type == 1)
        g_Lightbar.Control(2, 2);
    else if (theApp.LB_Type == 0)
        g_Lightbar.ClearAllDisplays(false);
    SSetupPage::OnCancel();
}

bool DLightbarAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // Buttons not listed here, such as the heading label, fall through to the base.
    if (code == BN_CLICKED) {
        switch (id) {
        case kUpperButton: ToggleBar(true); return true;
        case kLowerButton: ToggleBar(false); return true;
        case kDesenseButton: ToggleDesense(); return true;
        case kFactorButton: EditFactorOnPad(); return true;
        case kDefaultButton: Defaults(); return true;
        case kVirtualButton: ToggleVirtual(); return true;
        case kVersionButton: ShowVersion(); return true;
        case kCentreButton: ToggleCentre(); return true;
        default: break;
        }
    } else if (code == LBN_SELCHANGE && id == kHeadingList) {
        EditHeadingOnPad(m_headingList.GetCurSel());
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DLightbarAdv::AcceptTyped()
{
    CVelmoraView* view = g_pView;
    // With no field edit open, there is nothing to take.
    if (!GetFieldEdit())
        return;
    if (m_focusIndex == kFactorEntry) {
        AcceptNumberEdit(FactorEntry(), [](double typed) { LB_Desense_Value = static_cast<int32_t>(std::floor(typed)); });
        return;
    }
    // The row is copied before the lambda captures it, so the value goes to the row chosen when
    // the popup opened.
    if (m_focusIndex == kHeadingEntry && view && m_row >= 0 && m_row < HeadingRows()) {
        const int row = m_row;
        if (AcceptNumberEdit(HeadingEntry(), [&](double typed) { view->m_ledHdgAng[row] = static_cast<float>(typed); })) {
            // The popup goes; the row stays chosen for the next one.
            m_navigationOff = true;
            FillHeadingList();
            Refresh();
        }
        return;
    }
    // Any other focus entry only ends the edit.
    EndFieldEdit();
}

int DLightbarAdv::OnKey(int key)
{
    // Outside editing, BACK or RIGHT toggles the setting or opens the factor popup. On the heading
    // list it enters row choice: navigation off, row 0 selected, hint 30520. During row choice it
    // opens the popup for the chosen row; on the factor it turns navigation back on.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (!IsEditing()) {
            switch (m_focusIndex) {
            case kUpperEntry: ToggleBar(true); break;
            case kLowerEntry: ToggleBar(false); break;
            case kDesenseEntry: ToggleDesense(); break;
            case kFactorEntry:
                OpenNumberEdit(FactorEntry());
                break;
            case kHeadingEntry:
                if (HeadingRows() > 0) {
                    m_navigationOff = true;
                    m_row = 0;
                    m_headingList.SetCurSel(m_row);
                    SetHint(30520);
                }
                break;
            case kDefaultEntry: Defaults(); break;
            default: break;
            }
        } else if (m_focusIndex == kHeadingEntry) {
            NumberEntry entry = HeadingEntry();
            // The popup's title carries the row number from 1, so m_row 4 reads as row 5.
            entry.title = plat::Format(g_MsgTable.Get(MSG_LIGHTBAR, 8010), m_row + 1);
            OpenNumberEdit(entry, "\xC2\xB0");
        } else if (m_focusIndex == kFactorEntry) {
            m_navigationOff = false;
        }
        return 0;
    }
    // On the heading list, LEFT leaves row choice: no row, the normal hint, navigation on.
    // Elsewhere LEFT is consumed with no effect.
    if (IsKey(key, VK_LEFT)) {
        if (m_focusIndex == kHeadingEntry) {
            m_row = -1;
            m_headingList.SetCurSel(-1);
            SetHint(30522);
            m_navigationOff = false;
        }
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        if (!IsEditing()) {
            SetHint(30522);
            return key;
        }
        if (m_focusIndex == kHeadingEntry) {
            // Steps the chosen row and wraps at either end of HeadingRows.
            m_row = StepIndex(m_row, HeadingRows(), key, kWrap);
            m_headingList.SetCurSel(m_row);
        }
        Refresh();
        return 0;
    }
    // A refused entry stays in the open popup: passed on, the map's own field edit would take it.
    if (key == DFieldEditSup::kAccepted) {
        AcceptTyped();
        return 0;
    }
    if (key == DFieldEditSup::kCancelled) {
        // A cancelled threshold goes back to choosing a row.
        CVelmoraView* view = g_pView;
        if (CKeypadSup* router = view ? view->GetKeypadSup() : nullptr)
            router->ClosePopup();
        if (m_focusIndex != kHeadingEntry)
            m_navigationOff = false;
        Refresh();
        return 0;
    }
    // F1 is returned unconsumed, not passed to StandardKey.
    if (IsKey(key, VK_F1))
        return key;
    return StandardKey(key);
}
