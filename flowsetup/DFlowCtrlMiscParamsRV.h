#pragma once
// Menu screen 45, "TAD / Diagnostics & Troubleshooting": the valve parameter TAD of each channel
// of the single/dual flow controller (also of the second-generation one), the controller's
// firmware version, the sentences exchanged with the controller while the page is open (the
// flow controller writes them in), the way to the valve test and the meter calibration, and
// the load of a new program into the controller on the ground. Every way out stops the
// controller writing into the page; BACK and EXIT also give it back its automatic mode.
// User-interface thread.
#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DFlowCtrlMiscParamsRV : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 534;
    static constexpr int kScreen = 45;
    static constexpr int kValveTestScreen = 44;
    static constexpr int kMeterCalScreen = 43;
    static constexpr int kGroup1 = 1567;
    static constexpr int kGroup2 = 1568;
    static constexpr int kTadButton1 = 1517;
    static constexpr int kTadField1 = 1518;
    static constexpr int kTadButton2 = 1521;
    static constexpr int kTadField2 = 1522;
    static constexpr int kVersionsButton = 1519;
    static constexpr int kVersionText = 1520;
    static constexpr int kDefaultButton = 1479;
    static constexpr int kDiagnosticsGroup = 1584;
    static constexpr int kReceivedLabel = 1583;
    static constexpr int kReceivedText = 1580;
    static constexpr int kSentLabel = 1582;
    static constexpr int kSentText = 1581;
    static constexpr int kSprayOffLabel = 1608;
    static constexpr int kSprayOffText = 1610;
    static constexpr int kTestValvesButton = 1569;
    static constexpr int kLoadProgramButton = 1618;
    enum Entry : int { kTadEntry1 = 1, kTadEntry2, kTestValvesEntry, kVersionsEntry, kDefaultEntry, kLoadProgramEntry };
    // What the pad takes; the controller keeps only 21 to 180.
    static constexpr int kMinTad = 20;
    static constexpr int kMaxTad = 180;
    static constexpr int kDefaultTad = 40;
    // The program is loaded only on the ground: at 5 m/s or slower.
    static constexpr double kMaxLoadSpeed = 5.0;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowCtrlMiscParamsRV(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Closed by the navigator (another screen replaces it): the controller stops writing in.
    void OnCancel() override;

    // The TAD values shown for channel 1 and 2.
    int GetTad(bool second) const { return m_tad[second ? 1 : 0]; }

protected:
    void OnSetup() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;
    void OnFieldAccepted() override;
    void ShowValues() override { ShowTads(); }

private:
    void ShowTads();
    void ShowVersion();
    // Whether the program may be loaded now: the layout has the button, the controller's version
    // was acknowledged and the aircraft is on the ground.
    bool MayLoadProgram() const;
    void HandOver(bool second, int value);
    // A TAD's entry, for the pad and the keypad's popup alike.
    static NumberEntry TadEntry(bool second);
    void TadOnPad(bool second);
    void OnDefault();
    void OnVersions();
    void OnTestValves();
    void LoadProgram();
    void PressEntry(int entry) override;
    void StopDiagnostics();

    SVLButton m_buttons[6];
    CFont m_titleFont;
    CFont m_textFont;
    int m_tad[2] = {0, 0};
    int m_handedOver[2] = {0, 0};
    bool m_loadOffered = true;
};
