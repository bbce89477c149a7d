#pragma once
// The framework's list view ("SysListView32" class) in report mode: columns with headings in a
// display order, rows of texts with an image and a parameter, selection and focus, image lists
// (not owned), grid lines and full-row selection, and NM_CUSTOMDRAW to the parent at every
// paint (prepaint, item and sub-item pre- and post-paint) for colours and fonts per cell.
// Clicks tell the parent NM_CLICK, NM_DBLCLK and LVN_ITEMCHANGED. Texts are UTF-8.
#include <string>

#include "platform/ui/CHeaderCtrl.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/CommCtrl.h"

class CImageList;

class CListCtrl : public CWnd {
public:
    using CWnd::Create;
    bool Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id);

    int GetItemCount() const;
    int InsertItem(const LVITEM* item);
    int InsertItem(int item, const std::string& text);
    int InsertItem(int item, const std::string& text, int image);
    int InsertItem(uint32_t mask, int item, const std::string& text, uint32_t state, uint32_t stateMask, int image,
                   LPARAM param);
    bool SetItem(const LVITEM* item);
    bool SetItem(int item, int subItem, uint32_t mask, const char* text, int image, uint32_t state, uint32_t stateMask,
                 LPARAM param);
    bool SetItem(int item, int subItem, uint32_t mask, const char* text, int image, uint32_t state, uint32_t stateMask,
                 LPARAM param, int indent);
    bool GetItem(LVITEM* item) const;
    bool SetItemText(int item, int subItem, const std::string& text);
    std::string GetItemText(int item, int subItem) const;
    uintptr_t GetItemData(int item) const;
    bool SetItemData(int item, uintptr_t data);
    bool DeleteItem(int item);
    bool DeleteAllItems();

    int InsertColumn(int column, const LVCOLUMN* description);
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    bool DeleteColumn(int column);
    bool GetColumn(int column, LVCOLUMN* description) const;
    bool SetColumn(int column, const LVCOLUMN* description);
    int GetColumnWidth(int column) const;
    bool SetColumnWidth(int column, int width);
    bool SetColumnOrderArray(int count, const int* order);
    bool GetColumnOrderArray(int* order, int count = -1) const;
    CHeaderCtrl* GetHeaderCtrl() const;

    int FindItem(const LVFINDINFO* find, int start = -1) const;
    bool SortItems(PFNLVCOMPARE compare, uintptr_t data);
    bool SetItemState(int item, uint32_t state, uint32_t mask);
    uint32_t GetItemState(int item, uint32_t mask) const;
    int GetNextItem(int item, uint32_t flags) const;
    unsigned GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int item);
    bool EnsureVisible(int item, bool partialOk);
    bool RedrawItems(int first, int last);
    bool Update(int item);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    bool GetItemRect(int item, RECT* rect, uint32_t code) const;
    int HitTest(POINT pt, uint32_t* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) const;

    uint32_t SetExtendedStyle(uint32_t style);
    uint32_t GetExtendedStyle() const;
    HIMAGELIST SetImageList(CImageList* list, int which);  // returns the previous list
    HIMAGELIST GetImageList(int which) const;
    bool SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const;
    bool SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    bool SetTextBkColor(COLORREF colour);
    COLORREF GetTextBkColor() const;

private:
    mutable CHeaderCtrl m_header;  // a view of the list's header window, not attached
};
