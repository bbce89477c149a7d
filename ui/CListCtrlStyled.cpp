/*
 * Extends a list control so that text colour, back colour, style flags and fonts can be set per
 * cell, per row and per column, each with a separate look for selected rows. Each row's item data
 * holds an iLS_item node instead of the caller's value. The node stands for column 0 and holds the
 * caller's data, one cell node per further column, and optional row and selected looks. Column
 * looks sit in m_columnLooks. The list operations are overridden to keep these nodes in step with
 * rows and columns, and to hand the caller back their own item data. At paint time, custom draw
 * resolves each cell's look: cell first, then row, then column. Fonts are made from flags or
 * combined from several looks, and a generation counter decides when a cached combination must be
 * rebuilt.
 */
#include "ui/CListCtrlStyled.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/CInvalidArgException.h"
#include "platform/ui/CDC.h"

namespace {

// A node whose flags hold any of these bits gets a font made from the base font.
constexpr uint32_t kFontBits = STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINE | STYLE_STRIKEOUT;

// The caller's compare function while a sort runs; one sort at a time.
PFNLVCOMPARE g_sortCompare = nullptr;

// The list passes the row nodes as a and b; the caller's compare receives each node's itemData
// instead, or 0 for a missing node.
int CompareItemData(LPARAM a, LPARAM b, LPARAM data)
{
    auto* first = reinterpret_cast<iLS_item*>(a);
    auto* second = reinterpret_cast<iLS_item*>(b);
    return g_sortCompare(first ? first->itemData : 0, second ? second->itemData : 0, data);
}

// A missing node has no flags, so an absent look never counts.
bool Has(const iLS_item* node, uint32_t flag)
{
    return node && (node->flags & flag);
}

struct Allowed {
    bool column = true;
    bool row = true;
};

// A look that a cell or row forbids has no say over the other.
Allowed Allowances(const iLS_item* cell, const iLS_item* row, const iLS_item* column)
{
    Allowed a;
    a.column = !Has(cell, STYLE_NO_COLUMN);
    a.row = !Has(cell, STYLE_NO_ROW);
    if (a.column && a.row && Has(row, STYLE_NO_COLUMN))
        a.column = false;
    if (a.column && a.row && Has(column, STYLE_NO_ROW))
        a.row = false;
    return a;
}

}  // namespace

BEGIN_MESSAGE_MAP(CListCtrlStyled, CListCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CListCtrlStyled::CListCtrlStyled()
    : m_selectedBackColor(GetSysColor(COLOR_HIGHLIGHT)), m_selectedTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT))
{
    m_columnLooks.SetSize(1);
}

CListCtrlStyled::~CListCtrlStyled()
{
    // The rows' looks hang off the window's items: let them go while this object can still
    // handle the window's destruction.
    if (m_hWnd)
        DestroyWindow();
    for (int i = 0; i < m_columnLooks.GetSize(); ++i)
        FreeTree(m_columnLooks.GetAt(i));
    m_columnLooks.RemoveAll();
}

// ---- Nodes ----

iLS_item* CListCtrlStyled::RowNode(int item) const
{
    if (item < 0 || item >= GetItemCount())
        AfxThrowInvalidArgException("CListCtrlStyled: row " + std::to_string(item) + " of " +
                                    std::to_string(GetItemCount()));
    auto* node = reinterpret_cast<iLS_item*>(CListCtrl::GetItemData(item));
    if (!node)
        AfxThrowInvalidArgException("CListCtrlStyled: row " + std::to_string(item) + " has no looks");
    return node;
}

// Sub-item 0 is the row node itself; sub-item n is cells[n - 1], made on first use if empty.
iLS_item* CListCtrlStyled::CellNode(int item, int subItem) const
{
    iLS_item* row = RowNode(item);
    if (subItem == 0)
        return row;
    if (subItem < 0)
        AfxThrowInvalidArgException("CListCtrlStyled: sub-item " + std::to_string(subItem));
    iLS_item* cell = row->cells.GetAt(subItem - 1);
    if (!cell) {
        cell = new iLS_item;
        row->cells.SetAt(subItem - 1, cell);
    }
    return cell;
}

iLS_item* CListCtrlStyled::ColumnNode(int column)
{
    iLS_item* look = m_columnLooks.GetAt(column);
    if (!look) {
        look = new iLS_item;
        m_columnLooks.SetAt(column, look);
    }
    return look;
}

