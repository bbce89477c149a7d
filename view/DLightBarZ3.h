#pragma once
// Menu screen 36: the Z3 lightbar's display setup. What its four text windows show and all 21
// cross-track thresholds of its LED bar (by touch). Opening it sets the steering arrows in the
// centre windows, so their kinds stay as they are; closing saves the [Lightbar] settings and
// puts the lightbar back in display mode 2. User-interface thread.
#include "ui/SVLButton.h"
#include "view/SLightbarDisplayPage.h"

class DLightBarZ3 : public SLightbarDisplayPage {
public:
    static constexpr unsigned kTemplate = 538;
    static constexpr int kLeftCentreButton = 2131;
    static constexpr int kLeftCentreList = 2132;
    static constexpr int kRightCentreButton = 2133;
    static constexpr int kRightCentreList = 2134;
    static constexpr int kArrowsButton = 2137;
    static constexpr int kArrowsState = 2138;
    static constexpr int kRows = 21;
    enum Entry : int { kLeftEntry = 1, kLeftCentreEntry, kRightCentreEntry, kRightEntry, kArrowsEntry, kDefaultEntry };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLightBarZ3(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Saves the [Lightbar] settings and resets the lightbar's display mode, then closes.
    void OnCancel() override;

    void Refresh();
    void ShowValues() override { Refresh(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The window setting and list of a focus entry 1 to 4; null for others.
    static int32_t* Setting(int entry);
    CComboBox* List(int entry);
    void ClosePopup();

    SVLButton m_buttons[6];
    CComboBox m_lists[4];
};
