/*
 * Runs a valve open/close test from the menu. The page flags the flow controller as testing when
 * it opens. Each OPEN or CLOSE press sends a timed command for the first or second valve, using
 * the OPEN and CLOSE times last read by Refresh. The controller kind and family decide which
 * controls show and what the primary button reads. Times are edited on the number pad (button
 * clicks) or in the keypad's field-edit popup (PressEntry, then OnFieldAccepted); both write
 * straight into the controller's settings. CloseOut is reached from BACK, EXIT, cancel and the
 * destructor, and undoes the test state only once.
 */
#include "flowsetup/DFlowCtrlTestRV.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "flow/CFlowControl.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/WinGdi.h"
#include "ui/DFieldEditSup.h"

namespace {

// Builds the page layout: the test group with its caution text, the two time rows, the
// OPEN/CLOSE/primary row, the two position readouts, and the Defaults and spray-off buttons. BACK
// and EXIT sit in the strip on the right. The registrar below registers the layout under
// kTemplate.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DFlowCtrlTestRV::kTemplate, "Rivulon Valve Open/Close Test");
    using P = DFlowCtrlTestRV;
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kField = WS_VISIBLE | ES_READONLY | ES_RIGHT;
    constexpr uint32_t kText = WS_VISIBLE | SS_LEFT;
    t.items.push_back({P::kGroup, "BUTTON", "Valve Test Mode", WS_VISIBLE | BS_GROUPBOX, 3, 3, 308, 160});
    t.items.push_back({P::kCaution, "STATIC",
                       "CAUTION\nWhile testing, take precautions when rotating valve.\nNote: Speed must be less than 11 MPH.",
                       WS_VISIBLE | SS_CENTER, 10, 14, 294, 40});
    t.items.push_back({P::kOpenTimeButton, "BUTTON", "OPEN TIME", kButton, 10, 60, 84, 30});
    t.items.push_back({P::kOpenTimeField, "EDIT", "", kField, 100, 64, 56, 20});
    t.items.push_back({P::kOpenTimeUnit, "STATIC", "Milliseconds", kText, 162, 67, 90, 14});
    t.items.push_back({P::kCloseTimeButton, "BUTTON", "CLOSE TIME", kButton, 10, 96, 84, 30});
    t.items.push_back({P::kCloseTimeField, "EDIT", "", kField, 100, 100, 56, 20});
    t.items.push_back({P::kCloseTimeUnit, "STATIC", "Milliseconds", kText, 162, 103, 90, 14});
    t.items.push_back({P::kOpenButton, "BUTTON", "OPEN", kButton, 10, 170, 90, 34});
    t.items.push_back({P::kCloseButton, "BUTTON", "CLOSE", kButton, 110, 170, 90, 34});
    t.items.push_back({P::kPrimaryButton, "BUTTON", "Primary RV", kButton, 210, 170, 100, 34});
    t.items.push_back({P::kValve1Label, "STATIC", "Valve 1 Pos:", kText, 10, 214, 90, 16});
    t.items.push_back({P::kValve1Position, "STATIC", "", kText, 104, 214, 50, 16});
    t.items.push_back({P::kValve2Label, "STATIC", "Valve 2 Pos:", kText, 160, 214, 90, 16});
    t.items.push_back({P::kValve2Position, "STATIC", "", kText, 254, 214, 50, 16});
    t.items.push_back({P::kDefaultsButton, "BUTTON", "Defaults", kButton, 10, 238, 90, 34});
    t.items.push_back({P::kSprayOffButton, "BUTTON", "Test Spray OFF", kButton, 110, 238, 100, 34});
    SGatePage::AddButtonStrip(t, RECT{318, 6, 417, 278},
                              {{SVLDialog::kBackButton, "BACK", 332, 40, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 332, 170, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// True for controller families 0 and 3. These are the families that get the alternative window
// title and primary-button texts in OnInitDialog and OnPrimary.
bool SecondGeneration()
{
    const int family = theApp.m_flowCtrlFamily.load();
    return family == 0 || family == 3;
}

}  // namespace

// The parent is not used, so the page opens with no parent window. Each time field is tied to its
// button before the window is made.
DFlowCtrlTestRV::DFlowCtrlTestRV(CWnd* /*parent*/) : SSetupPage(kTemplate, nullptr, kNoSetupScreen, kNoSection)
{
    SetFieldButtons({{kOpenTimeField, kOpenTimeButton}, {kCloseTimeField, kCloseTimeButton}});
    OpenPage(kTemplate, nullptr);
}

DFlowCtrlTestRV::~DFlowCtrlTestRV()
{
    // A window destroyed without closing still ends the test.
    CloseOut();
}

void DFlowCtrlTestRV::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // The order of these ids fixes the indices of m_buttons, and the focus table in OnInitDialog
    // relies on it: index 0 must stay the primary button and index 6 Defaults.
    const int ids[7] = {kPrimaryButton, kOpenTimeButton, kCloseTimeButton, kOpenButton,
                        kCloseButton,   kSprayOffButton, kDefaultsButton};
    for (int i = 0; i < 7; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
}

bool DFlowCtrlTestRV::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // The table follows the same order as the Entry enum, from kPrimaryEntry = 1 to kDefaultsEntry
    // = 7. The primary button has no hint text.
    const SVLFocusEntry table[7] = {
        {&m_buttons[0], kPrimaryButton, 0},
        {&m_buttons[1], kOpenTimeButton, SMsg::Key(MSG_BUTTONS, 18631)},
        {&m_buttons[2], kCloseTimeButton, SMsg::Key(MSG_BUTTONS, 18632)},
        {&m_buttons[3], kOpenButton, SMsg::Key(MSG_BUTTONS, 18633)},
        {&m_buttons[4], kCloseButton, SMsg::Key(MSG_BUTTONS, 18634)},
        {&m_buttons[5], kSprayOffButton, SMsg::Key(MSG_BUTTONS, 18637)},
        {&m_buttons[6], kDefaultsButton, SMsg::Key(MSG_BUTTONS, 18635)},
    };
    SetFocusTable(table, 7);
    // The test is marked active before the rest of the setup. CloseOut clears the flag again,
    // which is why every way off the page passes through CloseOut.
    g_FlowControl.SetValveTestActive(true);
    SetDialogFont({kOpenTimeField, kCloseTimeField, kGroup, kCloseTimeButton, kOpenTimeButton, kCloseButton,
                   kOpenButton, kPrimaryButton, kValve1Position, kValve2Position});
    // The label font is created only once per page object, even if the dialog is initialised
    // again.
    if (!m_font.GetSafeHandle())
        m_font.CreateFont(18, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kCaution, kOpenTimeUnit, kCloseTimeUnit, kValve1Label, kValve2Label})
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_font);

