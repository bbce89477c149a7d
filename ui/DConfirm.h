#pragma once
// The everyday question over the map: YES, NO and an optional MAYBE. It is modeless, so the
// map, its timers and the devices go on while ShowConfirmBox waits for the answer. In keypad
// mode the box is disabled and takes only the keys the key router hands it; in touch mode the
// pilot touches its buttons. Only ShowConfirmBox makes one, and only one at a time.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "ui/SVLDialog.h"

class DConfirm : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 429;
    static constexpr int kYesButton = 1395;
    static constexpr int kNoButton = 1394;
    static constexpr int kMaybeButton = 1396;
    static constexpr int kQuestion = 1407;
    // The box's own answer codes, handed to the result callback.
    static constexpr int kAnswerNo = 1;
    static constexpr int kAnswerYes = 2;
    static constexpr int kAnswerMaybe = 3;

    // Makes the box's window with owner as its parent and shows it.
    explicit DConfirm(CWnd* owner);
    ~DConfirm() override;

    // The box that is up, or null once it is gone (answered, closed or never made).
    static DConfirm* Open() { return s_open; }

    // The question, with 10-pixel margins on both sides.
    void SetText(const std::string& text);
    // SAVE and ENTER answer YES, RETURN MAYBE (shown or not), EXIT NO.
    int OnKey(int key) override;
    virtual void OnNo();
    virtual void OnYes();
    virtual void OnMaybe();
    // Hands the answer to the result callback, leaves the navigator and closes the box, which
    // then deletes itself.
    void Report(int code);

    bool OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    DECLARE_MESSAGE_MAP()

private:
    std::string m_text;
    CBitmap m_yesPicture;
    CBitmap m_noPicture;
    int m_answer = 0;
    CWnd* m_owner = nullptr;
    CEdit m_question;
    CButton m_yes;
    CButton m_no;
    CButton m_maybe;

    static DConfirm* s_open;
};
