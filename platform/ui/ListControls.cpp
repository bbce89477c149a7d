// The "LISTBOX" and "COMBOBOX" window classes, and "ComboLBox", the combo box's drop-down list:
// a top-level popup that never takes the focus, so the program can open it, step its selection
// and close it while the focus is elsewhere (a page disabled in keypad mode).
#include <algorithm>
#include <cctype>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// One entry: its text and the value the caller stores with the SETITEMDATA messages.
struct Item {
    std::string text;
    LRESULT data = 0;
};

// What the list box and the combo box's list have in common.
struct ListState : ClassData {
    std::vector<Item> items;
    // Index of the selected item, or -1 when none is selected.
    int cur = -1;
    // Index of the item shown in the first row.
    int top = 0;
    int itemHeight = 0;  // 0: the font's height
    std::vector<int> tabStops;  // pixels
    // Width in pixels the items can be scrolled over. hScroll is how far they are shifted left.
    int hExtent = 0;
    int hScroll = 0;
    ScrollBar vbar;
    ScrollBar hbar{false};
    int Count() const { return static_cast<int>(items.size()); }
    // Takes intptr_t so a raw wParam, including negatives, can be checked before it is narrowed.
    bool Valid(intptr_t i) const { return i >= 0 && i < Count(); }
};

std::string Lower(std::string s)
{
    // The unsigned char cast keeps tolower defined for bytes above 127.
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Measures with a scratch DC holding the owner's font. The result is never below 1, so row
// arithmetic never divides by zero.
int HeightOf(HWND fontOwner, const ListState& s)
{
    if (s.itemHeight > 0)
        return s.itemHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(fontOwner));
    int h = FontHeight(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    return std::max(1, h);
}

int Insert(ListState& s, intptr_t at, const char* text, bool sorted)
{
    Item item;
    item.text = text ? text : "";
    int index;
    if (sorted) {
        std::string key = Lower(item.text);
        // Inserts before the first item that is greater when case is ignored, so equal texts keep
        // their insertion order. Adding "b" to {"A","B","c"} gives index 2.
        auto it = std::find_if(s.items.begin(), s.items.end(), [&](const Item& i) { return Lower(i.text) > key; });
        index = static_cast<int>(it - s.items.begin());
    } else {
        // Any negative position appends. A position equal to the count also appends, and one past
        // it fails.
        index = at < 0 ? s.Count() : static_cast<int>(at);
        if (index > s.Count())
            return LB_ERR;
    }
    s.items.insert(s.items.begin() + index, std::move(item));
    // Keeps the same item selected when the insert lands at or before it.
    if (s.cur >= index)
        ++s.cur;
    return index;
}

int Delete(ListState& s, intptr_t at)
{
    if (!s.Valid(at))
        return LB_ERR;
    int i = static_cast<int>(at);
    s.items.erase(s.items.begin() + i);
    // Deleting the selected item clears the selection. Items after it move up one, and so does the
    // selection.
    if (s.cur == i)
        s.cur = -1;
    else if (s.cur > i)
        --s.cur;
    // Returns the remaining count. top is pulled back so it never points past the last item.
    s.top = std::clamp(s.top, 0, std::max(0, s.Count() - 1));
    return s.Count();
}

// Without regard to case, from the item after start, round to the one before it.
int Find(const ListState& s, intptr_t start, const char* text, bool exact)
{
    if (s.items.empty())
        return LB_ERR;
    std::string key = Lower(text ? text : "");
    int n = s.Count();
    // With start 2 in a list of 5, the search covers 3, 4, 0, 1, 2. A start of -1 or past the end
    // searches from 0.
    int first = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        std::string t = Lower(s.items[static_cast<size_t>(i)].text);
        // Without exact this is a prefix match, so an empty key matches the first item searched.
        if (exact ? t == key : t.compare(0, key.size(), key) == 0)
            return i;
    }
    return LB_ERR;
}

// The rows that fit and where the list's items are drawn, with the scroll bars it needs.
struct ListGeometry {
    RECT area;
    RECT vbar{};
    RECT hbar{};
    bool showV = false;
    bool showH = false;
    int rows = 1;
};

