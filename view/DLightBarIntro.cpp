/*
 * Runs the lightbar selection page: choosing the model, the Z3 dimming level, the double-spray
 * warning mode, and buttons that lead to further screens or send lightbar commands. Choosing a
 * model writes theApp.LB_Type and LB_DIM from kModels, resets the lightbar I/O, saves and then
 * re-runs ApplyVisibility. The dimming level m_dimming is stepped by UP/DOWN or typed on a number
 * popup, and each change is copied to Z3_Intensity. Refresh sends the level to the lightbar only
 * on a Z3 and only when it differs from m_lastSent. The warning mode is kept in the document's
 * spray object, and cancelling reloads settings and resets the lightbar.
 */
#include "view/DLightBarIntro.h"

#include <cmath>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/Resources.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"
#include "ui/Prompts.h"
#include "view/CLightbar.h"
#include "view/CPPIO.h"
#include "view/CVelmoraView.h"
#include "view/ViewSettings.h"

namespace {

using D = DLightBarIntro;

// Screen numbers passed to g_Menus.GoToScreen by the edge button and by GoSetup.
constexpr int kEdgeScreen = 38;
constexpr int kOstraScreen = 35;
constexpr int kZ3Screen = 36;

// The models offered, in list order.
struct Model {
    const char* name;
    int type;
    int dim;
};
// List positions must agree with ModelEntry: type 0 is entry 0, type 1 without DIM is 1, and type
// 1 with DIM is 2.
constexpr Model kModels[3] = {{" Ostra Lightbar ", 0, 0}, {" Z3 Lightbar ", 1, 0}, {" Z3 Lightbar with DIM", 1, 1}};

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(D::kTemplate, "Light Bar Selection", true);
    constexpr uint32_t kShown = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kList = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    t.items.push_back({D::kSelectButton, "BUTTON", "Select LighBar", kShown, 8, 24, 100, 36});
    t.items.push_back({D::kModelList, "COMBOBOX", "", kList, 114, 28, 222, 130});
    t.items.push_back({D::kEdgeButton, "BUTTON", "Edge Warning", kShown, 342, 24, 72, 36});
    t.items.push_back({D::kDimmingGroup, "BUTTON", " Select LightBar Dimming ", WS_VISIBLE | BS_GROUPBOX, 4, 64, 412,
                       96});
    t.items.push_back({D::kUpButton, "BUTTON", "UP", kShown, 12, 84, 64, 32});
    t.items.push_back({D::kDownButton, "BUTTON", "DOWN", kShown, 82, 84, 64, 32});
    t.items.push_back({D::kDimmingButton, "BUTTON", "Dimming Value", kShown, 152, 84, 100, 32});
    t.items.push_back({D::kDimmingValue, "EDIT", "", WS_VISIBLE | ES_READONLY | ES_CENTER, 258, 82, 70, 38});
    t.items.push_back({D::kExternalButton, "BUTTON", "Return Control to\nExternal L/B Dimmer", kShown, 12, 120, 200,
                       34});
    t.items.push_back({D::kWarningButton, "BUTTON", "Double Spray Warning", kShown, 8, 166, 100, 36});
    t.items.push_back({D::kWarningList, "COMBOBOX", "", kList, 114, 170, 222, 160});
    t.items.push_back({D::kTestButton, "BUTTON", "Z3 Test", kShown, 342, 166, 72, 36});
    // Never shown: the countdown distance the Z3 once offered.
    t.items.push_back({D::kCountdownButton, "BUTTON", "Z3 Countdown\nApproach Distance", WS_DISABLED, 220, 120, 110,
                       34});
    // The countdown value is created disabled as well, so neither countdown control takes input.
    t.items.push_back({D::kCountdownValue, "EDIT", "", WS_DISABLED | ES_READONLY, 334, 124, 60, 28});
    return t;
}

// Built from Template() during static initialisation, before any page is constructed from
// kTemplate.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DLightBarIntro::DLightBarIntro(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, MSG_LIGHTBAR)
{
    SetFieldButtons({{kDimmingValue, kDimmingButton}});
    OpenPage(kTemplate, parent);
}