    SetDlgItemText(kPrimaryButton, g_MsgTable.Get(MSG_SVLDIALOG, 20147));
    const int kind = g_FlowControl.GetControllerKind();
    // Gate kinds cannot be driven from this page. OPEN, CLOSE and the time controls are disabled
    // and the position readouts hidden, leaving the primary button and Defaults.
    if (IsGateKind(kind)) {
        EnableItems({kOpenButton, kCloseButton}, false);
        ShowItems({kValve1Position, kValve1Label, kValve2Position, kValve2Label}, false);
        EnableItems({kOpenTimeField, kCloseTimeField, kGroup, kCaution, kOpenTimeButton, kCloseTimeButton}, false);
    } else if (kind == FCK_RIVULON) {
        // The single controller has one valve, so the second readout and the primary toggle are
        // hidden.
        ShowItems({kValve2Position, kValve2Label, kPrimaryButton}, false);
    } else if (SecondGeneration()) {
        // For families 0 and 3 on other kinds, the window title and the primary button's text
        // change. Family 0 drives one valve, so it also hides the second readout and the toggle.
        SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20712));
        SetDlgItemText(kPrimaryButton, g_MsgTable.Get(MSG_SVLDIALOG, 20240));
        if (theApp.m_flowCtrlFamily.load() == 0)
            ShowItems({kValve2Position, kValve2Label, kPrimaryButton}, false);
    }
    // From here the controller writes valve positions into the page through ShowValvePosition,
    // until CloseOut sets this back to 0. The test always starts on the first valve.
    g_FlowControl.m_valveTestDisplay = 1;
    m_primary = 1;
    // The spray-off button is always hidden, and OnCommand swallows its click.
    ShowItems({kSprayOffButton}, false);
    Refresh();
    return true;
}