ListGeometry Geometry(HWND h, ListState& s, int itemHeight, bool vscroll, bool hscroll, bool alwaysV)
{
    ListGeometry g;
    GetClientRect(h, &g.area);
    RECT client = g.area;
    int width = g.area.right - g.area.left;
    // The horizontal bar is decided first, from the full width. Rows are then counted in the
    // height left over.
    g.showH = hscroll && s.hExtent > width;
    if (g.showH) {
        g.hbar = ScrollBar::Along(client, false);
        g.area.bottom = g.hbar.top;
    }
    // A client area 100 high with items 16 high gives 6 rows. Any remainder row that is only
    // partly visible is not counted.
    g.rows = std::max(1, (g.area.bottom - g.area.top) / itemHeight);
    // With alwaysV the vertical bar shows even when every item fits.
    g.showV = vscroll && (alwaysV || s.Count() > g.rows);
    if (g.showV) {
        g.vbar = ScrollBar::Along(RECT{client.left, client.top, client.right, g.area.bottom}, true);
        g.area.right = g.vbar.left;
        // Once the vertical bar is shown, the horizontal bar stops at its left edge, so the two
        // never overlap.
        if (g.showH)
            g.hbar.right = g.vbar.left;
    }
    // Writes the bars' ranges back into the state. top and hScroll are clamped to each bar's
    // largest position, so every caller that computes geometry also corrects them.
    s.vbar.total = s.Count();
    s.vbar.page = g.rows;
    s.top = std::clamp(s.top, 0, s.vbar.MaxPos());
    s.vbar.pos = s.top;
    s.hbar.total = s.hExtent;
    s.hbar.page = std::max(1, g.area.right - g.area.left);
    s.hScroll = std::clamp(s.hScroll, 0, s.hbar.MaxPos());
    s.hbar.pos = s.hScroll;
    return g;
}

void EnsureVisible(ListState& s, int index, int rows)
{
    if (!s.Valid(index))
        return;
    // With top 0, 5 rows and index 7, top becomes 3, so item 7 shows in the last row.
    if (index < s.top)
        s.top = index;
    else if (index >= s.top + rows)
        s.top = index - rows + 1;
}

// Items from the top row down in the colours the owner's parent gives for a list.
void PaintItems(HWND colourOwner, HDC dc, ListState& s, const ListGeometry& g, int itemHeight, bool focused,
                bool useTabs, bool disabled)
{
    HBRUSH b = ControlColours(colourOwner, dc, WM_CTLCOLORLISTBOX);
    // Read after ControlColours, so it reflects any text colour that call put into the DC.
    COLORREF text = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    FillRect(dc, &g.area, b);
    // Clipping to the item area keeps long or scrolled text off the scroll bars. The DC is
    // restored before the bars are painted.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, g.area.left, g.area.top, g.area.right, g.area.bottom);
    SetBkMode(dc, TRANSPARENT);
    int fh = FontHeight(dc);
    for (int i = s.top; i < s.Count(); ++i) {
        int y = g.area.top + (i - s.top) * itemHeight;
        if (y >= g.area.bottom)
            break;
        RECT r{g.area.left, y, g.area.right, y + itemHeight};
        bool selected = i == s.cur;
        if (selected) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, text);
        }
        // Centres the text in its row. An item 20 high with a 14-pixel font starts 3 pixels down.
        int ty = y + (itemHeight - fh) / 2;
        const std::string& t = s.items[static_cast<size_t>(i)].text;
        // A 2-pixel indent, shifted left by the horizontal scroll.
        int x = r.left + 2 - s.hScroll;
        if (useTabs)
            TabbedText(dc, x, ty, t, s.tabStops);
        else
            TextOut(dc, x, ty, t);
        if (selected && focused)
            DrawFocusRect(dc, &r);
    }
    RestoreDC(dc, saved);
    if (g.showV)
        s.vbar.Paint(dc, g.vbar);
    if (g.showH)
        s.hbar.Paint(dc, g.hbar);
}

