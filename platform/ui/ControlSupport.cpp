/*
 * Gives the standard controls their shared helpers: font, colour and notification calls routed
 * through the parent, tab-stop text, a scroll bar painted inside the control's own client area,
 * and UTF-8 stepping. ThumbRect is the one piece of geometry that Paint, HitTest, Press and Drag
 * all recompute from the bar's rectangle, so the thumb drawn is the thumb hit and dragged.
 */
#include "platform/ui/ControlSupport.h"

#include <algorithm>

namespace plat {

HFONT ControlFont(HWND h)
{
    auto f = reinterpret_cast<HFONT>(SendMessage(h, WM_GETFONT, 0, 0));
    return f ? f : GetStockObject(DEFAULT_GUI_FONT);
}

HBRUSH ControlColours(HWND h, HDC dc, uint32_t ctlColorMsg)
{
    HWND parent = GetParent(h);
    auto b = parent ? reinterpret_cast<HBRUSH>(
                          SendMessage(parent, ctlColorMsg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)))
                    : nullptr;
    // Reached when there is no parent or the parent answers null; DefWindowProc then supplies the
    // default brush for that message kind.
    if (!b)
        b = reinterpret_cast<HBRUSH>(
            DefWindowProc(h, ctlColorMsg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
    return b;
}

void NotifyCommand(HWND h, uint32_t code)
{
    // MAKEWPARAM puts the id in the low word and the code in the high word; a control with no
    // parent sends nothing.
    if (HWND parent = GetParent(h))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(GetDlgCtrlID(h)), code),
                    reinterpret_cast<LPARAM>(h));
}

LRESULT NotifyRecord(HWND h, NMHDR* nm, uint32_t code)
{
    // The header is filled before sending so the parent can tell the sender apart; without a
    // parent the result is 0.
    nm->hwndFrom = h;
    nm->idFrom = static_cast<uintptr_t>(GetDlgCtrlID(h));
    nm->code = code;
    HWND parent = GetParent(h);
    return parent ? SendMessage(parent, WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm)) : 0;
}

int FontHeight(HDC dc)
{
    TEXTMETRIC tm;
    return GetTextMetrics(dc, &tm) ? tm.tmHeight : 16;
}

void TabbedText(HDC dc, int x, int y, const std::string& text, const std::vector<int>& stops)
{
    constexpr int kDefaultStop = 48;  // 32 dialog units at our base width of 6
    int at = x;
    size_t begin = 0;
    for (;;) {
        // Each pass draws the run up to the next tab, then jumps to the first stop strictly past
        // the pen. With x 10, stops {100, 200} and "ab\tc" where "ab" is 30 wide, the offset is
        // 30, so "c" starts at 110; a tab exactly at a stop moves on to the following one.
        size_t tab = text.find('\t', begin);
        std::string run = text.substr(begin, tab == std::string::npos ? std::string::npos : tab - begin);
        if (!run.empty()) {
            TextOut(dc, at, y, run);
            SIZE s{};
            GetTextExtentPoint32(dc, run, &s);
            at += s.cx;
        }
        if (tab == std::string::npos)
            return;
        int offset = at - x;
        int next = -1;
        for (int s : stops) {
            if (s > offset) {
                next = s;
                break;
            }
        }
        // Past the last stop, the next multiple of 48 beyond it: last 200, offset 250 gives 200 +
        // (50 / 48 + 1) * 48 = 296; with no stops and offset 0, it gives 48.
        if (next < 0) {
            int last = stops.empty() ? 0 : stops.back();
            next = last + ((offset - last) / kDefaultStop + 1) * kDefaultStop;
        }
        at = x + next;
        begin = tab + 1;
    }
}

bool ScrollBar::SetPos(int p)
{
    p = std::clamp(p, 0, MaxPos());
    if (p == pos)
        return false;
    pos = p;
    return true;
}

RECT ScrollBar::Along(const RECT& client, bool vertical)
{
    if (vertical) {
        int w = GetSystemMetrics(SM_CXVSCROLL);
        return RECT{std::max(client.left, client.right - w), client.top, client.right, client.bottom};
    }
    int h = GetSystemMetrics(SM_CYHSCROLL);
    return RECT{client.left, std::max(client.top, client.bottom - h), client.right, client.bottom};
}

