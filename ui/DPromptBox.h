#pragma once
// The start prompt: RUN starts the program, Settings opens the start-up options, and the logo
// or the keypad's RETURN key answer that the pilot does not want to run. The answer goes to the
// application's g_MessageBoxAnswer: 1 RUN, 0 not to run. ShowMessageBox runs it.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CStatic.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class DPromptBox : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 563;
    static constexpr int kRunButton = 1736;
    static constexpr int kSettingsButton = 1778;
    static constexpr int kLogoButton = 1769;
    static constexpr int kTextGroup = 1737;
    static constexpr int kUniqueId = 2145;
    static constexpr int kHint = 1783;
    static constexpr int kPictureStatic = 1775;
    static constexpr unsigned kLogo = 633;
    static constexpr unsigned kPicture = 489;

    // Without Settings the prompt is a notice with one OK button; runHidden hides RUN.
    DPromptBox(CWnd* parent, int settingsOffered, int runHidden);
    ~DPromptBox() override;

    // Before DoModal.
    void SetText(const std::string& text) { m_text = text; }

    bool OnInitDialog() override;
    // RETURN answers 0 before anything else sees it.
    bool PreTranslateMessage(MSG* msg) override;
    // SAVE and ENTER press the focused button.
    int OnKey(int key) override;
    // Ends the modal loop; the caller deletes the box.
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnRun();
    void OnLogo();
    void OnSettings();
    DECLARE_MESSAGE_MAP()

private:
    void InstallFocusTable();
    void Answer(int answer);

    std::string m_text;
    std::string m_uniqueId;
    SVLButton m_run;
    SVLButton m_settings;
    CButton m_logoButton;
    CStatic m_pictureStatic;
    CFont m_runFont;
    CFont m_textFont;
    int m_settingsOffered;
    int m_runHidden;
    CBitmap m_logo;
    CBitmap m_picture;
};
