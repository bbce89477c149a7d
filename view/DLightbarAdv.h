#pragma once
// Menu screen 37: the lightbar's advanced setup. How the LED bars look (upper and lower bar
// solid, the centre LEDs always on), the desensitized cross-track shown while point A is
// awaited, the on-screen lightbar, and the heading-angle thresholds of the heading bar (15 on
// the Ostra, 17 on the Z3). Every change applies at once to the [Lightbar] settings and the
// lightbar; the selection page's closing saves them. User-interface thread.
#include <string>

#include "platform/ui/CFont.h"
#include "platform/ui/CListBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DLightbarAdv : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 377;
    static constexpr int kTitle = 1399;
    static constexpr int kUpperButton = 1287;
    static constexpr int kUpperState = 1297;
    static constexpr int kLowerButton = 1288;
    static constexpr int kLowerState = 1298;
    static constexpr int kDesenseButton = 1289;
    static constexpr int kDesenseState = 1290;
    static constexpr int kVirtualButton = 1294;
    static constexpr int kVirtualState = 1299;
    static constexpr int kFactorButton = 1278;
    static constexpr int kFactorValue = 1291;
    static constexpr int kHeadingLabel = 1446;
    static constexpr int kHeadingList = 1292;
    static constexpr int kCentreButton = 1295;
    static constexpr int kCentreState = 1300;
    static constexpr int kDefaultButton = 1293;
    static constexpr int kVersionButton = 2140;
    static constexpr int kHint = 1416;
    static constexpr int kDegrees = 1336;
    enum Entry : int {
        kUpperEntry = 1,
        kLowerEntry,
        kDesenseEntry,
        kVirtualEntry,
        kFactorEntry,
        kHeadingEntry,
        kCentreEntry,
        kDefaultEntry,
        kVersionEntry,
    };
    // The desensitize factor the pages take, percent: 0 would blank the cross-track shown
    // while point A is awaited, and the stored setting starts at 1.
    static constexpr int kMinFactor = 1;
    static constexpr int kMaxFactor = 99;
    // The largest heading threshold the keypad takes, degrees.
    static constexpr double kMaxHeading = 180.0;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLightbarAdv(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // The [Lightbar] settings saved and the lightbar reset for its model, then closed as the
    // base does.
    void OnCancel() override;

    // The state texts and the factor from the settings.
    void Refresh();
    void ShowValues() override { Refresh(); }
    // The heading thresholds the list holds: 15 on the Ostra, 17 on the Z3, none otherwise.
    static int HeadingRows();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnBack() override;
    void OnExit() override;

private:
    void FillHeadingList();
    void SetHint(int number);
    void ToggleBar(bool upper);
    void ToggleDesense();
    void ToggleVirtual();
    void ToggleCentre();
    void Defaults();
    void ShowVersion();
    // The factor's and a heading threshold's entries, for the pad and the keypad's popup alike.
    static NumberEntry FactorEntry();
    static NumberEntry HeadingEntry();
    void EditFactorOnPad();
    void EditHeadingOnPad(int row);
    // 131 with the popup open: the factor or the selected row's threshold.
    void AcceptTyped();

    SVLButton m_buttons[9];
    CListBox m_headingList;
    CFont m_hintFont;
    std::string m_states[5];
    int m_row = -1;
};
