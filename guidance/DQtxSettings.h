#pragma once
// Menu screen 27: Dizerorove D settings, opened as the pilot leaves the menus after choosing the
// pattern. The pilot sets the group size as a swath count or a width; Select keeps the count for
// the next Dizerorove D pattern built, CANCEL leaves it. User-interface thread.
#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CFont.h"
#include "guidance/SSwathSpanPage.h"
#include "ui/SVLButton.h"

class DQtxSettings : public SSwathSpanPage {
public:
    static constexpr unsigned kTemplate = 519;
    static constexpr int kWidthButton = kSpanButton;
    static constexpr int kWidthText = kSpanText;
    static constexpr int kExplanation = 1472;
    static constexpr int kSelectButton = 1114;
    static constexpr int kCancelButton = 1062;
    enum Entry : int { kCountEntry = 1, kWidthEntry };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DQtxSettings(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    void ShowValues() override;

    // The count kept (Select) or not (CANCEL), then back a screen or out to the map.
    void Leave(bool keep);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFieldAccepted() override;

private:
    SVLButton m_buttons[2];
    CEdit m_explanation;
    CButton m_select;
    CButton m_cancel;
    CBitmap m_selectPicture;
    CBitmap m_cancelPicture;
    CFont m_font;
};
