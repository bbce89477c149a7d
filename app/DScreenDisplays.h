#pragma once
// Menu screen 7: what the five data fields show, the left and right displays and fields 1 to
// 3, each chosen from the 49 data-field kinds XTRACK to BLANK. A distance the view computes
// only while shown starts or stops being computed as the fields change. User-interface thread.
#include "platform/ui/CComboBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DScreenDisplays : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 509;
    static constexpr int kFieldCount = 5;
    // By data field ("Disp_Field0" to "Disp_Field4").
    static constexpr int kButtons[kFieldCount] = {1456, 1455, 1457, 1460, 1461};
    static constexpr int kLists[kFieldCount] = {1459, 1458, 1180, 1181, 1182};
    // The kinds offered: 0 XTRACK to 48 BLANK (NULL is not).
    static constexpr int kKindCount = 49;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DScreenDisplays(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // The lists from the fields, and the view's shown-distance flags from them.
    void Refresh();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CloseLists();

    SVLButton m_buttons[kFieldCount];
    CComboBox m_lists[kFieldCount];
};
