#pragma once
// What the two gate levels pages share: rows of a gate level, each with its whole-inch and
// sixteenth choices, the buttons that drop them and the level's rate from the loaded map; rows
// beyond the gate profile's level count are disabled and keep their stored values. A choice
// stores its row's level in the document at once and writes the settings. With the keypad,
// SAVE or ENTER drops the focused choice, ABC and DEC step it (the first entry below the
// first, and past the last), and SAVE or ENTER again selects the stepped entry and stores it.
// User-interface thread.
#include <vector>

#include "flowsetup/SGatePage.h"
#include "platform/ui/CComboBox.h"
#include "platform/ui/CFont.h"
#include "ui/SVLButton.h"

struct SPMapLevelTable;

class SGateLevelsPage : public SGatePage {
public:
    // One row: its level (0 the default level, 1 to 10) and its controls.
    struct LevelRow {
        int level;
        int inchButton;
        int inchChoice;
        int rateText;
        int sixteenthButton;
        int sixteenthChoice;
        const char* caption;  // the buttons' template text
        int y;                // dialog units
    };
    // The x positions of a row's controls (dialog units).
    struct RowColumns {
        int inchButton, inchChoice, rateText, sixteenthButton, sixteenthChoice;
    };
    static void AddRows(plat::DialogTemplate& t, const std::vector<LevelRow>& rows, const RowColumns& x);

    // A level's value in the document (sixteenths of an inch); level 0 is the default level.
    static int GetStoredLevel(int level);
    // Into the document, whose settings are then written.
    static void StoreLevel(int level, int value);

    // The value the row's choices give; a choice without a selection keeps its part of the
    // stored value.
    int RowValue(size_t row) const;

protected:
    SGateLevelsPage(unsigned templateId, int setupScreen, std::vector<LevelRow> rows);

    void DoDataExchange(CDataExchange* dx) override;

    // The rows' choices: the bold font of height 26 and items 35 pixels high.
    void SetRowChoiceFonts();
    void SetRowChoiceHeights();
    // The labels into the choices and each row's stored value selected.
    void FillRows();
    void SelectRow(size_t row, int value);
    // The rates of the rows of levels 1 to 10; rows above the level count disabled.
    void ShowRowRates();
    // The row's value stored, after a change of its choices.
    void ApplyRow(size_t row);

    // The row and side (inch or sixteenth) of a choice of this page; false for another.
    bool FindChoice(int choiceId, size_t& row, bool& inch) const;
    // The button that drops a choice: true when it was one and the choice dropped.
    bool DropRowChoice(int buttonId);

    // The keypad on a choice: open (the stepped index starting at its selection), step, and
    // close on the stepped index, running its change as a touch would.
    void OpenChoice(CComboBox& choice);
    void StepChoice(CComboBox& choice, int key);
    void CloseChoice(CComboBox& choice);
    // The page's own change of a choice (a row's level, or another of the page's choices).
    virtual void OnChoiceChanged(CComboBox& choice);
    // SAVE, ENTER, ABC and DEC on the focused choice (null: none): 0 when consumed, the key
    // for ABC and DEC while no choice is open, kNotAChoiceKey for any other key.
    static constexpr int kNotAChoiceKey = -1;
    int ChoiceKey(int key, CComboBox* choice);

    // A touch on a row's button drops its choice; a row's changed choice stores its level.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    CComboBox& InchChoice(size_t row) { return m_inch[row]; }
    CComboBox& SixteenthChoice(size_t row) { return m_sixteenth[row]; }
    SVLButton& InchButton(size_t row) { return m_inchButtons[row]; }
    SVLButton& SixteenthButton(size_t row) { return m_sixteenthButtons[row]; }
    const std::vector<LevelRow>& Rows() const { return m_rows; }

    int m_levelCount = 0;
    SPMapLevelTable* m_levels = nullptr;
    int m_steppedIndex = -1;
    CFont m_choiceFont;

private:
    std::vector<LevelRow> m_rows;
    std::vector<CComboBox> m_inch;
    std::vector<CComboBox> m_sixteenth;
    std::vector<SVLButton> m_inchButtons;
    std::vector<SVLButton> m_sixteenthButtons;
};
