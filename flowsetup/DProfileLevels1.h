#pragma once
// Menu screen 60: the gate defaults and levels 1 to 3, from which the single gate profile is
// built: the gate's base speed and speed step, the density offset added to every level, the
// default gate level and the gate levels of levels 1 to 3, each in inches and sixteenths, beside
// the level's rate from the loaded map. Every change is stored and written at once; SETUP leads
// to levels 4 to 10. The page tells the document when it is up (the levels-page flag), so the
// single profile page shows its summary once the pilot comes back. User-interface thread.
#include <string>

#include "flowsetup/SGateLevelsPage.h"

class DProfileLevels1 : public SGateLevelsPage {
public:
    static constexpr unsigned kTemplate = 559;
    static constexpr int kBaseSpeedButton = 1663;
    static constexpr int kBaseSpeedText = 1665;
    static constexpr int kBaseSpeedUnit = 1733;
    static constexpr int kEverySpeedButton = 1664;
    static constexpr int kEverySpeedText = 1666;
    static constexpr int kEverySpeedUnit = 1734;
    static constexpr int kDensityButton = 1731;
    static constexpr int kDensityChoice = 1732;
    static constexpr int kInchHeading = 1713;
    static constexpr int kRateHeading = 1715;
    static constexpr int kSixteenthHeading = 1714;
    static constexpr int kDefaultRateText = 1716;
    static constexpr int kLevels2Screen = 61;
    enum Entry : int { kBaseSpeedEntry = 1, kEverySpeedEntry, kFirstChoiceEntry, kDensityEntry = 11 };

    // Makes the window and shows it (the levels-page flag clear meanwhile); the page deletes
    // itself when its window goes.
    explicit DProfileLevels1(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    void FillLevelChoices();
    void ShowLevelRates();
    void ShowSpeeds();
    void OnDensityOffset();
    void OnBaseSpeed();
    void OnEverySpeed();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowValues() override { ShowSpeeds(); }
    void OnChoiceChanged(CComboBox& choice) override;

private:
    // The choice of a focus entry from 3 to 11; null for the others.
    CComboBox* ChoiceOfEntry(int entry);

    SVLButton m_speedButtons[2];
    SVLButton m_densityButton;
    CComboBox m_density;
    std::string m_unitWord;
};
