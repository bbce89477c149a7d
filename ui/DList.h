#pragma once
// The list picker: a menu page that another part fills with lines of text and the navigator
// shows as the list screen (the swaths not yet sprayed, the marks, the jobs). A view-only list
// shows its title, a message above the list and the lines; a selectable one also lets the pilot
// choose a line, by touch or with ABC and DEC, and SELECT (or ENTER) reports the choice to the
// caller's callback before the list returns to the screen it was shown from.
//
// User-interface thread only. A modeless page: made and shown by its constructor, deleted when
// its window goes.
#include <string>

#include "platform/ui/CBitmap.h"
#include "platform/ui/CButton.h"
#include "platform/ui/CEdit.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CListBox.h"
#include "ui/SVLDialog.h"

class DList : public SVLDialog {
public:
    static constexpr unsigned kTemplate = 520;
    static constexpr int kCancelButton = 1062;
    static constexpr int kSelectButton = 1114;
    static constexpr int kList = 1488;
    static constexpr int kMessage = 1489;
    static constexpr int kSelectLabel = 1490;
    static constexpr int kCancelLabel = 1481;

    // The owner is the given window, else the main window.
    explicit DList(CWnd* owner);

    void SetTitle(const std::string& title);
    // The text above the list.
    void SetMessage(const std::string& text);
    // A line at index (-1 appends); the list's index of it, or its negative error.
    int InsertItem(int index, const std::string& text);

    // Called with the selection (-1 for none) when the pilot selects; null for none.
    void SetSelectCallback(void (*callback)(int selection));
    // Whether a line can be chosen.
    void SetSelectable(bool selectable);
    // The text of the selected line; empty without a selection.
    void GetSelectedText(std::string& out) const;
    int GetSelection() const { return m_selection; }

    bool OnInitDialog() override;
    // ABC and DEC move the selection, ENTER selects, CLEAR and EXIT cancel; 0 for those, any
    // other key is returned.
    int OnKey(int key) override;
    // SELECT: the callback with the selection (when one is set), then back to the screen the
    // list was shown from, and the map redrawn.
    void OnSelect();
    // CANCEL: back to the screen the list was shown from.
    void OnCancelSelection();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnListSelChange();
    DECLARE_MESSAGE_MAP()

private:
    // Shows the buttons and hints that fit whether a line can be chosen, and, for a list to
    // choose from, a selection on one of its lines.
    void Refresh();

    CButton m_cancel;
    CButton m_select;
    CFont m_listFont;
    CBitmap m_selectPicture;
    CBitmap m_cancelPicture;
    CWnd* m_owner = nullptr;
    int m_selectable = 0;
    int m_selection = -1;
    void (*m_selectCallback)(int selection) = nullptr;
    CListBox m_list;
    CEdit m_message;
};
