#pragma once
// Menu screen 46: the spray boom as the flow controller drives it: the older controller's
// automatic boom, which half of the boom sprays, the valve travel time used at polygon edges,
// the valve's maximum flow, and a boom test with a live spray-state line. While the page is
// open the pilot's boom switch reaches the controller whatever the control type, so the test
// can switch the boom; however the page closes, a running test ends with the boom off and
// the zone control is put back as it was. Values change in place. User-interface thread.
#include <string>

#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DBoomSetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 525;
    static constexpr int kScreen = 46;
    static constexpr int kAutoBoomButton = 1495;
    static constexpr int kAutoBoomText = 1496;
    static constexpr int kShutoffButton = 1494;
    static constexpr int kShutoffText = 1352;
    static constexpr int kNudgeButton = 1501;
    static constexpr int kNudgeText = 1512;
    static constexpr int kMaxFlowButton = 1503;
    static constexpr int kMaxFlowText = 1514;
    static constexpr int kMaxFlowUnit = 1515;
    static constexpr int kTestButton = 1499;
    static constexpr int kTestText = 1508;
    static constexpr int kStateText = 1510;
    enum Entry : int { kAutoBoomEntry = 1, kShutoffEntry, kNudgeEntry, kMaxFlowEntry, kTestEntry };
    // The boom test: idle, boom on, boom off.
    enum TestState : int { kTestIdle = 0, kTestOn = 1, kTestOff = 2 };
    static constexpr unsigned kStateTimer = 6;
    static constexpr unsigned kStateTimerMs = 500;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DBoomSetup(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Ends the test and puts the zone control back (once), then closes.
    void OnCancel() override;
    // Every 500 ms: the spray-state line.
    void OnTimer(uintptr_t id);

    void Refresh();
    // The next test state: idle, on, off, idle.
    void StepBoomTest();
    int GetTestState() const { return m_testState; }
    // The live spray-state line as the timer sets it.
    static std::string SprayStateText();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowValues() override { Refresh(); }
    void OnBack() override;
    void OnExit() override;
    void OnFieldAccepted() override;
    DECLARE_MESSAGE_MAP()

private:
    void SetTestState(int state);
    // The timer stopped, the boom off, the zone control as it was: once, however the page goes.
    void Leave();
    // The two values' entries, for the pad and the keypad's popup alike.
    static NumberEntry NudgeEntry();
    static NumberEntry MaxFlowEntry();
    void OnNudge();
    void OnMaxFlow();

    SVLButton m_buttons[5];
    CFont m_unitFont;
    int m_testState = kTestIdle;
    bool m_savedZoneControl = false;
    bool m_left = false;
};
