/*
 * Builds and runs the flow controller's advanced setup page. The dialog template is registered
 * when the program loads. OnInitDialog binds the buttons and fonts, ApplyVisibility picks the
 * controls for the controller family, and Refresh fills them from g_FlowControl and g_Rv2Settings.
 * Button clicks arrive through OnCommand and keypad presses through OnKey; both call the same
 * handlers, which change the settings and then call Refresh. The valve test is a window timer:
 * OnTestValve starts it, StopValveTest ends it, and OnTimer reads the m_testRunning and m_testStep
 * state they share. SETUP, BACK, EXIT and cancel each go through Leave first, which acts only once
 * per page.
 */
#include "flowsetup/DFlowControlAdv.h"

#include <algorithm>
#include <cmath>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "flowsetup/SGatePage.h"
#include "foundation/NumericHelpers.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CRect.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/WinGdi.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"

namespace {

using P = DFlowControlAdv;

// Trim rates in ascending order; TrimRateEntries relies on that order when it stops at the first
// rate over the limit. The US tables hold gallons per acre (ApplyTrimSelection converts them), and
// the metric tables hold per-hectare rates.
constexpr double kUsSmall[] = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35,
                               0.4,  0.45, 0.5,  0.55, 0.6,  0.65, 0.7,  0.75, 0.8,  0.85, 0.9, 0.95, 1.0, 1.1,  1.2,
                               1.25, 1.3,  1.4,  1.5,  1.6,  1.7,  1.75, 1.8,  1.9,  2.0,  2.1, 2.2,  2.25};
constexpr double kUsLarge[] = {0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.4, 0.45, 0.5, 0.55, 0.6, 0.65,
                               0.7, 0.75, 0.8, 0.85, 0.9, 0.95, 1.0, 1.1, 1.2, 1.25, 1.3, 1.4,
                               1.5, 1.6,  1.7, 1.75, 1.8, 1.9,  2.0, 2.1, 2.2, 2.25};
constexpr double kMetricSmall[] = {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09, 0.1, 0.2, 0.25, 0.3, 0.4,
                                   0.5,  0.6,  0.7,  0.75, 0.8,  0.9,  1.0,  1.1,  1.2,  1.25, 1.3, 1.4,  1.5, 1.6,
                                   1.7,  1.75, 1.8,  1.9,  2.0,  2.1,  2.2,  2.25, 2.3,  2.4,  2.5, 2.6,  2.7, 2.8};
constexpr double kMetricLarge[] = {0.1, 0.2,  0.25, 0.3, 0.4, 0.5, 0.6, 0.7, 0.75, 0.8,  0.9,  1.0,
                                   1.1, 1.2,  1.25, 1.3, 1.4, 1.5, 1.6, 1.7, 1.75, 1.8,  1.9,  2.0,
                                   2.1, 2.25, 2.5,  2.75, 3.0, 4.0, 5.0, 6.0, 7.0,  8.0,  9.0,  10.0,
                                   11.0, 12.0, 13.0, 14.0, 15.0, 16.0, 17.0, 18.0, 19.0, 20.0, 21.0, 22.0};

// Upper bound used by NormalisedPellamMeterCal.
constexpr int kPellamMaxMeterCal = 1200;
// Upper bound used by NormalisedValveCal and checked by Refresh before it rewrites ValveCal.
constexpr int kMaxValveCal = 9999;

// Screens the page leads to.
constexpr int kSkimwellParamsScreen = 41;
// Reached from OnParameters for Rivulon kinds and for the second-generation families.
constexpr int kRivulonParamsScreen = 42;
constexpr int kDiagnosticsScreen = 45;
// Reached from OnTestValve, where the controller runs the test itself.
constexpr int kValveTestScreen = 44;
// SETUP's target for families 0 and 3; family 1 goes to kDrySetupScreen and any other family to
// kBoomScreen.
constexpr int kPgtScreen = 66;
constexpr int kDrySetupScreen = 68;
constexpr int kBoomScreen = 46;

