#pragma once
// The modal caution box of the start-up and of a few cautions: a text with YES and NO, or with
// one picture button. Its answer goes to the application's g_MessageBoxAnswer: 1 YES or the
// picture, 2 NO. ShowMessageBox runs it.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CFont.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class DMessageBox : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 567;
    static constexpr int kText = 1777;
    static constexpr int kNoButton = 1735;
    static constexpr int kYesButton = 1736;
    static constexpr int kPictureButton = 1782;
    static constexpr unsigned kPicture = 569;

    // yesNoForm 0: the one-picture form.
    DMessageBox(CWnd* parent, int yesNoForm);
    ~DMessageBox() override;

    // Before DoModal.
    void SetText(const std::string& text) { m_text = text; }

    // Where a box with one button puts it: in the middle of the box's width, lifted by half
    // its height less 10 pixels from its place in the template.
    static void PlaceSoleButton(CWnd& box, CWnd& button);

    bool OnInitDialog() override;
    // SAVE and ENTER press the focused button.
    int OnKey(int key) override;
    // Ends the modal loop; the caller deletes the box.
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnYes();
    void OnNo();
    DECLARE_MESSAGE_MAP()

private:
    void Answer(int answer);

    std::string m_text;
    SVLButton m_no;
    SVLButton m_yes;
    CButton m_pictureButton;
    CFont m_textFont;
    CBitmap m_picture;
    int m_yesNoForm;
};
