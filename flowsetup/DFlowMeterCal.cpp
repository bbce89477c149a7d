/*
 * Calibrates the flow meters of up to two controllers by timing a run. A timer feeds each active
 * channel's measured flow into its running total and elapsed time. When a stopped run in
 * calibration mode is reset, the meter calibration is rescaled by the amount totalled over the
 * known amount and sent to the controller. Each channel's state lives in m_runs and is changed by
 * the STOP, RESET and Mode buttons. The known amount and the calibration can also be typed on the
 * pad or in the keypad popup. The page sets the controller's meter-calibration flag while open,
 * and Leave stops the timer and clears the flag on every way out.
 */
#include "flowsetup/DFlowMeterCal.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flow/FlowUnits.h"
#include "flowsetup/FlowPageUnits.h"
#include "flowsetup/SGatePage.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/WinGdi.h"
#include "ui/CKeypadSup.h"
#include "ui/DFieldEditSup.h"

namespace {

using P = DFlowMeterCal;

// Two identical columns, one per controller, at x = 3 and x = 158. CANCEL and EXIT sit in the
// strip on the right, and the registrar below registers the layout under kTemplate.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(P::kTemplate, "Turbine Meter Calibration Setup");
    constexpr uint32_t kButton = WS_VISIBLE | WS_TABSTOP;
    constexpr uint32_t kField = WS_VISIBLE | WS_BORDER | ES_READONLY | ES_RIGHT;
    constexpr uint32_t kText = WS_VISIBLE | SS_LEFT;
    for (int c = 0; c < 2; ++c) {
        const int x = 3 + 155 * c;
        t.items.push_back({P::kGroup[c], "BUTTON", c == 0 ? " Controller 1 " : " Controller 2 ",
                           WS_VISIBLE | BS_GROUPBOX, x, 3, 150, 275});
        t.items.push_back({P::kModeButton[c], "BUTTON", "Mode", kButton, x + 7, 14, 60, 24});
        // Wide enough for "Calibration" inside the keypad's frame.
        t.items.push_back({P::kMeterCalButton[c], "BUTTON", "Meter\nCalibration", kButton, x + 7, 42, 74, 32});
        t.items.push_back({P::kMeterCalField[c], "EDIT", "", kField, x + 84, 46, 61, 18});
        t.items.push_back({P::kZFactor[c], "STATIC", "Z Factor", WS_VISIBLE | SS_CENTER, x + 84, 65, 61, 11});
        t.items.push_back({P::kKnownButton[c], "BUTTON", "Known Amount", kButton, x + 7, 80, 74, 32});
        t.items.push_back({P::kKnownField[c], "EDIT", "", kField, x + 84, 84, 61, 18});
        t.items.push_back({P::kKnownUnit[c], "STATIC", "Gallons", WS_VISIBLE | SS_CENTER, x + 84, 103, 61, 11});
        t.items.push_back({P::kFlowField[c], "EDIT", "", kField, x + 7, 120, 84, 26});
        t.items.push_back({P::kFlowUnit[c], "STATIC", "GPM", kText, x + 96, 127, 50, 13});
        t.items.push_back({P::kTotalField[c], "EDIT", "", kField, x + 7, 152, 84, 26});
        t.items.push_back({P::kTotalLabel[c], "STATIC", "Total", kText, x + 96, 152, 50, 12});
        t.items.push_back({P::kTotalUnit[c], "STATIC", "Gallons", kText, x + 96, 165, 52, 12});
        t.items.push_back({P::kElapsedField[c], "STATIC", "0.0", WS_VISIBLE | SS_RIGHT, x + 7, 186, 60, 14});
        t.items.push_back({P::kElapsedUnit[c], "STATIC", "Sec", kText, x + 72, 186, 40, 14});
        t.items.push_back({P::kStopButton[c], "BUTTON", "STOP", kButton, x + 7, 206, 66, 32});
        t.items.push_back({P::kResetButton[c], "BUTTON", "RESET", kButton, x + 78, 206, 66, 32});
    }
    SGatePage::AddButtonStrip(t, RECT{318, 6, 417, 278},
                              {{SVLDialog::kBackButton, "CANCEL", 332, 40, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 332, 170, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// The focus table's buttons in order, with their texts.
constexpr int kButtonIds[10] = {P::kModeButton[0],  P::kModeButton[1],  P::kMeterCalButton[0], P::kMeterCalButton[1],
                                P::kKnownButton[0], P::kKnownButton[1], P::kResetButton[0],    P::kResetButton[1],
                                P::kStopButton[0],  P::kStopButton[1]};
// Each text packs the message section into the upper 16 bits and the message number into the lower
// 16. Both channels of a button pair share one text.
constexpr uint32_t kFocusTexts[10] = {
    MSG_BUTTONS << 16 | 18526, MSG_BUTTONS << 16 | 18526, MSG_BUTTONS << 16 | 18544,
    MSG_BUTTONS << 16 | 18544, MSG_BUTTONS << 16 | 18525, MSG_BUTTONS << 16 | 18525,
    MSG_BUTTONS << 16 | 18522, MSG_BUTTONS << 16 | 18522, MSG_BUTTONS << 16 | 18523,
    MSG_BUTTONS << 16 | 18523,
};
// Pad titles for the meter calibration of channel 0 and channel 1.
constexpr uint16_t kMeterCalTitles[2] = {6522, 6524};

// When true, flows and totals are shown in gallons rather than litres.
bool UsVolume()
{
    return g_Units.Volume.load() == UNITS_US;
}

}  // namespace

BEGIN_MESSAGE_MAP(DFlowMeterCal, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DFlowMeterCal::DFlowMeterCal(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    // Pairs each field with the button beside it, channel 0 first and then channel 1.
    SetFieldButtons({{kMeterCalField[0], kMeterCalButton[0]},
                     {kKnownField[0], kKnownButton[0]},
                     {kMeterCalField[1], kMeterCalButton[1]},
                     {kKnownField[1], kKnownButton[1]}});
    OpenPage(kTemplate, parent);
}

void DFlowMeterCal::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    // Binds the ten focus buttons in the order of kButtonIds, which the focus table in
    // OnInitDialog repeats.
    BindButtons(dx, m_buttons, kButtonIds, 10);
}

bool DFlowMeterCal::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    SetButtonFocusTable(m_buttons, kButtonIds, kFocusTexts, 10);
    // Both fonts are created only once per page object.
    if (!m_labelFont.GetSafeHandle())
        m_labelFont.CreateFont(19, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    if (!m_valueFont.GetSafeHandle())
        m_valueFont.CreateFont(36, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int c = 0; c < 2; ++c) {
        SetDialogFont({kGroup[c], kMeterCalField[c], kElapsedField[c], kKnownField[c]});
        for (int id : {kZFactor[c], kTotalLabel[c], kFlowUnit[c], kElapsedUnit[c], kTotalUnit[c], kKnownUnit[c]})
            if (CWnd* control = GetDlgItem(id))
                control->SetFont(&m_labelFont);
        for (int id : {kFlowField[c], kTotalField[c]})
            if (CWnd* control = GetDlgItem(id))
                control->SetFont(&m_valueFont);
    }

    const int kind = g_FlowControl.GetControllerKind();
    const int family = theApp.m_flowCtrlFamily.load();
    // The single controller or family 0 has one channel, so the whole second column is hidden.
    if (kind == FCK_RIVULON || family == 0)
        ShowItems({kGroup[1], kMeterCalButton[1], kMeterCalField[1], kTotalField[1], kResetButton[1], kZFactor[1],
                   kTotalUnit[1], kFlowField[1], kFlowUnit[1], kTotalLabel[1], kElapsedUnit[1], kStopButton[1],
                   kElapsedField[1], kKnownButton[1], kKnownField[1], kKnownUnit[1], kModeButton[1]},
                  false);
    // For these cases the column titles change: family 2 with the Rivulon kinds takes the
    // 20147/20148 pair, and families 0 and 3 take 20240/20241.
    if (family == 0 || family == 3 || (family == 2 && (kind == FCK_RIVULON || kind == FCK_DUAL_RIVULON))) {
        const bool second = family != 2;
        SetDlgItemText(kGroup[0], g_MsgTable.Get(MSG_SVLDIALOG, second ? 20240 : 20147));
        SetDlgItemText(kGroup[1], g_MsgTable.Get(MSG_SVLDIALOG, second ? 20241 : 20148));
    }
    // The timer drives UpdateChannel. m_meterCalibration tells the controller a calibration is in
    // progress until Leave clears it.
    m_timer = SetTimer(kTimer, kTimerMs);
    g_FlowControl.m_meterCalibration = 1;
    // Both runs are reset before the known amounts are loaded, and Reset leaves each run stopped
    // with zeroed counters.
    Reset(0);
    Reset(1);
    // Known amounts come from the controller's Hopper settings, which TakeKnown writes, so an
    // earlier entry reappears when the page reopens.
    m_runs[0].known = g_FlowControl.Hopper.load();
    m_runs[1].known = g_FlowControl.HopperDual.load();
    Refresh();
    return true;
}

void DFlowMeterCal::Refresh()
{
    CFlowControl& flow = g_FlowControl;
    std::string quantity;
    // Only the text written into quantity is used: it labels the totals and known amounts with the
    // volume unit.
    flow.ToDisplayQuantity(0.0, &quantity);
    const std::string flowUnit = g_MsgTable.Get(MSG_MAIN, UsVolume() ? 1337 : 1335);
    const double meterCal[2] = {flow.GetMeterCal(), flow.GetDualMeterCal()};
    for (int c = 0; c < 2; ++c) {
        // The calibration is shown with one decimal and the known amount with two; for example,
        // 123.456 shows as "  123.5".
        SetDlgItemText(kMeterCalField[c], plat::Format("%7.1f", meterCal[c]));
        SetDlgItemText(kTotalUnit[c], quantity);
        SetDlgItemText(kKnownUnit[c], quantity);
        SetDlgItemText(kFlowUnit[c], flowUnit);
        SetDlgItemText(kZFactor[c], g_MsgTable.Get(MSG_SVLDIALOG, 20700));
        SetDlgItemText(kKnownField[c], plat::Format("%7.2f", m_runs[c].known));
    }
}

// ---- The run ----

void DFlowMeterCal::OnTimer(uintptr_t id)
{
    const uint32_t now = GetTickCount();
    if (id == kTimer) {
        // A gap over a second, or a tick count that went back, adds nothing.
        double dt = static_cast<uint32_t>(now - m_lastTick) / 1000.0;
        // Example: ticks 5050 and then 5300 give dt = 0.25 s. If the count drops, the unsigned
        // difference is huge and that gap is dropped.
        if (dt > 1.0)
            dt = 0.0;
        // STOP is enabled only while the channel's last measured flow is above zero. That flow is
        // from the previous tick, because UpdateChannel runs after this.
        for (int c = 0; c < 2; ++c)
            EnableItems({kStopButton[c]}, m_runs[c].flow > 0.0);
        CFlowControl& flow = g_FlowControl;
        const int kind = flow.GetControllerKind();
        const int family = theApp.m_flowCtrlFamily.load();
        // Channels to update: the Rivulon kinds get 1 or 2, but only once the controller has seen
        // data. RV2 goes by family (0 gives 1, 3 gives 2). Any other kind gets none.
        int channels = 0;
        if (kind == FCK_RIVULON)
            channels = flow.m_dataSeen.load() ? 1 : 0;
        else if (kind == FCK_DUAL_RIVULON)
            channels = flow.m_dataSeen.load() ? 2 : 0;
        else if (kind == FCK_RV2)
            channels = family == 0 ? 1 : family == 3 ? 2 : 0;
        for (int c = 0; c < channels; ++c)
            UpdateChannel(c, dt);
    }
    // The tick is stored on every timer call, other ids included, so the next dt is measured from
    // here.
    m_lastTick = now;
}

void DFlowMeterCal::UpdateChannel(int channel, double dt)
{
    Run& run = m_runs[channel];
    const double f = channel == 1 ? g_FlowControl.GetDualActualFlow() : g_FlowControl.GetActualFlow();
    // The controller's flow is converted to gallons when US units are set. The flow display always
    // updates, but only a running run accumulates.
    const double factor = UsVolume() ? flowunits::kGallonsPerLitre : 1.0;
    run.flow = f * factor;
    SetDlgItemText(kFlowField[channel], plat::Format("%7.2f", run.flow));
    if (!run.running)
        return;
    // The flow is taken as per minute. Example: a flow of 20 over dt = 0.25 s adds 0.25 / 60 × 20
    // ≈ 0.083 to the total.
    run.total += dt / 60.0 * f * factor;
    run.elapsed += dt;
    SetDlgItemText(kTotalField[channel], plat::Format("%7.2f", run.total));
    SetDlgItemText(kElapsedField[channel], plat::Format("%6.1f", run.elapsed));
}

void DFlowMeterCal::ToggleStop(int channel)
{
    Run& run = m_runs[channel];
    // While running, the STOP text shows and the run's other controls are disabled. When stopped,
    // the known-amount controls return only in calibration mode (totaliser 0).
    run.running = run.running ? 0 : 1;
    const int c = channel;
    if (run.running) {
        SetDlgItemText(kStopButton[c], plat::Format("%s", g_MsgTable.Get(MSG_BUTTONS, 18523)));
        EnableItems({kKnownButton[c], kKnownField[c], kKnownUnit[c], kMeterCalButton[c], kMeterCalField[c],
                     kZFactor[c], kModeButton[c], kResetButton[c]},
                    false);
    } else {
        SetDlgItemText(kStopButton[c], g_MsgTable.Get(MSG_BUTTONS, 18524));
        EnableItems({kKnownButton[c], kKnownField[c], kKnownUnit[c]}, !run.totaliser);
        EnableItems({kMeterCalButton[c], kMeterCalField[c], kZFactor[c], kModeButton[c], kResetButton[c]}, true);
    }
}

void DFlowMeterCal::ToggleMode(int channel)
{
    Run& run = m_runs[channel];
    // The value is tested before it flips, so the known-amount controls are enabled exactly when
    // the run leaves totaliser mode.
    EnableItems({kKnownButton[channel], kKnownField[channel], kKnownUnit[channel]}, run.totaliser != 0);
    run.totaliser = run.totaliser ? 0 : 1;
}

void DFlowMeterCal::Reset(int channel)
{
    Run& run = m_runs[channel];
    // Only a stopped run in calibration mode recalibrates. In totaliser mode, or while running, a
    // reset just clears the counters.
    if (!run.totaliser && !run.running) {
        // The new calibration is the old one times the amount totalled over the amount known.
        const double a = (channel == 1 ? g_FlowControl.GetDualMeterCal() : g_FlowControl.GetMeterCal()) *
                         flowunits::kGallonsPerLitre;
        // b = old calibration × total / known, times the product of the two unit factors. If that
        // product is 1, calibration 100 with 50 totalled against 40 known gives 125. The new value
        // is sent only when every term and the result are positive.
        const double b = run.total * a / run.known * flowunits::kLitresPerGallon;
        if (b > 0.0 && run.total > 0.0 && a > 0.0 && run.known > 0.0)
            g_FlowControl.SetMeterCal(b, channel == 1);
    }
    // Running is set here and then flipped by ToggleStop, so every reset ends stopped with zeroed
    // counters, the controls re-enabled and the STOP text replaced.
    run.running = 1;
    run.elapsed = 0.0;
    run.total = 0.0;
    for (int id : {kTotalField[channel], kFlowField[channel], kElapsedField[channel]})
        SetDlgItemText(id, plat::Format("%7.2f", 0.0));
    SetDlgItemText(kStopButton[channel], plat::Format("%s", g_MsgTable.Get(MSG_BUTTONS, 18523)));
    ToggleStop(channel);
    Refresh();
}

SSetupPage::NumberEntry DFlowMeterCal::MeterCalEntry(int channel)
{
    // The pad and the keypad popup use this one entry, so both enforce the same range.
    return {g_MsgTable.Get(MSG_FLOW, kMeterCalTitles[channel]), "", 5, 1, kMinMeterCal, kMaxMeterCal};
}

void DFlowMeterCal::MeterCalOnPad(int channel)
{
    double typed = 0.0;
    const double now = channel == 1 ? g_FlowControl.GetDualMeterCal() : g_FlowControl.GetMeterCal();
    // A typed calibration is sent to the controller at once, and then the channel's run is reset.
    if (EditOnPad(MeterCalEntry(channel), now, false, typed)) {
        g_FlowControl.SetMeterCal(typed, channel == 1);
        Reset(channel);
        Refresh();
    }
}

void DFlowMeterCal::TakeKnown(int channel, double amount)
{
    m_runs[channel].known = amount;
    (channel == 1 ? g_FlowControl.HopperDual : g_FlowControl.Hopper) = static_cast<float>(amount);
    g_FlowControl.LoadSaveSettings(1);
}

void DFlowMeterCal::KnownOnPad(int channel)
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_FLOW, 6529);
    entry.width = 4;
    entry.decimals = 1;
    entry.minimum = 0.0;
    entry.maximum = kMaxKnown;
    // Units appear on the pad unless the controller mode is FCM_DRY.
    if (g_FlowControl.CtrlMode.load() != FCM_DRY)
        entry.units = FlowPageUnits::PadUnits();
    const double stored = channel == 1 ? g_FlowControl.HopperDual.load() : g_FlowControl.Hopper.load();
    double typed = 0.0;
    if (EditOnPad(entry, stored, false, typed)) {
        TakeKnown(channel, typed);
        Refresh();
    }
}

bool DFlowMeterCal::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Each id is checked against both columns. The known-amount button opens the pad only under
    // touch input; otherwise the click is swallowed and the keypad popup is the way to enter it.
    if (HIWORD(wParam) == BN_CLICKED) {
        const int id = static_cast<int>(LOWORD(wParam));
        for (int c = 0; c < 2; ++c) {
            if (id == kStopButton[c]) {
                ToggleStop(c);
                return true;
            }
            if (id == kResetButton[c]) {
                Reset(c);
                return true;
            }
            if (id == kModeButton[c]) {
                ToggleMode(c);
                return true;
            }
            if (id == kMeterCalButton[c]) {
                MeterCalOnPad(c);
                return true;
            }
            if (id == kKnownButton[c]) {
                if (theApp.InputMode.load() == INPUT_TOUCH)
                    KnownOnPad(c);
                return true;
            }
        }
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

// ---- Leaving ----

void DFlowMeterCal::Leave()
{
    // Leave can run more than once, because the timer id is zeroed after it is killed.
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
    g_FlowControl.m_meterCalibration = 0;
}

void DFlowMeterCal::OnBack()
{
    Leave();
    // BACK and EXIT also put the controller back in automatic mode; cancel does not.
    g_FlowControl.m_automaticMode = true;
    SSetupPage::OnBack();
}

void DFlowMeterCal::OnExit()
{
    Leave();
    g_FlowControl.m_automaticMode = true;
    SSetupPage::OnExit();
}

void DFlowMeterCal::OnCancel()
{
    Leave();
    SSetupPage::OnCancel();
}

// ---- Keypad ----

void DFlowMeterCal::PressEntry(int entry)
{
    // Entries come in channel pairs, from kModeEntry to kStopEntry + 1. (entry - 1) % 2 gives the
    // channel, and entry - channel gives the pair's first entry; for example, entry 4 gives
    // channel 1 and 3, and entry 3 gives channel 0 and 3.
    if (entry < kModeEntry || entry > kStopEntry + 1)
        return;
    const int channel = (entry - 1) % 2;
    switch (entry - channel) {
    case kModeEntry: ToggleMode(channel); break;
    case kMeterCalEntry: OpenNumberEdit(MeterCalEntry(channel)); break;
    case kKnownEntry:
        // The known amount opens the decimal popup with its range hint. The value is stored in
        // OnFieldAccepted.
        OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_FLOW, 6529),
                      plat::Format("0 - 3800.0 %s", UnitName(UQ_VOLUME, g_Units.Volume.load())));
        break;
    case kResetEntry: Reset(channel); break;
    case kStopEntry: ToggleStop(channel); break;
    default: break;
    }
}

void DFlowMeterCal::OnFieldAccepted()
{
    // There is nothing to accept without an open popup. The channel comes from the focused entry
    // by the same parity rule as PressEntry.
    if (!GetFieldEdit())
        return;
    const int channel = (m_focusIndex - 1) % 2;
    if (m_focusIndex == kMeterCalEntry || m_focusIndex == kMeterCalEntry + 1)
        AcceptNumberEdit(MeterCalEntry(channel), [channel](double cal) { g_FlowControl.SetMeterCal(cal, channel == 1); });
    else if (m_focusIndex == kKnownEntry || m_focusIndex == kKnownEntry + 1)
        AcceptFieldEdit(0.0, kMaxKnown, [this, channel](double amount) { TakeKnown(channel, amount); });
    else
        EndFieldEdit();
}

int DFlowMeterCal::OnKey(int key)
{
    return EntryPageKey(key);
}