// The selected look is made on first use; setters reach it through this.
iLS_item* CListCtrlStyled::SelectedOf(iLS_item* node)
{
    if (!node->selectedLook)
        node->selectedLook = new iLS_item;
    return node->selectedLook;
}

// The row look is a node of its own, separate from the row node that stands for column 0.
iLS_item* CListCtrlStyled::RowLookOf(iLS_item* row)
{
    if (!row->rowLook)
        row->rowLook = new iLS_item;
    return row->rowLook;
}

// A font the caller gave is only forgotten, never deleted; the combined font is always this node's
// own.
void CListCtrlStyled::FreeFonts(iLS_item* node)
{
    if (node->fontOwned)
        delete node->font;
    node->font = nullptr;
    node->fontOwned = 0;
    delete node->combinedFont;
    node->combinedFont = nullptr;
}

// Frees the cells, the fonts, the row look and the selected look below the node, then the node;
// null is allowed.
void CListCtrlStyled::FreeTree(iLS_item* node)
{
    if (!node)
        return;
    for (int i = 0; i < node->cells.GetSize(); ++i)
        FreeTree(node->cells.GetAt(i));
    node->cells.RemoveAll();
    FreeFonts(node);
    FreeTree(node->rowLook);
    FreeTree(node->selectedLook);
    delete node;
}

// Flags replace the old ones entirely. A font made from the old flags is dropped so the next paint
// makes it from the new ones, while a caller's font is kept. The generation step stales every
// cached combination.
void CListCtrlStyled::SetNodeFlags(iLS_item* node, uint32_t flags)
{
    node->flags = flags;
    node->fontStyled = (flags & kFontBits) != 0;
    CFont* caller = node->fontOwned ? nullptr : node->font;
    FreeFonts(node);
    node->font = caller;  // the caller's font is not ours to free
    ++m_lookGeneration;
}

// The caller's font stays owned by the caller; fontStyled is set even when font is null.
void CListCtrlStyled::SetNodeFont(iLS_item* node, CFont* font)
{
    FreeFonts(node);
    node->font = font;
    node->fontStyled = 1;
    ++m_lookGeneration;
}

void CListCtrlStyled::RedrawRow(int item, bool redraw)
{
    if (redraw && m_hWnd)
        Update(item);
}

void CListCtrlStyled::RedrawColumns(bool redraw)
{
    if (!redraw || !m_hWnd)
        return;
    // Every row is redrawn, since a column look shows in all of them.
    RedrawItems(0, GetItemCount() - 1);
    UpdateWindow();
}

// ---- List operations ----

int CListCtrlStyled::InsertItem(const LVITEM* item)
{
    if (!item)
        return -1;
    auto* node = new iLS_item;
    if (item->mask & LVIF_PARAM) {
        node->itemData = item->lParam;
        node->hasItemData = 1;
    }
    int columns = GetHeaderCtrl()->GetItemCount();
    for (int i = 0; i < columns - 1; ++i)
        node->cells.Add(new iLS_item);
    LVITEM copy = *item;
    copy.mask |= LVIF_PARAM;
    copy.lParam = reinterpret_cast<LPARAM>(node);
    int r = CListCtrl::InsertItem(&copy);
    if (r < 0)
        FreeTree(node);
    return r;
}

int CListCtrlStyled::InsertItem(uint32_t mask, int item, const std::string& text, uint32_t state,
                                uint32_t stateMask, int image, LPARAM data)
{
    LVITEM it;
    it.mask = mask;
    it.iItem = item;
    it.pszText = const_cast<char*>(text.c_str());
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = data;
    return InsertItem(&it);
}

