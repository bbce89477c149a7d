// The "EDIT" window class: one line or several (word-wrapped unless ES_AUTOHSCROLL), aligned
// left, centred or right inside its margins, read-only or not, with a caret that is kept in
// view. Positions are byte offsets into the UTF-8 text (what GetWindowTextLength counts), always
// on a character boundary; the text limit counts characters.
#include <algorithm>
#include <cctype>

#include "platform/ui/ControlSupport.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/Window.h"

using namespace plat;

namespace {

// The default text limit, in characters, used until EM_LIMITTEXT changes it.
constexpr size_t kDefaultLimit = 30000;

// A byte range for one shown line. A break's bytes lie between two lines, while a blank that a
// wrapped line ends on stays inside the earlier line.
struct Line {
    size_t start = 0;  // first byte
    size_t end = 0;    // one past the last byte shown (before a line break)
};

// Per-window state, reached through ControlData. anchor == caret means there is no selection.
struct EditData : ClassData {
    size_t anchor = 0;  // selection from anchor to caret
    size_t caret = 0;
    int leftMargin = 1;
    int rightMargin = 1;
    size_t limit = kDefaultLimit;
    bool modified = false;
    int firstLine = 0;  // multi-line: the first line shown
    int scrollX = 0;    // one line: pixels scrolled off to the left
    // Set by a press in the text area and cleared on release or loss of capture. While set, mouse
    // moves move only the caret, so the selection grows from the anchor.
    bool selecting = false;
    ScrollBar bar;
};

uint32_t StyleOf(HWND h)
{
    return static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
}

bool Multi(HWND h)
{
    return (StyleOf(h) & ES_MULTILINE) != 0;
}

size_t CountChars(const std::string& s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// A context with the control's font, for measuring outside painting.
class Measure {
public:
    // A memory DC with the control font selected. The destructor puts the old object back before
    // deleting the DC, and copying is deleted so the DC is deleted exactly once.
    explicit Measure(HWND h) : m_dc(CreateCompatibleDC(nullptr)) { m_old = SelectObject(m_dc, ControlFont(h)); }
    ~Measure()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    HDC dc() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

int Width(HDC dc, const std::string& text, size_t from, size_t to)
{
    // An empty or reversed range measures 0 without calling GDI.
    if (to <= from)
        return 0;
    SIZE s{};
    GetTextExtentPoint32(dc, text.substr(from, to - from), &s);
    return s.cx;
}

// The text area: the client area inside the margins, left of a scroll bar.
RECT FormatRect(HWND h, const EditData& d)
{
    RECT rc;
    GetClientRect(h, &rc);
    // Only a multi-line control keeps room for the vertical bar.
    if ((StyleOf(h) & WS_VSCROLL) && Multi(h))
        rc.right = ScrollBar::Along(rc, true).left;
    rc.left += d.leftMargin;
    // The right margin never pushes the right edge past the left, so the width is at least zero.
    rc.right = std::max(rc.left, rc.right - d.rightMargin);
    return rc;
}

// Where each line starts and ends: at line breaks ("\r\n", "\n" or "\r"), and, when the
// control wraps, at the last blank that lets the words fit (a word too long is cut).
std::vector<Line> Layout(HWND h, HDC dc, const std::string& text, int width)
{
    std::vector<Line> lines;
    uint32_t style = StyleOf(h);
    if (!(style & ES_MULTILINE)) {
        // A single-line control is one line holding the whole text, break bytes included.
        lines.push_back(Line{0, text.size()});
        return lines;
    }
    bool wrap = !(style & ES_AUTOHSCROLL);
    size_t i = 0;
    for (;;) {
        size_t brk = text.find_first_of("\r\n", i);
        size_t paraEnd = brk == std::string::npos ? text.size() : brk;
        size_t s = i;
        // Each pass cuts one shown line off the front of the paragraph until the rest fits.
        while (wrap && Width(dc, text, s, paraEnd) > width && s < paraEnd) {
            // The longest start of the paragraph that fits, cut back to a blank when there is one.
            size_t fit = NextChar(text, s);
            while (fit < paraEnd && Width(dc, text, s, NextChar(text, fit)) <= width)
                fit = NextChar(text, fit);
            size_t cut = fit;
            // Only a blank strictly inside the line is used. For "ab cd" with room for "ab c", fit
            // = 4 and the blank is at 2, so the lines are "ab " and "cd".
            size_t blank = text.rfind(' ', fit);
            if (blank != std::string::npos && blank > s && blank < fit)
                cut = blank + 1;
            lines.push_back(Line{s, cut});
            s = cut;
        }
        lines.push_back(Line{s, paraEnd});
        if (brk == std::string::npos)
            break;
        // "\r\n" is skipped as one break; a lone "\r" or "\n" is one break as well. Text that ends
        // in a break gets a final empty line.
        i = brk + ((text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// A position at the end of a wrapped line is the start of the next one, as the caret shows it.
int LineOf(const std::vector<Line>& lines, size_t pos)
{
    // Returns the last line whose start is not after pos. A position inside a break's bytes
    // therefore belongs to the line before the break; an empty list gives 0.
    for (size_t i = lines.size(); i-- > 0;)
        if (pos >= lines[i].start)
            return static_cast<int>(i);
    return 0;
}

int LineLeft(HWND h, HDC dc, const std::string& text, const Line& l, const RECT& fr, int scrollX)
{
    uint32_t align = StyleOf(h) & (ES_CENTER | ES_RIGHT);
    int w = Width(dc, text, l.start, l.end);
    if (align == ES_CENTER)
        return fr.left + (fr.right - fr.left - w) / 2;
    if (align == ES_RIGHT)
        return fr.right - w;
    return fr.left - scrollX;
}

int VisibleLines(HWND h, const EditData& d, int lineHeight)
{
    RECT fr = FormatRect(h, d);
    // Always at least one line, and the line height is at least 1 so the division is safe.
    return std::max(1, (fr.bottom - fr.top) / std::max(1, lineHeight));
}

// Moves the view so the caret shows: the line on screen, the column inside the width.
void ScrollCaret(HWND h, EditData& d)
{
    Measure m(h);
    std::string text = GetWindowText(h);
    RECT fr = FormatRect(h, d);
    auto lines = Layout(h, m.dc(), text, fr.right - fr.left);
    int line = LineOf(lines, d.caret);
    if (Multi(h)) {
        int visible = VisibleLines(h, d, FontHeight(m.dc()));
        if (line < d.firstLine)
            d.firstLine = line;
        else if (line >= d.firstLine + visible)
            d.firstLine = line - visible + 1;
    }
    // Only left-aligned text scrolls sideways. The view jumps a quarter width past the caret: for
    // w = 100, x = 130 and scrollX = 0, scrollX becomes 55.
    if ((StyleOf(h) & (ES_CENTER | ES_RIGHT)) == 0) {
        const Line& l = lines[static_cast<size_t>(line)];
        int x = Width(m.dc(), text, l.start, d.caret);
        int w = fr.right - fr.left;
        if (x - d.scrollX > w)
            d.scrollX = x - w + w / 4;
        else if (x < d.scrollX)
            d.scrollX = std::max(0, x - w / 4);
    }
    InvalidateRect(h, nullptr, true);
}

size_t Snap(const std::string& text, size_t pos)
{
    pos = std::min(pos, text.size());
    // Clamps to the text size, then steps back over continuation bytes to the start of a
    // character.
    while (pos > 0 && pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
        --pos;
    return pos;
}

size_t PosFromPoint(HWND h, EditData& d, POINT pt)
{
    Measure m(h);
    std::string text = GetWindowText(h);
    RECT fr = FormatRect(h, d);
    auto lines = Layout(h, m.dc(), text, fr.right - fr.left);
    int lh = std::max(1, FontHeight(m.dc()));
    // The row comes from the y offset plus firstLine, then is clamped so points above or below the
    // text pick the first or last line.
    int line = Multi(h) ? d.firstLine + (pt.y - fr.top) / lh : 0;
    line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
    const Line& l = lines[static_cast<size_t>(line)];
    int x = LineLeft(h, m.dc(), text, l, fr, d.scrollX);
    size_t best = l.start;
    // Finds the character boundary nearest to x, starting from the line start. On a tie the
    // earlier boundary is kept.
    int bestDist = std::abs(pt.x - x);
    for (size_t i = l.start; i < l.end;) {
        size_t n = NextChar(text, i);
        int cx = x + Width(m.dc(), text, l.start, n);
        if (std::abs(pt.x - cx) < bestDist) {
            bestDist = std::abs(pt.x - cx);
            best = n;
        }
        i = n;
    }
    return best;
}

void Changed(HWND h, EditData& d)
{
    // EN_UPDATE and then EN_CHANGE are sent only after the caret has been scrolled into view.
    d.modified = true;
    ScrollCaret(h, d);
    NotifyCommand(h, EN_UPDATE);
    NotifyCommand(h, EN_CHANGE);
}

// Replaces the selection with text, as far as the limit allows. False when nothing fitted.
bool Replace(HWND h, EditData& d, std::string insert, bool notify)
{
    std::string text = GetWindowText(h);
    size_t a = std::min(d.anchor, d.caret), b = std::max(d.anchor, d.caret);
    size_t keep = CountChars(text) - CountChars(text.substr(a, b - a));
    // room is the limit minus the characters that stay. With limit 10, 8 characters and 2 of them
    // selected, room is 4, so "abcdef" is cut to "abcd" and EN_MAXTEXT follows.
    size_t room = d.limit > keep ? d.limit - keep : 0;
    bool cut = false;
    if (CountChars(insert) > room) {
        size_t i = 0;
        for (size_t n = 0; n < room; ++n)
            i = NextChar(insert, i);
        insert.resize(i);
        cut = true;
    }
    text.replace(a, b - a, insert);
    // Calling DefWindowProc directly skips EditProc's WM_SETTEXT handling, which would reset the
    // caret, the scroll position and the modified flag.
    DefWindowProc(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    d.caret = d.anchor = a + insert.size();
    if (notify)
        Changed(h, d);
    else
        ScrollCaret(h, d);
    if (cut)
        NotifyCommand(h, EN_MAXTEXT);
    // True when anything was inserted or removed.
    return !insert.empty() || b > a;
}

void MoveCaret(HWND h, EditData& d, size_t pos)
{
    d.caret = d.anchor = pos;
    ScrollCaret(h, d);
}

void KeyDown(HWND h, EditData& d, uint32_t vk)
{
    std::string text = GetWindowText(h);
    bool hasSel = d.anchor != d.caret;
    size_t lo = std::min(d.anchor, d.caret), hi = std::max(d.anchor, d.caret);
    switch (vk) {
    case VK_LEFT:
        // With a selection, Left and Right collapse it to its near edge without moving further.
        MoveCaret(h, d, hasSel ? lo : PrevChar(text, d.caret));
        break;
    case VK_RIGHT:
        MoveCaret(h, d, hasSel ? hi : NextChar(text, d.caret));
        break;
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_DOWN: {
        Measure m(h);
        RECT fr = FormatRect(h, d);
        auto lines = Layout(h, m.dc(), text, fr.right - fr.left);
        int line = LineOf(lines, d.caret);
        const Line& l = lines[static_cast<size_t>(line)];
        if (vk == VK_HOME) {
            MoveCaret(h, d, l.start);
        } else if (vk == VK_END) {
            // Home and End work on the shown line. The end excludes the break bytes.
            MoveCaret(h, d, l.end);
        } else if (Multi(h)) {
            // Up and Down keep the nearest pixel column on the next line. They do nothing on the
            // first or last line and in a single-line control.
            int to = line + (vk == VK_UP ? -1 : 1);
            if (to < 0 || to >= static_cast<int>(lines.size()))
                break;
            int x = Width(m.dc(), text, l.start, d.caret);
            const Line& t = lines[static_cast<size_t>(to)];
            size_t best = t.start;
            for (size_t i = t.start; i < t.end;) {
                size_t n = NextChar(text, i);
                if (std::abs(Width(m.dc(), text, t.start, n) - x) < std::abs(Width(m.dc(), text, t.start, best) - x))
                    best = n;
                i = n;
            }
            MoveCaret(h, d, best);
        }
        break;
    }
    case VK_DELETE:
        if (StyleOf(h) & ES_READONLY)
            break;
        if (!hasSel) {
            if (d.caret >= text.size())
                break;
            d.anchor = d.caret;
            d.caret = NextChar(text, d.caret);
            // A forward delete at "\r" also takes a following "\n", so CRLF goes as one.
            if (text[d.anchor] == '\r' && d.caret < text.size() && text[d.caret] == '\n')
                ++d.caret;
        }
        Replace(h, d, std::string(), true);
        break;
    default:
        break;
    }
}

void Char(HWND h, EditData& d, uint32_t ch)
{
    uint32_t style = StyleOf(h);
    if (style & ES_READONLY)
        return;
    std::string text = GetWindowText(h);
    if (ch == '\b') {
        if (d.anchor == d.caret) {
            if (d.caret == 0)
                return;
            d.anchor = PrevChar(text, d.caret);
            // Backspace mirrors this: "\n" preceded by "\r" removes both bytes.
            if (text[d.anchor] == '\n' && d.anchor > 0 && text[d.anchor - 1] == '\r')
                --d.anchor;
        }
        Replace(h, d, std::string(), true);
        return;
    }
    if (ch == '\r') {
        // Enter inserts CRLF only in a multi-line control with ES_WANTRETURN; otherwise the
        // character is dropped here.
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN))
            Replace(h, d, "\r\n", true);
        return;
    }
    // Other control characters are ignored.
    if (ch < 0x20)
        return;
    if ((style & ES_NUMBER) && !(ch >= '0' && ch <= '9'))
        return;
    // ES_NUMBER accepts ASCII digits only, and the case styles fold ASCII letters only.
    if ((style & ES_UPPERCASE) && ch < 0x80)
        ch = static_cast<uint32_t>(std::toupper(static_cast<int>(ch)));
    else if ((style & ES_LOWERCASE) && ch < 0x80)
        ch = static_cast<uint32_t>(std::tolower(static_cast<int>(ch)));
    Replace(h, d, Utf8Of(ch), true);
}

void Paint(HWND h, HDC dc)
{
    EditData& d = ControlData<EditData>(h);
    uint32_t style = StyleOf(h);
    RECT rc;
    GetClientRect(h, &rc);
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(h));
    // Read-only or disabled controls ask for static colours; disabled text is drawn grey.
    bool grey = (style & (ES_READONLY | WS_DISABLED)) != 0;
    HBRUSH b = ControlColours(h, dc, grey ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    FillRect(dc, &rc, b);
    COLORREF text = (style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : GetTextColor(dc);
    std::string s = GetWindowText(h);
    if (style & ES_PASSWORD)
        s = std::string(CountChars(s), '*');
    RECT fr = FormatRect(h, d);
    auto lines = Layout(h, dc, s, fr.right - fr.left);
    int lh = std::max(1, FontHeight(dc));
    bool focused = GetFocus() == h;
    size_t lo = std::min(d.anchor, d.caret), hi = std::max(d.anchor, d.caret);
    bool showSel = lo != hi && (focused || (style & ES_NOHIDESEL)) && !(style & ES_PASSWORD);
    int saved = SaveDC(dc);
    // Clipping to the format rectangle keeps scrolled or long text out of the margins and the bar;
    // RestoreDC removes the clip.
    IntersectClipRect(dc, fr.left, fr.top, fr.right, fr.bottom);
    SetBkMode(dc, TRANSPARENT);
    int first = Multi(h) ? d.firstLine : 0;
    for (int i = first; i < static_cast<int>(lines.size()); ++i) {
        int y = fr.top + (i - first) * lh;
        if (y >= fr.bottom)
            break;
        const Line& l = lines[static_cast<size_t>(i)];
        int x = LineLeft(h, dc, s, l, fr, d.scrollX);
        SetTextColor(dc, text);
        TextOut(dc, x, y, s.substr(l.start, l.end - l.start));
        // The selected part is drawn again over the highlight, in the highlight text colour.
        if (showSel && hi > l.start && lo < l.end) {
            size_t a = std::max(lo, l.start), e = std::min(hi, l.end);
            int sx = x + Width(dc, s, l.start, a);
            int ex = x + Width(dc, s, l.start, e);
            RECT sel{sx, y, ex, y + lh};
            FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            TextOut(dc, sx, y, s.substr(a, e - a));
        }
        if (focused && i == LineOf(lines, d.caret) && !(style & ES_PASSWORD)) {
            // Clamping to l.end draws a caret that sits inside CRLF bytes at the end of its line.
            // The caret is a 1-pixel bar in the text colour.
            int cx = x + Width(dc, s, l.start, std::min(d.caret, l.end));
            RECT caret{cx, y, cx + 1, y + lh};
            HBRUSH cb = CreateSolidBrush(text);
            FillRect(dc, &caret, cb);
            DeleteObject(cb);
        }
    }
    RestoreDC(dc, saved);
    if (Multi(h) && (style & WS_VSCROLL)) {
        // The bar's range and page are taken from the layout on every paint, with the position
        // clamped to MaxPos.
        d.bar.total = static_cast<int>(lines.size());
        d.bar.page = VisibleLines(h, d, lh);
        d.bar.pos = std::min(d.firstLine, d.bar.MaxPos());
        d.bar.Paint(dc, ScrollBar::Along(rc, true));
    }
    SelectObject(dc, oldFont);
}

int LineCount(HWND h, EditData& d)
{
    Measure m(h);
    RECT fr = FormatRect(h, d);
    return static_cast<int>(Layout(h, m.dc(), GetWindowText(h), fr.right - fr.left).size());
}

LRESULT EditProc(HWND h, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    EditData& d = ControlData<EditData>(h);
    switch (msg) {
    case WM_CREATE:
        d.caret = d.anchor = 0;
        return 0;
    case WM_ERASEBKGND:
        // Nothing is erased; Paint fills the whole client area itself.
        return 1;
    case WM_GETDLGCODE:
        // A multi-line control asks for all keys, so Enter and Tab reach it in a dialog.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | (Multi(h) ? DLGC_WANTALLKEYS : 0);
    case WM_SETTEXT: {
        // Once the text is stored, the caret, selection, scroll position and modified flag reset.
        // Only a single-line control sends EN_CHANGE here.
        LRESULT r = DefWindowProc(h, msg, wParam, lParam);
        d.caret = d.anchor = 0;
        d.firstLine = 0;
        d.scrollX = 0;
        d.modified = false;
        InvalidateRect(h, nullptr, true);
        if (!Multi(h))
            NotifyCommand(h, EN_CHANGE);
        return r;
    }
    case WM_SETFONT:
    case WM_SIZE:
    case WM_ENABLE: {
        LRESULT r = DefWindowProc(h, msg, wParam, lParam);
        InvalidateRect(h, nullptr, true);
        return r;
    }
    case WM_SETFOCUS:
        InvalidateRect(h, nullptr, true);
        NotifyCommand(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(h, nullptr, true);
        NotifyCommand(h, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        KeyDown(h, d, static_cast<uint32_t>(wParam));
        return 0;
    case WM_CHAR:
        Char(h, d, static_cast<uint32_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(h);
        // Whoever heard EN_SETFOCUS may have moved the focus on, run a modal loop that took this
        // press's release, or closed the page: the press then selects nothing and takes no
        // capture, which no release would ever give back.
        if (!FindLocal(h) || GetFocus() != h)
            return 0;
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT rc;
        GetClientRect(h, &rc);
        RECT bar = ScrollBar::Along(rc, true);
        // A press on the bar strip moves the bar, not the caret. Capture keeps the drag going
        // outside the control.
        if (Multi(h) && (GetWindowLong(h, GWL_STYLE) & WS_VSCROLL) && pt.x >= bar.left) {
            if (d.bar.Press(bar, pt))
                d.firstLine = d.bar.pos;
            SetCapture(h);
            InvalidateRect(h, nullptr, true);
            return 0;
        }
        // The press puts the caret and anchor at the clicked position and starts a drag selection.
        MoveCaret(h, d, PosFromPoint(h, d, pt));
        d.selecting = true;
        SetCapture(h);
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // While the bar is being dragged, moves scroll the view instead of selecting.
        if (d.bar.dragging) {
            RECT rc;
            GetClientRect(h, &rc);
            if (d.bar.Drag(ScrollBar::Along(rc, true), pt)) {
                d.firstLine = d.bar.pos;
                InvalidateRect(h, nullptr, true);
            }
        } else if (d.selecting) {
            d.caret = PosFromPoint(h, d, pt);
            ScrollCaret(h, d);
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // Release and loss of capture both end selecting and dragging. Capture is released only on
        // a button release while still held, since WM_CAPTURECHANGED means it is already gone.
        d.selecting = false;
        d.bar.dragging = false;
        if (msg == WM_LBUTTONUP && GetCapture() == h)
            ReleaseCapture();
        return 0;
    case EM_GETSEL: {
        auto lo = static_cast<uint32_t>(std::min(d.anchor, d.caret));
        auto hi = static_cast<uint32_t>(std::max(d.anchor, d.caret));
        if (wParam)
            *reinterpret_cast<uint32_t*>(wParam) = lo;
        if (lParam)
            *reinterpret_cast<uint32_t*>(lParam) = hi;
        // The pointers get the full offsets, while the return value packs each offset clamped to
        // 0xFFFF: a selection from 70000 to 70010 returns 0xFFFF in both words.
        return MAKELPARAM(static_cast<int32_t>(std::min<uint32_t>(lo, 0xFFFF)),
                          static_cast<int32_t>(std::min<uint32_t>(hi, 0xFFFF)));
    }
    case EM_SETSEL: {
        std::string text = GetWindowText(h);
        auto start = static_cast<intptr_t>(wParam), end = static_cast<intptr_t>(lParam);
        // A negative start removes the selection and leaves the caret where it is. A negative end
        // means the end of the text. Both ends are clamped and snapped to character starts, and
        // the caret goes to the end.
        if (start < 0) {
            d.anchor = d.caret;  // -1 takes the selection away, the caret stays
        } else {
            size_t e = end < 0 ? text.size() : static_cast<size_t>(end);
            d.anchor = Snap(text, static_cast<size_t>(start));
            d.caret = Snap(text, e);
        }
        // A single-line control scrolls the caret into view; a multi-line one only repaints.
        if (!Multi(h))
            ScrollCaret(h, d);
        else
            InvalidateRect(h, nullptr, true);
        return 1;
    }
    case EM_SCROLLCARET:
        ScrollCaret(h, d);
        return 1;
    case EM_REPLACESEL:
        // A null lParam inserts nothing, which just deletes the selection.
        Replace(h, d, lParam ? reinterpret_cast<const char*>(lParam) : "", true);
        return 0;
    case EM_LIMITTEXT:
        // Zero sets the largest limit this control takes.
        d.limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(d.limit);
    case EM_SETREADONLY: {
        uint32_t s = static_cast<uint32_t>(GetWindowLong(h, GWL_STYLE));
        // Only the style bit changes; Char, KeyDown and Paint read the style each time.
        SetWindowLong(h, GWL_STYLE, static_cast<int32_t>(wParam ? (s | ES_READONLY) : (s & ~ES_READONLY)));
        InvalidateRect(h, nullptr, true);
        return 1;
    }
    case EM_SETMARGINS:
        if (wParam & EC_LEFTMARGIN)
            d.leftMargin = LOWORD(static_cast<uintptr_t>(lParam));
        if (wParam & EC_RIGHTMARGIN)
            d.rightMargin = HIWORD(static_cast<uintptr_t>(lParam));
        InvalidateRect(h, nullptr, true);
        return 0;
    case EM_GETMARGINS:
        return MAKELPARAM(d.leftMargin, d.rightMargin);
    case EM_GETMODIFY:
        return d.modified ? 1 : 0;
    case EM_SETMODIFY:
        d.modified = wParam != 0;
        return 0;
    case EM_GETLINECOUNT:
        // Counts shown lines at the current width, wrapping included.
        return LineCount(h, d);
    case EM_GETFIRSTVISIBLELINE:
        return Multi(h) ? d.firstLine : 0;
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR: {
        Measure m(h);
        RECT fr = FormatRect(h, d);
        auto lines = Layout(h, m.dc(), GetWindowText(h), fr.right - fr.left);
        auto arg = static_cast<intptr_t>(wParam);
        if (msg == EM_LINEFROMCHAR)
            return LineOf(lines, arg < 0 ? d.caret : static_cast<size_t>(arg));
        int line = arg < 0 ? LineOf(lines, d.caret) : static_cast<int>(arg);
        return line < static_cast<int>(lines.size()) ? static_cast<LRESULT>(lines[static_cast<size_t>(line)].start) : -1;
    }
    case EM_LINESCROLL:
        if (Multi(h)) {
            int count = LineCount(h, d);
            // Scrolls by lParam lines and ignores wParam. The first line is clamped so that the
            // last line at most reaches the top of the view.
            d.firstLine = std::clamp(d.firstLine + static_cast<int>(lParam), 0, std::max(0, count - 1));
            InvalidateRect(h, nullptr, true);
        }
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        Paint(h, dc);
        EndPaint(h, &ps);
        return 0;
    }
    default:
        return DefWindowProc(h, msg, wParam, lParam);
    }
}

bool RegisterEdit()
{
    WNDCLASS wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &EditProc;
    wc.lpszClassName = "Edit";
    // "Edit" is registered once, during static initialisation.
    RegisterClass(wc);
    return true;
}

[[maybe_unused]] const bool s_registered = RegisterEdit();

}  // namespace
