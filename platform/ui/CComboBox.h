#pragma once
// The framework's combo box ("COMBOBOX" class), as a drop-down list (CBS_DROPDOWNLIST): a field
// showing the selected text and a list that drops below it. The program may open the list, step
// its selection and close it while the focus is elsewhere; the list never takes the focus. The
// item height of the field (index -1) and of the list's items are set apart. CBN_SELCHANGE tells
// the parent when the pilot changed the selection (never when the program did).
#include <string>

#include "platform/ui/CWnd.h"

class CComboBox : public CWnd {
public:
    using CWnd::Create;
    bool Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id);

    int AddString(const std::string& text);
    int InsertString(int index, const std::string& text);
    int DeleteString(unsigned index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& text) const;
    std::string GetLBText(int index) const;
    int GetLBTextLen(int index) const;
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    int FindString(int startAfter, const std::string& prefix) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SelectString(int startAfter, const std::string& prefix);
    int GetItemHeight(int index) const;
    int SetItemHeight(int index, unsigned height);
    void ShowDropDown(bool show = true);
    bool GetDroppedState() const;
    void GetDroppedControlRect(RECT* rect) const;
    int SetDroppedWidth(unsigned width);
    int GetDroppedWidth() const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
};