namespace {

// The arrow buttons are squares at the two ends; the track lies between.
int ArrowLength(const RECT& bar, bool vertical)
{
    int thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    return std::min(thick, length / 2);
}

void Arrow(HDC dc, RECT r, bool vertical, bool back)
{
    DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // s, a quarter of the button's smaller side but at least 2, sizes the triangle; d flips it, so
    // back points up or left.
    int s = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
    POINT p[3];
    if (vertical) {
        int d = back ? -1 : 1;
        p[0] = POINT{cx - s, cy - d * s / 2};
        p[1] = POINT{cx + s, cy - d * s / 2};
        p[2] = POINT{cx, cy + d * s / 2};
    } else {
        int d = back ? -1 : 1;
        p[0] = POINT{cx - d * s / 2, cy - s};
        p[1] = POINT{cx - d * s / 2, cy + s};
        p[2] = POINT{cx + d * s / 2, cy};
    }
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
    Polygon(dc, p, 3);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

}  // namespace

RECT ScrollBar::ThumbRect(const RECT& bar) const
{
    int arrow = ArrowLength(bar, vertical);
    int start = (vertical ? bar.top : bar.left) + arrow;
    int end = (vertical ? bar.bottom : bar.right) - arrow;
    int track = std::max(0, end - start);
    int thick = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // long long keeps track * page from overflowing int; track 100, page 10, total 50 give len 20.
    int len = total > 0 ? static_cast<int>(static_cast<long long>(track) * page / total) : track;
    len = std::clamp(len, std::min(track, std::max(8, thick / 2)), track);
    int room = track - len;
    // The position maps linearly onto the room beside the thumb: room 80 and pos 20 of MaxPos 40
    // put the thumb 40 pixels into the track.
    int at = start + (MaxPos() > 0 ? static_cast<int>(static_cast<long long>(room) * pos / MaxPos()) : 0);
    return vertical ? RECT{bar.left, at, bar.right, at + len} : RECT{at, bar.top, at + len, bar.bottom};
}

void ScrollBar::Paint(HDC dc, const RECT& bar) const
{
    FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
    int arrow = ArrowLength(bar, vertical);
    RECT back = vertical ? RECT{bar.left, bar.top, bar.right, bar.top + arrow}
                         : RECT{bar.left, bar.top, bar.left + arrow, bar.bottom};
    RECT fwd = vertical ? RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom}
                        : RECT{bar.right - arrow, bar.top, bar.right, bar.bottom};
    Arrow(dc, back, vertical, true);
    Arrow(dc, fwd, vertical, false);
    if (Needed()) {
        RECT t = ThumbRect(bar);
        DrawFrameControl(dc, &t, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
}

ScrollBar::Part ScrollBar::HitTest(const RECT& bar, POINT pt) const
{
    if (pt.x < bar.left || pt.x >= bar.right || pt.y < bar.top || pt.y >= bar.bottom)
        return Part::None;
    int arrow = ArrowLength(bar, vertical);
    int v = vertical ? pt.y : pt.x;
    int start = vertical ? bar.top : bar.left;
    int end = vertical ? bar.bottom : bar.right;
    // Arrows are tested before the thumb. When total <= page the thumb fills the whole track, so
    // every point between the arrows is Thumb.
    if (v < start + arrow)
        return Part::LineBack;
    if (v >= end - arrow)
        return Part::LineForward;
    RECT t = ThumbRect(bar);
    int ts = vertical ? t.top : t.left;
    int te = vertical ? t.bottom : t.right;
    if (v < ts)
        return Part::PageBack;
    if (v >= te)
        return Part::PageForward;
    return Part::Thumb;
}

bool ScrollBar::Press(const RECT& bar, POINT pt)
{
    int step = std::max(1, page);
    switch (HitTest(bar, pt)) {
    case Part::LineBack:
        return SetPos(pos - 1);
    case Part::LineForward:
        return SetPos(pos + 1);
    case Part::PageBack:
        return SetPos(pos - step);
    case Part::PageForward:
        return SetPos(pos + step);
    case Part::Thumb: {
        RECT t = ThumbRect(bar);
        dragging = true;
        // Only records where inside the thumb it was grabbed; the position changes later through
        // Drag, so this returns false.
        grab = vertical ? pt.y - t.top : pt.x - t.left;
        return false;
    }
    case Part::None:
        break;
    }
    return false;
}

bool ScrollBar::Drag(const RECT& bar, POINT pt)
{
    if (!dragging)
        return false;
    int arrow = ArrowLength(bar, vertical);
    RECT t = ThumbRect(bar);
    int len = vertical ? t.bottom - t.top : t.right - t.left;
    int start = (vertical ? bar.top : bar.left) + arrow;
    int room = (vertical ? bar.bottom : bar.right) - arrow - start - len;
    if (room <= 0)
        return false;
    int at = (vertical ? pt.y : pt.x) - grab - start;
    // Pixels become a position rounded to nearest by adding room / 2: room 80, MaxPos 40 and at 41
    // give (1640 + 40) / 80 = 21; a pointer past either end yields a value SetPos clamps.
    int p = static_cast<int>((static_cast<long long>(at) * MaxPos() + room / 2) / room);
    return SetPos(p);
}

size_t NextChar(const std::string& s, size_t i)
{
    if (i >= s.size())
        return s.size();
    ++i;
    // Skips continuation bytes (10xxxxxx): in "é" (C3 A9), NextChar from 0 gives 2.
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

size_t PrevChar(const std::string& s, size_t i)
{
    if (i == 0)
        return 0;
    // An index past the end counts as the end; the loop backs up to the lead byte, so PrevChar of
    // "é" from 2 gives 0.
    i = std::min(i, s.size()) - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

std::string Utf8Of(uint32_t c)
{
    std::string out;
    // One to four bytes by range: 0xE9 gives C3 A9, and codes from 0x110000 up give an empty
    // string.
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace plat
