#pragma once
// A report list in which every cell, row and column can have its own look: text and background
// colours, a font or font style, and another look while its row is selected. The marks page
// shows its marks in one. The looks hang off each row's item parameter; the caller's own item
// data is kept beside them, so the list operations below replace the base's. Looks are resolved
// while the list paints, through its custom-draw notifications. User-interface thread only.
//
// A row, column or sub-item index outside the list throws CInvalidArgException before anything
// changes.
#include <cstdint>

#include "platform/kernel/CPtrArray.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CListCtrl.h"

constexpr uint32_t STYLE_BOLD = 0x01;
constexpr uint32_t STYLE_ITALIC = 0x02;
constexpr uint32_t STYLE_UNDERLINE = 0x04;
constexpr uint32_t STYLE_STRIKEOUT = 0x08;
constexpr uint32_t STYLE_TEXT_COLOR = 0x10;
constexpr uint32_t STYLE_BACK_COLOR = 0x20;
constexpr uint32_t STYLE_NO_COLUMN = 0x40;  // on a cell or row look: the column look does not apply
constexpr uint32_t STYLE_NO_ROW = 0x80;     // on a cell or column look: the row look does not apply

// One look: of a cell, a row (then also holding the row's cells and the caller's item data) or a
// column.
struct iLS_item {
    iLS_item() = default;
    iLS_item(const iLS_item&) = delete;
    iLS_item& operator=(const iLS_item&) = delete;

    LPARAM itemData = 0;  // the caller's data of the row (pointer-sized, as the platform's)
    uint8_t hasItemData = 0;
    uint32_t flags = 0;
    uint8_t fontStyled = 0;
    COLORREF textColor = 0;
    COLORREF backColor = 0;
    CTypedPtrArray<CPtrArray, iLS_item*> cells;  // the looks of columns 1, 2, ... of a row
    iLS_item* rowLook = nullptr;
    iLS_item* selectedLook = nullptr;
    CFont* font = nullptr;
    uint8_t fontOwned = 0;
    CFont* combinedFont = nullptr;
    // What the combined font was made from, so a change of any look behind it remakes it.
    uint64_t combinedGeneration = 0;
};

class CListCtrlStyled : public CListCtrl {
public:
    CListCtrlStyled();
    ~CListCtrlStyled() override;

