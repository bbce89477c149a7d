/*
 * Runs the TAD and diagnostics page for Rivulon, gate and second-generation controllers.
 * OnInitDialog hides the controls the controller kind or family does not use, seeds the TAD values
 * from g_FlowControl and turns on the controller's diagnostics display. Every way off the page
 * turns it off again through StopDiagnostics. TAD edits from the pad or from an in-place field
 * edit all pass through HandOver, which remembers only values the controller took. Loading a
 * program is allowed only by MayLoadProgram, and a successful or failed load clears the version
 * acknowledgement, so another load needs a fresh version request.
 */
#include "flowsetup/DFlowCtrlMiscParamsRV.h"

#include <algorithm>
#include <cmath>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "devices/SGps.h"
#include "flow/CFlowControl.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "platform/kernel/Format.h"
#include "platform/ui/WinGdi.h"
#include "ui/CKeypadSup.h"
#include "ui/ConfirmBox.h"
#include "ui/DFieldEditSup.h"
#include "ui/TimedMessage.h"
#include "view/DayNight.h"

namespace {

using P = DFlowCtrlMiscParamsRV;

// The page is 421 units wide. The right-hand strip's second button is labelled CANCEL but carries
// the BACK id.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(P::kTemplate, "TAD / Diagnostics & Troubleshooting");
    t.cx = 421;
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kField = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_RIGHT;
    constexpr uint32_t kText = WS_VISIBLE | SS_LEFT;
    constexpr uint32_t kGroup = WS_VISIBLE | BS_GROUPBOX;
    t.items.push_back({P::kGroup1, "BUTTON", " Controller 1 ", kGroup, 1, 7, 156, 61});
    t.items.push_back({P::kTadButton1, "BUTTON", "TAD 1", kButton, 7, 25, 84, 31});
    t.items.push_back({P::kTadField1, "EDIT", "", kField, 100, 30, 50, 21});
    t.items.push_back({P::kGroup2, "BUTTON", " Controller 2 ", kGroup, 159, 7, 156, 61});
    t.items.push_back({P::kTadButton2, "BUTTON", "TAD 2", kButton, 165, 25, 83, 31});
    t.items.push_back({P::kTadField2, "EDIT", "", kField, 257, 30, 52, 21});
    t.items.push_back({P::kVersionsButton, "BUTTON", "VERSIONS", kButton, 7, 81, 87, 33});
    t.items.push_back({P::kVersionText, "STATIC", "Version/Compile", kText, 99, 84, 118, 27});
    t.items.push_back({P::kDefaultButton, "BUTTON", "Default", kButton | BS_DEFPUSHBUTTON, 227, 81, 81, 33});
    // The diagnostics area: labels and texts for what was received and sent, plus the spray-off
    // bin line.
    t.items.push_back({P::kDiagnosticsGroup, "BUTTON", " Rivulon Controller Diagnostic Tests   ", kGroup, 2, 126, 313,
                       152});
    t.items.push_back({P::kReceivedLabel, "STATIC", "Label", kText, 9, 141, 298, 11});
    t.items.push_back({P::kReceivedText, "STATIC", "", kText, 10, 156, 298, 11});
    t.items.push_back({P::kSentLabel, "STATIC", "Label", kText, 10, 174, 298, 11});
    t.items.push_back({P::kSentText, "STATIC", "", kText, 10, 189, 297, 12});
    t.items.push_back({P::kSprayOffLabel, "STATIC", "SO BIN:", kText, 10, 206, 43, 13});
    t.items.push_back({P::kSprayOffText, "STATIC", "", kText, 62, 207, 64, 12});
    t.items.push_back({P::kTestValvesButton, "BUTTON", "Test Valve(s)", kButton, 10, 233, 117, 34});
    t.items.push_back({P::kLoadProgramButton, "BUTTON", "Load New Program", kButton, 157, 234, 150, 34});
    SGatePage::AddButtonStrip(t, RECT{318, 6, 417, 278},
                              {{SVLDialog::kSetupButton, "SETUP", 332, 15, SVLDialog::kSetupHint},
                               {SVLDialog::kBackButton, "CANCEL", 332, 104, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 332, 192, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// Same order as kFocusTexts; both are given to BindButtons and SetButtonFocusTable with a count of
// 6.
constexpr int kButtonIds[6] = {P::kTadButton1,    P::kTadButton2,     P::kTestValvesButton,
                               P::kVersionsButton, P::kDefaultButton, P::kLoadProgramButton};
// Each key packs the message group in the upper 16 bits and the message number in the lower bits.
constexpr uint32_t kFocusTexts[6] = {
    MSG_BUTTONS << 16 | 18618, MSG_BUTTONS << 16 | 18618, MSG_BUTTONS << 16 | 18552,
    MSG_BUTTONS << 16 | 18620, MSG_BUTTONS << 16 | 18629, MSG_BUTTONS << 16 | 18630,
};
// Message numbers in MSG_FLOW for the pad titles of TAD 1 and TAD 2.
constexpr uint16_t kTadTitles[2] = {6618, 6620};
// ShowVersion shows the firmware text's first 12 and last 20 characters.
constexpr size_t kFirmwareHead = 12;
constexpr size_t kFirmwareTail = 20;
constexpr int kLoadedMessageMs = 4000;

// The ground speed of the GPS device's published fix, 0 while its fix is not valid.
double GroundSpeed()
{
    // The published fix is read only when the device reports a valid fix; the call waits with no
    // time limit.
    SGps* gps = theApp.g_pGps.load();
    if (!gps || !gps->IsFixValid())
        return 0.0;
    SPosGps fix;
    // A nonzero return counts as no fix, giving speed 0.
    if (gps->GetPublishedFix(fix, INFINITE) != 0)
        return 0.0;
    return fix.speed;
}

}  // namespace

// kMeterCalScreen is both the page's setup screen and OnSetup's target.
DFlowCtrlMiscParamsRV::DFlowCtrlMiscParamsRV(CWnd* parent)
    : SSetupPage(kTemplate, parent, kMeterCalScreen, kNoSection)
{
    SetFieldButtons({{kTadField1, kTadButton1}, {kTadField2, kTadButton2}});
    OpenPage(kTemplate, parent);
}

void DFlowCtrlMiscParamsRV::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    BindButtons(dx, m_buttons, kButtonIds, 6);
}

bool DFlowCtrlMiscParamsRV::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    SetButtonFocusTable(m_buttons, kButtonIds, kFocusTexts, 6);
    SetDialogFont({kTadField1, kTadField2, kVersionsButton, kGroup1, kGroup2});
    // Each font is created only if it has no handle yet, so running the initialisation again
    // reuses it.
    if (!m_titleFont.GetSafeHandle())
        m_titleFont.CreateFont(18, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (!m_textFont.GetSafeHandle())
        m_textFont.CreateFont(14, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kDiagnosticsGroup, kReceivedLabel, kSentLabel, kSprayOffLabel})
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_titleFont);
    for (int id : {kSentText, kReceivedText, kSprayOffText})
        if (CWnd* control = GetDlgItem(id))
            control->SetFont(&m_textFont);

