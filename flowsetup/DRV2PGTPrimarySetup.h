#pragma once
// Menu screen 66: the second-generation controller's first channel's control loops. The pilot
// types the P gain, G gain and tolerance of the flow loop and of the position loop, or picks a
// response preset for either; each change marks that loop's gains for the controller, which
// gets them on the next steps once it runs. The settings file is written on each reset and when
// the page closes. User-interface thread.
#include <atomic>
#include <cstdint>

#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DRV2PGTPrimarySetup : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 685;
    static constexpr int kFlowTitle = 2744;
    static constexpr int kFlowPGain = 2723;
    static constexpr int kFlowPGainText = 2724;
    static constexpr int kFlowGGain = 2725;
    static constexpr int kFlowGGainText = 2726;
    static constexpr int kFlowTol = 2727;
    static constexpr int kFlowTolText = 2728;
    static constexpr int kFlowPreset = 2729;
    static constexpr int kFlowPresetList = 2730;
    static constexpr int kFlowReset = 2731;
    static constexpr int kPositionTitle = 2743;
    static constexpr int kPosPGain = 2732;
    static constexpr int kPosPGainText = 2733;
    static constexpr int kPosGGain = 2734;
    static constexpr int kPosGGainText = 2735;
    static constexpr int kPosTol = 2736;
    static constexpr int kPosTolText = 2737;
    static constexpr int kPosPreset = 2738;
    static constexpr int kPosPresetList = 2739;
    static constexpr int kPosReset = 2740;
    static constexpr int kTitle2 = 2742;
    static constexpr int kTitle4 = 2741;
    // The screen SETUP asks for; no page answers it, so the navigator closes the menus.
    static constexpr int kSetupScreen = 67;

    // The presets' response names, index 0 to 2.
    static constexpr const char* kPresetNames[] = {"Slow Response", "Normal Response", "Fast Response"};
    enum Loop : int { kFlowLoop, kPositionLoop };

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DRV2PGTPrimarySetup(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Writes the settings file, then closes.
    void OnCancel() override;

    // The preset into the settings (an index outside 0..2 is Normal Response), the loop's gains
    // marked for the controller.
    static void ApplyPreset(Loop loop, int index);
    // Reset Flow or Position Defaults: Normal Response, then the settings file written.
    void ResetDefaults(Loop loop);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowValues() override;
    // SAVE or ENTER: a value opens the keypad's popup with the pad's title and limits; any
    // other entry acts as its button.
    void PressEntry(int entry) override;
    // 131: the typed value within its limits taken as the pad's would be.
    void OnFieldAccepted() override;

private:
    // A value button: the number pad of its row; on OK the value taken.
    void EditValue(int buttonId);
    // The value of a button's row, the loop's gains marked.
    void TakeValue(int buttonId, double typed);
    // The button of the focused entry; 0 before any.
    int FocusedButton() const;
    void OnPresetButton(Loop loop);
    void OnPresetChosen(Loop loop);
    CComboBox& List(Loop loop) { return loop == kFlowLoop ? m_flowList : m_positionList; }

    SVLButton m_buttons[10];
    CComboBox m_flowList;
    CComboBox m_positionList;
    CFont m_titleFont;
    CFont m_buttonFont;
};
