#pragma once
// Menu screen 43: each channel's flow meter calibrated by a known-amount run. The pilot pumps
// product through the meter while the page totals the flow the controller reports (timer 2,
// every 250 ms, on the kernel's tick count), enters the amount that really went through, and
// RESET corrects the calibration by the ratio of the two. In totaliser mode the page only
// totals flow, volume and time. While the page is open the flow controller's meter-calibration
// flag is set; any way out clears it and stops the timer, BACK and EXIT also give the
// controller back its automatic mode. Only calibrations and known amounts outlive the page.
// User-interface thread.
#include <cstdint>

#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DFlowMeterCal : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 539;
    static constexpr int kScreen = 43;
    static constexpr uintptr_t kTimer = 2;
    static constexpr uint32_t kTimerMs = 250;
    // Each channel's controls, channel 1 first.
    static constexpr int kGroup[2] = {1567, 1568};
    static constexpr int kMeterCalButton[2] = {1304, 1564};
    static constexpr int kMeterCalField[2] = {1566, 1267};
    static constexpr int kZFactor[2] = {1575, 1576};
    static constexpr int kKnownButton[2] = {1646, 1647};
    static constexpr int kKnownField[2] = {1648, 1649};
    static constexpr int kKnownUnit[2] = {1650, 1651};
    static constexpr int kFlowField[2] = {1634, 1633};
    static constexpr int kFlowUnit[2] = {1635, 1636};
    static constexpr int kTotalField[2] = {1229, 1230};
    static constexpr int kTotalLabel[2] = {1641, 1642};
    static constexpr int kTotalUnit[2] = {1239, 1276};
    static constexpr int kElapsedField[2] = {1640, 1643};
    static constexpr int kElapsedUnit[2] = {1644, 1645};
    static constexpr int kStopButton[2] = {1638, 1639};
    static constexpr int kResetButton[2] = {1215, 1216};
    static constexpr int kModeButton[2] = {1652, 1653};
    // Focus entries, channel 1 then channel 2 of each: Mode, Meter Calibration, Known Amount,
    // RESET, STOP.
    enum Entry : int { kModeEntry = 1, kMeterCalEntry = 3, kKnownEntry = 5, kResetEntry = 7, kStopEntry = 9 };
    static constexpr double kMinMeterCal = 10.0;
    static constexpr double kMaxMeterCal = 15000.0;
    static constexpr double kMaxKnown = 3800.0;

    // One channel's run.
    struct Run {
        int running = 0;
        int totaliser = 0;
        double total = 0.0;    // gallons when the volume unit is US, else litres (kilograms)
        double flow = 0.0;     // the same per minute
        double elapsed = 0.0;  // seconds
        double known = 0.0;
    };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowMeterCal(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Closed by the navigator (another screen replaces it): the flag cleared, the timer stopped.
    void OnCancel() override;
    // Window timers: timer 2 totals the runs; every timer moves the last tick on.
    void OnTimer(uintptr_t id);

    const Run& GetRun(int channel) const { return m_runs[channel == 1 ? 1 : 0]; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;
    void OnFieldAccepted() override;
    void ShowValues() override { Refresh(); }

    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    void UpdateChannel(int channel, double dt);
    void ToggleStop(int channel);
    void ToggleMode(int channel);
    void Reset(int channel);
    // A meter calibration's entry, for the pad and the keypad's popup alike.
    static NumberEntry MeterCalEntry(int channel);
    void MeterCalOnPad(int channel);
    void KnownOnPad(int channel);
    void TakeKnown(int channel, double amount);
    void PressEntry(int entry) override;
    void Leave();

    SVLButton m_buttons[10];
    CFont m_labelFont;
    CFont m_valueFont;
    Run m_runs[2];
    uintptr_t m_timer = 0;
    uint32_t m_lastTick = 0;
};