    // ---- List operations, keeping item data and looks together ----
    int InsertItem(const LVITEM* item);
    int InsertItem(uint32_t mask, int item, const std::string& text, uint32_t state, uint32_t stateMask, int image,
                   LPARAM data);
    int InsertItem(int item, const std::string& text);
    int InsertItem(int item, const std::string& text, int image);
    bool SetItem(const LVITEM* item);
    bool SetItem(int item, int subItem, uint32_t mask, const char* text, int image, uint32_t state, uint32_t stateMask,
                 LPARAM data);
    bool SetItem(int item, int subItem, uint32_t mask, const char* text, int image, uint32_t state, uint32_t stateMask,
                 LPARAM data, int indent);
    bool GetItem(LVITEM* item) const;
    LPARAM GetItemData(int item) const;
    // Only a row that already has item data takes new data.
    bool SetItemData(int item, LPARAM data);
    bool DeleteItem(int item);
    bool DeleteAllItems();
    int InsertColumn(int column, const LVCOLUMN* description);
    int InsertColumn(int column, const std::string& heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    bool DeleteColumn(int column);
    bool SetColumnOrderArray(int count, const int* order);
    // The compare function gets the rows' item data.
    bool SortItems(PFNLVCOMPARE compare, uintptr_t data);
    // With LVFI_PARAM: the first row after start whose item data is the parameter, no wrapping.
    int FindItem(const LVFINDINFO* find, int start = -1) const;

    // ---- Looks; each redraws when redraw is true ----
    void SetCellFlags(int item, int subItem, uint32_t flags, bool redraw = true);
    void SetCellTextColor(int item, int subItem, COLORREF colour, bool redraw = true);
    void SetCellBackColor(int item, int subItem, COLORREF colour, bool redraw = true);
    void SetCellFont(int item, int subItem, CFont* font, bool redraw = true);
    void SetCellSelectedFlags(int item, int subItem, uint32_t flags, bool redraw = true);
    void SetCellSelectedTextColor(int item, int subItem, COLORREF colour, bool redraw = true);
    void SetCellSelectedBackColor(int item, int subItem, COLORREF colour, bool redraw = true);
    void SetCellSelectedFont(int item, int subItem, CFont* font, bool redraw = true);
    void SetRowFlags(int item, uint32_t flags, bool redraw = true);
    void SetRowTextColor(int item, COLORREF colour, bool redraw = true);
    void SetRowBackColor(int item, COLORREF colour, bool redraw = true);
    void SetRowFont(int item, CFont* font, bool redraw = true);
    void SetRowSelectedFlags(int item, uint32_t flags, bool redraw = true);
    void SetRowSelectedTextColor(int item, COLORREF colour, bool redraw = true);
    void SetRowSelectedBackColor(int item, COLORREF colour, bool redraw = true);
    void SetRowSelectedFont(int item, CFont* font, bool redraw = true);
    void SetColumnFlags(int column, uint32_t flags, bool redraw = true);
    void SetColumnTextColor(int column, COLORREF colour, bool redraw = true);
    void SetColumnBackColor(int column, COLORREF colour, bool redraw = true);
    void SetColumnFont(int column, CFont* font, bool redraw = true);
    void SetColumnSelectedFlags(int column, uint32_t flags, bool redraw = true);
    void SetColumnSelectedTextColor(int column, COLORREF colour, bool redraw = true);
    void SetColumnSelectedBackColor(int column, COLORREF colour, bool redraw = true);
    void SetColumnSelectedFont(int column, CFont* font, bool redraw = true);
    // The defaults of selected rows, at first the system's highlight colours.
    void SetSelectedTextColor(COLORREF colour) { m_selectedTextColor = colour; }
    void SetSelectedBackColor(COLORREF colour) { m_selectedBackColor = colour; }

    // The look of a cell as it would paint now (selected when the row is being painted
    // selected): its colours, and its font or null for the list's own.
    struct CellLook {
        COLORREF text = 0;
        COLORREF back = 0;
        CFont* font = nullptr;
    };
    CellLook ResolveCellLook(int item, int subItem, bool selected);

protected:
    void OnCustomDraw(NMHDR* nmhdr, LRESULT* result);
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    iLS_item* RowNode(int item) const;  // throws for a row outside the list
    iLS_item* CellNode(int item, int subItem) const;
    iLS_item* ColumnNode(int column);
    static iLS_item* SelectedOf(iLS_item* node);
    static iLS_item* RowLookOf(iLS_item* row);
    void SetNodeFlags(iLS_item* node, uint32_t flags);
    void SetNodeFont(iLS_item* node, CFont* font);
    CFont* LookFont(iLS_item* node, bool* made);
    CFont* Combine(CFont* column, CFont* row, CFont* cell);
    static void FreeFonts(iLS_item* node);
    static void FreeTree(iLS_item* node);
    void RedrawRow(int item, bool redraw);
    void RedrawColumns(bool redraw);

    CFont* m_itemFontInUse = nullptr;  // what the item's font replaced in the context
    CFont* m_cellFontInUse = nullptr;  // what the cell's font replaced
    bool m_baseCaptured = false;       // the list's font, seen at the first item paint
    LOGFONT m_baseLogFont;
    uint8_t m_itemSelected = 0;
    COLORREF m_selectedBackColor;
    COLORREF m_selectedTextColor;
    CTypedPtrArray<CPtrArray, iLS_item*> m_columnLooks;  // one more entry than there are columns
    uint64_t m_lookGeneration = 1;  // moves on whenever a look's font or flags change
};
