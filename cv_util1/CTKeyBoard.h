#pragma once
// The on-screen keyboard of the touch-screen dialogs: one line of text (at most 256 characters)
// edited with large keys for the letters, the digits, a blank and the characters of paths
// ("\", ":", ".", "*"), backspace, delete and the caret moved left and right. The caller sets
// the title and the text, runs it and reads the text back after Enter.
#include <string>

#include "cv_util1/CvUtil1Api.h"
#include "platform/ui/CBitmap.h"
#include "platform/ui/CDialog.h"
#include "platform/ui/CEdit.h"

class CV_UTIL1_API CTKeyBoard : public CDialog {
public:
    static constexpr unsigned kTemplate = 134;
    static constexpr int kEdit = 1047;
    static constexpr int kFirstLetter = 1016;  // A to Z: 1016 to 1041
    static constexpr int kSpace = 1042;
    static constexpr int kBackspace = 1043;
    static constexpr int kBackslash = 1044;
    static constexpr int kColon = 1045;
    static constexpr int kPoint = 1046;
    static constexpr int kOne = 1048;
    static constexpr int kTwo = 1057;  // 2 to 9: 1057 to 1064
    static constexpr int kZero = 1065;
    static constexpr int kLeft = 1066;
    static constexpr int kRight = 1067;
    static constexpr int kDelete = 1068;
    static constexpr int kStar = 1069;
    // The longest text it edits.
    static constexpr size_t kMaxText = 256;

    explicit CTKeyBoard(CWnd* parent = nullptr);
    ~CTKeyBoard() override;

    // One key: '<' removes the character before the caret, '^' the one at it, any other
    // character goes in at the caret. Then the edit shows the text with the caret in view.
    void EditString(char c);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnInitDialog() override;
    void OnKey(uint32_t id);
    void OnCaretLeft();
    void OnCaretRight();
    void OnShowWindow(bool show, uint32_t status);
    void OnDestroy();

public:
    std::string m_strTitle = "Enter String";
    std::string m_strText;

private:
    // Shows the text and puts the caret at `caret`, in view, with the focus in the edit.
    void ShowCaret(size_t caret);
    size_t Caret() const;

    CBitmap m_bmpBackspace;
    CBitmap m_bmpBackslash;
    CEdit m_Edit;
    CBitmap m_bmpColon;
    CBitmap m_bmpPoint;
    CBitmap m_bmpLeft;
    CBitmap m_bmpRight;

    DECLARE_MESSAGE_MAP()
};