void DLightBarIntro::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // This order fixes the m_buttons indices used by the focus table in OnInitDialog.
    const int ids[9] = {kSelectButton, kUpButton,   kDownButton, kDimmingButton, kWarningButton,
                        kEdgeButton,   kCountdownButton, kTestButton, kExternalButton};
    for (int i = 0; i < 9; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kModelList, m_modelList);
    DDX_Control(dx, kWarningList, m_warningList);
}

bool DLightBarIntro::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[9] = {
        {&m_buttons[0], kSelectButton, SMsg::Key(MSG_BUTTONS, 19114)},
        {&m_buttons[1], kUpButton, SMsg::Key(MSG_BUTTONS, 19100)},
        {&m_buttons[2], kDownButton, SMsg::Key(MSG_BUTTONS, 19102)},
        {&m_buttons[3], kDimmingButton, SMsg::Key(MSG_BUTTONS, 19104)},
        {&m_buttons[4], kWarningButton, SMsg::Key(MSG_BUTTONS, 19110)},
        {&m_buttons[5], kEdgeButton, SMsg::Key(MSG_BUTTONS, 19112)},
        {&m_buttons[6], kCountdownButton, SMsg::Key(MSG_BUTTONS, 19101)},
        {&m_buttons[7], kTestButton, SMsg::Key(MSG_BUTTONS, 19107)},
        {&m_buttons[8], kExternalButton, SMsg::Key(MSG_BUTTONS, 19105)},
    };
    SetFocusTable(table, 9);
    // The fonts are kept as members because the controls keep using them after this call returns.
    m_groupFont.CreateFont(18, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_editFont.CreateFont(30, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_listFont.CreateFont(22, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* group = GetDlgItem(kDimmingGroup))
        group->SetFont(&m_groupFont);
    for (int id : {kDimmingValue, kCountdownValue})
        if (CWnd* edit = GetDlgItem(id))
            edit->SetFont(&m_editFont);
    for (CComboBox* list : {&m_modelList, &m_warningList}) {
        list->SetFont(&m_listFont);
        // For a combo box, height -1 sets the selection field and 0 sets the list items.
        list->SetItemHeight(-1, 30);
        list->SetItemHeight(0, 30);
    }
    SetDlgItemText(kDimmingGroup, " Select LightBar Dimming, EMERGENCY only... ");
    m_model = theApp.LB_Type;
    m_dimming = Z3_Intensity;
    // Setting m_lastSent to the current level keeps the first Refresh from sending an unchanged
    // level.
    m_lastSent = Z3_Intensity;
    m_dimmingText = plat::Format("%d", m_dimming);
    ApplyVisibility();
    FillLists();
    Refresh();
    return true;
}

int DLightBarIntro::ModelEntry()
{
    // Any other type gives -1, which leaves the model list with no selection.
    if (theApp.LB_Type == 0)
        return 0;
    if (theApp.LB_Type == 1)
        return theApp.LB_DIM ? 2 : 1;
    return -1;
}

void DLightBarIntro::FillLists()
{
    m_modelList.ResetContent();
    for (const Model& model : kModels)
        m_modelList.AddString(model.name);
    m_modelList.SetCurSel(ModelEntry());
    m_warningList.ResetContent();
    // The list holds the modes from DSW_BOTH to DSW_OFF in order; Refresh and OnCommand use the
    // list index directly as the mode value.
    for (int mode = DSW_BOTH; mode <= DSW_OFF; ++mode)
        m_warningList.AddString(CSpray::kWarningNames[mode]);
}

void DLightBarIntro::ApplyVisibility()
{
    const bool z3 = m_model == 1;
    // An unknown model type leaves visibility as it is.
    if (!z3 && m_model != 0)
        return;
    // The dimming controls show only on a Z3 with DIM, and the test button on any Z3; the Ostra
    // (model 0) hides both.
    const bool dimming = z3 && theApp.LB_DIM != 0;
    ShowItems({kUpButton, kDownButton, kDimmingButton, kDimmingValue, kDimmingGroup, kExternalButton}, dimming);
    ShowItems({kTestButton}, z3);
}

void DLightBarIntro::Refresh()
{
    // The level is sent only for a Z3 and only when it changed, so repeated Refresh calls send
    // nothing new.
    if (m_model == 1 && m_dimming != m_lastSent) {
        g_Lightbar.Control(1, m_dimming);
        m_lastSent = m_dimming;
    }
    if (CVelmoraDoc* doc = g_pDoc)
        m_warningList.SetCurSel(doc->m_spray.GetWarningMode());
    SetDlgItemText(kDimmingValue, plat::Format("%d", m_dimming));
    UpdateData(false);
}

void DLightBarIntro::ChooseModel(int entry)
{
    // A selection of -1 (none) or an index outside kModels is ignored.
    if (entry < 0 || entry >= 3)
        return;
    theApp.LB_Type = kModels[entry].type;
    theApp.LB_DIM = kModels[entry].dim;
    m_model = kModels[entry].type;
    g_PPIO.ResetLightbar();
    theApp.LoadSaveApplicationSection(0);
    // The Z3's centre windows count among the shown fields only on the Z3: the distances
    // they show are computed from the next fix on.
    if (CVelmoraView* view = g_pView)
        view->ComputeShownFlags(theApp.IsZ3Lightbar());
    ApplyVisibility();
}

bool DLightBarIntro::CautionAccepted(bool yesNo)
{
    // Once the caution has been accepted, m_dimmerOverride skips the prompt on every later change.
    if (theApp.m_dimmerOverride)
        return true;
    // The caption is set only for this message box and cleared right after it.
    theApp.g_MessageBoxCaption = " CAUTION!!!";
    const int shown = ShowMessageBox(g_MsgTable.Get(MSG_PROMPT, 30802), yesNo ? 1 : 0, 0, 1);
    theApp.g_MessageBoxCaption.clear();
    // The caution counts as accepted only if the prompt closed normally with answer 1.
    if (shown != PROMPT_CLOSED || theApp.g_MessageBoxAnswer != 1)
        return false;
    theApp.m_dimmerOverride = 1;
    return true;
}

void DLightBarIntro::StepDimming(int delta)
{
    if (!CautionAccepted(true))
        return;
    m_dimming += delta;
    // The level wraps instead of clamping: one below kMaxDimming plus a step of 5 gives 1, and 1
    // minus a step gives kMaxDimming.
    if (m_dimming > kMaxDimming)
        m_dimming = 1;
    else if (m_dimming < 1)
        m_dimming = kMaxDimming;
    m_dimmingText = plat::Format("%d", m_dimming);
    // Refresh compares against m_lastSent, not Z3_Intensity, so updating Z3_Intensity afterwards
    // does not affect what is sent.
    Refresh();
    Z3_Intensity = m_dimming;
}

void DLightBarIntro::SetDimming(int value)
{
    // Only the upper bound is handled here, where a value above kMaxDimming becomes 1; the range 1
    // to kMaxDimming is handed to the popup in DimmingEntry.
    m_dimming = value > kMaxDimming ? 1 : value;
    m_dimmingText = plat::Format("%d", m_dimming);
    Z3_Intensity = m_dimming;
    SetDlgItemText(kDimmingValue, m_dimmingText);
}

SSetupPage::NumberEntry DLightBarIntro::DimmingEntry()
{
    return {g_MsgTable.Get(MSG_LIGHTBAR, 8016), "Enter Levels 1 to 100", 3, 0, 1, kMaxDimming};
}

void DLightBarIntro::EditDimmingOnPad()
{
    if (!CautionAccepted(false))
        return;
    double typed = 0.0;
    // The popup starts from Z3_Intensity; a typed 42.7 is truncated to 42.
    if (EditOnPad(DimmingEntry(), Z3_Intensity, true, typed)) {
        SetDimming(static_cast<int>(typed));
        Refresh();
    }
}

void DLightBarIntro::StepWarning(int delta)
{
    CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return;
    // The mode wraps at both ends, so stepping up from DSW_BOTH gives DSW_OFF and stepping down
    // from DSW_OFF gives DSW_BOTH.
    int mode = doc->m_spray.GetWarningMode() + delta;
    if (mode < DSW_BOTH)
        mode = DSW_OFF;
    else if (mode > DSW_OFF)
        mode = DSW_BOTH;
    doc->m_spray.SetWarningMode(mode);
}

void DLightBarIntro::GoSetup()
{
    // Only models 0 and 1 have a setup screen; any other type does nothing.
    if (m_model == 0)
        g_Menus.GoToScreen(kOstraScreen);
    else if (m_model == 1)
        g_Menus.GoToScreen(kZ3Screen);
}

bool DLightBarIntro::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kSelectButton:
            m_modelList.SetCurSel(ModelEntry());
            DropList(m_modelList);
            return true;
        case kWarningButton:
            Refresh();
            DropList(m_warningList);
            return true;
        case kUpButton: StepDimming(kDimmingStep); return true;
        case kDownButton: StepDimming(-kDimmingStep); return true;
        case kDimmingButton: EditDimmingOnPad(); return true;
        // The page goes with the screen: nothing of it is touched after.
        case kEdgeButton: g_Menus.GoToScreen(kEdgeScreen); return true;
        case kTestButton: g_Lightbar.Control(4, 20); return true;
        case kExternalButton:
            g_Lightbar.Control(5, 20);
            // Handing control back to the external dimmer also clears LB_DIM_OVR.
            theApp.LB_DIM_OVR = 0;
            return true;
        case kSetupButton: GoSetup(); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE) {
        if (id == kModelList) {
            // No selection gives -1, which ChooseModel ignores.
            ChooseModel(m_modelList.GetCurSel());
            return true;
        }
        if (id == kWarningList) {
            CVelmoraDoc* doc = g_pDoc;
            const int mode = m_warningList.GetCurSel();
            // Only touch mode takes the list's selection; keypad changes come through StepWarning.
            if (theApp.InputMode == INPUT_TOUCH && doc && mode >= 0)
                doc->m_spray.SetWarningMode(mode);
            return true;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DLightBarIntro::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (!IsEditing()) {
            switch (m_focusIndex) {
            case kUpEntry: StepDimming(kDimmingStep); break;
            case kDownEntry: StepDimming(-kDimmingStep); break;
            case kDimmingEntry:
                OpenNumberEdit(DimmingEntry(), "levels");
                break;
            case kWarningEntry:
                Refresh();
                OpenListForKeypad(m_warningList);
                break;
            // This returns before Refresh because the page goes with the screen.
            case kEdgeEntry: g_Menus.GoToScreen(kEdgeScreen); return 0;
            default: break;
            }
        } else {
            if (m_focusIndex == kWarningEntry)
                m_warningList.ShowDropDown(false);
            m_navigationOff = false;
        }
        Refresh();
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        if (!IsEditing())
            return key;
        if (m_focusIndex == kWarningEntry)
            StepWarning(IsKey(key, VK_UP) ? -1 : 1);
        Refresh();
        return 0;
    }
    if (IsKey(key, VK_F1)) {
        GoSetup();
        return 0;
    }
    if (key == DFieldEditSup::kAccepted) {
        DFieldEditSup* popup = GetFieldEdit();
        // Without a popup, the key is returned unhandled.
        if (!popup)
            return key;
        if (m_focusIndex == kDimmingEntry)
            AcceptNumberEdit(DimmingEntry(), [this](double typed) { SetDimming(static_cast<int>(std::floor(typed))); });
        else
            EndFieldEdit();
        return 0;
    }
    if (key == DFieldEditSup::kCancelled) {
        EndFieldEdit();
        return 0;
    }
    return StandardKey(key);
}

// The document and view settings calls run with false, the self test is cleared and the lightbar
// is reset, all before the base cancel runs.
void DLightBarIntro::OnCancel()
{
    if (CVelmoraDoc* doc = g_pDoc)
        doc->LoadSaveSettings(false);
    g_Lightbar.ClearSelfTest();
    if (CVelmoraView* view = g_pView)
        view->SerializeLightbarSettings(false);
    g_PPIO.ResetLightbar();
    SSetupPage::OnCancel();
}
