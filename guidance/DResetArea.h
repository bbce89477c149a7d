#pragma once
// The reset-area box the information panel's area button opens while the spray is off: the
// pilot zeroes the area of the field being worked, or every area total, each after a YES. A modal
// program dialog, driven by touch or by the keypad (ABC and DEC pick a button, SAVE or ENTER
// presses it, EXIT ends the box). User-interface thread.
#include <string>

#include "ui/SVLButton.h"
#include "ui/SVLDialog.h"

class DResetArea : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 2080;
    static constexpr int kResetField = 2081;
    static constexpr int kResetTotal = 1216;
    static constexpr int kFieldText = 2082;
    static constexpr int kTotalText = 2083;

    explicit DResetArea(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    void OnResetField();
    void OnResetTotal();
    // The two area texts as the box shows them.
    const std::string& GetFieldText() const { return m_fieldText; }
    const std::string& GetTotalText() const { return m_totalText; }

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void UpdateTexts();

    SVLButton m_fieldButton;
    SVLButton m_totalButton;
    std::string m_fieldText;
    std::string m_totalText;
};
