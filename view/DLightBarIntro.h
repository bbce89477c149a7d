#pragma once
// Menu screen 34: lightbar selection. The lightbar model ([Application] LB_Type and LB_DIM),
// the double-spray warning mode and, on the dimmable Z3, a manual brightness that overrides
// the external dimmer once the pilot accepted the caution. Leads on to the edge-warning page
// and, by SETUP, to the display setup page of the chosen model. Every choice applies at once;
// closing saves the document's and the lightbar's settings and leaves the lightbar in its
// model's plain state. User-interface thread.
#include <string>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DLightBarIntro : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 537;
    static constexpr int kSelectButton = 1622;
    static constexpr int kModelList = 1623;
    static constexpr int kUpButton = 1630;
    static constexpr int kDownButton = 1628;
    static constexpr int kDimmingButton = 1629;
    static constexpr int kDimmingValue = 2139;
    static constexpr int kDimmingGroup = 2128;
    static constexpr int kWarningButton = 1180;
    static constexpr int kWarningList = 1181;
    static constexpr int kEdgeButton = 1554;
    static constexpr int kCountdownButton = 2126;
    static constexpr int kCountdownValue = 2127;
    static constexpr int kTestButton = 2141;
    static constexpr int kExternalButton = 2144;
    enum Entry : int {
        kSelectEntry = 1,
        kUpEntry,
        kDownEntry,
        kDimmingEntry,
        kWarningEntry,
        kEdgeEntry,
        kCountdownEntry,
        kTestEntry,
        kExternalEntry,
    };
    static constexpr int kMaxDimming = 100;
    static constexpr int kDimmingStep = 5;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DLightBarIntro(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Saves the settings and resets the lightbar, then closes as the base does.
    void OnCancel() override;

    // Sends the brightness when it changed (Z3 only) and shows the values.
    void Refresh();
    void ShowValues() override { Refresh(); }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillLists();
    // The model list's entry of the [Application] keys; -1 for none.
    static int ModelEntry();
    void ChooseModel(int entry);
    void ApplyVisibility();
    // The caution before the pilot takes the brightness over from the external dimmer, unless
    // already accepted in this run: true to go on.
    bool CautionAccepted(bool yesNo);
    void StepDimming(int delta);
    void SetDimming(int value);
    // The dimming's entry, for the pad and the keypad's popup alike.
    static NumberEntry DimmingEntry();
    void EditDimmingOnPad();
    void StepWarning(int delta);
    void GoSetup();

    SVLButton m_buttons[9];
    CComboBox m_modelList;
    CComboBox m_warningList;
    CFont m_groupFont;
    CFont m_editFont;
    CFont m_listFont;
    int m_model = 0;
    int m_dimming = 0;
    int m_lastSent = 0;
    std::string m_dimmingText;
};