// The controls no family shows.
constexpr std::initializer_list<int> kNeverShown = {
    P::kVrateButton,    P::kVrateText,   P::kVrateUnit,     P::kMeterCalButton, P::kMeterCalText,
    P::kValveCalButton, P::kValveCalText, P::kEdgeOnButton, P::kEdgeOnText,     P::kEdgeOnUnit,
    P::kEdgeOffButton,  P::kEdgeOffText, P::kEdgeOffUnit};

// Lays out every control any family can use. Several pairs share one rectangle (meter calibration
// with valve adjustment, valve calibration with trim, trim text with trim list), and
// ApplyVisibility and Refresh decide which of each pair is seen.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(P::kTemplate, "Flow Control Advanced Setup");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kEdit = WS_VISIBLE | WS_BORDER | ES_READONLY;
    constexpr uint32_t kText = WS_VISIBLE | SS_LEFT;
    // The controller's identification text, filled by Refresh on every call.
    t.items.push_back({P::kControllerText, "STATIC", "Version", kText, 10, 2, 291, 31});
    t.items.push_back({P::kVrateButton, "BUTTON", "Vrate\r\nLead Time", kButton, 10, 38, 100, 33});
    t.items.push_back({P::kVrateText, "EDIT", "", kEdit, 122, 41, 56, 27});
    t.items.push_back({P::kVrateUnit, "STATIC", "Second", kText, 185, 42, 45, 25});
    t.items.push_back({P::kMeterCalButton, "BUTTON", "Meter\nCalibration", kButton, 10, 76, 100, 33});
    t.items.push_back({P::kMeterCalText, "EDIT", "", kEdit, 122, 80, 55, 25});
    // Created without WS_VISIBLE; only families 0 and 3 show it, from ApplyVisibility.
    t.items.push_back({P::kValveAdjustButton, "BUTTON", "Adjust Valve\nDuring Turns", WS_TABSTOP, 10, 76, 100, 33});
    t.items.push_back({P::kValveAdjustText, "EDIT", "", WS_BORDER | ES_READONLY, 122, 80, 55, 25});
    t.items.push_back({P::kValveCalButton, "BUTTON", "Valve\nCalibration", kButton, 10, 116, 100, 33});
    t.items.push_back({P::kValveCalText, "EDIT", "", kEdit, 122, 120, 54, 26});
    t.items.push_back({P::kTrimButton, "BUTTON", "Trim\r\nPercentage", kButton, 10, 116, 99, 33});
    t.items.push_back({P::kTrimText, "EDIT", "", kEdit, 122, 120, 58, 27});
    // The drop-down height covers the opened list, not the closed box; the closed box height is
    // set from kTrimText in FillTrimList.
    t.items.push_back({P::kTrimList, "COMBOBOX", "", WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 122, 120, 70, 278});
    t.items.push_back({P::kTrimModeButton, "BUTTON", "G/A", kButton, 226, 116, 75, 33});
    t.items.push_back({P::kParamsButton, "BUTTON", "Set Controller\nParameters", kButton, 9, 156, 100, 37});
    t.items.push_back({P::kParamsPrompt, "STATIC", "Prompt", kText, 122, 161, 170, 26});
    t.items.push_back({P::kEdgeOnButton, "BUTTON", "Edge ON\r\nLead Time", kButton, 10, 199, 100, 33});
    t.items.push_back({P::kEdgeOnText, "EDIT", "", kEdit, 122, 202, 56, 27});
    t.items.push_back({P::kEdgeOnUnit, "STATIC", "Second", kText, 185, 203, 45, 25});
    t.items.push_back({P::kEdgeOffButton, "BUTTON", "Edge OFF\r\nLead Time", kButton, 10, 239, 100, 33});
    t.items.push_back({P::kEdgeOffText, "EDIT", "", kEdit, 122, 242, 56, 27});
    t.items.push_back({P::kEdgeOffUnit, "STATIC", "Second", kText, 185, 243, 45, 25});
    t.items.push_back({P::kTestButton, "BUTTON", "Test Valve", kButton, 226, 198, 75, 33});
    t.items.push_back({P::kTestPrompt, "STATIC", "Prompt", kText, 225, 235, 76, 40});
    // Frames the SETUP, BACK and EXIT strip on the right.
    t.items.push_back({IDC_STATIC, "BUTTON", "", WS_VISIBLE | BS_GROUPBOX, 308, 0, 108, 277});
    // Each strip button gets a bitmap button and a centred hint label just below it, 14 pixels
    // wider on each side.
    for (const SGatePage::StripButton& b : {SGatePage::StripButton{SVLDialog::kSetupButton, "SETUP", 328, 11, SVLDialog::kSetupHint},
                                            SGatePage::StripButton{SVLDialog::kBackButton, "BACK", 328, 99, SVLDialog::kBackHint},
                                            SGatePage::StripButton{SVLDialog::kExitButton, "EXIT", 328, 188, SVLDialog::kExitHint}}) {
        t.items.push_back({b.id, "BUTTON", b.text, WS_VISIBLE | BS_BITMAP, b.x, b.y, 70, 54});
        t.items.push_back({b.hint, "STATIC", "", WS_VISIBLE | SS_CENTER, b.x - 14, b.y + 55, 98, 30});
    }
    return t;
}

