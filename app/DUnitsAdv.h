#pragma once
// Menu screen 54: one unit per quantity (distance, speed, volume, area, altitude, cross track,
// temperature), for a pilot who wants, say, knots with metres. A choice changes that quantity
// alone; the global unit system stays as it was until the Units page applies one again. BACK
// writes the [Units] section at once. User-interface thread.
#include <atomic>
#include <cstdint>

#include "platform/ui/CComboBox.h"
#include "ui/SSetupPage.h"
#include "ui/SVLButton.h"

struct UnitSettings;

class DUnitsAdv : public SSetupPage {
public:
    static constexpr unsigned kTemplate = 341;
    static constexpr int kRowCount = 7;
    static constexpr int kMaxChoices = 3;

    // One quantity's row: its button, list and the list's lines with the unit value each stores.
    struct Choice {
        const char* name;
        int unit;
    };
    struct Row {
        int button;
        int list;
        uint32_t textKey;  // of the button's text
        const char* caption;
        Choice choices[kMaxChoices];
        int count;
        // The line shown for a unit that no line stores.
        int otherLine;
        std::atomic<int> UnitSettings::*unit;
    };
    static const Row kRows[kRowCount];

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DUnitsAdv(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;

    // The unit of the row's selected line into its quantity; every list shown again.
    void ApplySelection(int row);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Writes [Units], then goes back.
    void OnBack() override;
    void ShowValues() override;

private:
    // The row of the focused entry; -1 when none.
    int FocusedRow() const;

    SVLButton m_buttons[kRowCount];
    CComboBox m_lists[kRowCount];
    // The line ABC and DEC have reached in the list the keypad opened.
    int m_steppedIndex = -1;
};