    const int kind = g_FlowControl.GetControllerKind();
    const int family = theApp.m_flowCtrlFamily.load();
    // Gate kinds keep only the diagnostics group, with a bin-status title, plus versions and the
    // spray-off line; the program load is never offered.
    if (IsGateKind(kind)) {
        ShowItems({kGroup1, kGroup2, kTadButton1, kTadField1, kTadButton2, kTadField2, kDefaultButton,
                   kTestValvesButton, kLoadProgramButton, kSetupButton, kSetupHint, kReceivedText, kSentText,
                   kSentLabel, kReceivedLabel},
                  false);
        SetDlgItemText(kDiagnosticsGroup, " Sluicor CLOSE/OPEN BIN Status Message ");
        m_loadOffered = false;
    } else if (kind == FCK_RIVULON) {
        // The single Rivulon kind uses only controller 1 and the received line.
        ShowItems({kGroup2, kTadButton2, kTadField2, kSentText, kSentLabel, kSprayOffLabel, kSprayOffText}, false);
        SetDlgItemText(kGroup1, g_MsgTable.Get(MSG_SVLDIALOG, 20147));
        SetDlgItemText(kGroup2, g_MsgTable.Get(MSG_SVLDIALOG, 20148));
    } else if (family == 0 || family == 3) {
        ShowItems({kDiagnosticsGroup, kReceivedText, kSentText, kSentLabel, kReceivedLabel, kSprayOffLabel,
                   kSprayOffText, kVersionsButton, kVersionText, kLoadProgramButton},
                  false);
        SetDlgItemText(kGroup1, g_MsgTable.Get(MSG_SVLDIALOG, 20240));
        SetDlgItemText(kGroup2, g_MsgTable.Get(MSG_SVLDIALOG, 20241));
        if (family == 0)
            ShowItems({kGroup2, kTadButton2, kTadField2}, false);
        SetWindowText(g_MsgTable.Get(MSG_SVLDIALOG, 20711));
        m_loadOffered = false;
    }
    SetDlgItemText(kReceivedLabel, g_MsgTable.Get(MSG_PROMPT, 31103));
    SetDlgItemText(kSentLabel, g_MsgTable.Get(MSG_PROMPT, 31102));
    // Both the shown value and the last handed-over value start from the controller, so an
    // unchanged edit sends nothing.
    m_tad[0] = m_handedOver[0] = g_FlowControl.TAD.load();
    m_tad[1] = m_handedOver[1] = g_FlowControl.TAD2.load();
    // Stays on until StopDiagnostics, which each way out of the page calls.
    g_FlowControl.m_diagnosticsDisplay = 1;
    ShowTads();
    ShowVersion();
    return true;
}