void DFlowCtrlTestRV::Refresh()
{
    // OnValve sends the values cached here, so a time change takes effect only after the Refresh
    // that follows it.
    m_openTime = g_FlowControl.OPEN.load();
    m_closeTime = g_FlowControl.CLOSE.load();
    SetDlgItemText(kOpenTimeField, plat::Format("%u", static_cast<unsigned>(m_openTime)));
    SetDlgItemText(kCloseTimeField, plat::Format("%u", static_cast<unsigned>(m_closeTime)));
}

void DFlowCtrlTestRV::ShowValvePosition(int valve, unsigned position)
{
    // Valve 0 goes to the first readout; any other number goes to the second.
    SetDlgItemText(valve == 0 ? kValve1Position : kValve2Position, plat::Format("%u", position));
    Refresh();
}

void DFlowCtrlTestRV::OnPrimary()
{
    const int kind = g_FlowControl.GetControllerKind();
    const int family = theApp.m_flowCtrlFamily.load();
    // Family 0 and the single controller always stay on the first valve. Family 3 or the dual
    // controller toggles between first (1) and second (0). Any other kind keeps the current
    // choice.
    if (family == 0 || kind == FCK_RIVULON)
        m_primary = 1;
    else if (family == 3 || kind == FCK_DUAL_RIVULON)
        m_primary = m_primary ? 0 : 1;
    // The Rivulon kinds use the 20147/20148 text pair, and families 0 and 3 on other kinds use
    // 20240/20241.
    if (kind == FCK_RIVULON || kind == FCK_DUAL_RIVULON)
        SetDlgItemText(kPrimaryButton, g_MsgTable.Get(MSG_SVLDIALOG, m_primary ? 20147 : 20148));
    else if (SecondGeneration())
        SetDlgItemText(kPrimaryButton, g_MsgTable.Get(MSG_SVLDIALOG, m_primary ? 20240 : 20241));
    Refresh();
}

void DFlowCtrlTestRV::OnValve(bool open)
{
    // The disabled buttons of the gate kinds are also out of the keypad's reach.
    if (CWnd* button = GetDlgItem(open ? kOpenButton : kCloseButton); button && !button->IsWindowEnabled())
        return;
    // Example: CLOSE with m_primary 0 sends kCloseSecond (3) with the close time in milliseconds.
    const int command = open ? (m_primary ? kOpenFirst : kOpenSecond) : (m_primary ? kCloseFirst : kCloseSecond);
    const int time = open ? m_openTime : m_closeTime;
    // Only a command the controller accepted (return 0) marks the test as used, and that flag is
    // what makes CloseOut send the middle command.
    if (g_FlowControl.ValveTestCommand(command, static_cast<unsigned>(time)) == 0)
        m_valveTestUsed = 1;
}

void DFlowCtrlTestRV::OnDefaults()
{
    // Defaults are written into the controller's settings themselves; Refresh then reloads the
    // page's cached times from them.
    g_FlowControl.OPEN = kDefaultTime;
    g_FlowControl.CLOSE = kDefaultTime;
    Refresh();
}

