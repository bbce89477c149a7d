/*
 * Edits the seven PID parameters of the Skimwell flow controller on a working copy taken from the
 * controller when the page opens. Each parameter has a button with a read-only field beside it.
 * The button opens a number pad; with the keypad, BACK or RIGHT opens a popup instead, and both
 * are bounded by the parameter's row in kRules. Get and Set map a parameter index onto the copy's
 * fields, the gains as floats and the rest as whole numbers. Defaults resets the copy, and
 * SaveAndSend writes it to the controller, sends the PID setup and returns to the previous screen.
 */
#include "flowsetup/DFlowCtrlParamsSkimwell.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/CVLMenus.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"

namespace {

using D = DFlowCtrlParamsSkimwell;

// How each parameter is entered: its name, title, pad width and decimals, the pad's range and
// the popup's second line.
// One range per parameter, the pad's and the keypad's popup's alike.
struct ParamRule {
    const char* name;
    uint16_t title;
    int width;
    int decimals;
    double minimum;
    double maximum;
};
// Rows follow the parameter index: MIN and MAX are whole numbers from 0 to 99, the three gains run
// from 0 to 999.9 with one decimal, DB is one digit from 1 to 5, and DLY runs from 0 to 999.
constexpr ParamRule kRules[D::kParamCount] = {
    {"MIN", 6601, 3, 0, 0.0, 99.0},   {"MAX", 6602, 3, 0, 0.0, 99.0}, {"PG", 6604, 3, 1, 0.0, 999.9},
    {"IG", 6605, 3, 1, 0.0, 999.9},   {"DG", 6606, 3, 1, 0.0, 999.9}, {"DB", 6610, 1, 0, 1.0, 5.0},
    {"DLY", 6614, 3, 0, 0.0, 999.0},
};
// Eight hints: one for each parameter, then one for the Defaults button.
constexpr uint16_t kFocusTexts[D::kParamCount + 1] = {18600, 18602, 18604, 18606, 18608, 18610, 18612, 18614};

// The gains are the only float parameters; the others are shown and stored as whole numbers.
bool IsGain(int param)
{
    return param == D::kPG || param == D::kIG || param == D::kDG;
}

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(D::kTemplate, "Skimwell Parameters");
    t.cx = 421;
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kField = WS_VISIBLE | WS_BORDER | ES_READONLY;
    for (int i = 0; i < D::kParamCount; ++i) {
        // Rows are 40 units apart, so the seventh row (DLY) sits at y 242, level with the Defaults
        // button.
        const int y = 2 + 40 * i;
        t.items.push_back({D::kButtonIds[i], "BUTTON", kRules[i].name, kButton, 6, y, 70, 30});
        t.items.push_back({D::kFieldIds[i], "EDIT", "", kField, i == D::kDLY ? 87 : 86, y + 4, 51, 22});
    }
    t.items.push_back({D::kDefaultsButton, "BUTTON", "Defaults", kButton, 178, 242, 89, 30});
    t.items.push_back({IDC_STATIC, "BUTTON", "", WS_VISIBLE | BS_GROUPBOX, 308, 2, 108, 276});
    // EXIT carries the save-and-transmit hint, and CANCEL the cancel-changes hint.
    t.items.push_back({SVLDialog::kExitButton, "BUTTON", "EXIT", WS_VISIBLE | BS_BITMAP, 328, 64, 70, 54});
    t.items.push_back({D::kSaveHint, "STATIC", "Save and\nTransmit\nSettings", WS_VISIBLE | SS_CENTER, 313, 123, 98, 61});
    t.items.push_back({SVLDialog::kBackButton, "BUTTON", "CANCEL", WS_VISIBLE | BS_BITMAP, 328, 188, 70, 54});
    t.items.push_back({D::kCancelHint, "STATIC", "Cancel\nChanges", WS_VISIBLE | SS_CENTER, 313, 245, 98, 28});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

DFlowCtrlParamsSkimwell::DFlowCtrlParamsSkimwell(CWnd* parent)
    : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    // Each field is paired with its parameter's button.
    std::vector<FieldButton> pairs;
    for (int i = 0; i < kParamCount; ++i)
        pairs.push_back({kFieldIds[i], kButtonIds[i]});
    SetFieldButtons(std::move(pairs));
    OpenPage(kTemplate, parent);
}

void DFlowCtrlParamsSkimwell::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    for (int i = 0; i < kParamCount; ++i)
        DDX_Control(dx, kButtonIds[i], m_buttons[i]);
    // The slot after the parameters holds the Defaults button.
    DDX_Control(dx, kDefaultsButton, m_buttons[kParamCount]);
}

