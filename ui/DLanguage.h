#pragma once
// Menu screen 10: language selection. It lists the language message files of the program's
// message folder and switches the program's language to the one the pilot selects: its texts
// are loaded, its name becomes the "Language" setting and the map's buttons take their captions
// from it. With the keypad, ABC and DEC step through the list, ENTER selects, CLEAR and EXIT
// cancel. A modeless menu page; it deletes itself when its window goes. User-interface thread.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CListBox.h"
#include "ui/SVLDialog.h"

class DLanguage : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 512;
    static constexpr int kList = 1462;
    static constexpr int kInstructions = 1413;
    static constexpr int kCancelButton = 1062;
    static constexpr int kSelectButton = 1114;
    static constexpr int kSelectLabel = 1482;
    static constexpr int kCancelLabel = 1481;
    // How long its notices stand (ms).
    static constexpr int kNoticeMs = 5000;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLanguage(CWnd* parent);
    ~DLanguage() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // SELECT: loads the selected file's texts and makes its language the program's.
    void OnSelect();
    // CANCEL: back a screen.
    void OnCancelSelection();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    // The message files of the message folder, the current language's selected.
    void FillList();

    CListBox m_list;
    std::string m_instructions;
    CFont m_instructionsFont;
    // Where ABC and DEC stand in the list; it starts at line 0 whatever line is preselected.
    int m_keypadIndex = 0;
    CBitmap m_selectPicture;
    CBitmap m_cancelPicture;
    CButton m_select;
    CButton m_cancel;
};
