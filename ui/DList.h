#pragma once
// The list picker: a menu page that another part fills with lines of text and the navigator
// shows as the list screen (the swaths not yet sprayed, the marks, the jobs). So far it is the
// view-only list: title, a message above the list, and the lines.
//
// User-interface thread only. A modeless page: made and shown by its constructor, deleted when
// its window goes.
#include <string>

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
    // Called with the selection when the pilot picks a line.
    void SetSelectCallback(void (*callback)(int selection)) { m_selectCallback = callback; }
    // Whether a line can be chosen.
    void SetSelectable(bool selectable);
    // The text of the selected line; empty when none is selected.
    void GetSelectedText(std::string& out) const;

    bool OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Shows the buttons and hints that fit whether a line can be chosen.
    void Refresh();

    CButton m_cancel;
    CButton m_select;
    CFont m_listFont;
    CWnd* m_owner = nullptr;
    int m_selectable = 0;
    int m_selection = -1;
    void (*m_selectCallback)(int selection) = nullptr;
    CListBox m_list;
    CEdit m_message;
};
