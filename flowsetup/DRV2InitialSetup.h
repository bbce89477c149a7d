#pragma once
// Menu screen 63: which flow controller the aircraft carries. The pilot picks the
// second-generation liquid controller or the legacy serial controllers (the dry and dual-rate
// buttons are kept hidden); the choice is the application's controller family, written to
// Ornwell2.ini and used at once by the flow timer. A change of family closes the flight log and
// starts a new one. The page shows the controller's type and machine state, warns of stored
// warnings, re-initialises the second-generation exchange or re-detects a legacy controller, and
// leads to the warnings and info pages. User-interface thread.
#include <string>

#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DRV2InitialSetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 199;
    static constexpr int kLiquidButton = 2569;
    static constexpr int kDualButton = 2570;
    static constexpr int kDryButton = 2571;
    static constexpr int kLegacyButton = 2572;
    static constexpr int kHeading = 2576;
    static constexpr int kStatusLine = 1621;
    static constexpr int kLegacyHeading = 2573;
    static constexpr int kLegacyState = 2574;
    static constexpr int kPleaseWait = 2575;
    static constexpr int kLegacyReset = 1530;
    static constexpr int kWarningLine = 2582;
    static constexpr int kBlank = 2579;
    static constexpr int kWarningsButton = 2581;
    static constexpr int kInfoButton = 2611;
    static constexpr int kRv2Reset = 2529;
    static constexpr int kLiquidSetup = 2577;
    static constexpr int kDrySetup = 2578;
    // The page's six entries, then the four mode buttons.
    static constexpr int kFocusEntries = 10;
    static constexpr uintptr_t kTimer = 3;
    static constexpr uint32_t kTimerMs = 1000;
    static constexpr int kFlowScreen = 39;
    static constexpr int kWarningsScreen = 64;
    static constexpr int kInfoScreen = 65;
    static constexpr const char* kNoWarnings = "RV2 Operation Normal, No Warnings";
    static constexpr COLORREF kOffFace = RGB(225, 0, 0);
    static constexpr COLORREF kOnFace = RGB(0, 191, 0);
    static constexpr COLORREF kDisabledFace = RGB(150, 150, 150);

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DRV2InitialSetup(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    void OnCancel() override;

    // Timer 3: the warning line, the status line and the legacy detection state.
    void OnTimer(uintptr_t id);
    // A mode button: the family (0 liquid, 1 dry, 2 legacy, 3 dual rate) chosen.
    void ChooseFamily(int family);
    // Reset RV2 Controller.
    void ResetRv2();
    // Reset (legacy): the port closed and opened again with detection, the flow timer held.
    void ResetLegacy();

    // The status line: the document's controller type, with the machine state while the kind
    // is RV2 and the state is defined.
    static std::string StatusLine();
    // The family's button.
    static int FamilyButton(int family);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;

    DECLARE_MESSAGE_MAP()

private:
    void Refresh();
    void ShowFamily(int family);
    void CloseTimer();
    void Show(std::initializer_list<int> ids, bool show);

    SVLButton m_modeButtons[4];
    SVLButton m_buttons[6];
    CFont m_font;
    // The family at the last change (the application's when the page was made).
    int m_family = 0;
    uintptr_t m_timer = 0;
};