void DFlowCtrlMiscParamsRV::ShowTads()
{
    SetDlgItemText(kTadField1, plat::Format("%u", static_cast<unsigned>(m_tad[0])));
    SetDlgItemText(kTadField2, plat::Format("%u", static_cast<unsigned>(m_tad[1])));
}

bool DFlowCtrlMiscParamsRV::MayLoadProgram() const
{
    // Only the single/dual controller's layout offers the load: its program would not fit another.
    return m_loadOffered && g_FlowControl.m_versionAcknowledged.load() && GroundSpeed() <= kMaxLoadSpeed;
}

void DFlowCtrlMiscParamsRV::ShowVersion()
{
    const std::string firmware = g_FlowControl.GetFirmwareText();
    if (firmware.empty()) {
        SetDlgItemText(kVersionText, "");
    } else {
        const std::string head = firmware.substr(0, kFirmwareHead);
        // A firmware text shorter than 20 characters is shown whole as the tail, and a text
        // shorter than 12 is shown whole as the head.
        const std::string tail = firmware.substr(firmware.size() - std::min(firmware.size(), kFirmwareTail));
        SetDlgItemText(kVersionText,
                       plat::Format("%s %s\n%s %s", g_MsgTable.Get(MSG_FLOW, 6792), head,
                                    g_MsgTable.Get(MSG_FLOW, 6793), tail));
    }
    // The load button is shown only while it is also enabled.
    const bool load = MayLoadProgram();
    EnableItems({kLoadProgramButton}, load);
    ShowItems({kLoadProgramButton}, load);
}

void DFlowCtrlMiscParamsRV::HandOver(bool second, int value)
{
    const int c = second ? 1 : 0;
    // A value equal to the last one handed over is not sent again; it only becomes the shown
    // value.
    if (value == m_handedOver[c]) {
        m_tad[c] = value;
        return;
    }
    CFlowControl& flow = g_FlowControl;
    flow.SetTad(value, second);
    // Only what the controller took is shown and remembered: it refuses a TAD below 21.
    const bool dualChannel = second && flow.GetControllerKind() == FCK_DUAL_RIVULON;
    // The value is read back from TAD2 only for the second channel of a dual Rivulon, and from TAD
    // otherwise. A refused value leaves both m_tad and m_handedOver as they were, so ShowTads
    // shows the old value.
    if ((dualChannel ? flow.TAD2.load() : flow.TAD.load()) == value) {
        m_tad[c] = value;
        m_handedOver[c] = value;
    }
}

SSetupPage::NumberEntry DFlowCtrlMiscParamsRV::TadEntry(bool second)
{
    // Fields in order: title, empty units, width 3, no decimals, then kMinTad to kMaxTad.
    return {g_MsgTable.Get(MSG_FLOW, kTadTitles[second ? 1 : 0]), "", 3, 0, kMinTad, kMaxTad};
}

void DFlowCtrlMiscParamsRV::TadOnPad(bool second)
{
    double typed = 0.0;
    // The pad opens on the shown value; only an accepted entry is handed over.
    if (EditOnPad(TadEntry(second), m_tad[second ? 1 : 0], true, typed)) {
        HandOver(second, static_cast<int>(typed));
        ShowTads();
    }
}

void DFlowCtrlMiscParamsRV::OnDefault()
{
    // Each channel goes through HandOver, so a default the controller refuses stays unshown.
    HandOver(false, kDefaultTad);
    HandOver(true, kDefaultTad);
    ShowTads();
}

void DFlowCtrlMiscParamsRV::OnVersions()
{
    // The version is shown again only when the request returns 0.
    if (g_FlowControl.RequestFirmwareVersion() == 0)
        ShowVersion();
}