void DFlowCtrlTestRV::OnTimeOnPad(bool open)
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_FLOW, open ? 6617 : 6616);
    entry.width = 4;
    entry.decimals = 0;
    entry.minimum = kMinTime;
    entry.maximum = kMaxTime;
    double typed = 0.0;
    // When the pad is accepted, the typed value is truncated to whole milliseconds. The page
    // refreshes in either case, so the fields always show the stored values.
    if (EditOnPad(entry, open ? g_FlowControl.OPEN.load() : g_FlowControl.CLOSE.load(), true, typed))
        (open ? g_FlowControl.OPEN : g_FlowControl.CLOSE) = static_cast<int32_t>(typed);
    Refresh();
}

void DFlowCtrlTestRV::OpenTimeEdit(bool open)
{
    // This only opens the popup. The typed value is range-checked and stored later in
    // OnFieldAccepted, chosen by the focused entry.
    OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_FLOW, open ? 6617 : 6616), "5 - 2000 millisec");
}

void DFlowCtrlTestRV::OnFieldAccepted()
{
    // Any other focused entry has no time to accept, so the popup is just closed.
    if (m_focusIndex != kOpenTimeEntry && m_focusIndex != kCloseTimeEntry) {
        EndFieldEdit();
        return;
    }
    const bool open = m_focusIndex == kOpenTimeEntry;
    // As on the pad: a time outside 5-2000 ms would drive the valve for as long as typed.
    AcceptFieldEdit(kMinTime, kMaxTime, [open](double value) {
        (open ? g_FlowControl.OPEN : g_FlowControl.CLOSE) = static_cast<int32_t>(value);
    });
}

void DFlowCtrlTestRV::PressEntry(int entry)
{
    // Keypad presses act on the focused entry. Spray-off has no case and does nothing. The time
    // entries open the popup rather than the pad that clicks use.
    switch (entry) {
    case kPrimaryEntry: OnPrimary(); break;
    case kOpenTimeEntry: OpenTimeEdit(true); break;
    case kCloseTimeEntry: OpenTimeEdit(false); break;
    case kOpenEntry: OnValve(true); break;
    case kCloseEntry: OnValve(false); break;
    case kDefaultsEntry: OnDefaults(); break;
    default: break;
    }
}

int DFlowCtrlTestRV::OnKey(int key)
{
    return EntryPageKey(key);
}

bool DFlowCtrlTestRV::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only button clicks are handled here; every other command goes to the base page.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kPrimaryButton: OnPrimary(); return true;
        case kOpenTimeButton: OnTimeOnPad(true); return true;
        case kCloseTimeButton: OnTimeOnPad(false); return true;
        case kOpenButton: OnValve(true); return true;
        case kCloseButton: OnValve(false); return true;
        case kDefaultsButton: OnDefaults(); return true;
        case kSprayOffButton: return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DFlowCtrlTestRV::CloseOut()
{
    // CloseOut can be reached twice, for example by BACK and then the destructor. The guard keeps
    // the middle command and the flag changes to a single time.
    if (m_closedOut)
        return;
    m_closedOut = true;
    // The middle command (kBothMiddle, time 0) goes out only if some valve command was accepted,
    // and it is sent before the test is marked as ended.
    if (m_valveTestUsed)
        g_FlowControl.ValveTestCommand(kBothMiddle, 0);
    g_FlowControl.m_valveTestDisplay = 0;
    // Leaving also puts the controller back in automatic mode.
    g_FlowControl.m_automaticMode = true;
    g_FlowControl.SetValveTestActive(false);
}

void DFlowCtrlTestRV::OnBack()
{
    CloseOut();
    // BACK returns to the previous menu, EXIT closes all menus, and cancel is left to the base
    // page. Each one ends the test first.
    g_Menus.GoBack();
}

void DFlowCtrlTestRV::OnExit()
{
    CloseOut();
    g_Menus.CloseMenus();
}

void DFlowCtrlTestRV::OnCancel()
{
    CloseOut();
    SSetupPage::OnCancel();
}
