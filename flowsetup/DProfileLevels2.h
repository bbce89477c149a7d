#pragma once
// Menu screen 61: the gate levels 4 to 10 of the gate defaults, each in inches and sixteenths
// beside the level's rate from the loaded map; rows beyond the gate profile's level count are
// disabled. Every change is stored and written at once. User-interface thread.
#include "flowsetup/SGateLevelsPage.h"

class DProfileLevels2 : public SGateLevelsPage {
public:
    static constexpr unsigned kTemplate = 560;
    static constexpr int kInchHeading = 1713;
    static constexpr int kRateHeading = 1715;
    static constexpr int kSixteenthHeading = 1714;
    static constexpr int kFirstLevel = 4;
    static constexpr int kLastLevel = 10;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DProfileLevels2(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    void ShowLevelRates() { ShowRowRates(); }

private:
    // The choice of a focus entry (odd: a level's inches, even: its sixteenths); null for none.
    CComboBox* ChoiceOfEntry(int entry);
};
