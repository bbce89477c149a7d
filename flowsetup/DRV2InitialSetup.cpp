/*
 * Lets the pilot choose the flow controller family and shows the controller's state. The four mode
 * buttons map to families 0 liquid, 3 dual rate, 1 dry and 2 legacy. ChooseFamily stores the
 * choice in the application, in Ornwell2.ini and in the flow controller, and restarts logging when
 * the family changes. Refresh then recolours the buttons and swaps the RV2 and legacy control
 * groups through ShowFamily. A one-second timer keeps the status line, the warning line and the
 * legacy detection text current. Keypad BACK or RIGHT presses the focused entry by sending the
 * same click that OnCommand handles.
 */
#include "flowsetup/DRV2InitialSetup.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flow/RV2Message.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/WinGdi.h"
#include "ui/KeypadKey.h"
#include "ui/TimedMessage.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

namespace {

// Builds the page: heading, mode buttons, status and warning lines, the legacy group, the RV2
// group, and a SETUP/BACK/EXIT strip. The dual and dry buttons share one position, and
// OnInitDialog hides both.
plat::DialogTemplate Template()
{
    using P = DRV2InitialSetup;
    plat::DialogTemplate t = SGatePage::PageTemplate(P::kTemplate, "Flow Controllers");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kText = WS_VISIBLE | SS_LEFT;
    t.items.push_back({P::kHeading, "STATIC", "Select Controller Mode", WS_VISIBLE | SS_CENTER, 6, 4, 300, 14});
    t.items.push_back({P::kLiquidButton, "BUTTON", "RV2 Liquid", kButton, 6, 22, 100, 34});
    t.items.push_back({P::kDualButton, "BUTTON", "RV2 Dual Rate", kButton, 110, 22, 96, 34});
    t.items.push_back({P::kDryButton, "BUTTON", "RV2 Dry", kButton, 110, 22, 96, 34});
    t.items.push_back({P::kLegacyButton, "BUTTON", "Legacy Controllers", kButton, 210, 22, 96, 34});
    t.items.push_back({P::kStatusLine, "STATIC", "RV2", kText, 6, 62, 300, 18});
    // The warning line names the family's mode in both families: the legacy controls go below it.
    t.items.push_back({P::kWarningLine, "STATIC", "Warning", kText, 6, 84, 300, 18});
    t.items.push_back({P::kLegacyHeading, "STATIC", "Controllers", kText, 6, 108, 100, 14});
    t.items.push_back({P::kLegacyState, "STATIC", "Controller\nNOT FOUND", kText, 6, 124, 120, 30});
    t.items.push_back({P::kPleaseWait, "STATIC", "Please Wait", kText, 130, 158, 120, 16});
    t.items.push_back({P::kLegacyReset, "BUTTON", "Reset", kButton, 130, 120, 80, 34});
    t.items.push_back({P::kBlank, "STATIC", "", kText, 6, 160, 10, 10});
    t.items.push_back({P::kWarningsButton, "BUTTON", "RV2 Warnings", kButton, 6, 110, 96, 34});
    t.items.push_back({P::kInfoButton, "BUTTON", "RV2 Info", kButton, 108, 110, 96, 34});
    t.items.push_back({P::kRv2Reset, "BUTTON", "Reset RV2 Controller", kButton, 210, 110, 96, 34});
    t.items.push_back({P::kLiquidSetup, "BUTTON", "RV2 Liquid Setup", kButton, 6, 160, 96, 34});
    t.items.push_back({P::kDrySetup, "BUTTON", "RV2 Dry Setup", kButton, 108, 160, 96, 34});
    SGatePage::AddButtonStrip(t, RECT{314, 1, 415, 276},
                              {{SVLDialog::kSetupButton, "SETUP", 331, 11, SVLDialog::kSetupHint},
                               {SVLDialog::kBackButton, "BACK", 331, 99, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 331, 188, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

constexpr const char* kOrnwell2 = "C:\\Corvane\\Data\\Ornwell2.ini";
// Mode buttons are indexed by family number, so kModeButtons[3] is the dual-rate button.
// DoDataExchange binds m_modeButtons in this same order.
constexpr int kModeButtons[4] = {DRV2InitialSetup::kLiquidButton, DRV2InitialSetup::kDryButton,
                                 DRV2InitialSetup::kLegacyButton, DRV2InitialSetup::kDualButton};
// The application's controller mode by family; the legacy family keeps the last one.
constexpr int kVariantOfFamily[4] = {0, 2, -1, 1};
// Control mode per family. The dual-rate family runs in liquid mode. The legacy entry is never
// read, because ChooseFamily branches off for family 2.
constexpr int kCtrlModeOfFamily[4] = {FCM_LIQUID, FCM_DRY, -1, FCM_LIQUID};
constexpr int kResetMessageMs = 800;
constexpr uint32_t kFlowTimerMs = 50;

// Button text per family; any number other than 0, 1 or 3 gets the legacy text.
std::string ModeText(int family)
{
    switch (family) {
    case 0: return g_MsgTable.Get(MSG_BUTTONS, 14248);
    case 3: return g_MsgTable.Get(MSG_BUTTONS, 14249);
    case 1: return g_MsgTable.Get(MSG_BUTTONS, 14250);
    default: return g_MsgTable.Get(MSG_BUTTONS, 14251);
    }
}

}  // namespace

BEGIN_MESSAGE_MAP(DRV2InitialSetup, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DRV2InitialSetup::DRV2InitialSetup(CWnd* parent)
    : SSetupPage(kTemplate, parent, kFlowScreen, kNoSection), m_family(theApp.m_flowCtrlFamily.load())
{
    OpenPage(kTemplate, parent);
}

// Out-of-range families, for example -1, fall back to the legacy button.
int DRV2InitialSetup::FamilyButton(int family)
{
    return family >= 0 && family < 4 ? kModeButtons[family] : kLegacyButton;
}

void DRV2InitialSetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    for (int i = 0; i < 4; ++i)
        DDX_Control(dx, kModeButtons[i], m_modeButtons[i]);
    // The order here fixes m_buttons' indexes, which the focus table in OnInitDialog relies on.
    const int ids[6] = {kWarningsButton, kLegacyReset, kRv2Reset, kDrySetup, kInfoButton, kLiquidSetup};
    for (int i = 0; i < 6; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
}

bool DRV2InitialSetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // The mode buttons follow the page's own six, so that the keypad reaches the choice of
    // family too (a click does not reach a page in keypad input); their texts are the run-time
    // ones the mode display sets.
    const SVLFocusEntry table[kFocusEntries] = {
        {&m_buttons[0], kWarningsButton, SMsg::Key(MSG_BUTTONS, 14252)},
        {&m_buttons[1], kLegacyReset, SMsg::Key(MSG_BUTTONS, 14253)},
        {&m_buttons[2], kRv2Reset, SMsg::Key(MSG_BUTTONS, 14254)},
        {&m_buttons[3], kDrySetup, SMsg::Key(MSG_BUTTONS, 14256)},
        {&m_buttons[4], kInfoButton, SMsg::Key(MSG_BUTTONS, 14257)},
        {&m_buttons[5], kLiquidSetup, SMsg::Key(MSG_BUTTONS, 14258)},
        {&m_modeButtons[0], kLiquidButton, SMsg::Key(MSG_BUTTONS, 14248)},
        {&m_modeButtons[3], kDualButton, SMsg::Key(MSG_BUTTONS, 14249)},
        {&m_modeButtons[1], kDryButton, SMsg::Key(MSG_BUTTONS, 14250)},
        {&m_modeButtons[2], kLegacyButton, SMsg::Key(MSG_BUTTONS, 14251)},
    };
    // The focus table order must match the ids array in OnKey, which maps m_focusIndex back to a
    // control id.
    SetFocusTable(table, kFocusEntries);
    SetDialogFont({kStatusLine, kLegacyState, kPleaseWait, kLiquidButton, kDualButton, kDryButton, kLegacyButton,
                   kWarningLine});
    m_font.CreateFont(18, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kLegacyHeading, kBlank, kHeading})
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(&m_font);
    // The status line starts empty and the warning line starts with the no-warnings text; OnTimer
    // and Refresh fill them at once below.
    SetDlgItemText(kStatusLine, "");
    SetDlgItemText(kHeading, g_MsgTable.Get(MSG_PROMPT, 31631));
    SetDlgItemText(kPleaseWait, g_MsgTable.Get(MSG_PROMPT, 30000));
    SetDlgItemText(kWarningLine, kNoWarnings);
    Show({kPleaseWait, kDryButton, kDualButton}, false);
    // OnTimer is called at once for the first status rather than after a second, and then Refresh
    // sets the family display.
    m_timer = SetTimer(kTimer, kTimerMs);
    OnTimer(kTimer);
    Refresh();
    return true;
}

void DRV2InitialSetup::Show(std::initializer_list<int> ids, bool show)
{
    for (int id : ids)
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// With no document the type text is empty. For example, with type text T, kind RV2 and state 3,
// the result is "T 3_" followed by the state's name. Any other kind, or an undefined state, gives
// just T.
std::string DRV2InitialSetup::StatusLine()
{
    const std::string type = g_pDoc ? g_pDoc->GetControllerTypeText() : std::string();
    const int state = g_FlowControl.GetRv2Status().machineState;
    if (g_FlowControl.GetControllerKind() == FCK_RV2 && state != RV2Message::kStateUndefined)
        return plat::Format("%s %d_%s", type.c_str(), state, RV2Message::MachineStateName(state));
    return type;
}

// Each mode button is red, or grey for a disabled dry button, and the chosen family's button is
// green even if disabled. The liquid setup button is always hidden, and the dry setup button shows
// only for family 1. Families other than 2 get the RV2 group and one warning text; family 2 gets
// the legacy group and another.
void DRV2InitialSetup::ShowFamily(int family)
{
    for (int i = 0; i < 4; ++i) {
        SVLButton& b = m_modeButtons[i];
        b.SetWindowText(ModeText(i));
        COLORREF face = kOffFace;
        if (kModeButtons[i] == kDryButton && !b.IsWindowEnabled())
            face = kDisabledFace;
        if (i == family)
            face = kOnFace;
        b.SetBkColour(face);
    }
    const bool dry = family == 1;
    Show({kDrySetup}, dry);
    Show({kLiquidSetup}, false);
    if (family != 2) {
        SetDlgItemText(kWarningLine, g_MsgTable.Get(MSG_PROMPT, 31634));
        Show({kLegacyHeading, kLegacyReset, kLegacyState, kPleaseWait}, false);
        Show({kInfoButton, kWarningsButton, kRv2Reset, kWarningLine}, true);
    } else {
        SetDlgItemText(kWarningLine, g_MsgTable.Get(MSG_PROMPT, 31633));
        Show({kLegacyHeading, kLegacyReset, kLegacyState}, true);
        Show({kPleaseWait, kDrySetup, kLiquidSetup, kInfoButton, kWarningsButton, kRv2Reset}, false);
    }
    // Repainted so the new face colours appear.
    for (SVLButton& b : m_modeButtons)
        b.Invalidate();
}

// Uses the application's family rather than m_family, so the display follows whatever the
// application now holds.
void DRV2InitialSetup::Refresh()
{
    SetDlgItemText(kStatusLine, StatusLine());
    ShowFamily(theApp.m_flowCtrlFamily.load());
}

void DRV2InitialSetup::OnTimer(uintptr_t id)
{
    if (id != kTimer)
        return;
    const int kind = g_FlowControl.GetControllerKind();
    // The warning text is written only while the kind is RV2 and the document holds warnings, and
    // only when it differs. Otherwise the line keeps what ShowFamily last set.
    if (kind == FCK_RV2 && g_pDoc && !g_pDoc->GetRV2Warnings().empty()) {
        const std::string warning = g_MsgTable.Get(MSG_PROMPT, 31632);
        if (GetDlgItemText(kWarningLine) != warning)
            SetDlgItemText(kWarningLine, warning);
    }
    SetDlgItemText(kStatusLine, StatusLine());
    // Reset is enabled only when no controller is seen (kind unknown or no data), and the state
    // text picks between two messages on the same test.
    const bool notFound = kind == FCK_UNKNOWN || kind == FCK_NODATA;
    if (CWnd* reset = GetDlgItem(kLegacyReset))
        reset->EnableWindow(notFound);
    SetDlgItemText(kLegacyState, g_MsgTable.Get(MSG_SVLDIALOG, notFound ? 20144 : 20145));
}

void DRV2InitialSetup::ChooseFamily(int family)
{
    // Numbers outside 0..3 are ignored, since the tables below have four entries.
    if (family < 0 || family > 3)
        return;
    // Read before the change so the log is restarted only when the family really differs. Choosing
    // the current family again still rewrites the settings and re-initialises RV2.
    const int before = theApp.m_flowCtrlFamily.load();
    m_family = family;
    theApp.m_flowCtrlFamily = family;
    // Legacy's -1 leaves m_rv2Variant as it was.
    if (kVariantOfFamily[family] >= 0)
        theApp.m_rv2Variant = kVariantOfFamily[family];
    // Stored as a decimal string under CpuFlowOpMode in section RV2; for example, family 3 writes
    // "3".
    WritePrivateProfileString("RV2", "CpuFlowOpMode", plat::Format("%d", family).c_str(), kOrnwell2);
    ShowFamily(family);
    // Legacy sets the kind to unknown. Every other family sets the control mode first and then
    // calls InitRv2.
    if (family == 2) {
        g_FlowControl.SetControllerKind(FCK_UNKNOWN);
    } else {
        g_FlowControl.CtrlMode = kCtrlModeOfFamily[family];
        g_FlowControl.InitRv2();
    }
    if (family != before) {
        // Logging is turned off, the log is closed and its error cleared, and then logging is
        // turned back on with the document's flag set.
        g_Logging.SetLoggingOn(false);
        g_Logging.CloseLog();
        g_Logging.SetError(0);
        if (g_pDoc)
            g_pDoc->m_loggingOn = true;
        g_Logging.SetLoggingOn(true);
    }
    Refresh();
}

void DRV2InitialSetup::ResetRv2()
{
    // Restarts the RV2 exchange and shows the same message as the Please Wait line for 800 ms, in
    // the day/night colours of entries 2 and 3.
    g_FlowControl.InitRv2();
    ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 30000), PickDayNightEntry(MessageColours, 2),
                     PickDayNightEntry(MessageColours, 3), kResetMessageMs, false);
}

void DRV2InitialSetup::ResetLegacy()
{
    // Swaps Reset for Please Wait and forces a paint with UpdateWindow, because the close and
    // detection run on this thread before any queued paint. The view's flow timer is disarmed
    // across ClosePort and OpenAndDetect and rearmed at 50 ms. The view pointer is read once, so
    // the same view is rearmed. Then the controls are restored and Refresh shows the result.
    Show({kLegacyReset}, false);
    Show({kPleaseWait}, true);
    SetDlgItemText(kLegacyState, g_MsgTable.Get(MSG_SVLDIALOG, 20146));
    UpdateWindow();
    CVelmoraView* view = g_pView;
    if (view)
        view->DisarmFlowTimer();
    g_FlowControl.ClosePort();
    g_FlowControl.OpenAndDetect();
    if (view)
        view->ArmFlowTimer(kFlowTimerMs);
    Show({kPleaseWait}, false);
    Show({kLegacyReset}, true);
    Refresh();
}

void DRV2InitialSetup::CloseTimer()
{
    // A zero m_timer means no timer. Back, Exit and Cancel each call this before the base handler.
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}

void DRV2InitialSetup::OnBack()
{
    CloseTimer();
    SSetupPage::OnBack();
}

void DRV2InitialSetup::OnExit()
{
    CloseTimer();
    SSetupPage::OnExit();
}

void DRV2InitialSetup::OnCancel()
{
    CloseTimer();
    SSetupPage::OnCancel();
}

bool DRV2InitialSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Mode buttons go to ChooseFamily with their family number; the two setup buttons are consumed
    // with no action.
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kLiquidButton: ChooseFamily(0); return true;
        case kDualButton: ChooseFamily(3); return true;
        case kDryButton: ChooseFamily(1); return true;
        case kLegacyButton: ChooseFamily(2); return true;
        case kRv2Reset: ResetRv2(); return true;
        case kLegacyReset: ResetLegacy(); return true;
        case kWarningsButton: g_Menus.GoToScreen(kWarningsScreen); return true;
        case kInfoButton: g_Menus.GoToScreen(kInfoScreen); return true;
        case kLiquidSetup:
        case kDrySetup: return true;  // no action
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DRV2InitialSetup::OnKey(int key)
{
    // BACK or RIGHT presses the focused entry. m_focusIndex is 1-based, so index 7 clicks
    // kLiquidButton. With no entry focused, the key is still consumed.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        const int ids[kFocusEntries] = {kWarningsButton, kLegacyReset,  kRv2Reset, kDrySetup,  kInfoButton,
                                        kLiquidSetup,    kLiquidButton, kDualButton, kDryButton, kLegacyButton};
        if (m_focusIndex >= 1 && m_focusIndex <= kFocusEntries)
            OnCommand(MAKEWPARAM(ids[m_focusIndex - 1], BN_CLICKED), 0);
        return 0;
    }
    return StandardKey(key);
}
