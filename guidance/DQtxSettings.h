#pragma once
// Menu screen 27: Dizerorove D settings, opened as the pilot leaves the menus after choosing the
// pattern. The pilot sets the group size as a swath count or a width; Select keeps the count for
// the next Dizerorove D pattern built, CANCEL leaves it. User-interface thread.
#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DQtxSettings : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 519;
    static constexpr int kCountButton = 1468;
    static constexpr int kWidthButton = 1205;
    static constexpr int kCountText = 1469;
    static constexpr int kWidthText = 1471;
    static constexpr int kExplanation = 1472;
    static constexpr int kSelectButton = 1114;
    static constexpr int kCancelButton = 1062;
    enum Entry : int { kCountEntry = 1, kWidthEntry };
    static constexpr double kMaxCount = 9999.0;
    static constexpr double kMaxWidth = 99999.9;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DQtxSettings(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    void ShowValues() override;

    void SetCount(double count);
    void SetWidth(double metres);
    int GetCount() const { return m_count; }
    double GetWidth() const { return m_width; }
    // The count kept (Select) or not (CANCEL), then back a screen or out to the map.
    void Leave(bool keep);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFieldAccepted() override;

private:
    static bool Metric();
    void OnCount();
    void OnWidth();

    SVLButton m_buttons[2];
    CEdit m_explanation;
    CButton m_select;
    CButton m_cancel;
    CBitmap m_selectPicture;
    CBitmap m_cancelPicture;
    CFont m_font;
    int m_count = 0;
    double m_width = 0.0;
};