// Messages the list box and the combo box answer alike. Returns whether it was one of them.
bool ItemMessage(ListState& s, uint32_t msg, WPARAM wParam, LPARAM lParam, bool sorted, LRESULT* r)
{
    // Read as signed so that -1 and other negative indices reach the range checks.
    auto index = static_cast<intptr_t>(wParam);
    switch (msg) {
    case LB_ADDSTRING:
    case CB_ADDSTRING:
        *r = Insert(s, -1, reinterpret_cast<const char*>(lParam), sorted);
        return true;
    case LB_INSERTSTRING:
    case CB_INSERTSTRING:
        *r = Insert(s, index, reinterpret_cast<const char*>(lParam), false);
        return true;
    case LB_DELETESTRING:
    case CB_DELETESTRING:
        *r = Delete(s, index);
        return true;
    case LB_RESETCONTENT:
    case CB_RESETCONTENT:
        s.items.clear();
        s.cur = -1;
        // Clearing the items also clears the selection and scrolls back to the top.
        s.top = 0;
        *r = 0;
        return true;
    case LB_GETCOUNT:
    case CB_GETCOUNT:
        *r = s.Count();
        return true;
    case LB_GETCURSEL:
    case CB_GETCURSEL:
        *r = s.cur;
        return true;
    case LB_GETTEXT:
    case CB_GETLBTEXT:
        if (!s.Valid(index)) {
            *r = LB_ERR;
        } else {
            const std::string& t = s.items[static_cast<size_t>(index)].text;
            // lParam points to a std::string, not a character buffer. A null lParam asks only for
            // the length.
            if (lParam)
                *reinterpret_cast<std::string*>(lParam) = t;
            *r = static_cast<LRESULT>(t.size());
        }
        return true;
    case LB_GETTEXTLEN:
    case CB_GETLBTEXTLEN:
        *r = s.Valid(index) ? static_cast<LRESULT>(s.items[static_cast<size_t>(index)].text.size()) : LB_ERR;
        return true;
    case LB_GETITEMDATA:
    case CB_GETITEMDATA:
        *r = s.Valid(index) ? s.items[static_cast<size_t>(index)].data : LB_ERR;
        return true;
    case LB_SETITEMDATA:
    case CB_SETITEMDATA:
        if (!s.Valid(index)) {
            *r = LB_ERR;
        } else {
            s.items[static_cast<size_t>(index)].data = lParam;
            *r = 0;
        }
        return true;
    case LB_FINDSTRING:
    case CB_FINDSTRING:
        *r = Find(s, index, reinterpret_cast<const char*>(lParam), false);
        return true;
    case LB_FINDSTRINGEXACT:
    case CB_FINDSTRINGEXACT:
        *r = Find(s, index, reinterpret_cast<const char*>(lParam), true);
        return true;
    case LB_GETTOPINDEX:
    case CB_GETTOPINDEX:
        *r = s.top;
        return true;
    default:
        return false;
    }
}

// ---- List box ----

uint32_t StyleOf(HWND h)
{
    return static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
}

ListGeometry ListBoxGeometry(HWND h, ListState& s)
{
    uint32_t style = StyleOf(h);
    // The vertical bar stays visible only when both WS_VSCROLL and LBS_DISABLENOSCROLL are set.
    return Geometry(h, s, HeightOf(h, s), (style & WS_VSCROLL) != 0, (style & WS_HSCROLL) != 0,
                    (style & (WS_VSCROLL | LBS_DISABLENOSCROLL)) == (WS_VSCROLL | LBS_DISABLENOSCROLL));
}

void ListBoxSelect(HWND h, ListState& s, int index, bool notify)
{
    // Invalid or unchanged indices are ignored, so LBN_SELCHANGE is sent only for a real change.
    if (!s.Valid(index) || index == s.cur)
        return;
    s.cur = index;
    ListGeometry g = ListBoxGeometry(h, s);
    EnsureVisible(s, index, g.rows);
    InvalidateRect(h, nullptr, true);
    if (notify && (StyleOf(h) & LBS_NOTIFY))
        NotifyCommand(h, LBN_SELCHANGE);
}

