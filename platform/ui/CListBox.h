#pragma once
// The framework's list box ("LISTBOX" class): one selection, texts with item data, tab stops in
// dialog units (LBS_USETABSTOPS), an item height, a top index and a horizontal extent. With
// LBS_NOTIFY it tells its parent LBN_SELCHANGE when the pilot changes the selection (never when
// the program does) and LBN_DBLCLK on a double-click. Its scroll bars are as wide as the
// system's non-client metrics say (40 in touch mode).
#include <string>

#include "platform/ui/CWnd.h"

class CListBox : public CWnd {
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
    int GetText(int index, std::string& text) const;
    std::string GetText(int index) const;
    int GetTextLen(int index) const;
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);
    int FindString(int startAfter, const std::string& prefix) const;
    int FindStringExact(int startAfter, const std::string& text) const;
    int SelectString(int startAfter, const std::string& prefix);
    int GetItemHeight(int index = 0) const;
    int SetItemHeight(int index, unsigned height);
    // Dialog units: none gives a stop every 32, one value a stop every that many, more the stops.
    bool SetTabStops();
    bool SetTabStops(int eachDlu);
    bool SetTabStops(int count, const int* dlus);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetHorizontalExtent() const;
    void SetHorizontalExtent(int pixels);
    int GetItemRect(int index, RECT* rect) const;
    // The nearest item to a client point; outside is set when the point is not on an item.
    unsigned ItemFromPoint(POINT pt, bool& outside) const;
};
