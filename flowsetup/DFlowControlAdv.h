#pragma once
// Menu screen 40: the flow controller's advanced page. Shows the controller's identification
// and leads to its parameter and valve-test pages; with the second-generation liquid and dual
// controllers it sets the valve adjustment during turns and the rate trim (a percentage, or a
// rate picked from a list limited to 15 % of the target rate); with the CORVANE and SKIMWELL
// controllers it runs a valve test itself, opening and closing the valve every 3 s while
// automatic mode stays off. Every way out writes the second-generation settings and gives the
// controller its automatic mode back. User-interface thread.
#include <span>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DFlowControlAdv : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 435;
    static constexpr int kControllerText = 1470;
    static constexpr int kVrateButton = 1230;
    static constexpr int kVrateText = 1231;
    static constexpr int kVrateUnit = 1241;
    static constexpr int kMeterCalButton = 1304;
    static constexpr int kMeterCalText = 1221;
    static constexpr int kValveAdjustButton = 2161;
    static constexpr int kValveAdjustText = 2162;
    static constexpr int kValveCalButton = 1305;
    static constexpr int kValveCalText = 1186;
    static constexpr int kTrimButton = 2157;
    static constexpr int kTrimText = 2158;
    static constexpr int kTrimList = 2159;
    static constexpr int kTrimModeButton = 2160;
    static constexpr int kParamsButton = 1202;
    static constexpr int kParamsPrompt = 1349;
    static constexpr int kEdgeOnButton = 1232;
    static constexpr int kEdgeOnText = 1233;
    static constexpr int kEdgeOnUnit = 1277;
    static constexpr int kEdgeOffButton = 1234;
    static constexpr int kEdgeOffText = 1235;
    static constexpr int kEdgeOffUnit = 1278;
    static constexpr int kTestButton = 1569;
    static constexpr int kTestPrompt = 1240;
    // The valve test's window timer and its period.
    static constexpr uintptr_t kTestTimer = 5;
    static constexpr uint32_t kTestTimerMs = 3000;
    // Focus entries the keypad presses.
    enum Entry : int { kParamsEntry = 7, kTestEntry = 10 };
    static constexpr const char* kRv2Only = "RV2 Only";
    // Gallons per acre to litres per hectare.
    static constexpr double kGalAcToLHa = 9.353956312454907;
    // The trim may reach 15 % of the target rate.
    static constexpr double kMaxTrimPct = 15.0;
    // The table's split: target rates up to this (per hectare) take the small table.
    static constexpr double kSmallTableLimit = 18.7;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowControlAdv(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Leaves the page (settings written, automatic mode set, the test stopped), then closes.
    void OnCancel() override;

    // The values shown again; MeterCal and ValveCal of the serial controllers normalised.
    void Refresh();
    // The valve test's tick.
    void OnTimer(uintptr_t id);
    bool IsValveTestRunning() const { return m_testRunning; }

    // The trim-rate table for a volume unit and a target rate (per hectare).
    static std::span<const double> TrimRateTable(int volumeUnit, double targetRate);
    // The entries the list shows: the table's values whose rate stays within 15 % of the target.
    static std::span<const double> TrimRateEntries(int volumeUnit, double targetRate);
    // A PELLAM MeterCal divided by 10 until at most 1200; one that is no number stays as it is.
    static double NormalisedPellamMeterCal(double meterCal);
    // A ValveCal divided by 10 until at most 9999.
    static int NormalisedValveCal(int valveCal);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;

    DECLARE_MESSAGE_MAP()

private:
    void ApplyVisibility();
    void FillTrimList();
    void ApplyTrimSelection();
    void OnValveAdjust();
    void OnTrim();
    void OnTrimMode();
    void OnParameters();
    void OnTestValve();
    void OnSetupPressed();
    void StopValveTest();
    // Settings written, automatic mode set, the test stopped. A test still running has left the
    // valve held open or closed: the controller gets it back, unless the way out (BACK, EXIT)
    // gives it back itself.
    void Leave(bool modeRestoredAfter);
    void Show(std::initializer_list<int> ids, bool show);
    void Enable(int id, bool enable);

    SVLButton m_buttons[10];
    CComboBox m_trimList;
    CFont m_font;
    uintptr_t m_testTimer = 0;
    bool m_testRunning = false;
    int m_testStep = 0;
    bool m_left = false;
};