bool DFlowCtrlParamsSkimwell::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    SVLFocusEntry table[kParamCount + 1];
    for (int i = 0; i < kParamCount; ++i)
        table[i] = {&m_buttons[i], kButtonIds[i], SMsg::Key(MSG_BUTTONS, kFocusTexts[i])};
    table[kParamCount] = {&m_buttons[kParamCount], kDefaultsButton, SMsg::Key(MSG_BUTTONS, kFocusTexts[kParamCount])};
    SetFocusTable(table, kParamCount + 1);
    for (int id : kFieldIds)
        SetDialogFont({id});
    SetDialogFont({kSaveHint, kCancelHint});
    SetDlgItemText(kSaveHint, g_MsgTable.Get(MSG_SVLDIALOG, 20141));
    SetDlgItemText(kCancelHint, g_MsgTable.Get(MSG_SVLDIALOG, 20142));
    // Edits change only this copy; the controller is untouched until SaveAndSend.
    m_copy = g_FlowControl.GetSkimwellParams();
    ShowValues();
    return true;
}

double DFlowCtrlParamsSkimwell::Get(const SkimwellParams& p, int param)
{
    switch (param) {
    case kMin: return p.Min;
    case kMax: return p.Max;
    case kPG: return p.PG;
    case kIG: return p.IG;
    case kDG: return p.DG;
    case kDB: return p.DB;
    case kDLY: return p.DLY;
    // An unknown index reads as 0.
    default: return 0.0;
    }
}

void DFlowCtrlParamsSkimwell::Set(SkimwellParams& p, int param, double value)
{
    // The whole-number fields truncate toward zero, so 7.9 is stored as 7; the gains keep their
    // fraction as float.
    const auto whole = static_cast<int32_t>(std::trunc(value));
    switch (param) {
    case kMin: p.Min = whole; break;
    case kMax: p.Max = whole; break;
    case kPG: p.PG = static_cast<float>(value); break;
    case kIG: p.IG = static_cast<float>(value); break;
    case kDG: p.DG = static_cast<float>(value); break;
    case kDB: p.DB = whole; break;
    case kDLY: p.DLY = whole; break;
    default: break;
    }
}

void DFlowCtrlParamsSkimwell::ShowValues()
{
    for (int i = 0; i < kParamCount; ++i) {
        const double v = Get(m_copy, i);
        // Gains show one decimal, such as "12.5"; the others show as plain integers.
        SetDlgItemText(kFieldIds[i], IsGain(i) ? plat::Format("%.1f", v) : plat::Format("%d", static_cast<int>(v)));
    }
}

void DFlowCtrlParamsSkimwell::LoadDefaults()
{
    // CT is not edited on this page, so it survives the reset while every other field takes the
    // SkimwellParams default.
    const int32_t ct = m_copy.CT;
    m_copy = SkimwellParams{};
    m_copy.CT = ct;
    ShowValues();
}

void DFlowCtrlParamsSkimwell::SaveAndSend()
{
    g_FlowControl.SetSkimwellParams(m_copy);
    g_FlowControl.SendPidSetup();
    g_Menus.GoBack();
}

SSetupPage::NumberEntry DFlowCtrlParamsSkimwell::EntryOf(int param)
{
    const ParamRule& rule = kRules[param];
    return {g_MsgTable.Get(MSG_FLOW, rule.title), "", rule.width, rule.decimals, rule.minimum, rule.maximum};
}

void DFlowCtrlParamsSkimwell::EditOnPad(int param)
{
    double typed = 0.0;
    // The flag is true for every parameter but the gains; the fields are redrawn even when the pad
    // is cancelled.
    if (SSetupPage::EditOnPad(EntryOf(param), Get(m_copy, param), !IsGain(param), typed))
        Set(m_copy, param, typed);
    ShowValues();
}

bool DFlowCtrlParamsSkimwell::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = static_cast<int>(LOWORD(wParam));
        for (int i = 0; i < kParamCount; ++i)
            if (id == kButtonIds[i]) {
                EditOnPad(i);
                return true;
            }
        if (id == kDefaultsButton) {
            LoadDefaults();
            return true;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DFlowCtrlParamsSkimwell::OnFieldAccepted()
{
    // Focus indices 1 to 7 name parameters 0 to 6; any other index just closes the popup.
    const int param = m_focusIndex - 1;
    if (param >= 0 && param < kParamCount)
        AcceptNumberEdit(EntryOf(param),
                         [&](double typed) { Set(m_copy, param, IsGain(param) ? typed : std::floor(typed)); });
    else
        EndFieldEdit();
}

int DFlowCtrlParamsSkimwell::OnKey(int key)
{
    // On a parameter, BACK or RIGHT opens its popup; on Defaults it reloads the defaults; either
    // way the key is consumed.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        const int param = m_focusIndex - 1;
        if (param >= 0 && param < kParamCount) {
            OpenNumberEdit(EntryOf(param));
        } else if (m_focusIndex == kDefaultsEntry) {
            LoadDefaults();
        }
        return 0;
    }
    // A key that FieldEditKey handles is consumed while a popup stays open and passed on once none
    // is.
    if (FieldEditKey(key))
        return GetFieldEdit() ? 0 : key;
    return StandardKey(key);
}
