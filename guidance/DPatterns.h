#pragma once
// Menu screen 18: pattern options. The pilot sets the offset of the A/B line (distance and side)
// and resets the pattern in use to it. The offset typed is only the page's until Reset applies
// it; an offset beyond what the page can show (3048 m) is refused on both paths, so the line is
// never moved further than the pilot saw. User-interface thread.
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DPatterns : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 517;
    static constexpr int kOffsetButton = 1468;
    static constexpr int kSideButton = 1107;
    static constexpr int kResetButton = 1561;
    static constexpr int kOffsetText = 1469;
    static constexpr int kUnitText = 1166;
    enum Entry : int { kOffsetEntry = 1, kSideEntry, kResetEntry };
    // The largest offset, metres, and as typed in feet.
    static constexpr double kMaxOffsetMetres = 3048.0;
    static constexpr double kMaxOffsetFeet = 9999.9;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DPatterns(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    void ShowValues() override;

    void OnOffset();
    void OnSide();
    void OnReset();
    // The page's offset, metres, not yet applied.
    double GetOffset() const { return m_offset; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFieldAccepted() override;

private:
    static bool Metric();
    // The largest offset in the unit shown.
    static double MaxShown();

    SVLButton m_buttons[3];
    double m_offset = 0.0;
};