// Registers the template during static initialisation, before any page is opened.
const plat::DialogTemplateRegistrar s_template{Template()};

// True for the single and the dual Rivulon controller kinds.
bool RivulonKind(int kind)
{
    return kind == FCK_RIVULON || kind == FCK_DUAL_RIVULON;
}

// Families 0 and 3 are the ones that get the valve-adjust and trim controls.
bool Rv2Family(int family)
{
    return family == 0 || family == 3;
}

}  // namespace

BEGIN_MESSAGE_MAP(DFlowControlAdv, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DFlowControlAdv::DFlowControlAdv(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    // Pairs each read-only value field with the button that edits it.
    SetFieldButtons({{kValveAdjustText, kValveAdjustButton}, {kTrimText, kTrimButton}});
    OpenPage(kTemplate, parent);
}

// Picks one of the four tables by volume unit and target rate. Example: a metric target of 15 is
// at most 18.7, so kMetricSmall; a US target of 20 is above it, so kUsLarge.
std::span<const double> DFlowControlAdv::TrimRateTable(int volumeUnit, double targetRate)
{
    const bool small = targetRate <= kSmallTableLimit;
    if (volumeUnit == UNITS_US)
        return small ? std::span<const double>(kUsSmall) : std::span<const double>(kUsLarge);
    return small ? std::span<const double>(kMetricSmall) : std::span<const double>(kMetricLarge);
}

// Returns a prefix of TrimRateTable, so an entry's position in the result equals its index in the
// table; FillTrimList and ApplyTrimSelection depend on that.
std::span<const double> DFlowControlAdv::TrimRateEntries(int volumeUnit, double targetRate)
{
    const std::span<const double> table = TrimRateTable(volumeUnit, targetRate);
    size_t n = 0;
    for (; n < table.size(); ++n) {
        // US entries are converted to per hectare before the comparison, because the target rate
        // is per hectare.
        const double perHectare = RoundToDecimals(volumeUnit == UNITS_US ? table[n] * kGalAcToLHa : table[n], 2);
        // Example: a US target of 20 gives a limit of 3.0; 0.3 gal/ac is about 2.81 and is kept,
        // 0.35 is about 3.27 and stops the loop, leaving five entries. If even the first entry is
        // over the limit, the result is empty.
        if (perHectare > targetRate * kMaxTrimPct / 100.0)
            break;
    }
    return table.first(n);
}

double DFlowControlAdv::NormalisedPellamMeterCal(double meterCal)
{
    // Dividing never brings infinity (or a NaN) down: leave it for the pilot to see.
    if (!std::isfinite(meterCal))
        return meterCal;
    // Example: 45000 becomes 4500 and then 450. A value of 1200 or less is returned unchanged.
    while (meterCal > kPellamMaxMeterCal)
        meterCal /= 10.0;
    return meterCal;
}

int DFlowControlAdv::NormalisedValveCal(int valveCal)
{
    // Integer division drops digits. Example: 123456 becomes 12345 and then 1234.
    while (valveCal > kMaxValveCal)
        valveCal /= 10;
    return valveCal;
}

void DFlowControlAdv::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The order here sets m_buttons' indices, which the focus table in OnInitDialog uses.
    const int ids[10] = {kVrateButton, kEdgeOnButton, kEdgeOffButton, kMeterCalButton, kValveAdjustButton,
                         kValveCalButton, kParamsButton, kTrimButton, kTrimModeButton, kTestButton};
    for (int i = 0; i < 10; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kTrimList, m_trimList);
}

