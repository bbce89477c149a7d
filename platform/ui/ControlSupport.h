#pragma once
// Inside the window layer: what the standard controls share: their font and colours, the
// notifications to their parent, their per-window state, the scroll bars they draw in their own
// client area, and UTF-8 stepping for the edit.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/WinGdi.h"
#include "platform/ui/Window.h"

namespace plat {

// The control's font (WM_SETFONT), else the default GUI font.
HFONT ControlFont(HWND h);
// Asks the parent for the control's brush and colours (a WM_CTLCOLOR... message); the default
// colours of that kind when the parent gives none.
HBRUSH ControlColours(HWND h, HDC dc, uint32_t ctlColorMsg);
// WM_COMMAND with the control's id and the code, to its parent.
void NotifyCommand(HWND h, uint32_t code);
// WM_NOTIFY with the control's id and handle filled in; the parent's answer.
LRESULT NotifyRecord(HWND h, NMHDR* nm, uint32_t code);

// The state a control class keeps per window, made on first use.
template <class T>
T& ControlData(HWND h)
{
    Window* w = FindLocal(h);
    if (!w->classData)
        w->classData = std::make_unique<T>();
    return static_cast<T&>(*w->classData);
}
template <class T>
T* ControlDataIfAny(HWND h)
{
    Window* w = FindLocal(h);
    return w ? dynamic_cast<T*>(w->classData.get()) : nullptr;
}

// Line height of the selected font (cell height).
int FontHeight(HDC dc);
// Text at (x, y) with tabs expanded to the stops (pixels from x; every 48 pixels past the last
// stop, or when there are none).
void TabbedText(HDC dc, int x, int y, const std::string& text, const std::vector<int>& stops);

// A scroll bar that a control draws along its own client area. Positions are in the control's
// units (rows for the lists, lines for the edit): pos runs from 0 to total - page.
struct ScrollBar {
    bool vertical = true;
    int total = 0;
    int page = 1;
    int pos = 0;
    // Thumb drag in progress: the offset of the grab point inside the thumb.
    bool dragging = false;
    int grab = 0;

    enum class Part { None, LineBack, PageBack, Thumb, PageForward, LineForward };

    bool Needed() const { return total > page; }
    int MaxPos() const { return total > page ? total - page : 0; }
    bool SetPos(int p);  // clamped; true when it moved
    // The bar's rectangle in a client area (right edge or bottom edge), its width the system's.
    static RECT Along(const RECT& client, bool vertical);
    void Paint(HDC dc, const RECT& bar) const;
    Part HitTest(const RECT& bar, POINT pt) const;
    RECT ThumbRect(const RECT& bar) const;
    // A press on the bar: steps by a line or a page, or starts dragging the thumb. True when
    // the position changed.
    bool Press(const RECT& bar, POINT pt);
    // The pointer moved while dragging: the position under it. True when it moved.
    bool Drag(const RECT& bar, POINT pt);
};

// UTF-8: the byte offset of the next or previous character.
size_t NextChar(const std::string& s, size_t i);
size_t PrevChar(const std::string& s, size_t i);
// UTF-8 of one character code.
std::string Utf8Of(uint32_t code);

}  // namespace plat
