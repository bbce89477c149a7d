#pragma once
// Menu screen 1: the main setup page. The pilot picks the swath pattern, its width and
// direction, the multi-field rotation and field count and auto repeat, sees the logging state,
// the program version and the detected flow controller, and goes on to the pattern, logging and
// second-generation controller pages or to setup page 2. Values go straight into the swathing
// controller; the navigator saves the settings as the menus close. User-interface thread.
#include <cstdint>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CStatic.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DSetup1 : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 233;
    static constexpr int kScreen = 1;
    static constexpr int kPatternButton = 1105;
    static constexpr int kPatternList = 1145;
    static constexpr int kPatternPicture = 1444;
    static constexpr int kSwathButton = 1106;
    static constexpr int kSwathText = 1019;
    static constexpr int kDirectionButton = 1107;
    static constexpr int kDirectionText = 1449;
    static constexpr int kLogButton = 1443;
    static constexpr int kLogText = 1448;
    static constexpr int kRotationButton = 1445;
    static constexpr int kRotationText = 1450;
    static constexpr int kFieldsButton = 1446;
    static constexpr int kFieldsText = 1451;
    static constexpr int kPatternSetupButton = 1108;
    static constexpr int kAutoRepeatButton = 1109;
    static constexpr int kAutoRepeatText = 1498;
    static constexpr int kVersionText = 1470;
    static constexpr int kControllersLabel = 1579;
    static constexpr int kFlowButton = 2154;
    static constexpr int kControllerText = 1621;
    static constexpr uintptr_t kControllerTimer = 3;
    // The screens the buttons lead to.
    static constexpr int kSetup2Screen = 2;
    static constexpr int kPatternSetupScreen = 27;
    static constexpr int kLoggingScreen = 29;
    static constexpr int kFlowScreen = 63;
    // The focus entries, in the order ABC and DEC walk them.
    enum Entry : int {
        kPatternEntry = 1,
        kPatternSetupEntry,
        kAutoRepeatEntry,
        kSwathEntry,
        kDirectionEntry,
        kLogEntry,
        kRotationEntry,
        kFieldsEntry,
        kFlowEntry,
    };
    // The field counts the pilot may set: a multi-field pattern flies at most nine.
    static constexpr int kMinFields = 1;
    static constexpr int kMaxFields = 9;

    // The picture of a pattern type by day or night: an unknown type shows back-to-back.
    static unsigned PatternPicture(int type, bool night);

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DSetup1(CWnd* parent);

    bool OnInitDialog() override;
    void OnCancel() override;
    int OnKey(int key) override;
    void OnTimer(uintptr_t id);
    // Every value of the page from the swathing controller, the document and the logger.
    void RefreshPage();

    // The buttons.
    void OnPattern();
    void OnPatternChanged();
    void OnSwathWidth();
    void OnDirection();
    void OnLog();
    void OnRotation();
    void OnTotalFields();
    void OnPatternSetup();
    void OnAutoRepeat();
    void OnFlow();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnExit() override;
    void ShowValues() override { RefreshPage(); }
    void OnFieldAccepted() override;

private:
    // As the pilot leaves by EXIT, SETUP or PATTERN SETUP: a new pattern type, chosen while
    // guidance is off, starts without the old lines and unlocked.
    void LeaveCheck();
    void ShowSwathWidth();
    void SelectPatternType(int type);
    void ListKey(int key);
    void CloseList();

    SVLButton m_buttons[9];
    CComboBox m_patternList;
    CStatic m_picture;
    CBitmap m_pictureBitmap;
    CFont m_boldFont;
    int m_typeAtOpening = 0;
    int m_shownKind = -1;
    bool m_listActive = false;

    DECLARE_MESSAGE_MAP()
};