// Order matters: visibility first, then the list contents, then Refresh, which chooses between the
// list and the percentage text by trim mode.
bool DFlowControlAdv::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // Each entry ties a bound button to its focus hint message.
    const SVLFocusEntry table[10] = {
        {&m_buttons[0], kVrateButton, SMsg::Key(MSG_BUTTONS, 18540)},
        {&m_buttons[1], kEdgeOnButton, SMsg::Key(MSG_BUTTONS, 18542)},
        {&m_buttons[2], kEdgeOffButton, SMsg::Key(MSG_BUTTONS, 18543)},
        {&m_buttons[3], kMeterCalButton, SMsg::Key(MSG_BUTTONS, 18544)},
        {&m_buttons[4], kValveAdjustButton, SMsg::Key(MSG_BUTTONS, 18554)},
        {&m_buttons[5], kValveCalButton, SMsg::Key(MSG_BUTTONS, 18546)},
        {&m_buttons[6], kParamsButton, SMsg::Key(MSG_BUTTONS, 18548)},
        {&m_buttons[7], kTrimButton, SMsg::Key(MSG_BUTTONS, 18553)},
        {&m_buttons[8], kTrimModeButton, SMsg::Key(MSG_BUTTONS, 18549)},
        {&m_buttons[9], kTestButton, SMsg::Key(MSG_BUTTONS, 18550)},
    };
    SetFocusTable(table, 10);
    SetDialogFont({kMeterCalText, kValveCalText, kVrateText, kEdgeOnText, kEdgeOffText, kValveAdjustText, kTrimText,
                   kTrimList});
    // A bold font for the identification, unit and prompt labels; it is held in m_font for the
    // life of the page.
    m_font.CreateFont(16, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kControllerText, kVrateUnit, kParamsPrompt, kEdgeOnUnit, kEdgeOffUnit, kTestPrompt})
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(&m_font);
    ApplyVisibility();
    FillTrimList();
    Refresh();
    return true;
}

