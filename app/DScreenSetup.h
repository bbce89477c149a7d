#pragma once
// Menu screen 5: screen setup. Day or night colours, the map's orientation and motion, a colour
// test and the language in use, with the ways to the screen's advanced page (SETUP), its data
// fields and the language page. Every change goes straight into the document or the view.
// User-interface thread.
#include "platform/ui/CBitmap.h"
#include "platform/ui/CComboBox.h"
#include "ui/SColorTest.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DScreenSetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 380;
    static constexpr int kModeButton = 1303;
    static constexpr int kDisplaysButton = 1460;
    static constexpr int kOrientationButton = 1207;
    static constexpr int kMotionButton = 1212;
    static constexpr int kLanguageButton = 1215;
    static constexpr int kModeList = 1214;
    static constexpr int kOrientationList = 1211;
    static constexpr int kMotionList = 1213;
    static constexpr int kLanguageName = 1473;
    static constexpr int kColorTest = 1447;
    static constexpr int kAdvancedScreen = 6;
    static constexpr int kDisplaysScreen = 7;
    static constexpr int kLanguageScreen = 10;
    enum Entry : int { kModeEntry = 1, kDisplaysEntry, kOrientationEntry, kMotionEntry, kLanguageEntry };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DScreenSetup(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // The lists from the settings, the button scheme, the language name; the map redrawn.
    void Refresh();
    // SETUP, EXIT and BACK with the pictures of the day/night mode.
    void ShowModeBitmaps();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SetMode(int mode);
    // Into the view's setting and the value in force.
    static void SetOrientation(int upMode);
    static void SetMotion(int motion);
    static int Orientation();
    static int Motion();
    void CloseLists();

    SVLButton m_buttons[5];
    CComboBox m_modeList;
    CComboBox m_orientationList;
    CComboBox m_motionList;
    SColorTest m_colorTest;
    CBitmap m_pictures[6];  // SETUP, EXIT, BACK by day, then by night
};
