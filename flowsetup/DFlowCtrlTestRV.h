#pragma once
// Menu screen 44: valve test. On the ground the pilot drives the first or second valve of the
// single/dual flow controller open or closed for a set number of milliseconds and watches the
// positions the controller reports. The open and close times are the controller's OPEN and
// CLOSE settings (5 to 2000 ms), typed on the number pad or in the keypad's field-edit popup.
// Leaving the page in any way ends the test: the valves go to their middle position when a
// command went out, the controller stops writing positions into the page and is told the test
// ended. User-interface thread.
#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DFlowCtrlTestRV : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 529;
    static constexpr int kGroup = 1528;
    static constexpr int kCaution = 1527;
    static constexpr int kOpenTimeButton = 1521;
    static constexpr int kOpenTimeField = 1522;
    static constexpr int kOpenTimeUnit = 1586;
    static constexpr int kCloseTimeButton = 1524;
    static constexpr int kCloseTimeField = 1525;
    static constexpr int kCloseTimeUnit = 1587;
    static constexpr int kOpenButton = 1523;
    static constexpr int kCloseButton = 1526;
    static constexpr int kPrimaryButton = 1585;
    static constexpr int kValve1Label = 1616;
    static constexpr int kValve2Label = 1617;
    static constexpr int kValve1Position = 1614;
    static constexpr int kValve2Position = 1615;
    static constexpr int kDefaultsButton = 1479;
    static constexpr int kSprayOffButton = 1619;
    enum Entry : int { kPrimaryEntry = 1, kOpenTimeEntry, kCloseTimeEntry, kOpenEntry, kCloseEntry, kSprayOffEntry, kDefaultsEntry };
    // The valve times the pad and the popup take, milliseconds; Defaults sets both to 100.
    static constexpr int kMinTime = 5;
    static constexpr int kMaxTime = 2000;
    static constexpr int kDefaultTime = 100;
    // The valve commands: first valve open and close, second valve open and close, both middle.
    enum Command : int { kOpenFirst = 0, kCloseFirst = 1, kOpenSecond = 2, kCloseSecond = 3, kBothMiddle = 8 };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowCtrlTestRV(CWnd* parent);
    ~DFlowCtrlTestRV() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Closed by the navigator (another screen replaces it): the test ends as with BACK.
    void OnCancel() override;

    // A position the controller reported: valve 0 into field 1614, valve 1 into 1615; then the
    // page is refreshed. The flow controller hands it over on this thread.
    void ShowValvePosition(int valve, unsigned position);

    // 1 the OPEN and CLOSE buttons drive the first valve, 0 the second.
    bool IsPrimary() const { return m_primary != 0; }
    bool WasValveTestUsed() const { return m_valveTestUsed != 0; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;
    void OnFieldAccepted() override;
    void ShowValues() override { Refresh(); }

private:
    // The open and close times taken again from the flow controller's settings and shown.
    void Refresh();
    void OnPrimary();
    void OnValve(bool open);
    void OnDefaults();
    void OnTimeOnPad(bool open);
    void OpenTimeEdit(bool open);
    void PressEntry(int entry) override;
    // Once per page: the middle command when a command went out, the flags cleared.
    void CloseOut();

    SVLButton m_buttons[7];
    CFont m_font;
    int m_openTime = kDefaultTime;
    int m_closeTime = kDefaultTime;
    int m_valveTestUsed = 0;
    int m_primary = 1;
    bool m_closedOut = false;
};
