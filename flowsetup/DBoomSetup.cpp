/*
 * A spray-boom setup page whose dialog template is registered once at static initialisation and
 * which edits g_FlowControl's values in place. OnInitDialog saves and clears the zone-control flag
 * and starts a 500 ms timer that repaints the spray-state line. Button clicks in OnCommand and the
 * BACK or RIGHT key in OnKey toggle or cycle a value, step the boom test, or open a number edit,
 * and Refresh then redraws every text from g_FlowControl. The two numbers are edited on the pad
 * when input is by touch, or through the keypad's field edit, which OnFieldAccepted completes.
 * Every way out goes through Leave, which ends the test and restores zone control.
 */
#include "flowsetup/DBoomSetup.h"

#include <cmath>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"
#include "ui/KeypadKey.h"

namespace {

plat::DialogTemplate Template()
{
    using D = DBoomSetup;
    plat::DialogTemplate t = SGatePage::PageTemplate(D::kTemplate, "Spray Boom Setup");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kText = WS_VISIBLE | SS_LEFT;
    t.items.push_back({D::kAutoBoomButton, "BUTTON", "Auto Boom", kButton, 7, 10, 100, 33});
    t.items.push_back({D::kAutoBoomText, "STATIC", "y/n", kText, 124, 14, 67, 26});
    t.items.push_back({D::kShutoffButton, "BUTTON", "Boom\nShutoff", kButton, 7, 67, 100, 33});
    t.items.push_back({D::kShutoffText, "STATIC", "left|right|both", kText, 124, 72, 68, 26});
    t.items.push_back({D::kNudgeButton, "BUTTON", "Zero Polygon Rate Adjustment", kButton, 7, 122, 100, 33});
    t.items.push_back({D::kNudgeText, "STATIC", "adj", kText, 124, 127, 67, 23});
    t.items.push_back({D::kMaxFlowButton, "BUTTON", "Valve Max Flow Rate", kButton, 8, 179, 100, 33});
    t.items.push_back({D::kMaxFlowText, "STATIC", "rate", kText, 125, 184, 67, 23});
    t.items.push_back({D::kMaxFlowUnit, "STATIC", "Units", kText, 198, 184, 49, 23});
    t.items.push_back({D::kTestButton, "BUTTON", "Boom\nTest", kButton, 8, 233, 100, 33});
    t.items.push_back({D::kTestText, "STATIC", "Prompt", kText, 112, 233, 94, 33});
    t.items.push_back({D::kStateText, "STATIC", "State", kText, 209, 235, 97, 31});
    // The BACK and EXIT buttons sit in a strip on the right, outside the 0–306 width used by the
    // page's own controls.
    SGatePage::AddButtonStrip(t, RECT{308, 0, 416, 278},
                              {{SVLDialog::kBackButton, "BACK", 328, 99, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 328, 188, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// These are indexed by boom mode 0..2. The next array is indexed directly by TestState, whose
// values are 0, 1 and 2.
constexpr uint16_t kBoomModeTexts[] = {6220, 6222, 6224};
constexpr uint16_t kTestTexts[] = {18582, 18584, 18586};

}  // namespace

BEGIN_MESSAGE_MAP(DBoomSetup, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DBoomSetup::DBoomSetup(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    SetFieldButtons({{kNudgeText, kNudgeButton}, {kMaxFlowText, kMaxFlowButton}});
    OpenPage(kTemplate, parent);
}

void DBoomSetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // This order fixes which m_buttons slot holds each control, and the focus table below relies
    // on it.
    const int ids[5] = {kAutoBoomButton, kShutoffButton, kNudgeButton, kMaxFlowButton, kTestButton};
    for (int i = 0; i < 5; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
}

bool DBoomSetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    m_testState = kTestIdle;
    // The test must reach the controller whatever the control type.
    m_savedZoneControl = g_FlowControl.m_zoneControl.load();
    g_FlowControl.m_zoneControl = false;
    // The rows follow the Entry enum's order, which OnKey and OnFieldAccepted compare m_focusIndex
    // against.
    const SVLFocusEntry table[5] = {
        {&m_buttons[0], kAutoBoomButton, SMsg::Key(MSG_BUTTONS, 18560)},
        {&m_buttons[1], kShutoffButton, SMsg::Key(MSG_BUTTONS, 18564)},
        {&m_buttons[2], kNudgeButton, SMsg::Key(MSG_BUTTONS, 18565)},
        {&m_buttons[3], kMaxFlowButton, SMsg::Key(MSG_BUTTONS, 18566)},
        {&m_buttons[4], kTestButton, SMsg::Key(MSG_BUTTONS, 18568)},
    };
    SetFocusTable(table, 5);
    SetDialogFont({kAutoBoomText, kShutoffText, kNudgeText, kMaxFlowText, kTestText, kStateText});
    // The font is a member so that it outlives its use by the unit control; height 16 and weight
    // 800 give bold text.
    m_unitFont.CreateFont(16, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (CWnd* unit = GetDlgItem(kMaxFlowUnit))
        unit->SetFont(&m_unitFont);
    SetTimer(kStateTimer, kStateTimerMs);
    Refresh();
    // The state line is filled at once rather than waiting for the first 500 ms tick.
    SetDlgItemText(kStateText, SprayStateText());
    return true;
}

void DBoomSetup::Refresh()
{
    CFlowControl& flow = g_FlowControl;
    SetDlgItemText(kAutoBoomText, g_MsgTable.Get(MSG_MAIN, flow.AutoBoom.load() ? 1021 : 1022));
    const int mode = flow.GetBoomMode();
    // A mode outside 0..2 shows mode 0's text instead of reading past the array.
    SetDlgItemText(kShutoffText, g_MsgTable.Get(MSG_FLOW, kBoomModeTexts[mode >= 0 && mode <= 2 ? mode : 0]));
    SetDlgItemText(kNudgeText, plat::Format("%d", flow.ZPolyNudgeMS.load()));
    std::string unit;
    // The stored value is in litres per hectare; the call converts it to display units and fills
    // the unit text shown beside it.
    const double shown = flow.ToDisplayRate(flow.ValveMaxFlowLHa.load(), &unit);
    SetDlgItemText(kMaxFlowText, plat::Format("%.2lf", shown));
    SetDlgItemText(kMaxFlowUnit, unit);
    SetDlgItemText(kTestText, g_MsgTable.Get(MSG_BUTTONS, kTestTexts[m_testState]));
}

std::string DBoomSetup::SprayStateText()
{
    // A missing document counts as the switch being off. In dry mode only the switch and flow both
    // on gives 2380. Otherwise the switch off gives 2371, and the switch on gives 2370 while
    // flowing or 2375 while not.
    const bool switchOn = g_pDoc && g_pDoc->GetSprayOn();
    const bool flowing = g_FlowControl.IsSprayActive();
    uint16_t text = 0;
    if (g_FlowControl.CtrlMode.load() == FCM_DRY)
        text = switchOn && flowing ? 2380 : 2381;
    else
        text = !switchOn ? 2371 : flowing ? 2370 : 2375;
    return g_MsgTable.Get(MSG_VIEW, text);
}

void DBoomSetup::OnTimer(uintptr_t id)
{
    if (id == kStateTimer)
        SetDlgItemText(kStateText, SprayStateText());
}

void DBoomSetup::SetTestState(int state)
{
    m_testState = state;
    // Only the on state drives the boom; both idle and off send false.
    g_FlowControl.SetBoomOnManual(state == kTestOn);
}

void DBoomSetup::StepBoomTest()
{
    SetTestState(m_testState == kTestIdle ? kTestOn : m_testState == kTestOn ? kTestOff : kTestIdle);
    Refresh();
}

void DBoomSetup::Leave()
{
    // Back and Exit call the base class, which can lead to OnCancel as well. The flag makes the
    // second call do nothing, so zone control is not restored twice.
    if (m_left)
        return;
    m_left = true;
    // The timer is killed only while the window still exists.
    if (m_hWnd)
        KillTimer(kStateTimer);
    SetTestState(kTestIdle);
    g_FlowControl.m_zoneControl = m_savedZoneControl;
}

void DBoomSetup::OnBack()
{
    Leave();
    SSetupPage::OnBack();
}

void DBoomSetup::OnExit()
{
    Leave();
    SSetupPage::OnExit();
}

void DBoomSetup::OnCancel()
{
    // Closed by the navigator too, the page leaves no boom spraying and no zone control off.
    Leave();
    SSetupPage::OnCancel();
}

SSetupPage::NumberEntry DBoomSetup::NudgeEntry()
{
    // No range of its own.
    return {g_MsgTable.Get(MSG_FLOW, 6531), g_MsgTable.Get(MSG_MAIN, 1555), 4, 0, DNumKeypad::kNoMinimum,
            DNumKeypad::kNoMaximum};
}

SSetupPage::NumberEntry DBoomSetup::MaxFlowEntry()
{
    const bool metric = g_Units.Volume.load() == UNITS_METRIC;
    NumberEntry entry{g_MsgTable.Get(MSG_FLOW, 6534), "", metric ? 4 : 3, 2, 0.0, metric ? 9999.0 : 999.0};
    // This call is made only to fill entry.units; the converted value is discarded.
    g_FlowControl.ToDisplayRate(g_FlowControl.ValveMaxFlowLHa.load(), &entry.units);
    return entry;
}

void DBoomSetup::OnNudge()
{
    double typed = 0.0;
    if (EditOnPad(NudgeEntry(), g_FlowControl.ZPolyNudgeMS.load(), true, typed))
        g_FlowControl.ZPolyNudgeMS = static_cast<int32_t>(std::floor(typed));
    Refresh();
}

void DBoomSetup::OnMaxFlow()
{
    // Without touch input the pad is not opened here; OnKey opens the keypad's number edit
    // instead.
    if (theApp.InputMode != INPUT_TOUCH)
        return;
    const double shown = g_FlowControl.ToDisplayRate(g_FlowControl.ValveMaxFlowLHa.load());
    double typed = 0.0;
    if (EditOnPad(MaxFlowEntry(), shown, false, typed))
        g_FlowControl.ValveMaxFlowLHa = g_FlowControl.FromDisplayRate(typed);
    Refresh();
}

bool DBoomSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        CFlowControl& flow = g_FlowControl;
        switch (static_cast<int>(LOWORD(wParam))) {
        case kAutoBoomButton:
            flow.AutoBoom = !flow.AutoBoom.load();
            Refresh();
            return true;
        case kShutoffButton:
            // The mode cycles 0, 1, 2 and back to 0; any mode of 2 or above restarts at 0.
            flow.SetBoomMode(flow.GetBoomMode() >= 2 ? 0 : flow.GetBoomMode() + 1);
            Refresh();
            return true;
        case kNudgeButton: OnNudge(); return true;
        case kMaxFlowButton: OnMaxFlow(); return true;
        case kTestButton: StepBoomTest(); return true;
        default: break;
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

void DBoomSetup::OnFieldAccepted()
{
    // Only the two number entries take an accepted edit; any other focus just ends the edit.
    if (m_focusIndex == kNudgeEntry)
        AcceptNumberEdit(NudgeEntry(),
                         [](double typed) { g_FlowControl.ZPolyNudgeMS = static_cast<int32_t>(std::floor(typed)); });
    else if (m_focusIndex == kMaxFlowEntry)
        AcceptNumberEdit(MaxFlowEntry(),
                         [](double typed) { g_FlowControl.ValveMaxFlowLHa = g_FlowControl.FromDisplayRate(typed); });
    else
        EndFieldEdit();
}

int DBoomSetup::OnKey(int key)
{
    // BACK and RIGHT act on the focused entry the same way a click on its button does.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        CFlowControl& flow = g_FlowControl;
        switch (m_focusIndex) {
        case kAutoBoomEntry: flow.AutoBoom = !flow.AutoBoom.load(); break;
        case kShutoffEntry: flow.SetBoomMode(flow.GetBoomMode() >= 2 ? 0 : flow.GetBoomMode() + 1); break;
        case kNudgeEntry: OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_FLOW, 6531), ""); break;
        case kMaxFlowEntry: {
            const NumberEntry entry = MaxFlowEntry();
            OpenNumberEdit(entry, entry.units);
            break;
        }
        case kTestEntry: StepBoomTest(); break;
        default: break;
        }
        // The refresh runs only while the window still exists.
        if (m_hWnd)
            Refresh();
        return 0;
    }
    if (FieldEditKey(key))
        return GetFieldEdit() ? 0 : key;
    return StandardKey(key);
}
