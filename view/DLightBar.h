#pragma once
// Menu screen 35: the Ostra lightbar's display setup. What its left and right displays show
// and the first 15 cross-track thresholds of its LED bar. Changes apply at once. User-interface
// thread.
#include "ui/SVLButton.h"
#include "view/SLightbarDisplayPage.h"

class DLightBar : public SLightbarDisplayPage {
public:
    static constexpr unsigned kTemplate = 334;
    static constexpr int kControllerButton = 1620;
    static constexpr int kThresholdLabel = 1445;
    static constexpr int kRows = 15;
    enum Entry : int { kLeftEntry = 1, kRightEntry, kControllerEntry, kThresholdEntry, kDefaultEntry };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLightBar(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    void Refresh();
    void ShowValues() override { Refresh(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SetHint(int number);
    // The window setting of a focus entry (1 left, 2 right); null for others.
    static int32_t* Setting(int entry);
    CComboBox* List(int entry);
    void CloseEdit();

    SVLButton m_buttons[5];
    CComboBox m_leftList;
    CComboBox m_rightList;
};
