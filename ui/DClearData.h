#pragma once
// Menu screen 33: clear data. Six buttons clear the flight logs, the marks, the waypoints, the
// jobs, the missions or all of them through the document, which asks the pilot first. With the
// keypad ABC and DEC move the focus, SAVE or ENTER press the focused button, CLEAR goes back and
// EXIT leaves the menus. A modeless menu page; it deletes itself when its window goes.
// User-interface thread.
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class DClearData : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 526;
    static constexpr int kButtonCount = 6;
    static constexpr int kClearLogs = 1500, kClearMarks = 1502, kClearWaypoints = 1504, kClearJobs = 1506,
                         kClearMissions = 1507, kClearAll = 1509;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DClearData(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // The clear operation of a focus entry (1 to 6).
    void PressEntry(int entry);

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    SVLButton m_buttons[kButtonCount];
};