int CListCtrlStyled::InsertItem(int item, const std::string& text)
{
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

int CListCtrlStyled::InsertItem(int item, const std::string& text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}

bool CListCtrlStyled::SetItem(const LVITEM* item)
{
    if (!item)
        return false;
    // Without LVIF_PARAM the call passes straight through.
    if (!(item->mask & LVIF_PARAM))
        return CListCtrl::SetItem(item);
    if (item->iItem < 0 || item->iItem >= GetItemCount())
        return false;
    iLS_item* row = RowNode(item->iItem);
    row->itemData = item->lParam;
    row->hasItemData = 1;
    LVITEM copy = *item;
    copy.mask &= ~LVIF_PARAM;
    // The lParam lands in the node, not in the list; if it was the only field set, the list is not
    // called at all.
    return copy.mask == 0 || CListCtrl::SetItem(&copy);
}

bool CListCtrlStyled::SetItem(int item, int subItem, uint32_t mask, const char* text, int image, uint32_t state,
                              uint32_t stateMask, LPARAM data)
{
    return SetItem(item, subItem, mask, text, image, state, stateMask, data, 0);
}

bool CListCtrlStyled::SetItem(int item, int subItem, uint32_t mask, const char* text, int image, uint32_t state,
                              uint32_t stateMask, LPARAM data, int indent)
{
    LVITEM it;
    it.mask = mask;
    it.iItem = item;
    it.iSubItem = subItem;
    it.pszText = const_cast<char*>(text);
    it.iImage = image;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = data;
    it.iIndent = indent;
    return SetItem(&it);
}

// Turns the list's node pointer back into the caller's data; a node without data reports no
// lParam, with the bit cleared from the mask.
bool CListCtrlStyled::GetItem(LVITEM* item) const
{
    if (!CListCtrl::GetItem(item))
        return false;
    if (item->mask & LVIF_PARAM) {
        auto* node = reinterpret_cast<iLS_item*>(item->lParam);
        if (node && node->hasItemData) {
            item->lParam = node->itemData;
        } else {
            item->lParam = 0;
            item->mask &= ~LVIF_PARAM;
        }
    }
    return true;
}

LPARAM CListCtrlStyled::GetItemData(int item) const
{
    if (item < 0 || item >= GetItemCount())
        return 0;
    auto* node = reinterpret_cast<iLS_item*>(CListCtrl::GetItemData(item));
    return node && node->hasItemData ? node->itemData : 0;
}

// Refused for a row whose node never got data through LVIF_PARAM on insert or SetItem.
bool CListCtrlStyled::SetItemData(int item, LPARAM data)
{
    if (item < 0 || item >= GetItemCount())
        return false;
    auto* node = reinterpret_cast<iLS_item*>(CListCtrl::GetItemData(item));
    if (!node || !node->hasItemData)
        return false;
    node->itemData = data;
    return true;
}

bool CListCtrlStyled::DeleteItem(int item)
{
    if (item < 0 || item >= GetItemCount())
        return false;
    auto* node = reinterpret_cast<iLS_item*>(CListCtrl::GetItemData(item));
    // The row goes first, so nothing paints it with its looks freed.
    bool ok = CListCtrl::DeleteItem(item);
    if (ok)
        FreeTree(node);
    return ok;
}

bool CListCtrlStyled::DeleteAllItems()
{
    // Each row goes through DeleteItem at index 0 so its node tree is freed; the base call then
    // clears whatever is left.
    for (int n = GetItemCount(); n > 0; --n)
        DeleteItem(0);
    return CListCtrl::DeleteAllItems();
}

int CListCtrlStyled::InsertColumn(int column, const LVCOLUMN* description)
{
    int r = CListCtrl::InsertColumn(column, description);
    if (r == -1)
        return -1;
    // The column looks are grown to the header's count, and an empty look is inserted at the new
    // column's index.
    m_columnLooks.SetSize(GetHeaderCtrl()->GetItemCount());
    m_columnLooks.InsertAt(r, nullptr);
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        iLS_item* row = RowNode(i);
        // A cell for column r sits at r - 1; a new first column also inserts at 0, because the row
        // node stands for column 0.
        row->cells.InsertAt(r <= 1 ? 0 : r - 1, new iLS_item);
    }
    return r;
}

int CListCtrlStyled::InsertColumn(int column, const std::string& heading, int format, int width, int subItem)
{
    LVCOLUMN c;
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.fmt = format;
    c.pszText = const_cast<char*>(heading.c_str());
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(column, &c);
}

