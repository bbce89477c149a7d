#pragma once
// Menu screen 50: tracking advanced setup, opened by SETUP on the tracking page. A row of a
// button and a list per further message type; every row is hidden and none changes anything.
// CLEAR goes back, EXIT leaves the menus. User-interface thread.
#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class CTelemetryManager;

class DHQTrackerAdv : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 626;
    static constexpr int kRowCount = 5;
    static constexpr int kFirstButton = 2006;  // 2006 to 2010
    static constexpr int kFirstList = 2020;    // 2020 to 2024

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DHQTrackerAdv(CWnd* parent);
    ~DHQTrackerAdv() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OpenList(int row);
    // A choice in a row's list: the message type it would name has no report behind it.
    void OnListSelected(int row);

    SVLButton m_buttons[kRowCount];
    // The sixth focus entry names a button this page does not have.
    SVLButton m_absentButton;
    CComboBox m_lists[kRowCount];
    CFont m_font;
    CTelemetryManager* m_manager = nullptr;
    int m_openRow = -1;
};
