#pragma once
// Menu screen 15: quick marks. The MARK key took the current fix into the document before
// opening it; a touch on button k (or the digit key k) stores that position as quick mark k and
// returns to the map. Each button shows, checked, whether its mark is stored. EXIT, CLEAR and
// the EXIT button return to the map without storing. A modeless menu page; it deletes itself
// when its window goes. User-interface thread.
#include "platform/ui/CButton.h"
#include "ui/SVLDialog.h"

class DMarks : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 500;
    static constexpr int kFirstButton = 1106;  // "1"; "9" is 1114
    static constexpr int kQuickMarks = 9;

    // Makes the window and shows it; the page deletes itself when its window goes.
    explicit DMarks(CWnd* parent);

    bool OnInitDialog() override;
    int OnKey(int key) override;
    // The mark stored from this page; -1 until one is.
    int GetChosen() const { return m_chosen; }

protected:
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Stores quick mark k at the position the MARK key took, then leaves.
    void Choose(int k);
    // Saves the marks' settings and returns to the map.
    void Leave();

    CButton m_buttons[kQuickMarks];
    int m_chosen = -1;
};