bool CListCtrlStyled::DeleteColumn(int column)
{
    int columns = GetHeaderCtrl()->GetItemCount();
    // Everything is checked before anything changes.
    if (column < 0 || column >= columns || column >= m_columnLooks.GetSize())
        AfxThrowInvalidArgException("CListCtrlStyled::DeleteColumn: column " + std::to_string(column) + " of " +
                                    std::to_string(columns));
    // Deleting the only column removes every row with its nodes.
    bool deleteRows = column <= 0 && columns < 2;
    // Column c's cell is cells[c - 1], so column 2 removes cells[1]; column 0 removes cells[0].
    int position = column == 0 ? 0 : column - 1;
    if (!deleteRows)
        for (int i = 0, n = GetItemCount(); i < n; ++i)
            if (position >= RowNode(i)->cells.GetSize())
                AfxThrowInvalidArgException("CListCtrlStyled::DeleteColumn: row " + std::to_string(i) +
                                            " has no cell for column " + std::to_string(column));

    FreeTree(m_columnLooks.GetAt(column));
    m_columnLooks.RemoveAt(column);
    if (deleteRows) {
        DeleteAllItems();
    } else {
        for (int i = 0, n = GetItemCount(); i < n; ++i) {
            iLS_item* row = RowNode(i);
            FreeTree(row->cells.GetAt(position));
            row->cells.RemoveAt(position);
        }
    }
    return CListCtrl::DeleteColumn(column);
}

bool CListCtrlStyled::SetColumnOrderArray(int count, const int* order)
{
    // The order must be a permutation of 0 to count - 1, or it throws before anything changes.
    if (!order || count < 0 || count > m_columnLooks.GetSize())
        AfxThrowInvalidArgException("CListCtrlStyled::SetColumnOrderArray: " + std::to_string(count) + " columns");
    // Only an order of the columns: a repeated entry would share one look between two columns.
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int i = 0; i < count; ++i) {
        if (order[i] < 0 || order[i] >= count || seen[static_cast<size_t>(order[i])])
            AfxThrowInvalidArgException("CListCtrlStyled::SetColumnOrderArray: entry " + std::to_string(i));
        seen[static_cast<size_t>(order[i])] = true;
    }
    std::vector<iLS_item*> before;
    for (int i = 0; i < count; ++i)
        before.push_back(m_columnLooks.GetAt(i));
    for (int i = 0; i < count; ++i)
        m_columnLooks.SetAt(i, before[static_cast<size_t>(order[i])]);
    return CListCtrl::SetColumnOrderArray(count, order);
}

bool CListCtrlStyled::SortItems(PFNLVCOMPARE compare, uintptr_t data)
{
    if (!compare)
        return false;
    // The base callback sees node pointers, so the caller's compare is kept in a global for the
    // adapter and cleared after the sort.
    g_sortCompare = compare;
    bool ok = CListCtrl::SortItems(&CompareItemData, data);
    g_sortCompare = nullptr;
    return ok;
}

int CListCtrlStyled::FindItem(const LVFINDINFO* find, int start) const
{
    // Only a search by lParam is done here, because the list's lParam holds the node; other
    // searches go to the base.
    if (!find || !(find->flags & LVFI_PARAM))
        return CListCtrl::FindItem(find, start);
    // The search starts after start, or at 0 when start is negative: start 4 checks rows 5 onward.
    for (int i = start < 0 ? 0 : start + 1, n = GetItemCount(); i < n; ++i)
        if (GetItemData(i) == find->lParam)
            return i;
    return -1;
}

// ---- Look setters ----

