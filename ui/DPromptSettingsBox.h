#pragma once
// The start-up options, opened from the start prompt's Settings button before anything uses
// them: the auxiliary port's device, the differential source, keypad or touch, the GPS
// simulation and the lightbar dimmer override. Each button drops its list; a choice applies at
// once, and closing the box writes the [Application] section.
//
// With the keypad, SAVE or ENTER drops the focused button's list, ABC and DEC step through it
// (wrapping at both ends) and SAVE or ENTER again takes the choice. EXIT does nothing here: the
// pilot leaves through the box's own EXIT button.
#include <string>

#include "platform/ui/CComboBox.h"
#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class DPromptSettingsBox : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 568;
    static constexpr int kPortButton = 2042;
    static constexpr int kDiffButton = 1770;
    static constexpr int kInputButton = 1772;
    static constexpr int kSimulateButton = 1365;
    static constexpr int kDimmerButton = 1366;
    static constexpr int kCloseButton = 1780;
    static constexpr int kPortList = 2043;
    static constexpr int kDiffList = 1771;
    static constexpr int kInputList = 1773;
    static constexpr int kSimulateList = 1768;
    static constexpr int kDimmerText = 2153;
    // The focus entries, in the order ABC and DEC walk them.
    enum Entry : int { kPortEntry = 1, kDiffEntry, kInputEntry, kSimulateEntry, kDimmerEntry, kCloseEntry };

    explicit DPromptSettingsBox(CWnd* parent);
    ~DPromptSettingsBox() override;

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // Settles the auxiliary port against the simulator and the tracking channel, writes
    // [Application] and ends the modal loop.
    void OnCancel() override;
    // The dimmer override and its lightbar command, and the auxiliary-port list against the
    // external simulator.
    void Refresh();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnPortButton() { PressEntry(kPortEntry); }
    void OnDiffButton() { PressEntry(kDiffEntry); }
    void OnInputButton() { PressEntry(kInputEntry); }
    void OnSimulateButton() { PressEntry(kSimulateEntry); }
    void OnDimmerButton() { PressEntry(kDimmerEntry); }
    void OnCloseButton() { PressEntry(kCloseEntry); }
    void OnPortChosen() { Apply(kPortEntry, m_lists[0].GetCurSel()); }
    void OnDiffChosen() { Apply(kDiffEntry, m_lists[1].GetCurSel()); }
    void OnInputChosen() { Apply(kInputEntry, m_lists[2].GetCurSel()); }
    void OnSimulateChosen() { Apply(kSimulateEntry, m_lists[3].GetCurSel()); }
    DECLARE_MESSAGE_MAP()

private:
    void InstallFocusTable();
    // What a touch on the entry's button or ENTER on it does when no list is dropped.
    void PressEntry(int entry);
    // A choice made in the entry's list.
    void Apply(int entry, int index);

    SVLButton m_buttons[6];
    CComboBox m_lists[4];
    std::string m_yesNo;
    // The choice a dropped list steps through with ABC and DEC, taken by ENTER.
    int m_pending = -1;
};
