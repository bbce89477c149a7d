#pragma once
// Menu screen 4: advanced setup 2. Switches three document options: the automatic mark 0 where
// the spray goes off, the trails on the map, and whether the map keeps the aircraft at its
// centre (the button asks the opposite: at the map's bottom), and opens the return/mark mode
// dialog. The flow controller's settings are
// written whenever the page closes. User-interface thread.
#include <atomic>

#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DSetupAdv2 : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 531;
    static constexpr int kMark0Button = 2123;
    static constexpr int kMark0Text = 1536;
    static constexpr int kTrailsButton = 1537;
    static constexpr int kTrailsText = 1538;
    static constexpr int kCenterButton = 2124;
    static constexpr int kCenterText = 2125;
    static constexpr int kMarkModeButton = 2146;
    enum Entry : int { kMark0Entry = 1, kTrailsEntry, kCenterEntry, kMarkModeEntry };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DSetupAdv2(CWnd* parent);

    bool OnInitDialog() override;
    void OnCancel() override;
    int OnKey(int key) override;
    // The y/n beside each button.
    void ShowValues() override;
    // The return/mark mode dialog, modal over this page.
    void OnMarkMode();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    static void Toggle(std::atomic<int>& setting);

    SVLButton m_buttons[4];
};
