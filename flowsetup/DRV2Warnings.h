#pragma once
// Menu screen 64: the second-generation controller's warnings. Lists, every second, the
// warnings the document collected (code, band letter, text), and resets them in the controller
// and in the document. While it is open the flow cycle asks the controller for its latest
// warning on every step. User-interface thread; the list is read only through the document's
// copy, as the flow timer's thread changes it.
#include <string>
#include <vector>

#include "platform/ui/CListBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DRV2Warnings : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 2493;
    static constexpr int kResetButton = 2598;
    static constexpr int kHeading = 2521;
    static constexpr int kList = 2522;
    static constexpr uintptr_t kTimer = 3;
    static constexpr uint32_t kTimerMs = 1000;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DRV2Warnings(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Kills the timer and lowers the cycle's flag before closing.
    void OnCancel() override;

    // Timer 3: the list again from the document's warnings.
    void OnTimer(uintptr_t id);
    // Reset Warnings: the controller told, the document's list and the page's emptied.
    void ResetWarnings();

    // " code\tL\ttext" of one warning, or empty when the family hides it (a "Dual" text in the
    // single-channel liquid family).
    static std::string WarningLine(int code, int band, int family);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

private:
    void CloseTimer();

    SVLButton m_resetButton;
    CListBox m_heading;
    CListBox m_list;
    uintptr_t m_timer = 0;
};
