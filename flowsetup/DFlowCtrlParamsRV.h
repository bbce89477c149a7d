#pragma once
// Menu screen 42: for each channel of the single or dual flow controller the meter calibration,
// the target rate and the tank's contents, with Reset refilling the tank to the amount last
// filled. One column for the single-channel controller (or the first variant), two otherwise.
// The page edits the flow controller, the document's tank and the prescription map's default
// rate in place; leaving it with BACK or EXIT gives the controller back its automatic mode.
// User-interface thread.
#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DFlowCtrlParamsRV : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 528;
    static constexpr int kScreen = 42;
    static constexpr int kDiagnosticsScreen = 45;
    static constexpr int kPrescriptionMapScreen = 47;
    static constexpr int kAutoBoomButton = 1495;
    static constexpr int kAutoBoomField = 1496;
    static constexpr int kGroup1 = 1567;
    static constexpr int kGroup2 = 1568;
    static constexpr int kMeterCalButton1 = 1304;
    static constexpr int kMeterCalButton2 = 1564;
    static constexpr int kMeterCalField1 = 1566;
    static constexpr int kMeterCalField2 = 1267;
    static constexpr int kZFactor1 = 1575;
    static constexpr int kZFactor2 = 1576;
    static constexpr int kTargetButton1 = 1572;
    static constexpr int kTargetButton2 = 1571;
    static constexpr int kTargetField1 = 1573;
    static constexpr int kTargetField2 = 1574;
    static constexpr int kRateUnit1 = 1238;
    static constexpr int kRateUnit2 = 1279;
    static constexpr int kVolumeButton1 = 1226;
    static constexpr int kVolumeButton2 = 1227;
    static constexpr int kVolumeField1 = 1229;
    static constexpr int kVolumeField2 = 1230;
    static constexpr int kVolumeUnit1 = 1239;
    static constexpr int kVolumeUnit2 = 1276;
    static constexpr int kResetButton1 = 1215;
    static constexpr int kResetButton2 = 1216;
    static constexpr int kPrescriptionMapButton = 1232;
    enum Entry : int {
        kAutoBoomEntry = 1,
        kMeterCalEntry1,
        kTargetEntry1,
        kVolumeEntry1,
        kResetEntry1,
        kPrescriptionMapEntry,
        kMeterCalEntry2,
        kTargetEntry2,
        kVolumeEntry2,
        kResetEntry2,
    };
    // What the pads and the popup take.
    static constexpr double kMinMeterCal = 10.0;
    static constexpr double kMaxMeterCal = 15000.0;
    static constexpr double kMaxTargetRate = 9999.9999;
    static constexpr double kMaxVolume = 9999.0;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowCtrlParamsRV(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;
    void OnFieldAccepted() override;
    void ShowValues() override { Refresh(); }

private:
    void Refresh();
    void PressEntry(int entry) override;
    void OpenEdit(int entry);
    // A meter calibration's entry, for the pad and the keypad's popup alike.
    static NumberEntry MeterCalEntry(bool second);
    void MeterCalOnPad(bool second);
    void TargetOnPad(bool second);
    void VolumeOnPad(bool second);
    void ResetVolume(bool second);

    SVLButton m_buttons[10];
    CFont m_labelFont;
};
