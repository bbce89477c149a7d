#pragma once
// Menu screen 44: valve test. A modeless menu page the navigator opens; for now it shows its
// title, the positions of the two valves as the controller reports them, and the BACK and EXIT
// buttons. User-interface thread.
#include "ui/SVLDialog.h"

class DFlowCtrlTestRV : public SVLDialog {
public:
    // The reported positions of valve 1 and valve 2, and their labels.
    static constexpr int kValve1Position = 1614;
    static constexpr int kValve2Position = 1615;
    static constexpr int kValve1Label = 1616;
    static constexpr int kValve2Label = 1617;
    // The open and close times' fields.
    static constexpr int kOpenTimeField = 1522;
    static constexpr int kCloseTimeField = 1525;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowCtrlTestRV(CWnd* parent);

    int OnKey(int key) override;

    // A position the controller reported: valve 0 into field 1614, valve 1 into 1615; then the
    // page is refreshed. The flow controller hands it over on this thread.
    void ShowValvePosition(int valve, unsigned position);

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The open and close times taken again from the flow controller's settings and shown.
    void Refresh();

    int m_openTime = 100;
    int m_closeTime = 100;
};