void DFlowControlAdv::Show(std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void DFlowControlAdv::Enable(int id, bool enable)
{
    if (CWnd* c = GetDlgItem(id))
        c->EnableWindow(enable);
}

// kNeverShown is hidden for every family. Family 2 keeps calibration-free test and parameter
// controls, families 0 and 3 add valve adjustment, and any other family also loses parameters,
// test and SETUP.
void DFlowControlAdv::ApplyVisibility()
{
    const int family = theApp.m_flowCtrlFamily.load();
    Show(kNeverShown, false);
    if (family == 2) {
        // SETUP stays: it leads to the boom setup, which a touch pilot reaches no other way.
        Show({kTrimButton, kTrimText, kTrimList, kTrimModeButton, kValveAdjustButton, kValveAdjustText}, false);
    } else if (Rv2Family(family)) {
        // Sets the button's caption from the message table before the button is made visible.
        SetDlgItemText(kValveAdjustButton, g_MsgTable.Get(MSG_BUTTONS, 18554));
        Show({kValveAdjustButton, kValveAdjustText}, true);
    } else {
        Show({kValveAdjustButton, kValveAdjustText, kTrimButton, kTrimText, kTrimList, kTrimModeButton, kParamsButton,
              kParamsPrompt, kTestButton, kSetupButton, kSetupHint},
             false);
    }
}

void DFlowControlAdv::FillTrimList()
{
    // The closed combo box is sized to match the trim text field, less 6 pixels.
    CRect edit;
    if (CWnd* text = GetDlgItem(kTrimText))
        text->GetWindowRect(&edit);
    if (edit.Height() > 6)
        m_trimList.SetItemHeight(-1, static_cast<unsigned>(edit.Height() - 6));
    m_trimList.ResetContent();
    const double target = g_FlowControl.GetTargetRate();
    const int unit = g_Units.Volume.load();
    const std::span<const double> table = TrimRateTable(unit, target);
    const std::span<const double> entries = TrimRateEntries(unit, target);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The item data keeps the entry's index in the full table, so a selection can be mapped
        // back to its rate without parsing the text.
        const int at = m_trimList.AddString(plat::Format("%.2f", entries[i]));
        m_trimList.SetItemData(at, static_cast<uintptr_t>(&entries[i] - table.data()));
    }
    // Restores the saved selection if it is still in range; otherwise selects the last entry,
    // which is the largest rate allowed.
    const int index = g_Rv2Settings.TrimRateIdx.load();
    if (index >= 0 && index < m_trimList.GetCount())
        m_trimList.SetCurSel(index);
    else
        m_trimList.SetCurSel(m_trimList.GetCount() - 1);
    // In rate mode, the restored selection is sent to the controller straight away.
    if (g_Rv2Settings.TrimMode.load() == 1)
        ApplyTrimSelection();
}

// Sends the selected rate to the controller as a per-hectare value and saves its index. The method
// returns without doing anything when nothing is selected or when the stored index no longer fits
// the current table.
void DFlowControlAdv::ApplyTrimSelection()
{
    const int selected = m_trimList.GetCurSel();
    if (selected < 0)
        return;
    const int unit = g_Units.Volume.load();
    const std::span<const double> table = TrimRateTable(unit, g_FlowControl.GetTargetRate());
    const size_t at = m_trimList.GetItemData(selected);
    if (at >= table.size())
        return;
    const double value = table[at] * (unit == UNITS_US ? kGalAcToLHa : 1.0);
    // When the controller reports that the trim reached kMaxTrimPct, the list jumps to its last
    // entry, and that index is what gets saved.
    if (g_FlowControl.SetRv2Trim(1, value) >= kMaxTrimPct)
        m_trimList.SetCurSel(m_trimList.GetCount() - 1);
    g_Rv2Settings.TrimRateIdx = m_trimList.GetCurSel();
    // Writes the second-generation settings at once, so the new index survives even without Leave.
    theApp.LoadSaveRv2Settings(false);
}

