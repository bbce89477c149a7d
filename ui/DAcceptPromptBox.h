#pragma once
// The one-button accept box: a notice the pilot must acknowledge with ACCEPT (the map's warning
// that its coverage cells run out). ShowAcceptPrompt runs it.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CFont.h"
#include "ui/SVLDialog.h"

class DAcceptPromptBox : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 501;
    static constexpr int kText = 1789;
    static constexpr int kAcceptButton = 1788;

    explicit DAcceptPromptBox(CWnd* parent);
    ~DAcceptPromptBox() override;

    // Before DoModal.
    void SetText(const std::string& text) { m_text = text; }

    bool OnInitDialog() override;
    // SAVE and ENTER accept; EXIT does nothing.
    int OnKey(int key) override;
    // Ends the modal loop; the caller deletes the box.
    void OnCancel() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnAccept();
    DECLARE_MESSAGE_MAP()

private:
    std::string m_text;
    CFont m_textFont;
    CBitmap m_acceptPicture;
    CButton m_accept;
};