void CListCtrlStyled::SetCellFlags(int item, int subItem, uint32_t flags, bool redraw)
{
    // Cell setters redraw only the item's row.
    SetNodeFlags(CellNode(item, subItem), flags);
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetCellTextColor(int item, int subItem, COLORREF colour, bool redraw)
{
    // A colour shows only while the same node's flags hold STYLE_TEXT_COLOR; STYLE_BACK_COLOR
    // works the same for back colours.
    CellNode(item, subItem)->textColor = colour;
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetCellBackColor(int item, int subItem, COLORREF colour, bool redraw)
{
    CellNode(item, subItem)->backColor = colour;
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetCellFont(int item, int subItem, CFont* font, bool redraw)
{
    SetNodeFont(CellNode(item, subItem), font);
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetCellSelectedFlags(int item, int subItem, uint32_t flags, bool redraw)
{
    // Selected setters write into the node's selected look, made on first use, and apply only
    // while the row is selected.
    SetNodeFlags(SelectedOf(CellNode(item, subItem)), flags);
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetCellSelectedTextColor(int item, int subItem, COLORREF colour, bool redraw)
{
    SelectedOf(CellNode(item, subItem))->textColor = colour;
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetCellSelectedBackColor(int item, int subItem, COLORREF colour, bool redraw)
{
    SelectedOf(CellNode(item, subItem))->backColor = colour;
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetCellSelectedFont(int item, int subItem, CFont* font, bool redraw)
{
    SetNodeFont(SelectedOf(CellNode(item, subItem)), font);
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetRowFlags(int item, uint32_t flags, bool redraw)
{
    // Row setters go to the row look, not to the row node, which holds column 0's cell look.
    SetNodeFlags(RowLookOf(RowNode(item)), flags);
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetRowTextColor(int item, COLORREF colour, bool redraw)
{
    RowLookOf(RowNode(item))->textColor = colour;
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetRowBackColor(int item, COLORREF colour, bool redraw)
{
    RowLookOf(RowNode(item))->backColor = colour;
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetRowFont(int item, CFont* font, bool redraw)
{
    SetNodeFont(RowLookOf(RowNode(item)), font);
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetRowSelectedFlags(int item, uint32_t flags, bool redraw)
{
    SetNodeFlags(SelectedOf(RowLookOf(RowNode(item))), flags);
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetRowSelectedTextColor(int item, COLORREF colour, bool redraw)
{
    SelectedOf(RowLookOf(RowNode(item)))->textColor = colour;
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetRowSelectedBackColor(int item, COLORREF colour, bool redraw)
{
    SelectedOf(RowLookOf(RowNode(item)))->backColor = colour;
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetRowSelectedFont(int item, CFont* font, bool redraw)
{
    SetNodeFont(SelectedOf(RowLookOf(RowNode(item))), font);
    RedrawRow(item, redraw);
}

void CListCtrlStyled::SetColumnFlags(int column, uint32_t flags, bool redraw)
{
    // Column setters redraw every row.
    SetNodeFlags(ColumnNode(column), flags);
    RedrawColumns(redraw);
}

void CListCtrlStyled::SetColumnTextColor(int column, COLORREF colour, bool redraw)
{
    ColumnNode(column)->textColor = colour;
    RedrawColumns(redraw);
}

void CListCtrlStyled::SetColumnBackColor(int column, COLORREF colour, bool redraw)
{
    ColumnNode(column)->backColor = colour;
    RedrawColumns(redraw);
}

void CListCtrlStyled::SetColumnFont(int column, CFont* font, bool redraw)
{
    SetNodeFont(ColumnNode(column), font);
    RedrawColumns(redraw);
}

void CListCtrlStyled::SetColumnSelectedFlags(int column, uint32_t flags, bool redraw)
{
    SetNodeFlags(SelectedOf(ColumnNode(column)), flags);
    RedrawColumns(redraw);
}

void CListCtrlStyled::SetColumnSelectedTextColor(int column, COLORREF colour, bool redraw)
{
    SelectedOf(ColumnNode(column))->textColor = colour;
    RedrawColumns(redraw);
}

void CListCtrlStyled::SetColumnSelectedBackColor(int column, COLORREF colour, bool redraw)
{
    SelectedOf(ColumnNode(column))->backColor = colour;
    RedrawColumns(redraw);
}

void CListCtrlStyled::SetColumnSelectedFont(int column, CFont* font, bool redraw)
{
    SetNodeFont(SelectedOf(ColumnNode(column)), font);
    RedrawColumns(redraw);
}

// ---- Resolution ----

CFont* CListCtrlStyled::LookFont(iLS_item* node, bool* made)
{
    if (!node)
        return nullptr;
    if (node->font)
        return node->font;
    if (!(node->flags & kFontBits))
        return nullptr;
    LOGFONT lf = m_baseLogFont;
    lf.lfWeight = (node->flags & STYLE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (node->flags & STYLE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (node->flags & STYLE_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (node->flags & STYLE_STRIKEOUT) ? 1 : 0;
    auto* font = new CFont;
    if (!font->CreateFontIndirect(&lf)) {
        delete font;
        return nullptr;
    }
    node->font = font;
    node->fontOwned = 1;
    ++m_lookGeneration;
    *made = true;
    return font;
}

// The base description with every field in which column, row and cell (later ones winning)
// differ from it; the face stays the base's.
CFont* CListCtrlStyled::Combine(CFont* column, CFont* row, CFont* cell)
{
    LOGFONT out = m_baseLogFont;
    const LOGFONT& b = m_baseLogFont;
    for (CFont* f : {column, row, cell}) {
        if (!f)
            continue;
        LOGFONT s;
        if (!f->GetLogFont(&s))
            continue;
        if (s.lfHeight != b.lfHeight)
            out.lfHeight = s.lfHeight;
        if (s.lfWidth != b.lfWidth)
            out.lfWidth = s.lfWidth;
        if (s.lfEscapement != b.lfEscapement)
            out.lfEscapement = s.lfEscapement;
        if (s.lfOrientation != b.lfOrientation)
            out.lfOrientation = s.lfOrientation;
        if (s.lfWeight != b.lfWeight)
            out.lfWeight = s.lfWeight;
        if (s.lfItalic != b.lfItalic)
            out.lfItalic = s.lfItalic;
        if (s.lfUnderline != b.lfUnderline)
            out.lfUnderline = s.lfUnderline;
        if (s.lfStrikeOut != b.lfStrikeOut)
            out.lfStrikeOut = s.lfStrikeOut;
        if (s.lfCharSet != b.lfCharSet)
            out.lfCharSet = s.lfCharSet;
        if (s.lfOutPrecision != b.lfOutPrecision)
            out.lfOutPrecision = s.lfOutPrecision;
        if (s.lfClipPrecision != b.lfClipPrecision)
            out.lfClipPrecision = s.lfClipPrecision;
        if (s.lfQuality != b.lfQuality)
            out.lfQuality = s.lfQuality;
        if (s.lfPitchAndFamily != b.lfPitchAndFamily)
            out.lfPitchAndFamily = s.lfPitchAndFamily;
    }
    auto* font = new CFont;
    if (!font->CreateFontIndirect(&out)) {
        delete font;
        return nullptr;
    }
    return font;
}

CListCtrlStyled::CellLook CListCtrlStyled::ResolveCellLook(int item, int subItem, bool selected)
{
    iLS_item* cellNode = CellNode(item, subItem);
    // The row's part comes from its row look; the row node itself is only column 0's cell.
    iLS_item* rowNode = RowNode(item)->rowLook;
    iLS_item* columnNode = m_columnLooks.GetAt(subItem);

    iLS_item* cell = cellNode;
    iLS_item* row = rowNode;
    iLS_item* column = columnNode;
    // For a selected row, each level is replaced by its selected look, or by nothing if it has
    // none.
    if (selected) {
        cell = cell ? cell->selectedLook : nullptr;
        row = row ? row->selectedLook : nullptr;
        column = column ? column->selectedLook : nullptr;
    }
    Allowed allowed = Allowances(cell, row, column);

    CellLook look;
    look.text = selected ? m_selectedTextColor : GetTextColor();
    look.back = selected ? m_selectedBackColor : GetTextBkColor();
    // The first of cell, row and column that has the colour flag gives the colour; a level the
    // allowances exclude is skipped.
    for (iLS_item* n : {cell, allowed.row ? row : nullptr, allowed.column ? column : nullptr}) {
        if (Has(n, STYLE_TEXT_COLOR)) {
            look.text = n->textColor;
            break;
        }
    }
    for (iLS_item* n : {cell, allowed.row ? row : nullptr, allowed.column ? column : nullptr}) {
        if (Has(n, STYLE_BACK_COLOR)) {
            look.back = n->backColor;
            break;
        }
    }

    // The font of a selected row: a selected look without a font of its own gives way to the
    // normal look.
    if (selected) {
        // A selected look with no font of its own falls back to the normal node, so a selected row
        // keeps its fonts.
        if (!cell || !cell->fontStyled)
            cell = cellNode;
        if (!row || !row->fontStyled)
            row = rowNode;
        if (!column || !column->fontStyled)
            column = columnNode;
        allowed = Allowances(cell, row, column);
    }
    bool made = false;
    CFont* cellFont = LookFont(cell, &made);
    CFont* rowFont = allowed.row ? LookFont(row, &made) : nullptr;
    CFont* columnFont = allowed.column ? LookFont(column, &made) : nullptr;
    // A font made during this call stales the cached combination.
    if (made) {
        delete cellNode->combinedFont;
        cellNode->combinedFont = nullptr;
    }
    int fonts = (cellFont != nullptr) + (rowFont != nullptr) + (columnFont != nullptr);
    if (fonts == 1) {
        // A single font is used as it is; only two or more are combined.
        look.font = cellFont ? cellFont : rowFont ? rowFont : columnFont;
    } else if (fonts > 1) {
        // The cached combination holds only while no look behind it changed since it was made,
        // and only for the state (selected or not) it was made for.
        uint64_t key = m_lookGeneration * 2 + (selected ? 1 : 0);
        if (cellNode->combinedFont && cellNode->combinedGeneration != key) {
            delete cellNode->combinedFont;
            cellNode->combinedFont = nullptr;
        }
        if (!cellNode->combinedFont) {
            // Passed column, row, cell, so the cell's fields win over the row's and the row's over
            // the column's.
            cellNode->combinedFont = Combine(columnFont, rowFont, cellFont);
            cellNode->combinedGeneration = key;
        }
        look.font = cellNode->combinedFont;
    }
    return look;
}

// ---- Painting ----

void CListCtrlStyled::OnCustomDraw(NMHDR* nmhdr, LRESULT* result)
{
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(nmhdr);
    CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
    int item = static_cast<int>(cd->nmcd.dwItemSpec);
    *result = CDRF_DODEFAULT;
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        // Font slots are reset for each paint pass.
        m_itemFontInUse = nullptr;
        m_cellFontInUse = nullptr;
        *result = CDRF_NOTIFYITEMDRAW;
        break;
    case CDDS_ITEMPREPAINT: {
        // The base font is read once, from the first paint's DC, and every made font starts from
        // it.
        if (!m_baseCaptured) {
            if (CFont* base = dc->GetCurrentFont())
                base->GetLogFont(&m_baseLogFont);
            m_baseCaptured = true;
        }
        // The list would paint a selected row in its own highlight: clear the state for the
        // paint, and paint the selected look here.
        m_itemSelected = GetItemState(item, LVIS_SELECTED) ? 1 : 0;
        // The selected state is cleared before painting and restored in the item's post-paint, so
        // that notification is requested for a selected row.
        if (m_itemSelected)
            SetItemState(item, 0, LVIS_SELECTED);
        CellLook look = ResolveCellLook(item, 0, m_itemSelected != 0);
        cd->clrText = look.text;
        cd->clrTextBk = look.back;
        // The font that was selected before is kept so the post-paint stage can put it back.
        m_itemFontInUse = look.font ? dc->SelectObject(look.font) : nullptr;
        *result = CDRF_NOTIFYSUBITEMDRAW;
        if (m_itemSelected || look.font)
            *result |= CDRF_NOTIFYPOSTPAINT;
        if (look.font)
            *result |= CDRF_NEWFONT;
        break;
    }
    case CDDS_ITEMPOSTPAINT:
        if (m_itemFontInUse) {
            dc->SelectObject(m_itemFontInUse);
            m_itemFontInUse = nullptr;
        }
        if (m_itemSelected) {
            m_itemSelected = 0;
            SetItemState(item, LVIS_SELECTED, LVIS_SELECTED);
        }
        break;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        // A cell without a font of its own is painted in the row's font.
        CellLook look = ResolveCellLook(item, cd->iSubItem, m_itemSelected != 0);
        cd->clrText = look.text;
        cd->clrTextBk = look.back;
        if (look.font)
            m_cellFontInUse = dc->SelectObject(look.font);
        else if (m_itemFontInUse)
            m_cellFontInUse = dc->SelectObject(m_itemFontInUse);
        else
            m_cellFontInUse = nullptr;
        if (look.font)
            *result = CDRF_NOTIFYPOSTPAINT | CDRF_NEWFONT;
        break;
    }
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
        if (m_cellFontInUse) {
            dc->SelectObject(m_cellFontInUse);
            m_cellFontInUse = nullptr;
        }
        break;
    default:
        break;
    }
}

void CListCtrlStyled::OnDestroy()
{
    // The rows' nodes are reached only through the window's item data, so they are freed while the
    // window is still there.
    DeleteAllItems();
    CListCtrl::OnDestroy();
}