void DFlowControlAdv::Refresh()
{
    const int family = theApp.m_flowCtrlFamily.load();
    const int kind = g_FlowControl.GetControllerKind();
    SetDlgItemText(kControllerText, g_FlowControl.GetControllerText());
    if (family == 2) {
        // A PELLAM MeterCal is rewritten in its normalised form each time the page refreshes.
        if (kind == FCK_PELLAM)
            g_FlowControl.MeterCal = NormalisedPellamMeterCal(g_FlowControl.MeterCal.load());
        const int valveCal = g_FlowControl.ValveCal.load();
        if (valveCal > kMaxValveCal)
            g_FlowControl.SetValveCal(NormalisedValveCal(valveCal));
        // The page runs the test itself for CORVANE and SKIMWELL; Rivulon kinds go to
        // kValveTestScreen instead.
        const bool testable = kind == FCK_CORVANE || kind == FCK_SKIMWELL || RivulonKind(kind);
        Enable(kTestButton, testable);
        SetDlgItemText(kTestPrompt, testable ? std::string() : g_MsgTable.Get(MSG_FLOW, 6750));
        const bool parameters = kind == FCK_SKIMWELL || RivulonKind(kind) || kind == FCK_SLUICOR ||
                                kind == FCK_PWX2 || kind == FCK_TRANSLAND;
        Enable(kParamsButton, parameters);
        // While a test is running, the parameters prompt keeps whatever text it has.
        if (!parameters)
            SetDlgItemText(kParamsPrompt, g_MsgTable.Get(MSG_FLOW, 6752));
        else if (!m_testRunning)
            SetDlgItemText(kParamsPrompt, "");
    } else if (Rv2Family(family)) {
        // For families 0 and 3, parameters and test are enabled only for the RV2 kind, and both
        // prompts always show kRv2Only.
        const bool rv2 = kind == FCK_RV2;
        Enable(kParamsButton, rv2);
        Enable(kTestButton, rv2);
        SetDlgItemText(kParamsPrompt, kRv2Only);
        SetDlgItemText(kTestPrompt, kRv2Only);
        SetDlgItemText(kTrimText, plat::Format("%5.2f%%", g_Rv2Settings.TrimPct.load()));
        // Mode 1 is the rate list and any other mode is the percentage; only one of the two
        // controls is shown.
        const bool rate = g_Rv2Settings.TrimMode.load() == 1;
        Show({kTrimList}, rate);
        Show({kTrimText}, !rate);
        SetDlgItemText(kTrimButton, g_MsgTable.Get(MSG_BUTTONS, rate ? 18549 : 18553));
        if (rate)
            SetDlgItemText(kTrimModeButton, g_Units.Volume.load() == UNITS_US ? g_MsgTable.Get(MSG_MAIN, 1381)
                                                                               : g_MsgTable.Get(MSG_MAIN, 1391));
        else
            SetDlgItemText(kTrimModeButton, "%");
        // Shows the percentage when valve adjustment is on, and a message-table text when it is
        // off.
        SetDlgItemText(kValveAdjustText, g_Rv2Settings.ValveAdjust.load() == 1
                                             ? plat::Format("%d%%", static_cast<int>(g_Rv2Settings.ValveAdjustPct.load()))
                                             : g_MsgTable.Get(MSG_MAIN, 1032));
    }
}

void DFlowControlAdv::OnValveAdjust()
{
    // A press toggles valve adjustment: if it is on, it is switched off without asking.
    if (g_Rv2Settings.ValveAdjust.load() == 1) {
        g_FlowControl.SetRv2ValveAdjust(false, 0);
    } else {
        NumberEntry entry;
        entry.title = g_MsgTable.Get(MSG_FLOW, 6504);
        entry.units = plat::Format("%d%% - %d%%", 1, 100);
        entry.width = 1;
        entry.decimals = 0;
        entry.minimum = 1;
        entry.maximum = 100;
        // The pad opens on the current percentage, clamped to 1–100. If the pad is declined,
        // adjustment is still switched on with that percentage.
        int percent = std::clamp(static_cast<int>(g_Rv2Settings.ValveAdjustPct.load()), 1, 100);
        double typed = 0.0;
        if (EditOnPad(entry, percent, true, typed))
            percent = static_cast<int>(typed);
        g_FlowControl.SetRv2ValveAdjust(true, static_cast<uint16_t>(percent));
    }
    Refresh();
}

