#pragma once
// Menu screen 39: flow control setup. The pilot picks the control type (OFF, Monitor Only,
// Constant Rate) and liquid or dry product, types the constant target rate and the tank volume,
// refills the tank, clears the applied totals and sees which controller was detected; SETUP
// opens the advanced page. Every value lives in the flow controller or the document and is
// changed in place; leaving with SETUP, BACK or EXIT gives the valve back to an older
// controller. A timer follows the detection while the page is open. User-interface thread.
#include <cstdint>
#include <string>

#include "platform/ui/CComboBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DFlowControl : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 348;
    static constexpr int kScreen = 39;
    static constexpr int kAdvancedScreen = 40;
    static constexpr int kControllerText = 1621;
    static constexpr int kTypeButton = 1224;
    static constexpr int kTypeList = 1227;
    static constexpr int kModeButton = 1230;
    static constexpr int kModeList = 1231;
    static constexpr int kTargetButton = 1572;
    static constexpr int kTargetField = 1228;
    static constexpr int kRateUnitText = 1238;
    static constexpr int kPmapButton = 1232;
    static constexpr int kPmapText = 1461;
    static constexpr int kVolumeButton = 1226;
    static constexpr int kVolumeField = 1229;
    static constexpr int kVolumeUnitText = 1239;
    static constexpr int kChannelButton = 1667;
    static constexpr int kChannelText = 1668;
    static constexpr int kResetVolumeButton = 1215;
    static constexpr int kResetAreaButton = 1216;
    enum Entry : int {
        kTypeEntry = 1,
        kModeEntry,
        kTargetEntry,
        kPmapEntry,
        kVolumeEntry,
        kResetVolumeEntry,
        kResetAreaEntry,
        kChannelEntry,
    };
    static constexpr unsigned kKindTimer = 3;
    static constexpr unsigned kKindTimerMs = 1000;
    // The largest target rate the number pad admits, and the largest tank volume.
    static constexpr double kMaxTargetRate = 9999.9999;
    static constexpr double kMaxVolume = 9999.0;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowControl(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Refreshes the caption, unloads the page's messages and stops the timer, then closes.
    void OnCancel() override;
    // Every second: a newly detected controller is shown and the page refreshed.
    void OnTimer(uintptr_t id);

    // The type and mode applied again and every value put into the controls.
    void Refresh();
    // The type list filled for the controller family, the entry of the current value selected.
    void FillTypeList();

    // The controller kind last shown by any flow control page of this run.
    static int GetKindShown() { return s_kindShown; }
    static void SetKindShown(int kind) { s_kindShown = kind; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowValues() override { Refresh(); }
    void OnBack() override;
    void OnExit() override;
    void OnFieldAccepted() override;
    DECLARE_MESSAGE_MAP()

private:
    void OnTypeSelected();
    void OnModeSelected();
    void OnTargetRate();
    void OnVolume();
    void OnResetVolume();
    void OnResetArea();
    void OnAdvanced();
    void OpenTypeList();
    void OpenModeList();
    void SelectType(int type);
    void StepOpenList(int key);
    void PressFocused();
    void OpenTargetEdit();
    void OpenVolumeEdit();

    SVLButton m_buttons[8];
    CComboBox m_typeList;
    CComboBox m_modeList;
    static int s_kindShown;
};
