// The "SysListView32" window class in report mode, with its "SysHeader32" header: columns in a
// display order, rows of texts with an image and a parameter, selection and focus states, and
// the custom-draw conversation with the parent (prepaint, item and sub-item pre- and
// post-paint) that lets it choose colours and fonts per cell. Texts of a row move with their
// columns when a column is inserted or deleted. Image lists are the caller's: the list never
// destroys them.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "platform/ui/CommCtrl.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// A column's heading and layout; the texts under it live in each Row at the column's storage
// index, not at its display position.
struct Column {
    std::string text;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    // Reported back by LVM_GETCOLUMN; it defaults to the index the column was inserted at, and
    // nothing here shifts it when other columns come or go.
    int subItem = 0;
    // -1 means the column has no image.
    int image = -1;
};

// One item of the list: its per-column texts, a small-icon index (-1 for none), the caller's
// parameter that notifications and the sort callback receive, and the LVIS_FOCUSED and
// LVIS_SELECTED bits.
struct Row {
    std::vector<std::string> texts;  // by column; at least the label
    int image = -1;
    LPARAM param = 0;
    uint32_t state = 0;
    int indent = 0;
};

// Per-window state reached through ControlData; the header child reads the same data through its
// parent window.
struct ListViewData : ClassData {
    // Indexed by storage position; order holds a permutation of these indexes, kept in step by
    // InsertColumn, DeleteColumn and LVM_SETCOLUMNORDERARRAY.
    std::vector<Column> columns;
    std::vector<int> order;  // display order of the columns
    std::vector<Row> rows;
    uint32_t exStyle = 0;
    // Indexed by the LVSIL_* values 0 to 2; only the LVSIL_SMALL entry is measured and drawn here.
    HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
    COLORREF bk = CLR_DEFAULT;  // CLR_DEFAULT: the system colour of the moment
    COLORREF text = CLR_DEFAULT;
    COLORREF textBk = CLR_DEFAULT;
    // Index of the first visible row; GeometryOf clamps it to the scroll range each time layout is
    // computed, so a value left too large after deletions is corrected on the next use.
    int top = 0;
    // The selection mark, -1 for none; it follows its row through inserts, deletes and sorting.
    int mark = -1;
    HWND header = nullptr;
    bool painting = false;  // state changes made by the parent while painting do not repaint
    // Its total, page and pos mirror the row count, rows per page and top, refreshed by every
    // GeometryOf call.
    ScrollBar vbar;
    int Count() const { return static_cast<int>(rows.size()); }
    // Takes intptr_t so raw WPARAM or LPARAM indexes can be checked before any narrowing cast.
    bool Valid(intptr_t i) const { return i >= 0 && i < Count(); }
};

// Horizontal inset of cell and header text on each side, in pixels.
constexpr int kCellPadding = 6;

uint32_t StyleOf(HWND h)
{
    return static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
}

// CLR_DEFAULT is looked up at each call, so a change of system colours shows on the next paint
// without anything being stored.
COLORREF Resolve(COLORREF c, int sys)
{
    return c == CLR_DEFAULT ? GetSysColor(sys) : c;
}

