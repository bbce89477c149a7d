#pragma once
// Menu screen 65: what the second-generation controller reported of itself (identification,
// supply voltages, temperature, machine state), listed again every 1.5 s from the flow
// controller's copy of its status. User-interface thread.
#include <string>
#include <vector>

#include "flow/CFlowControl.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CListBox.h"
#include "ui/SSetupPage.h"

class DRV2InfoList : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 2494;
    static constexpr int kRateButton = 2156;
    static constexpr int kRateLabel = 2155;
    static constexpr int kList = 2612;
    static constexpr uintptr_t kTimer = 3;
    static constexpr uint32_t kTimerMs = 1500;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DRV2InfoList(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    void OnCancel() override;

    // Timer 3: the button's text and the list again.
    void OnTimer(uintptr_t id);
    // The list's lines for a status: the identification only while the machine state is
    // defined (below 15), the machine state always.
    static std::vector<std::string> InfoLines(const Rv2Status& status);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;

    DECLARE_MESSAGE_MAP()

private:
    void CloseTimer();
    void ToggleRate();
    void ShowRateText();

    CListBox m_list;
    CFont m_listFont;
    CFont m_buttonFont;
    uintptr_t m_timer = 0;
};
