#pragma once
// What the two lightbar display setup pages (the Ostra's and the Z3's) share: the lists of
// data-field kinds for the text windows, the cross-track threshold list shown and typed in the
// cross-track unit (feet unless it is Metric) and kept in metres, the units text, the
// thresholds' defaults, the view's shown-distance flags, and the flow controller's channel the
// lightbar's volume fields show. SETUP goes on to the advanced page. User-interface thread.
#include <string>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CListBox.h"
#include "ui/SSetupPage.h"

class SLightbarDisplayPage : public SSetupPage {
public:
    static constexpr int kLeftButton = 2129;
    static constexpr int kLeftList = 2130;
    static constexpr int kRightButton = 2135;
    static constexpr int kRightList = 2136;
    static constexpr int kThresholdList = 1173;
    static constexpr int kDefaultButton = 1189;
    static constexpr int kUnits = 1338;
    static constexpr int kHint = 1415;
    // The kinds the left and right windows offer: 0 XTRACK to 48 BLANK (not NULL); the Z3's
    // centre windows: 0 SWWIDTH to 36 BLANK.
    static constexpr int kKindCount = 49;
    static constexpr int kCentreKindCount = 37;
    // The largest threshold the pad and the keypad take, in the unit shown.
    static constexpr double kMaxTyped = 9999.9;
    static constexpr double kFeetPerMetre = 3.280839895013123;

    // The threshold list's row text of a threshold (metres) in the cross-track unit.
    static std::string ThresholdText(int row, double metres);

protected:
    SLightbarDisplayPage(unsigned templateId, CWnd* parent, int rows);

    // Common start after the base's: fonts, heights, the display-channel flag, the lists.
    void StartPage(int itemHeight);
    // The kinds into a window's list, the index being the kind.
    static void FillKinds(CComboBox& list, bool centre);
    void FillThresholds();
    // The units text and the view's shown flags (with the Z3's centre windows or without).
    void RefreshShared(bool centreKinds);
    static bool InMetres();
    static double ToShown(double metres);
    static double FromShown(double shown);
    // A threshold's entry in the shown unit, for the pad and the keypad's popup alike.
    static NumberEntry ThresholdEntry();
    // A touch on a row: the pad in the shown unit.
    void EditThresholdOnPad(int row);
    void Defaults();
    // A kind chosen in a list by touch: above 48 counts as 0.
    static int ChosenKind(const CComboBox& list);

    CListBox m_thresholdList;
    CFont m_hintFont;
    std::string m_unitsText;
    const int m_rows;
    int m_row = -1;
};