LRESULT ListBoxProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    ListState& s = ControlData<ListState>(h);
    uint32_t style = StyleOf(h);
    LRESULT r = 0;
    // Shared item messages come first. The ones that change what is shown repaint the box.
    if (ItemMessage(s, msg, wParam, lParam, (style & LBS_SORT) != 0, &r)) {
        if (msg == LB_ADDSTRING || msg == LB_INSERTSTRING || msg == LB_DELETESTRING || msg == LB_RESETCONTENT ||
            msg == LB_SETITEMDATA)
            InvalidateRect(h, nullptr, true);
        return r;
    }
    auto index = static_cast<intptr_t>(wParam);
    switch (msg) {
    case WM_ERASEBKGND:
        // No erase needed: WM_PAINT fills the item area itself.
        return 1;
    case WM_GETDLGCODE:
        // Arrow keys and characters come to the list instead of going to dialog navigation.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
    case WM_SIZE:
    case WM_ENABLE: {
        // Default handling runs first, so the repaint sees the new font, size or enabled state.
        LRESULT d = DefWindowProc(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, true);
        return d;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, true);
        if (style & LBS_NOTIFY)
            NotifyCommand(h, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case LB_SETCURSEL: {
        // -1 clears the selection but still returns LB_ERR, and no notification is sent.
        if (index == -1 || !s.Valid(index)) {
            s.cur = -1;
            InvalidateRect(h, nullptr, true);
            return LB_ERR;
        }
        s.cur = static_cast<int>(index);
        EnsureVisible(s, s.cur, ListBoxGeometry(h, s).rows);
        InvalidateRect(h, nullptr, true);
        return s.cur;
    }
    case LB_SELECTSTRING: {
        int i = Find(s, index, reinterpret_cast<const char*>(lParam), false);
        if (i != LB_ERR)
            ListBoxProc(h, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return i;
    }
    case LB_SETTOPINDEX:
        // Index 0 is accepted on an empty list, so scrolling to the top always succeeds.
        if (!s.Valid(index) && !(index == 0 && s.items.empty()))
            return LB_ERR;
        s.top = static_cast<int>(index);
        ListBoxGeometry(h, s);  // clamps so the last page stays full
        InvalidateRect(h, nullptr, true);
        return LB_OKAY;
    case LB_SETTABSTOPS: {
        // Dialog units at the fixed base width: four of them are one average character.
        s.tabStops.clear();
        const auto* stops = reinterpret_cast<const int*>(lParam);
        int count = static_cast<int>(wParam);
        // A single positive stop repeats at that spacing up to 4096 pixels. If it converts to 32
        // pixels, the stops fall at 32, 64, and so on up to 4064.
        if (count == 1 && stops && stops[0] > 0) {
            for (int x = DialogUnitsToPixelsX(stops[0]); x < 4096; x += DialogUnitsToPixelsX(stops[0]))
                s.tabStops.push_back(x);
        } else {
            for (int i = 0; i < count && stops; ++i)
                s.tabStops.push_back(DialogUnitsToPixelsX(stops[i]));
        }
        // Kept ascending, so stops given out of order still lay out left to right.
        std::sort(s.tabStops.begin(), s.tabStops.end());
        InvalidateRect(h, nullptr, true);
        return 1;
    }
    case LB_GETHORIZONTALEXTENT:
        return s.hExtent;
    case LB_SETHORIZONTALEXTENT:
        s.hExtent = static_cast<int>(wParam);
        InvalidateRect(h, nullptr, true);
        return 0;
    case LB_SETITEMHEIGHT:
        // Heights outside 1 to 255 are refused, and the old height stays.
        if (lParam <= 0 || lParam > 255)
            return LB_ERR;
        s.itemHeight = static_cast<int>(lParam);
        InvalidateRect(h, nullptr, true);
        return LB_OKAY;
    case LB_GETITEMHEIGHT:
        return HeightOf(h, s);
    case LB_GETITEMRECT: {
        if (!s.Valid(index) || !lParam)
            return LB_ERR;
        ListGeometry g = ListBoxGeometry(h, s);
        int ih = HeightOf(h, s);
        // The rectangle is not clipped: an item above top gives a y above the area.
        int y = g.area.top + (static_cast<int>(index) - s.top) * ih;
        *reinterpret_cast<RECT*>(lParam) = RECT{g.area.left, y, g.area.right, y + ih};
        return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
        ListGeometry g = ListBoxGeometry(h, s);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // The index is clamped into range. The high word is 1 when the point lies outside the item
        // area or the list is empty, so a point below the area returns the last index with 1.
        bool outside = x < g.area.left || x >= g.area.right || y < g.area.top || y >= g.area.bottom;
        int i = s.top + (y - g.area.top) / HeightOf(h, s);
        i = std::clamp(i, 0, std::max(0, s.Count() - 1));
        outside = outside || !s.Valid(i);
        return MAKELPARAM(i, outside ? 1 : 0);
    }
    case WM_KEYDOWN: {
        if (s.items.empty())
            return 0;
        int rows = ListBoxGeometry(h, s).rows;
        int to = s.cur;
        switch (wParam) {
        case VK_UP:
            // Up with no selection goes to the first item.
            to = s.cur < 0 ? 0 : s.cur - 1;
            break;
        case VK_DOWN:
            to = s.cur + 1;
            break;
        case VK_PRIOR:
            // Page keys move one row less than a page, so one row stays in view. With 5 rows, Page
            // Up from item 10 goes to 6.
            to = s.cur - rows + 1;
            break;
        case VK_NEXT:
            to = s.cur + rows - 1;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = s.Count() - 1;
            break;
        default:
            return 0;
        }
        // Clamping turns moves past either end into the first or last item.
        ListBoxSelect(h, s, std::clamp(to, 0, s.Count() - 1), true);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(h);
        ListGeometry g = ListBoxGeometry(h, s);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A press on a scroll bar captures the mouse, so a drag keeps tracking outside the window.
        // top follows the bar only when Press reports a change.
        if (g.showV && s.vbar.HitTest(g.vbar, pt) != ScrollBar::Part::None) {
            if (s.vbar.Press(g.vbar, pt))
                s.top = s.vbar.pos;
            SetCapture(h);
            InvalidateRect(h, nullptr, true);
            return 0;
        }
        if (g.showH && s.hbar.HitTest(g.hbar, pt) != ScrollBar::Part::None) {
            if (s.hbar.Press(g.hbar, pt))
                s.hScroll = s.hbar.pos;
            SetCapture(h);
            InvalidateRect(h, nullptr, true);
            return 0;
        }
        // Presses outside the item area, such as the corner between the bars, do nothing.
        if (pt.y < g.area.top || pt.y >= g.area.bottom)
            return 0;
        int i = s.top + (pt.y - g.area.top) / HeightOf(h, s);
        if (!s.Valid(i))
            return 0;
        ListBoxSelect(h, s, i, true);
        // A double click selects first and then sends LBN_DBLCLK.
        if (msg == WM_LBUTTONDBLCLK && (style & LBS_NOTIFY))
            NotifyCommand(h, LBN_DBLCLK);
        return 0;
    }
    case WM_MOUSEMOVE: {
        ListGeometry g = ListBoxGeometry(h, s);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // Only the bar that started a drag follows the mouse.
        if (s.vbar.dragging && s.vbar.Drag(g.vbar, pt)) {
            s.top = s.vbar.pos;
            InvalidateRect(h, nullptr, true);
        } else if (s.hbar.dragging && s.hbar.Drag(g.hbar, pt)) {
            s.hScroll = s.hbar.pos;
            InvalidateRect(h, nullptr, true);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // Release or a lost capture ends any drag on either bar.
        s.vbar.dragging = s.hbar.dragging = false;
        if (msg == WM_LBUTTONUP && GetCapture() == h)
            ReleaseCapture();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        // Selected so that FontHeight in PaintItems measures the control's own font.
        HGDIOBJ old = SelectObject(dc, ControlFont(h));
        ListGeometry g = ListBoxGeometry(h, s);
        PaintItems(h, dc, s, g, HeightOf(h, s), GetFocus() == h, (style & LBS_USETABSTOPS) != 0,
                   (style & WS_DISABLED) != 0);
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

// ---- Combo box ----

constexpr int kFieldBorder = 3;

struct ComboState : ListState {
    int fieldHeight = 0;  // of the field's item; 0: from the font
    int dropHeight = 0;   // of the list, from the template's height
    // Smallest width of the drop list. The field's width is used when it is larger.
    int droppedWidth = 0;
    bool dropped = false;
    // The drop-list popup, created on the first open and destroyed with the combo.
    HWND list = nullptr;
};

int FieldItemHeight(HWND h, const ComboState& s)
{
    if (s.fieldHeight > 0)
        return s.fieldHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, ControlFont(h));
    // Unlike list rows, the field's item is two pixels taller than the font.
    int fh = FontHeight(dc) + 2;
    SelectObject(dc, old);
    DeleteDC(dc);
    return fh;
}

void FitField(HWND h, ComboState& s)
{
    RECT r;
    GetWindowRect(h, &r);
    // A font 13 high gives an item 15 high, so the window becomes 21 high and shows the field
    // alone.
    int want = FieldItemHeight(h, s) + 2 * kFieldBorder;
    if (r.bottom - r.top != want)
        SetWindowPos(h, nullptr, 0, 0, r.right - r.left, want, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ComboState* ComboOf(HWND list)
{
    // The popup keeps its combo's handle in GWL_USERDATA. The state is looked up only while that
    // window still exists.
    auto combo = reinterpret_cast<HWND>(static_cast<intptr_t>(GetWindowLong(list, GWL_USERDATA)));
    if (!combo || !IsWindow(combo))
        return nullptr;
    return ControlDataIfAny<ComboState>(combo);
}

HWND ComboHandleOf(HWND list)
{
    return reinterpret_cast<HWND>(static_cast<intptr_t>(GetWindowLong(list, GWL_USERDATA)));
}

ListGeometry DropGeometry(HWND list, ComboState& s)
{
    // Rows are measured with the combo's font. The popup shows a vertical bar only when the items
    // overflow, and never a horizontal one.
    return Geometry(list, s, HeightOf(ComboHandleOf(list), s), true, false, false);
}

void Close(HWND h, ComboState& s, bool notify)
{
    // Returns early when already closed, so each open sends CBN_CLOSEUP once.
    if (!s.dropped)
        return;
    // Cleared before the capture is released, so the popup's WM_CAPTURECHANGED finds the list
    // already closed and does not close it again.
    s.dropped = false;
    if (s.list && IsWindow(s.list)) {
        if (GetCapture() == s.list)
            ReleaseCapture();
        ShowWindow(s.list, SW_HIDE);
    }
    InvalidateRect(h, nullptr, true);
    if (notify)
        NotifyCommand(h, CBN_CLOSEUP);
}

void Open(HWND h, ComboState& s)
{
    if (s.dropped)
        return;
    // The parent is told before anything is shown. Its handler may destroy the combo, hence the
    // IsWindow check.
    NotifyCommand(h, CBN_DROPDOWN);
    if (!IsWindow(h))
        return;
    if (!s.list || !IsWindow(s.list)) {
        HWND top = GetAncestor(h, GA_ROOT);
        // Owned by the top-level window. It is topmost and does not activate, so the focus stays
        // where it is.
        s.list = CreateWindowEx(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, "ComboLBox", "",
                                WS_POPUP | WS_BORDER, 0, 0, 10, 10, top, 0);
        if (!s.list)
            return;
        SetWindowLong(s.list, GWL_USERDATA, static_cast<int32_t>(reinterpret_cast<intptr_t>(h)));
    }
    RECT field;
    GetWindowRect(h, &field);
    int ih = HeightOf(h, s);
    int count = std::max(1, s.Count());
    // The list holds as many rows as the items need, up to the template's drop height, plus 2 for
    // the border. With dropHeight 100, rows 16 high and 3 items, it is 50; with 20 items, it is
    // 102.
    int height = std::min(std::max(s.dropHeight, ih), count * ih) + 2;
    int width = std::max(static_cast<int>(field.right - field.left), s.droppedWidth);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const int below = screenHeight - static_cast<int>(field.bottom);
    const int above = static_cast<int>(field.top);
    int y = field.bottom;
    // Opens above the field only when it fits there and not below.
    if (height > below && height <= above) {
        y = field.top - height;  // no room below: above the field
    } else if (height > below) {
        // Room on neither side: the larger one, in whole items, so that the list's ends and its
        // scroll arrows stay on the screen.
        const int room = std::max(below, above);
        // With 70 pixels of room and rows 16 high, 4 whole rows fit, giving a height of 66.
        height = std::max(1, (room - 2) / ih) * ih + 2;
        if (above > below)
            y = field.top - height;
    }
    SetWindowPos(s.list, HWND_TOPMOST, field.left, y, width, height, SWP_NOACTIVATE);
    s.dropped = true;
    // The popup has its final size before the geometry is taken, so the row count used to show the
    // selection is right.
    ListGeometry g = DropGeometry(s.list, s);
    EnsureVisible(s, s.cur, g.rows);
    ShowWindow(s.list, SW_SHOWNA);
    InvalidateRect(s.list, nullptr, true);
    InvalidateRect(h, nullptr, true);
    // A press anywhere else closes it.
    SetCapture(s.list);
}

void ComboSelect(HWND h, ComboState& s, int index, bool notify)
{
    // Like ListBoxSelect, but it also scrolls the open list to the new item.
    if (!s.Valid(index) || index == s.cur)
        return;
    s.cur = index;
    InvalidateRect(h, nullptr, true);
    if (s.dropped && s.list) {
        EnsureVisible(s, index, DropGeometry(s.list, s).rows);
        InvalidateRect(s.list, nullptr, true);
    }
    if (notify)
        NotifyCommand(h, CBN_SELCHANGE);
}

void PaintField(HWND h, HDC dc, ComboState& s)
{
    uint32_t style = StyleOf(h);
    RECT rc;
    GetClientRect(h, &rc);
    HGDIOBJ old = SelectObject(dc, ControlFont(h));
    HBRUSH b = ControlColours(h, dc, WM_CTLCOLORLISTBOX);
    COLORREF text = (style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    RECT frame = rc;
    // BF_ADJUST shrinks frame to the inside of the sunken edge, so the fill and the button sit
    // within it.
    DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    FillRect(dc, &frame, b);
    // The button takes the strip a vertical scroll bar would take at the right.
    RECT button = ScrollBar::Along(frame, true);
    DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH | (s.dropped ? DFCS_PUSHED : 0));
    // While the list is open, the arrow moves one pixel down and right, like a pressed button.
    int cx = (button.left + button.right) / 2 + (s.dropped ? 1 : 0);
    int cy = (button.top + button.bottom) / 2 + (s.dropped ? 1 : 0);
    // A button 16 wide gives a 4, so the triangle is 8 wide and 4 high.
    int a = std::max(2, (button.right - button.left) / 4);
    POINT tri[3] = {{cx - a, cy - a / 2}, {cx + a, cy - a / 2}, {cx, cy + a / 2}};
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    Polygon(dc, tri, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    RECT item{frame.left, frame.top, button.left, frame.bottom};
    // The highlight shows only while the field has the focus and the list is closed.
    bool focused = GetFocus() == h && !s.dropped;
    if (focused) {
        RECT hi{item.left + 1, item.top + 1, item.right - 1, item.bottom - 1};
        FillRect(dc, &hi, GetSysColorBrush(COLOR_HIGHLIGHT));
        DrawFocusRect(dc, &hi);
    }
    if (s.Valid(s.cur)) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT t{item.left + 3, item.top, item.right - 1, item.bottom};
        DrawText(dc, s.items[static_cast<size_t>(s.cur)].text, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

LRESULT ComboProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    ComboState& s = ControlData<ComboState>(h);
    uint32_t style = StyleOf(h);
    LRESULT r = 0;
    if (ItemMessage(s, msg, wParam, lParam, (style & CBS_SORT) != 0, &r)) {
        if (msg == CB_ADDSTRING || msg == CB_INSERTSTRING || msg == CB_DELETESTRING || msg == CB_RESETCONTENT) {
            InvalidateRect(h, nullptr, true);
            if (s.dropped && s.list)
                InvalidateRect(s.list, nullptr, true);
        }
        // LB_ERR from the shared code is turned into CB_ERR.
        return r == LB_ERR ? CB_ERR : r;
    }
    auto index = static_cast<intptr_t>(wParam);
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The template's height is the field and its list together.
        s.dropHeight = std::max(0, cs->cy - (FieldItemHeight(h, s) + 2 * kFieldBorder));
        FitField(h, s);
        return 0;
    }
    case WM_DESTROY:
        // The popup belongs to the combo and goes with it.
        if (s.list && IsWindow(s.list))
            DestroyWindow(s.list);
        s.list = nullptr;
        s.dropped = false;
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        // While the list is open, every key, including Return and Escape, comes here so it can
        // close the list.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (s.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFONT: {
        LRESULT d = DefWindowProc(h, msg, wParam, lParam);
        FitField(h, s);
        InvalidateRect(h, nullptr, true);
        return d;
    }
    case WM_ENABLE:
        // Disabling the combo closes its list.
        if (!wParam)
            Close(h, s, true);
        InvalidateRect(h, nullptr, true);
        return 0;
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, true);
        NotifyCommand(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus closes the list before CBN_KILLFOCUS is sent.
        Close(h, s, true);
        InvalidateRect(h, nullptr, true);
        NotifyCommand(h, CBN_KILLFOCUS);
        return 0;
    case CB_SETCURSEL:
        if (index == -1 || !s.Valid(index)) {
            s.cur = -1;
            InvalidateRect(h, nullptr, true);
            if (s.dropped && s.list)
                InvalidateRect(s.list, nullptr, true);
            return CB_ERR;
        }
        if (index == s.cur)
            return s.cur;
        // Programmatic selection sends no CBN_SELCHANGE.
        ComboSelect(h, s, static_cast<int>(index), false);
        return s.cur;
    case CB_SELECTSTRING: {
        int i = Find(s, index, reinterpret_cast<const char*>(lParam), false);
        if (i == LB_ERR)
            return CB_ERR;
        ComboSelect(h, s, i, false);
        return i;
    }
    case CB_SETTOPINDEX:
        if (!s.Valid(index))
            return CB_ERR;
        // top is clamped the next time the popup's geometry is taken.
        s.top = static_cast<int>(index);
        if (s.list)
            InvalidateRect(s.list, nullptr, true);
        return CB_OKAY;
    case CB_SHOWDROPDOWN:
        if (wParam)
            Open(h, s);
        else
            Close(h, s, true);
        return 1;
    case CB_GETDROPPEDSTATE:
        return s.dropped ? 1 : 0;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam)
            return CB_ERR;
        RECT field;
        GetWindowRect(h, &field);
        // Before opening: from the field's top-left, as wide as the field or the dropped width,
        // down to the field's bottom plus the drop height. While open, it is the popup's actual
        // rectangle.
        RECT out{field.left, field.top, field.left + std::max(static_cast<int>(field.right - field.left), s.droppedWidth),
                 field.bottom + s.dropHeight};
        if (s.dropped && s.list)
            GetWindowRect(s.list, &out);
        *reinterpret_cast<RECT*>(lParam) = out;
        return 1;
    }
    case CB_SETDROPPEDWIDTH:
        s.droppedWidth = static_cast<int>(wParam);
        return s.droppedWidth;
    case CB_GETDROPPEDWIDTH: {
        RECT field;
        GetWindowRect(h, &field);
        return std::max(static_cast<int>(field.right - field.left), s.droppedWidth);
    }
    case CB_SETITEMHEIGHT:
        if (lParam <= 0 || lParam > 255)
            return CB_ERR;
        // Index -1 sets the field's height and resizes the window. Any other index sets the height
        // of every list row.
        if (index == -1) {
            s.fieldHeight = static_cast<int>(lParam);
            FitField(h, s);
        } else {
            s.itemHeight = static_cast<int>(lParam);
        }
        InvalidateRect(h, nullptr, true);
        return CB_OKAY;
    case CB_GETITEMHEIGHT:
        return index == -1 ? FieldItemHeight(h, s) : HeightOf(h, s);
    case WM_KEYDOWN: {
        // F4 toggles the list, and this works even when the list is empty.
        if (wParam == VK_F4) {
            if (s.dropped)
                Close(h, s, true);
            else
                Open(h, s);
            return 0;
        }
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE) && s.dropped) {
            Close(h, s, true);
            return 0;
        }
        if (s.items.empty())
            return 0;
        int to = s.cur;
        // The combo has no page keys. Home and End jump to the ends.
        if (wParam == VK_UP)
            to = s.cur < 0 ? 0 : s.cur - 1;
        else if (wParam == VK_DOWN)
            to = s.cur + 1;
        else if (wParam == VK_HOME)
            to = 0;
        else if (wParam == VK_END)
            to = s.Count() - 1;
        else
            return 0;
        ComboSelect(h, s, std::clamp(to, 0, s.Count() - 1), true);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Takes the focus first. A press on the field then toggles the list.
        SetFocus(h);
        if (s.dropped)
            Close(h, s, true);
        else
            Open(h, s);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        PaintField(h, dc, s);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

LRESULT DropListProc(HWND list, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    HWND combo = ComboHandleOf(list);
    // All state belongs to the combo. Without a live combo, the popup acts as a plain window.
    ComboState* s = ComboOf(list);
    if (!s)
        return DefWindowProc(list, msg, wParam, lParam);
    switch (msg) {
    case WM_MOUSEACTIVATE:
        // Clicks never activate the popup, so the page keeps its focus.
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT rc;
        GetClientRect(list, &rc);
        // With the capture set by Open, presses anywhere outside the popup arrive here and close
        // it.
        if (pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom) {
            Close(combo, *s, true);
            return 0;
        }
        ListGeometry g = DropGeometry(list, *s);
        // A press on an item does nothing yet. The item is chosen on release.
        if (g.showV && s->vbar.HitTest(g.vbar, pt) != ScrollBar::Part::None) {
            if (s->vbar.Press(g.vbar, pt))
                s->top = s->vbar.pos;
            InvalidateRect(list, nullptr, true);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ListGeometry g = DropGeometry(list, *s);
        if (s->vbar.dragging && s->vbar.Drag(g.vbar, pt)) {
            s->top = s->vbar.pos;
            InvalidateRect(list, nullptr, true);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // The release that ends a scroll-bar drag never chooses an item.
        bool wasDragging = s->vbar.dragging;
        s->vbar.dragging = false;
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ListGeometry g = DropGeometry(list, *s);
        if (wasDragging || pt.x < g.area.left || pt.x >= g.area.right || pt.y < g.area.top || pt.y >= g.area.bottom)
            return 0;  // a release outside the items (on the field that opened it) keeps it open
        int i = s->top + (pt.y - g.area.top) / HeightOf(combo, *s);
        if (!s->Valid(i))
            return 0;
        bool changed = i != s->cur;
        s->cur = i;
        // The list closes before CBN_SELCHANGE, so the parent sees CBN_CLOSEUP first. The closeup
        // handler may destroy the combo, hence the IsWindow check.
        Close(combo, *s, true);
        if (changed && IsWindow(combo))
            NotifyCommand(combo, CBN_SELCHANGE);
        return 0;
    }
    case WM_CAPTURECHANGED:
        // lParam is the window taking the capture. Losing it to any other window closes the list.
        if (s->dropped && reinterpret_cast<HWND>(lParam) != list)
            Close(combo, *s, true);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(list, &ps);
        HGDIOBJ old = SelectObject(dc, ControlFont(combo));
        ListGeometry g = DropGeometry(list, *s);
        // Painted with the combo's colours and font, with no focus rectangle and no tab stops.
        PaintItems(combo, dc, *s, g, HeightOf(combo, *s), false, false, false);
        SelectObject(dc, old);
        EndPaint(list, &ps);
        return 0;
    }
    default:
        return DefWindowProc(list, msg, wParam, lParam);
    }
}

bool RegisterLists()
{
    WNDCLASS wc;
    // CS_DBLCLKS makes double clicks arrive as WM_LBUTTONDBLCLK. The same structure is reused, and
    // only the procedure and name change.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &ListBoxProc;
    wc.lpszClassName = "ListBox";
    RegisterClass(wc);
    wc.lpfnWndProc = &ComboProc;
    wc.lpszClassName = "ComboBox";
    RegisterClass(wc);
    wc.lpfnWndProc = &DropListProc;
    wc.lpszClassName = "ComboLBox";
    RegisterClass(wc);
    return true;
}

// Runs during this file's static initialisation, so the classes are registered without any
// explicit call.
[[maybe_unused]] const bool s_registered = RegisterLists();

}  // namespace