void DFlowControlAdv::OnTrim()
{
    // In rate mode the button only opens the list, and a choice there arrives as CBN_SELCHANGE in
    // OnCommand.
    if (g_Rv2Settings.TrimMode.load() == 1) {
        DropList(m_trimList);
        return;
    }
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_FLOW, 6503);
    entry.units = plat::Format("%.1f%% to %.1f%%", 0.0, kMaxTrimPct);
    entry.width = 2;
    entry.decimals = 2;
    entry.minimum = 0;
    entry.maximum = kMaxTrimPct;
    double typed = 0.0;
    // Only an accepted entry is sent and saved; Refresh runs in either case.
    if (EditOnPad(entry, g_Rv2Settings.TrimPct.load(), false, typed)) {
        g_FlowControl.SetRv2Trim(0, typed);
        theApp.LoadSaveRv2Settings(false);
    }
    Refresh();
}

void DFlowControlAdv::OnTrimMode()
{
    // The mode change itself is written by Leave. Switching to rate mode also applies the list's
    // selection, which saves at once.
    if (g_Rv2Settings.TrimMode.load() == 1) {
        g_Rv2Settings.TrimMode = 0;
    } else {
        g_Rv2Settings.TrimMode = 1;
        ApplyTrimSelection();
    }
    Refresh();
}

// Picks the parameter screen by kind; a kind that matches none of these leaves the page where it
// is.
void DFlowControlAdv::OnParameters()
{
    const int kind = g_FlowControl.GetControllerKind();
    if (kind == FCK_SKIMWELL)
        g_Menus.GoToScreen(kSkimwellParamsScreen);
    else if (RivulonKind(kind) || Rv2Family(theApp.m_flowCtrlFamily.load()))
        g_Menus.GoToScreen(kRivulonParamsScreen);
    else if (kind == FCK_SLUICOR)
        g_Menus.GoToScreen(kDiagnosticsScreen);
}

void DFlowControlAdv::OnTestValve()
{
    const int kind = g_FlowControl.GetControllerKind();
    // Second-generation families and Rivulon kinds are tested on kValveTestScreen, not here.
    if (Rv2Family(theApp.m_flowCtrlFamily.load()) || RivulonKind(kind)) {
        g_Menus.GoToScreen(kValveTestScreen);
        return;
    }
    if (kind != FCK_CORVANE && kind != FCK_SKIMWELL) {
        SetDlgItemText(kTestPrompt, g_MsgTable.Get(MSG_FLOW, 6750));
        return;
    }
    // Each press restarts the cycle from step 0, so the first tick sends command 0.
    m_testStep = 0;
    // The first press turns automatic mode off and starts the 3-second timer. A second press stops
    // the test and sends command 8, the same command Leave sends.
    if (!m_testRunning) {
        m_testRunning = true;
        g_FlowControl.m_automaticMode = false;
        m_testTimer = SetTimer(kTestTimer, kTestTimerMs);
    } else {
        StopValveTest();
        g_FlowControl.SendModeCommand(8);
        SetDlgItemText(kTestPrompt, "");
    }
}

// Safe to call with no test running: the timer is killed only if it exists, and automatic mode is
// set back on in every case.
void DFlowControlAdv::StopValveTest()
{
    if (m_testTimer) {
        KillTimer(m_testTimer);
        m_testTimer = 0;
    }
    m_testRunning = false;
    g_FlowControl.m_automaticMode = true;
}