int FontHeightOf(HWND h)
{
    // A memory DC compatible with the screen lets the control font be measured outside WM_PAINT;
    // the previous object is selected back before the DC is deleted.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(h));
    int fh = FontHeight(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    return fh;
}

// Rows are as tall as the larger of the font and the small icons, plus 2 pixels: a 16-pixel font
// with 20-pixel icons gives 22.
int RowHeight(HWND h, const ListViewData& d)
{
    int ih = 0;
    int cy = 0;
    if (d.images[LVSIL_SMALL] && ImageList_GetIconSize(d.images[LVSIL_SMALL], nullptr, &cy))
        ih = cy;
    return std::max(FontHeightOf(h), ih) + 2;
}

int HeaderHeight(HWND h)
{
    // With LVS_NOCOLUMNHEADER the rows start at the top of the client area; otherwise the header
    // is the font height plus 8, e.g. 24 for a 16-pixel font.
    return (StyleOf(h) & LVS_NOCOLUMNHEADER) ? 0 : FontHeightOf(h) + 8;
}

// Layout for one moment, recomputed from the client rectangle on each use rather than cached.
struct Geometry {
    RECT client;
    RECT rows;  // where rows are drawn
    RECT vbar{};
    bool showV = false;
    int rowHeight = 1;
    int page = 1;
};

// Besides computing layout, this syncs the scroll bar and clamps top, which is why some message
// handlers call it only for that effect. Example: a 200-pixel client with a 24-pixel header and
// 18-pixel rows gives page (200-24)/18 = 9, so a bar appears once there are 10 rows.
Geometry GeometryOf(HWND h, ListViewData& d)
{
    Geometry g;
    GetClientRect(h, &g.client);
    g.rows = g.client;
    g.rows.top = std::min(g.client.bottom, g.client.top + HeaderHeight(h));
    // The max(1, ...) guards keep the later divisions by rowHeight and page from dividing by zero.
    g.rowHeight = std::max(1, RowHeight(h, d));
    g.page = std::max(1, (g.rows.bottom - g.rows.top) / g.rowHeight);
    g.showV = !(StyleOf(h) & LVS_NOSCROLL) && d.Count() > g.page;
    if (g.showV) {
        g.vbar = ScrollBar::Along(g.rows, true);
        // The bar narrows only the row area; the header keeps the full client width.
        g.rows.right = g.vbar.left;
    }
    d.vbar.total = d.Count();
    d.vbar.page = g.page;
    d.top = std::clamp(d.top, 0, d.vbar.MaxPos());
    d.vbar.pos = d.top;
    return g;
}

// Column edges in display order, from the left of the rows.
std::vector<std::pair<int, RECT>> ColumnCells(const ListViewData& d, const RECT& rowRect)
{
    std::vector<std::pair<int, RECT>> out;
    int x = rowRect.left;
    for (int c : d.order) {
        const Column& col = d.columns[static_cast<size_t>(c)];
        // Widths only accumulate, so cells can run past rowRect.right and Paint clips them; each
        // pair holds the column's storage index, not its display position.
        out.emplace_back(c, RECT{x, rowRect.top, x + col.cx, rowRect.bottom});
        x += col.cx;
    }
    return out;
}

RECT RowRect(const Geometry& g, const ListViewData& d, int i)
{
    // Rows above top get a y above the row area, so callers can receive a rectangle outside the
    // client.
    int y = g.rows.top + (i - d.top) * g.rowHeight;
    return RECT{g.rows.left, y, g.rows.right, y + g.rowHeight};
}

void InvalidateRow(HWND h, ListViewData& d, int i)
{
    // Skipping invalidation during Paint means a custom-draw handler that changes state cannot
    // queue another paint from inside the current one.
    if (d.painting || !d.Valid(i))
        return;
    Geometry g = GeometryOf(h, d);
    RECT r = RowRect(g, d, i);
    InvalidateRect(h, &r, true);
}

void NotifyChange(HWND h, const ListViewData& d, int i, uint32_t oldState, uint32_t newState)
{
    NMLISTVIEW nm;
    nm.iItem = i;
    nm.uOldState = oldState;
    nm.uNewState = newState;
    nm.uChanged = LVIF_STATE;
    nm.lParam = d.Valid(i) ? d.rows[static_cast<size_t>(i)].param : 0;
    NotifyRecord(h, &nm.hdr, LVN_ITEMCHANGED);
}

void SetState(HWND h, ListViewData& d, int i, uint32_t state, uint32_t mask);

// One item's state; keeps one focused item, and one selected item in a single-selection list.
void SetOne(HWND h, ListViewData& d, int i, uint32_t state, uint32_t mask)
{
    if (!d.Valid(i))
        return;
    uint32_t old = d.rows[static_cast<size_t>(i)].state;
    uint32_t now = (old & ~mask) | (state & mask);
    // An unchanged state sends no LVN_ITEMCHANGED and causes no repaint.
    if (now == old)
        return;
    // Other rows lose focus first, each with its own LVN_ITEMCHANGED, before this row gains it.
    if ((now & LVIS_FOCUSED) && !(old & LVIS_FOCUSED))
        for (int k = 0; k < d.Count(); ++k)
            if (k != i && (d.rows[static_cast<size_t>(k)].state & LVIS_FOCUSED))
                SetOne(h, d, k, 0, LVIS_FOCUSED);
    if ((now & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (StyleOf(h) & LVS_SINGLESEL))
        for (int k = 0; k < d.Count(); ++k)
            if (k != i && (d.rows[static_cast<size_t>(k)].state & LVIS_SELECTED))
                SetOne(h, d, k, 0, LVIS_SELECTED);
    // The notifications sent above let the parent delete rows, so the index is checked again
    // before writing.
    if (!d.Valid(i))
        return;
    d.rows[static_cast<size_t>(i)].state = now;
    InvalidateRow(h, d, i);
    NotifyChange(h, d, i, old, now);
}

void SetState(HWND h, ListViewData& d, int i, uint32_t state, uint32_t mask)
{
    // Only focus and selection are kept; any other state bits in the mask are dropped.
    mask &= LVIS_FOCUSED | LVIS_SELECTED;
    // -1 applies the same change to each row in turn, e.g. clearing every selection.
    if (i == -1) {
        for (int k = 0; k < d.Count(); ++k)
            SetOne(h, d, k, state, mask);
        return;
    }
    SetOne(h, d, i, state, mask);
}

void EnsureVisible(HWND h, ListViewData& d, int i)
{
    if (!d.Valid(i))
        return;
    Geometry g = GeometryOf(h, d);
    int top = d.top;
    // Scrolls as little as possible: with top 0 and page 9, row 12 sets top to 12-9+1 = 4, putting
    // it on the last visible line.
    if (i < d.top)
        d.top = i;
    else if (i >= d.top + g.page)
        d.top = i - g.page + 1;
    if (d.top != top)
        InvalidateRect(h, nullptr, true);
}

// Clicking or stepping to a row: it alone is selected and focused, and becomes the mark.
void Choose(HWND h, ListViewData& d, int i)
{
    // Other rows lose selection but not focus here; setting focus on i below clears the old focus
    // through SetOne.
    for (int k = 0; k < d.Count(); ++k)
        if (k != i)
            SetOne(h, d, k, 0, LVIS_SELECTED);
    SetOne(h, d, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    d.mark = i;
    EnsureVisible(h, d, i);
}

void CopyText(const std::string& s, char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    // Room is kept for the terminator, and n steps back off UTF-8 continuation bytes so no
    // character is split: "aé" (bytes 61 C3 A9) into a 3-byte buffer gives n 2, s[2] is a
    // continuation byte, so only "a" is copied.
    size_t n = std::min(s.size(), static_cast<size_t>(size - 1));
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, s.data(), n);
    buffer[n] = '\0';
}

// Folding is per byte through std::tolower, so bytes of multi-byte characters are compared as they
// are.
std::string Lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A list with no columns still keeps one text per row, the label, so text index 0 exists for every
// row.
int SubItemCount(const ListViewData& d)
{
    return std::max<int>(1, static_cast<int>(d.columns.size()));
}

int InsertItem(HWND h, ListViewData& d, const LVITEM* item)
{
    // Sub-item texts are set afterwards with LVM_SETITEM; an insert naming a sub-item fails with
    // -1.
    if (!item || item->iSubItem != 0)
        return -1;
    Row row;
    row.texts.assign(static_cast<size_t>(SubItemCount(d)), std::string());
    if ((item->mask & LVIF_TEXT) && item->pszText)
        row.texts[0] = item->pszText;
    if (item->mask & LVIF_IMAGE)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.param = item->lParam;
    if (item->mask & LVIF_INDENT)
        row.indent = item->iIndent;
    // Out-of-range positions are clamped: a negative iItem inserts at the front, anything past the
    // count appends.
    int at = std::clamp(item->iItem, 0, d.Count());
    d.rows.insert(d.rows.begin() + at, std::move(row));
    if (d.mark >= at)
        ++d.mark;
    // State goes through SetState once the row is in place, so the focus and single-selection
    // rules hold and LVN_ITEMCHANGED precedes LVN_INSERTITEM.
    if (item->mask & LVIF_STATE)
        SetState(h, d, at, item->state, item->stateMask);
    InvalidateRect(h, nullptr, true);
    NMLISTVIEW nm;
    nm.iItem = at;
    NotifyRecord(h, &nm.hdr, LVN_INSERTITEM);
    return at;
}

bool SetItem(HWND h, ListViewData& d, const LVITEM* item)
{
    // iSubItem must name an existing text: below the column count, or 0 when there are no columns.
    if (!item || !d.Valid(item->iItem) || item->iSubItem < 0 || item->iSubItem >= SubItemCount(d))
        return false;
    Row& row = d.rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT)
        row.texts[static_cast<size_t>(item->iSubItem)] = item->pszText ? item->pszText : "";
    // Only the label carries an image; an image given for a sub-item is ignored, while param and
    // indent apply to the row whichever sub-item is named.
    if ((item->mask & LVIF_IMAGE) && item->iSubItem == 0)
        row.image = item->iImage;
    if (item->mask & LVIF_PARAM)
        row.param = item->lParam;
    if (item->mask & LVIF_INDENT)
        row.indent = item->iIndent;
    // The state change below repaints its own row, so this covers the other fields.
    InvalidateRow(h, d, item->iItem);
    if (item->mask & LVIF_STATE)
        SetState(h, d, item->iItem, item->state, item->stateMask);
    return true;
}

bool GetItem(const ListViewData& d, LVITEM* item)
{
    if (!item || !d.Valid(item->iItem) || item->iSubItem < 0 || item->iSubItem >= SubItemCount(d))
        return false;
    const Row& row = d.rows[static_cast<size_t>(item->iItem)];
    if (item->mask & LVIF_TEXT)
        CopyText(row.texts[static_cast<size_t>(item->iSubItem)], item->pszText, item->cchTextMax);
    // Sub-items report -1, no image.
    if (item->mask & LVIF_IMAGE)
        item->iImage = item->iSubItem == 0 ? row.image : -1;
    if (item->mask & LVIF_PARAM)
        item->lParam = row.param;
    // Only the bits the caller asked for in stateMask come back.
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    if (item->mask & LVIF_INDENT)
        item->iIndent = row.indent;
    return true;
}

bool DeleteItem(HWND h, ListViewData& d, intptr_t i)
{
    if (!d.Valid(i))
        return false;
    NMLISTVIEW nm;
    nm.iItem = static_cast<int>(i);
    nm.lParam = d.rows[static_cast<size_t>(i)].param;
    // The parent hears of the deletion while the row still exists, with its param.
    NotifyRecord(h, &nm.hdr, LVN_DELETEITEM);
    // The parent may destroy the window or change the rows during the notification; then nothing
    // is erased and false is returned.
    if (!IsWindow(h) || !d.Valid(i))
        return false;
    // top is not adjusted here; the next GeometryOf clamps it.
    d.rows.erase(d.rows.begin() + i);
    if (d.mark == i)
        d.mark = -1;
    else if (d.mark > i)
        --d.mark;
    InvalidateRect(h, nullptr, true);
    return true;
}

int InsertColumn(HWND h, ListViewData& d, intptr_t at, const LVCOLUMN* c)
{
    // A position past the end appends; only a negative one fails.
    if (!c || at < 0)
        return -1;
    int old = static_cast<int>(d.columns.size());
    int i = static_cast<int>(std::min<intptr_t>(at, old));
    Column col;
    if ((c->mask & LVCF_TEXT) && c->pszText)
        col.text = c->pszText;
    if (c->mask & LVCF_FMT)
        col.fmt = c->fmt;
    if (c->mask & LVCF_WIDTH)
        col.cx = std::max(0, c->cx);
    col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : i;
    if (c->mask & LVCF_IMAGE)
        col.image = c->iImage;
    d.columns.insert(d.columns.begin() + i, col);
    // Columns from i onward moved up by one, so their entries in the display order move with them.
    // Example: columns A,B with order [1,0]; inserting at 1 gives A,new,B, the order becomes
    // [2,0], and the new column goes to position 1, giving [2,1,0].
    for (int& o : d.order)
        if (o >= i)
            ++o;
    // Without LVCF_ORDER the column is shown at the display position equal to its storage index,
    // which is at most old.
    int pos = (c->mask & LVCF_ORDER) ? std::clamp(c->iOrder, 0, old) : std::min(i, old);
    d.order.insert(d.order.begin() + pos, i);
    // The first column takes the labels the rows already have; later ones move the texts along.
    if (old > 0)
        for (Row& r : d.rows)
            r.texts.insert(r.texts.begin() + i, std::string());
    InvalidateRect(h, nullptr, true);
    if (d.header)
        InvalidateRect(d.header, nullptr, true);
    return i;
}

bool DeleteColumn(HWND h, ListViewData& d, intptr_t at)
{
    if (at < 0 || at >= static_cast<intptr_t>(d.columns.size()))
        return false;
    int i = static_cast<int>(at);
    d.columns.erase(d.columns.begin() + i);
    // After the entry for i is erased, higher indexes drop by one to match the shortened column
    // storage.
    d.order.erase(std::find(d.order.begin(), d.order.end(), i));
    for (int& o : d.order)
        if (o > i)
            --o;
    for (Row& r : d.rows) {
        // A row's last text is cleared instead of erased, so every row keeps its label slot even
        // with no columns left.
        if (r.texts.size() > 1)
            r.texts.erase(r.texts.begin() + i);
        else
            r.texts[0].clear();
    }
    InvalidateRect(h, nullptr, true);
    if (d.header)
        InvalidateRect(d.header, nullptr, true);
    return true;
}

int Find(const ListViewData& d, intptr_t start, const LVFINDINFO* f)
{
    if (!f)
        return -1;
    int n = d.Count();
    // The search starts after start, or at row 0 when start is negative.
    int first = start < 0 ? 0 : static_cast<int>(start) + 1;
    // Without LVFI_WRAP only rows after start are tried; with it all n rows are tried, ending with
    // start itself. Example: n 5, start 3: wrap visits 4,0,1,2,3, no wrap visits only 4.
    int span = (f->flags & LVFI_WRAP) ? n : n - first;
    for (int k = 0; k < span; ++k) {
        int i = (first + k) % std::max(1, n);
        if (i >= n)
            break;
        const Row& r = d.rows[static_cast<size_t>(i)];
        // LVFI_PARAM takes precedence over the string flags; with neither kind of flag no row
        // matches.
        if (f->flags & LVFI_PARAM) {
            if (r.param == f->lParam)
                return i;
        } else if (f->flags & (LVFI_STRING | LVFI_PARTIAL)) {
            std::string key = Lower(f->psz ? f->psz : "");
            std::string t = Lower(r.texts[0]);
            // LVFI_PARTIAL matches labels that begin with the key, ignoring case; otherwise the
            // whole label must equal it.
            if ((f->flags & LVFI_PARTIAL) ? t.compare(0, key.size(), key) == 0 : t == key)
                return i;
        }
    }
    return -1;
}

// The parent's return value holds the CDRF_* flags that steer the next drawing stage.
LRESULT Notify(HWND h, NMLVCUSTOMDRAW& nm)
{
    return NotifyRecord(h, &nm.nmcd.hdr, NM_CUSTOMDRAW);
}

void DrawCell(HWND h, HDC dc, ListViewData& d, int i, int col, const RECT& cell, COLORREF text, COLORREF bk,
              bool highlight)
{
    // Selection colours replace whatever custom draw chose for the cell.
    if (highlight) {
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
        bk = GetSysColor(COLOR_HIGHLIGHT);
    }
    // CLR_NONE leaves the background already painted showing through.
    if (bk != CLR_NONE) {
        HBRUSH b = CreateSolidBrush(bk);
        FillRect(dc, &cell, b);
        DeleteObject(b);
    }
    const Row& row = d.rows[static_cast<size_t>(i)];
    RECT t{cell.left + kCellPadding, cell.top, cell.right - kCellPadding, cell.bottom};
    // Only the label cell shows the icon, vertically centred 2 pixels in from the cell's left and
    // clipped to the cell; text then starts 2 pixels after it, so a cell at x 100 with 16-pixel
    // icons puts the icon at 102 and the text at 120.
    if (col == 0 && d.images[LVSIL_SMALL] && row.image >= 0) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(d.images[LVSIL_SMALL], &cx, &cy);
        int saved = SaveDC(dc);
        IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
        ImageList_Draw(d.images[LVSIL_SMALL], row.image, dc, cell.left + 2, cell.top + (cell.bottom - cell.top - cy) / 2,
                       ILD_TRANSPARENT);
        RestoreDC(dc, saved);
        t.left = cell.left + 2 + cx + 2;
    }
    (void)h;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text);
    // Only the justification bits of the column format decide alignment.
    int fmt = d.columns.empty() ? LVCFMT_LEFT : d.columns[static_cast<size_t>(col)].fmt & LVCFMT_JUSTIFYMASK;
    uint32_t align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    if (static_cast<size_t>(col) < row.texts.size())
        DrawText(dc, row.texts[static_cast<size_t>(col)], &t,
                 align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// Fills the client with the background, then runs custom draw: CDDS_PREPAINT for the whole
// control, and, when asked for, item and sub-item pre- and post-paint stages per visible row,
// ending with CDDS_POSTPAINT; a CDRF_SKIPDEFAULT answer skips the default drawing at its level.
void Paint(HWND h, HDC dc, ListViewData& d)
{
    Geometry g = GeometryOf(h, d);
    HFONT listFont = ControlFont(h);
    HGDIOBJ oldFont = SelectObject(dc, listFont);
    COLORREF bk = Resolve(d.bk, COLOR_WINDOW);
    COLORREF text = Resolve(d.text, COLOR_WINDOWTEXT);
    COLORREF textBk = Resolve(d.textBk, COLOR_WINDOW);
    // The whole client is filled here, which is why WM_ERASEBKGND does nothing.
    HBRUSH back = CreateSolidBrush(bk);
    FillRect(dc, &g.client, back);
    DeleteObject(back);
    bool focused = GetFocus() == h;
    // Selection shows only with focus unless LVS_SHOWSELALWAYS is set; the focus state is reported
    // only while the list has focus.
    bool showSel = focused || (StyleOf(h) & LVS_SHOWSELALWAYS);
    // Without full-row select only the label cell is highlighted.
    bool fullRow = (d.exStyle & LVS_EX_FULLROWSELECT) != 0;

    // Set before the first notification and cleared only after the last one.
    d.painting = true;
    NMLVCUSTOMDRAW nm;
    nm.nmcd.dwDrawStage = CDDS_PREPAINT;
    nm.nmcd.hdc = dc;
    nm.nmcd.rc = g.client;
    LRESULT r = Notify(h, nm);
    // Each notification runs parent code that may destroy the window, so every one is followed by
    // IsWindow before d is used again.
    if (!IsWindow(h))
        return;
    int saved = SaveDC(dc);
    // Clipping to the row area keeps cells off the header region and the scroll bar.
    IntersectClipRect(dc, g.rows.left, g.rows.top, g.rows.right, g.rows.bottom);
    // A prepaint answer of CDRF_SKIPDEFAULT draws no rows at all.
    for (int i = d.top; !(r & CDRF_SKIPDEFAULT) && i < d.Count(); ++i) {
        RECT rr = RowRect(g, d, i);
        if (rr.top >= g.rows.bottom)
            break;
        // Reselected for each row because the parent may select its own font into the DC during a
        // notification.
        SelectObject(dc, listFont);
        uint32_t st = d.rows[static_cast<size_t>(i)].state;
        // A fresh record per row keeps changes made during the previous row's notifications from
        // leaking.
        nm = NMLVCUSTOMDRAW{};
        nm.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
        nm.nmcd.hdc = dc;
        nm.nmcd.rc = rr;
        nm.nmcd.dwItemSpec = static_cast<uintptr_t>(i);
        nm.nmcd.uItemState = ((st & LVIS_SELECTED) && showSel ? CDIS_SELECTED : 0) |
                             ((st & LVIS_FOCUSED) && focused ? CDIS_FOCUS : 0);
        nm.nmcd.lItemlParam = d.rows[static_cast<size_t>(i)].param;
        nm.clrText = text;
        nm.clrTextBk = textBk;
        LRESULT ri = CDRF_DODEFAULT;
        // Item notifications go out only when the prepaint answer asked for CDRF_NOTIFYITEMDRAW.
        if (r & CDRF_NOTIFYITEMDRAW) {
            ri = Notify(h, nm);
            if (!IsWindow(h) || !d.Valid(i))
                break;
        }
        // Colours the parent left in the record become the defaults for every cell of this row.
        COLORREF itemText = nm.clrText, itemBk = nm.clrTextBk;
        if (!(ri & CDRF_SKIPDEFAULT)) {
            for (const auto& [col, cell] : ColumnCells(d, rr)) {
                COLORREF ct = itemText, cb = itemBk;
                LRESULT rs = CDRF_DODEFAULT;
                if (ri & CDRF_NOTIFYSUBITEMDRAW) {
                    nm.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
                    nm.nmcd.rc = cell;
                    nm.iSubItem = col;
                    // Each cell starts again from the row's colours, so a colour set for one
                    // sub-item does not carry over to the next.
                    nm.clrText = itemText;
                    nm.clrTextBk = itemBk;
                    rs = Notify(h, nm);
                    if (!IsWindow(h) || !d.Valid(i))
                        break;
                    ct = nm.clrText;
                    cb = nm.clrTextBk;
                }
                // The state as it is now: the parent may have cleared the selection to paint
                // its own colours.
                bool selected = (d.rows[static_cast<size_t>(i)].state & LVIS_SELECTED) && showSel;
                if (!(rs & CDRF_SKIPDEFAULT))
                    DrawCell(h, dc, d, i, col, cell, ct, cb, selected && (fullRow || col == 0));
                if (rs & CDRF_NOTIFYPOSTPAINT) {
                    nm.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT | CDDS_SUBITEM;
                    nm.nmcd.rc = cell;
                    nm.iSubItem = col;
                    Notify(h, nm);
                    if (!IsWindow(h) || !d.Valid(i))
                        break;
                }
            }
            // Repeats the check because a break out of the cell loop lands here.
            if (!IsWindow(h) || !d.Valid(i))
                break;
            // Grid lines in COLOR_BTNFACE: one along each row's bottom and one at each column's
            // right edge.
            if (d.exStyle & LVS_EX_GRIDLINES) {
                HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
                HGDIOBJ oldPen = SelectObject(dc, pen);
                MoveToEx(dc, rr.left, rr.bottom - 1, nullptr);
                LineTo(dc, rr.right, rr.bottom - 1);
                for (const auto& [col, cell] : ColumnCells(d, rr)) {
                    (void)col;
                    MoveToEx(dc, cell.right - 1, rr.top, nullptr);
                    LineTo(dc, cell.right - 1, rr.bottom);
                }
                SelectObject(dc, oldPen);
                DeleteObject(pen);
            }
            // The focus state is read again, as the parent may have changed it during
            // notifications.
            if ((d.rows[static_cast<size_t>(i)].state & LVIS_FOCUSED) && focused)
                DrawFocusRect(dc, &rr);
        }
        // Item post-paint is sent even when default drawing of the row was skipped.
        if (ri & CDRF_NOTIFYPOSTPAINT) {
            nm.nmcd.dwDrawStage = CDDS_ITEMPOSTPAINT;
            nm.nmcd.rc = rr;
            nm.iSubItem = 0;
            Notify(h, nm);
            if (!IsWindow(h))
                return;
        }
    }
    if (!IsWindow(h))
        return;  // the parent ended it while it painted
    // The clip is removed before post-paint, so the parent can draw over the whole client.
    RestoreDC(dc, saved);
    if (r & CDRF_NOTIFYPOSTPAINT) {
        nm = NMLVCUSTOMDRAW{};
        nm.nmcd.dwDrawStage = CDDS_POSTPAINT;
        nm.nmcd.hdc = dc;
        nm.nmcd.rc = g.client;
        Notify(h, nm);
        if (!IsWindow(h))
            return;
    }
    d.painting = false;
    // Drawn after RestoreDC, outside the row clip.
    if (g.showV)
        d.vbar.Paint(dc, g.vbar);
    SelectObject(dc, oldFont);
}

int RowAt(HWND h, ListViewData& d, POINT pt, int* column)
{
    Geometry g = GeometryOf(h, d);
    if (pt.x < g.rows.left || pt.x >= g.rows.right || pt.y < g.rows.top || pt.y >= g.rows.bottom)
        return -1;
    // Example: rows.top 24, rowHeight 18, top 4: y 60 gives 4 + 36/18 = 6; points below the last
    // row give an invalid index and -1.
    int i = d.top + (pt.y - g.rows.top) / g.rowHeight;
    if (!d.Valid(i))
        return -1;
    // The column stays -1 when x lies right of the last column.
    if (column) {
        *column = -1;
        for (const auto& [col, cell] : ColumnCells(d, RowRect(g, d, i)))
            if (pt.x >= cell.left && pt.x < cell.right)
                *column = col;
    }
    return i;
}

void Activate(HWND h, int i, int column, POINT pt, uint32_t code)
{
    NMITEMACTIVATE nm;
    nm.iItem = i;
    // A click outside any column reports sub-item 0.
    nm.iSubItem = std::max(0, column);
    nm.ptAction = pt;
    NotifyRecord(h, &nm.hdr, code);
}

void PlaceHeader(HWND h, ListViewData& d)
{
    if (!d.header)
        return;
    RECT rc;
    GetClientRect(h, &rc);
    int hh = HeaderHeight(h);
    // The header spans the full client width whatever the scroll bar does; SW_SHOWNA shows it
    // without activating, and a zero height hides it.
    SetWindowPos(d.header, nullptr, 0, 0, rc.right, hh, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(d.header, hh > 0 ? SW_SHOWNA : SW_HIDE);
}

LRESULT ListViewProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    ListViewData& d = ControlData<ListViewData>(h);
    auto index = static_cast<intptr_t>(wParam);
    switch (msg) {
    case WM_CREATE:
        // The header is created as a child of the list, which is how HeaderProc finds the column
        // data through GetParent.
        d.header = CreateWindowEx(0, "SysHeader32", "", WS_CHILD, 0, 0, 0, 0, h, 0);
        PlaceHeader(h, d);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
    case WM_SIZE: {
        LRESULT r = DefWindowProc(h, msg, wParam, lParam);
        // The header gets the same font, so its text matches the height HeaderHeight derives from
        // the list's font.
        if (msg == WM_SETFONT && d.header)
            SendMessage(d.header, WM_SETFONT, wParam, lParam);
        PlaceHeader(h, d);
        InvalidateRect(h, nullptr, true);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, true);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        InvalidateRect(h, nullptr, true);
        NMHDR nm;
        NotifyRecord(h, &nm, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case LVM_GETITEMCOUNT:
        return d.Count();
    case LVM_INSERTITEM:
        return InsertItem(h, d, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_SETITEM:
        return SetItem(h, d, reinterpret_cast<const LVITEM*>(lParam)) ? 1 : 0;
    case LVM_GETITEM:
        return GetItem(d, reinterpret_cast<LVITEM*>(lParam)) ? 1 : 0;
    // wParam names the item; a copy keeps the caller's structure unchanged and limits the change
    // to the text.
    case LVM_SETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        if (!item)
            return 0;
        LVITEM copy = *item;
        copy.iItem = static_cast<int>(index);
        copy.mask = LVIF_TEXT;
        return SetItem(h, d, &copy) ? 1 : 0;
    }
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        if (!item || !d.Valid(index) || item->iSubItem < 0 || item->iSubItem >= SubItemCount(d))
            return 0;
        const std::string& t = d.rows[static_cast<size_t>(index)].texts[static_cast<size_t>(item->iSubItem)];
        // Without a buffer the full text length in bytes comes back; otherwise the length left
        // after CopyText's truncation.
        if (!item->pszText)
            return static_cast<LRESULT>(t.size());  // a length query
        CopyText(t, item->pszText, item->cchTextMax);
        return static_cast<LRESULT>(std::strlen(item->pszText));
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        // wParam -1 means every row.
        if (!item || (index != -1 && !d.Valid(index)))
            return 0;
        SetState(h, d, static_cast<int>(index), item->state, item->stateMask);
        return 1;
    }
    case LVM_GETITEMSTATE:
        // lParam is the mask of state bits wanted.
        return d.Valid(index) ? static_cast<LRESULT>(d.rows[static_cast<size_t>(index)].state & static_cast<uint32_t>(lParam))
                              : 0;
    case LVM_DELETEITEM:
        return DeleteItem(h, d, index) ? 1 : 0;
    // A single LVN_DELETEALLITEMS is sent; no per-item LVN_DELETEITEM follows.
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm;
        NotifyRecord(h, &nm.hdr, LVN_DELETEALLITEMS);
        d.rows.clear();
        d.mark = -1;
        d.top = 0;
        InvalidateRect(h, nullptr, true);
        return 1;
    }
    case LVM_INSERTCOLUMN:
        return InsertColumn(h, d, index, reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_DELETECOLUMN:
        return DeleteColumn(h, d, index) ? 1 : 0;
    case LVM_GETCOLUMN:
    case LVM_SETCOLUMN: {
        auto* c = reinterpret_cast<LVCOLUMN*>(lParam);
        if (!c || index < 0 || index >= static_cast<intptr_t>(d.columns.size()))
            return 0;
        Column& col = d.columns[static_cast<size_t>(index)];
        if (msg == LVM_GETCOLUMN) {
            if (c->mask & LVCF_TEXT)
                CopyText(col.text, c->pszText, c->cchTextMax);
            if (c->mask & LVCF_FMT)
                c->fmt = col.fmt;
            if (c->mask & LVCF_WIDTH)
                c->cx = col.cx;
            if (c->mask & LVCF_SUBITEM)
                c->iSubItem = col.subItem;
            if (c->mask & LVCF_ORDER)
                c->iOrder = static_cast<int>(std::find(d.order.begin(), d.order.end(), index) - d.order.begin());
            return 1;
        }
        // LVM_SETCOLUMN leaves the display order and the image unchanged.
        if ((c->mask & LVCF_TEXT) && c->pszText)
            col.text = c->pszText;
        if (c->mask & LVCF_FMT)
            col.fmt = c->fmt;
        if (c->mask & LVCF_WIDTH)
            col.cx = std::max(0, c->cx);
        if (c->mask & LVCF_SUBITEM)
            col.subItem = c->iSubItem;
        InvalidateRect(h, nullptr, true);
        if (d.header)
            InvalidateRect(d.header, nullptr, true);
        return 1;
    }
    case LVM_GETCOLUMNWIDTH:
        return (index >= 0 && index < static_cast<intptr_t>(d.columns.size())) ? d.columns[static_cast<size_t>(index)].cx : 0;
    case LVM_SETCOLUMNWIDTH:
        if (index < 0 || index >= static_cast<intptr_t>(d.columns.size()))
            return 0;
        d.columns[static_cast<size_t>(index)].cx = std::max<int>(0, static_cast<int>(lParam));
        InvalidateRect(h, nullptr, true);
        if (d.header)
            InvalidateRect(d.header, nullptr, true);
        return 1;
    case LVM_SETCOLUMNORDERARRAY: {
        const auto* order = reinterpret_cast<const int*>(lParam);
        // wParam must equal the column count and the array must be a permutation of 0..count-1:
        // [2,0,1] sorts to [0,1,2] and is taken, [0,0,2] fails at k 1.
        if (!order || index != static_cast<intptr_t>(d.columns.size()))
            return 0;
        std::vector<int> o(order, order + index);
        std::vector<int> sorted = o;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < static_cast<int>(sorted.size()); ++k)
            if (sorted[static_cast<size_t>(k)] != k)
                return 0;  // not an order of the columns
        d.order = o;
        InvalidateRect(h, nullptr, true);
        if (d.header)
            InvalidateRect(d.header, nullptr, true);
        return 1;
    }
    case LVM_GETCOLUMNORDERARRAY: {
        auto* out = reinterpret_cast<int*>(lParam);
        if (!out || index < 0)
            return 0;
        // Copies at most wParam entries, fewer when there are fewer columns.
        for (intptr_t k = 0; k < index && k < static_cast<intptr_t>(d.order.size()); ++k)
            out[k] = d.order[static_cast<size_t>(k)];
        return 1;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(d.header);
    case LVM_GETNEXTITEM: {
        auto flags = static_cast<uint32_t>(lParam);
        // The search begins after wParam, or at row 0 when it is negative; each flag given must be
        // set in the row, so no flags returns the next row.
        for (int i = index < 0 ? 0 : static_cast<int>(index) + 1; i < d.Count(); ++i) {
            uint32_t st = d.rows[static_cast<size_t>(i)].state;
            if (((flags & LVNI_SELECTED) && !(st & LVIS_SELECTED)) || ((flags & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)))
                continue;
            return i;
        }
        return -1;
    }
    case LVM_FINDITEM:
        return Find(d, index, reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare)
            return 0;
        // Indexes are sorted instead of rows so the comparison sees params only and the mark can
        // be followed; stable_sort keeps rows that compare equal in their order.
        std::vector<int> idx(d.rows.size());
        std::iota(idx.begin(), idx.end(), 0);
        LPARAM data = static_cast<LPARAM>(wParam);
        std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
            // wParam reaches the callback as its third argument; a negative result puts a before
            // b.
            return compare(d.rows[static_cast<size_t>(a)].param, d.rows[static_cast<size_t>(b)].param, data) < 0;
        });
        std::vector<Row> sorted;
        sorted.reserve(d.rows.size());
        int mark = -1;
        for (size_t k = 0; k < idx.size(); ++k) {
            // Rows move whole, so selection and focus stay with their items.
            sorted.push_back(std::move(d.rows[static_cast<size_t>(idx[k])]));
            if (idx[k] == d.mark)
                mark = static_cast<int>(k);
        }
        d.rows = std::move(sorted);
        d.mark = mark;
        InvalidateRect(h, nullptr, true);
        return 1;
    }
    case LVM_ENSUREVISIBLE:
        EnsureVisible(h, d, static_cast<int>(index));
        return d.Valid(index) ? 1 : 0;
    case LVM_REDRAWITEMS:
        // wParam is the first row and lParam the last, both included, clamped to the rows present.
        for (intptr_t i = std::max<intptr_t>(0, index); i <= lParam && i < d.Count(); ++i)
            InvalidateRow(h, d, static_cast<int>(i));
        return 1;
    case LVM_UPDATE:
        InvalidateRow(h, d, static_cast<int>(index));
        return d.Valid(index) ? 1 : 0;
    case LVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect || !d.Valid(index))
            return 0;
        Geometry g = GeometryOf(h, d);
        RECT rr = RowRect(g, d, static_cast<int>(index));
        // On input rect->left holds the LVIR_* code.
        uint32_t code = static_cast<uint32_t>(rect->left);
        if (code == LVIR_BOUNDS || d.columns.empty()) {
            *rect = rr;
            return 1;
        }
        // Any code other than LVIR_BOUNDS gets the cell of column 0, wherever it sits in display
        // order.
        for (const auto& [col, cell] : ColumnCells(d, rr))
            if (col == 0)
                *rect = cell;
        return 1;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        int col = 0;
        info->iItem = RowAt(h, d, info->pt, &col);
        // The sub-item is 0 when the point misses every column.
        info->iSubItem = std::max(0, col);
        info->flags = info->iItem < 0 ? LVHT_NOWHERE : LVHT_ONITEMLABEL;
        return info->iItem;
    }
    case LVM_GETTOPINDEX:
        // Called only to clamp top to the current scroll range before it is returned.
        GeometryOf(h, d);
        return d.top;
    case LVM_GETCOUNTPERPAGE:
        return GeometryOf(h, d).page;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(d.rows.begin(), d.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK:
        return d.mark;
    case LVM_SETSELECTIONMARK: {
        int old = d.mark;
        d.mark = d.Valid(lParam) ? static_cast<int>(lParam) : -1;
        return old;
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        uint32_t old = d.exStyle;
        // wParam 0 affects every bit: mask 0 with lParam LVS_EX_GRIDLINES turns grid lines on and
        // clears all other extended styles.
        uint32_t mask = wParam ? static_cast<uint32_t>(wParam) : 0xFFFFFFFFu;
        d.exStyle = (d.exStyle & ~mask) | (static_cast<uint32_t>(lParam) & mask);
        InvalidateRect(h, nullptr, true);
        return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(d.exStyle);
    case LVM_SETIMAGELIST: {
        // Only the three image list slots exist.
        if (index < 0 || index > 2)
            return 0;
        HIMAGELIST old = d.images[index];
        d.images[index] = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(h, nullptr, true);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return (index >= 0 && index <= 2) ? reinterpret_cast<LRESULT>(d.images[index]) : 0;
    case LVM_SETBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_SETTEXTBKCOLOR: {
        COLORREF& c = msg == LVM_SETBKCOLOR ? d.bk : msg == LVM_SETTEXTCOLOR ? d.text : d.textBk;
        c = static_cast<COLORREF>(lParam);
        InvalidateRect(h, nullptr, true);
        return 1;
    }
    case LVM_GETBKCOLOR:
        // The getters resolve CLR_DEFAULT, so callers see the colour actually in use.
        return static_cast<LRESULT>(Resolve(d.bk, COLOR_WINDOW));
    case LVM_GETTEXTCOLOR:
        return static_cast<LRESULT>(Resolve(d.text, COLOR_WINDOWTEXT));
    case LVM_GETTEXTBKCOLOR:
        return static_cast<LRESULT>(Resolve(d.textBk, COLOR_WINDOW));
    case WM_KEYDOWN: {
        if (d.rows.empty())
            return 0;
        int page = GeometryOf(h, d).page;
        int cur = -1;
        // The last focused row is taken; with none, cur -1 makes VK_DOWN reach row 0.
        for (int i = 0; i < d.Count(); ++i)
            if (d.rows[static_cast<size_t>(i)].state & LVIS_FOCUSED)
                cur = i;
        int to;
        switch (wParam) {
        case VK_UP:
            to = cur - 1;
            break;
        case VK_DOWN:
            to = cur + 1;
            break;
        case VK_PRIOR:
            to = cur - page;
            break;
        case VK_NEXT:
            to = cur + page;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = d.Count() - 1;
            break;
        default:
            return 0;
        }
        // Targets are clamped to the rows: with page 9 and cur 3 in a list of 10, VK_NEXT asks for
        // 12 and lands on row 9.
        Choose(h, d, std::clamp(to, 0, d.Count() - 1));
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(h);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Geometry g = GeometryOf(h, d);
        // A press on the scroll bar captures the mouse for dragging and selects no row.
        if (g.showV && d.vbar.HitTest(g.vbar, pt) != ScrollBar::Part::None) {
            if (d.vbar.Press(g.vbar, pt))
                d.top = d.vbar.pos;
            SetCapture(h);
            InvalidateRect(h, nullptr, true);
            return 0;
        }
        int col = -1;
        int i = RowAt(h, d, pt, &col);
        if (i >= 0)
            Choose(h, d, i);
        else
            SetState(h, d, -1, 0, LVIS_SELECTED);
        // Choose and SetState notify the parent, which may destroy the window before the click is
        // reported.
        if (IsWindow(h))
            Activate(h, i, col, pt, msg == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d.vbar.dragging) {
            Geometry g = GeometryOf(h, d);
            if (d.vbar.Drag(g.vbar, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                d.top = d.vbar.pos;
                InvalidateRect(h, nullptr, true);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // Losing capture ends a drag even without a button-up.
        d.vbar.dragging = false;
        if (msg == WM_LBUTTONUP && GetCapture() == h)
            ReleaseCapture();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Paint(h, dc, d);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

// The header paints and counts the columns of the list it sits on.
LRESULT HeaderProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    HWND list = GetParent(h);
    // Without list data d stays null; the header then paints only its background and reports -1
    // columns.
    auto* d = list ? ControlDataIfAny<ListViewData>(list) : nullptr;
    switch (msg) {
    case HDM_GETITEMCOUNT:
        return d ? static_cast<LRESULT>(d->columns.size()) : -1;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONUP: {
        // The click is reported on button-up; columns are hit in display order from x 0, the same
        // left edge the rows use.
        if (!d || (StyleOf(list) & LVS_NOSORTHEADER))
            return 0;
        int x = GET_X_LPARAM(lParam);
        int left = 0;
        for (int c : d->order) {
            int w = d->columns[static_cast<size_t>(c)].cx;
            if (x >= left && x < left + w) {
                NMLISTVIEW nm;
                nm.iSubItem = c;
                // The column's storage index goes out from the list to the list's parent.
                NotifyRecord(list, &nm.hdr, LVN_COLUMNCLICK);
                return 0;
            }
            left += w;
        }
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT rc;
        GetClientRect(h, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        if (d) {
            HGDIOBJ old = SelectObject(dc, ControlFont(h));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            int left = 0;
            for (int c : d->order) {
                const Column& col = d->columns[static_cast<size_t>(c)];
                RECT cell{left, rc.top, left + col.cx, rc.bottom};
                // A zero-width column draws nothing and takes no space.
                if (col.cx > 0) {
                    DrawFrameControl(dc, &cell, DFC_BUTTON, DFCS_BUTTONPUSH);
                    RECT t{cell.left + kCellPadding, cell.top, cell.right - kCellPadding, cell.bottom};
                    int fmt = col.fmt & LVCFMT_JUSTIFYMASK;
                    uint32_t align = fmt == LVCFMT_RIGHT ? DT_RIGHT : fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
                    DrawText(dc, col.text, &t, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
                }
                left += col.cx;
            }
            // Space right of the last column is drawn as an empty header button.
            if (left < rc.right) {
                RECT rest{left, rc.top, rc.right, rc.bottom};
                DrawFrameControl(dc, &rest, DFC_BUTTON, DFCS_BUTTONPUSH);
            }
            SelectObject(dc, old);
        }
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

bool RegisterListView()
{
    WNDCLASS wc;
    // CS_DBLCLKS lets the list receive WM_LBUTTONDBLCLK for NM_DBLCLK; the header class does
    // without it.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ListViewProc;
    wc.lpszClassName = "SysListView32";
    RegisterClass(wc);
    wc.style = 0;
    wc.lpfnWndProc = &HeaderProc;
    wc.lpszClassName = "SysHeader32";
    RegisterClass(wc);
    return true;
}

// Runs RegisterListView during static initialisation of this file.
[[maybe_unused]] const bool s_registered = RegisterListView();

}  // namespace
