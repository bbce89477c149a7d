#pragma once
// Menu screen 41: the older SKIMWELL controller's valve loop: valve minimum and maximum, the
// three gains, dead band and delay. The page edits a copy; EXIT copies it back into the flow
// controller and sends every parameter to the controller, CANCEL (and any other way out) drops
// it. User-interface thread.
#include "flow/CFlowControl.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

class DFlowCtrlParamsSkimwell : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 513;
    static constexpr int kScreen = 41;
    static constexpr int kDefaultsButton = 1479;
    static constexpr int kSaveHint = 1480;
    static constexpr int kCancelHint = 1481;
    // The parameters the page edits, in focus order; CT is copied back unchanged.
    enum Param : int { kMin, kMax, kPG, kIG, kDG, kDB, kDLY, kParamCount };
    static constexpr int kDefaultsEntry = kParamCount + 1;
    // Each parameter's button and the field beside it.
    static constexpr int kButtonIds[kParamCount] = {1463, 1465, 1467, 1469, 1471, 1473, 1477};
    static constexpr int kFieldIds[kParamCount] = {1464, 1466, 1468, 1470, 1472, 1474, 1478};

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DFlowCtrlParamsSkimwell(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // The copy the page edits.
    const SkimwellParams& GetWorkingCopy() const { return m_copy; }
    // The defaults into the copy (CT kept).
    void LoadDefaults();
    // EXIT: the copy into the controller, sent, and back.
    void SaveAndSend();

    // A parameter of a copy as a number, and set from one (whole parameters truncated).
    static double Get(const SkimwellParams& params, int param);
    static void Set(SkimwellParams& params, int param, double value);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ShowValues() override;
    void OnExit() override { SaveAndSend(); }
    void OnFieldAccepted() override;

private:
    // A parameter's entry, for the pad and the keypad's popup alike.
    static NumberEntry EntryOf(int param);
    void EditOnPad(int param);

    SVLButton m_buttons[kParamCount + 1];
    SkimwellParams m_copy;
};