void DFlowControlAdv::OnTimer(uintptr_t id)
{
    // Ticks from other timers, and ticks that arrive after the test has stopped, are ignored.
    if (id != kTestTimer || !m_testRunning)
        return;
    switch (g_FlowControl.GetControllerKind()) {
    // For an unknown kind, or one sending no data, the tick only shows a message and the step is
    // not advanced.
    case FCK_UNKNOWN: SetDlgItemText(kTestPrompt, g_MsgTable.Get(MSG_FLOW, 6758)); break;
    case FCK_NODATA: SetDlgItemText(kTestPrompt, g_MsgTable.Get(MSG_FLOW, 6756)); break;
    case FCK_CORVANE:
    case FCK_SKIMWELL:
        if (m_testStep == 0) {
            SetDlgItemText(kTestPrompt, g_MsgTable.Get(MSG_FLOW, 6781));
            g_FlowControl.SendModeCommand(0);
        } else {
            SetDlgItemText(kTestPrompt, g_MsgTable.Get(MSG_FLOW, 6782));
            g_FlowControl.SendModeCommand(1);
        }
        // Alternates 0 and 1, so commands 0 and 1 are sent on alternate ticks, 3 s apart.
        m_testStep = 1 - m_testStep;
        break;
    default: break;
    }
}

void DFlowControlAdv::Leave(bool modeRestoredAfter)
{
    // m_left makes a second way out, such as cancel after BACK, do nothing.
    if (m_left)
        return;
    m_left = true;
    theApp.LoadSaveRv2Settings(false);
    // Read before StopValveTest, which clears m_testRunning.
    const bool testRan = m_testRunning;
    StopValveTest();
    // The cycle takes charge again: the controller must not go on holding the valve.
    if (testRan && !modeRestoredAfter)
        g_FlowControl.SendModeCommand(8);
}

// Leave(false) because nothing after it restores the controller's mode.
void DFlowControlAdv::OnSetupPressed()
{
    Leave(false);
    const int family = theApp.m_flowCtrlFamily.load();
    g_Menus.GoToScreen(Rv2Family(family) ? kPgtScreen : family == 1 ? kDrySetupScreen : kBoomScreen);
}

// RestoreMode comes after Leave, which is why Leave is told not to send command 8.
void DFlowControlAdv::OnBack()
{
    Leave(true);
    g_FlowControl.RestoreMode();
    SSetupPage::OnBack();
}

void DFlowControlAdv::OnExit()
{
    Leave(true);
    g_FlowControl.RestoreMode();
    SSetupPage::OnExit();
}

// Cancel has no RestoreMode of its own, so Leave sends command 8 if a test was running.
void DFlowControlAdv::OnCancel()
{
    Leave(false);
    SSetupPage::OnCancel();
}

bool DFlowControlAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // Every notification from the trim list is consumed; only a selection change applies a rate
    // and refreshes.
    if (id == kTrimList) {
        if (code == CBN_SELCHANGE) {
            ApplyTrimSelection();
            Refresh();
        }
        return true;
    }
    // Clicks not handled here, including BACK and EXIT, go to the base page.
    if (code == BN_CLICKED) {
        switch (id) {
        case kValveAdjustButton: OnValveAdjust(); return true;
        case kTrimButton: OnTrim(); return true;
        case kTrimModeButton: OnTrimMode(); return true;
        case kParamsButton: OnParameters(); return true;
        case kTestButton: OnTestValve(); return true;
        case kSetupButton: OnSetupPressed(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DFlowControlAdv::OnKey(int key)
{
    // Both keys press the focused entry when it is parameters or test, and are consumed on any
    // entry.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex == kParamsEntry)
            OnParameters();
        else if (m_focusIndex == kTestEntry)
            OnTestValve();
        return 0;
    }
    if (IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) {
        // With navigation on, the key is returned for the caller to move focus; otherwise the page
        // only refreshes.
        if (!m_navigationOff)
            return key;
        Refresh();
        return 0;
    }
    // F1 works as the SETUP button.
    if (IsKey(key, VK_F1)) {
        OnSetupPressed();
        return 0;
    }
    // When an in-place edit ends, accepted or cancelled, the edit is closed, the values are shown
    // again and navigation is turned back on.
    if (key == DFieldEditSup::kAccepted || key == DFieldEditSup::kCancelled) {
        if (GetFieldEdit())
            EndFieldEdit();
        Refresh();
        m_navigationOff = false;
        return key;
    }
    return StandardKey(key);
}