void DFlowCtrlMiscParamsRV::StopDiagnostics()
{
    g_FlowControl.m_diagnosticsDisplay = 0;
}

void DFlowCtrlMiscParamsRV::OnTestValves()
{
    // Diagnostics are stopped before leaving for the valve-test screen.
    StopDiagnostics();
    g_Menus.GoToScreen(kValveTestScreen);
}

void DFlowCtrlMiscParamsRV::OnSetup()
{
    StopDiagnostics();
    g_Menus.GoToScreen(kMeterCalScreen);
}

void DFlowCtrlMiscParamsRV::OnBack()
{
    StopDiagnostics();
    // BACK and EXIT also set automatic mode back on; cancel does not.
    g_FlowControl.m_automaticMode = true;
    SSetupPage::OnBack();
}

void DFlowCtrlMiscParamsRV::OnExit()
{
    StopDiagnostics();
    g_FlowControl.m_automaticMode = true;
    SSetupPage::OnExit();
}

void DFlowCtrlMiscParamsRV::OnCancel()
{
    StopDiagnostics();
    SSetupPage::OnCancel();
}

void DFlowCtrlMiscParamsRV::LoadProgram()
{
    // Checked again here because the keypad entry can call this even while the button is hidden.
    if (!MayLoadProgram())
        return;
    if (ShowConfirmBox("Are you ABSOLUTELY SURE that you want to LOAD\r\nthe new Rivulon program?",
                       CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) != CONFIRM_YES)
        return;
    CFlowControl& flow = g_FlowControl;
    SetDlgItemText(kSentLabel, g_MsgTable.Get(MSG_PROMPT, 31104));
    SetDlgItemText(kSentText, "");
    // The controls that could start another exchange stay disabled while the upload runs.
    EnableItems({kTadButton1, kTadButton2, kVersionsButton, kLoadProgramButton, kTestValvesButton}, false);
    // A failed load has shown its own message.
    if (flow.UploadRivulonFirmware() == 0)
        ShowTimedMessage(g_MsgTable.Get(MSG_PROMPT, 31100), PickDayNightEntry(MessageColours, 8),
                         PickDayNightEntry(MessageColours, 9), kLoadedMessageMs, false);
    SetDlgItemText(kSentLabel, g_MsgTable.Get(MSG_PROMPT, 31102));
    // Cleared after every load, whether it succeeded or failed.
    flow.m_uploadInProgress = false;
    EnableItems({kTadButton1, kTadButton2, kVersionsButton, kLoadProgramButton, kTestValvesButton}, true);
    // The controller runs a new program: its version is asked again before another load.
    flow.m_versionAcknowledged = false;
    // Re-disabled right after the general enable, since the version acknowledgement was just
    // cleared.
    EnableItems({kLoadProgramButton, kVersionsButton}, false);
    SetDlgItemText(kSentText, "");
}

bool DFlowCtrlMiscParamsRV::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (static_cast<int>(LOWORD(wParam))) {
        case kTadButton1: TadOnPad(false); return true;
        case kTadButton2: TadOnPad(true); return true;
        case kDefaultButton: OnDefault(); return true;
        case kVersionsButton: OnVersions(); return true;
        case kTestValvesButton: OnTestValves(); return true;
        case kLoadProgramButton: LoadProgram(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DFlowCtrlMiscParamsRV::PressEntry(int entry)
{
    switch (entry) {
    case kTadEntry1:
    case kTadEntry2:
        // Keypad TAD entries open an in-place number edit labelled in milliseconds instead of the
        // pad.
        OpenNumberEdit(TadEntry(entry == kTadEntry2), "millisec");
        break;
    case kTestValvesEntry: OnTestValves(); break;
    case kVersionsEntry: OnVersions(); break;
    case kDefaultEntry: OnDefault(); break;
    case kLoadProgramEntry: LoadProgram(); break;
    default: break;
    }
}

void DFlowCtrlMiscParamsRV::OnFieldAccepted()
{
    // An in-place TAD edit is rounded down before HandOver; any other focused entry just ends the
    // edit.
    const bool second = m_focusIndex == kTadEntry2;
    if (m_focusIndex == kTadEntry1 || second)
        AcceptNumberEdit(TadEntry(second),
                         [&](double typed) { HandOver(second, static_cast<int>(std::floor(typed))); });
    else
        EndFieldEdit();
}

int DFlowCtrlMiscParamsRV::OnKey(int key)
{
    // All keys are handled by the page's shared entry-key handling, which reaches PressEntry and
    // OnFieldAccepted.
    return EntryPageKey(key);
}
