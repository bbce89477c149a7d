// Who gets input: activation, focus, capture, enabling, and raw keys and pointer events turned
// into messages for a window (with the double-clicks we make ourselves).
#include <algorithm>
#include <cstdlib>

#include "platform/ui/ThreadQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace plat {

namespace {

// Set while SetFocus activates a top-level window, so that activation does not first give the
// focus to the window itself.
bool g_focusFollows = false;

bool CanActivate(const Window* t)
{
    return t && !t->parent && IsVisible(t) && !(t->style & WS_DISABLED) && !(t->exStyle & WS_EX_NOACTIVATE);
}

bool InTree(const Window* root, HWND h)
{
    for (Window* w = FindLocal(h); w; w = w->parent)
        if (w == root)
            return true;
    return false;
}

}  // namespace

void ActivateWindow(Window* top, uint32_t how)
{
    Desktop& d = TheDesktop();
    if (top && !CanActivate(top))
        return;
    HWND oldH = d.active;
    HWND newH = top ? top->handle : nullptr;
    if (top)
        BringToTop(top);
    if (oldH == newH)
        return;
    d.active = newH;
    if (top)
        top->activatedFrom = oldH;
    if (oldH && FindLocal(oldH)) {
        CallWindow(oldH, WM_NCACTIVATE, 0, 0);
        CallWindow(oldH, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(newH));
    }
    if (newH && FindLocal(newH)) {
        CallWindow(newH, WM_NCACTIVATE, 1, 0);
        CallWindow(newH, WM_ACTIVATE, MAKEWPARAM(how, 0), reinterpret_cast<LPARAM>(oldH));
    } else if (d.focus) {
        SetFocus(nullptr);
    }
}

void OnWindowHiddenOrDisabled(Window* w)
{
    Desktop& d = TheDesktop();
    if (d.focus && InTree(w, d.focus))
        SetFocus(nullptr);
    if (d.capture && InTree(w, d.capture))
        ReleaseCapture();
    if (w->parent || d.active != w->handle || (IsVisible(w) && !(w->style & WS_MINIMIZE)))
        return;
    // The active window went away: its owner takes over; else the window that was active when
    // it took over, the one that opened it (a box over a page the keypad drives through the map
    // has a disabled owner, and the keys go back to the map, not to whatever floats highest);
    // else the highest window that can.
    Window* next = nullptr;
    if (w->owner && CanActivate(w->owner))
        next = w->owner;
    size_t steps = TopLevels().size();
    for (Window* from = FindLocal(w->activatedFrom); !next && from && from != w && steps > 0; --steps) {
        if (CanActivate(from))
            next = from;
        else
            from = FindLocal(from->activatedFrom);
    }
    for (Window* t : TopLevels()) {
        if (next)
            break;
        if (t != w && CanActivate(t))
            next = t;
    }
    // Taking over again from a window that went is no new opening: the one that opened it stays
    // the one its own keys go back to.
    const HWND nextH = next ? next->handle : nullptr;
    const HWND openedFrom = next ? next->activatedFrom : nullptr;
    ActivateWindow(next, WA_ACTIVE);
    if (Window* taken = nextH ? FindLocal(nextH) : nullptr)
        taken->activatedFrom = openedFrom;
}

bool CookInput(const MSG& raw, MSG* out)
{
    Desktop& d = TheDesktop();
    *out = raw;
    if (raw.message >= WM_KEYFIRST && raw.message <= WM_KEYLAST) {
        HWND target = d.focus;
        if (!target && d.active) {
            Window* a = FindLocal(d.active);
            if (a && IsEnabledWithAncestors(a))
                target = d.active;
        }
        if (!target)
            return false;
        out->hwnd = target;
        // Repeat count 1; bit 30 the previous state and bit 31 the transition, as on Windows.
        out->lParam = (raw.message == WM_KEYUP || raw.message == WM_SYSKEYUP) ? static_cast<LPARAM>(0xC0000001u) : 1;
        return true;
    }

    d.cursor = raw.pt;
    uint32_t msg = raw.message;
    if (msg == WM_LBUTTONDOWN)
        d.buttons |= MK_LBUTTON;
    else if (msg == WM_LBUTTONUP)
        d.buttons &= ~MK_LBUTTON;
    else if (msg == WM_RBUTTONDOWN)
        d.buttons |= MK_RBUTTON;
    else if (msg == WM_RBUTTONUP)
        d.buttons &= ~MK_RBUTTON;

    Window* target = d.capture ? FindLocal(d.capture) : HitTest(raw.pt);
    if (!target || !IsEnabledWithAncestors(target))
        return false;  // a disabled window takes no input
    HWND h = target->handle;
    bool down = msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN;
    if (down && !d.capture) {
        Window* top = TopLevelOf(target);
        if (top->handle != d.active) {
            LRESULT ma = CallWindow(h, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle), MAKELPARAM(HTCLIENT, msg));
            if (!FindLocal(h))
                return false;
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT)
                ActivateWindow(top, WA_CLICKACTIVE);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT)
                return false;
            if (!FindLocal(h))
                return false;
        }
    }
    if (down) {
        bool dbl = (target->cls->style & CS_DBLCLKS) && d.lastDownWnd == h && d.lastDownMsg == msg &&
                   !d.lastDownWasDouble && raw.time - d.lastDownTime <= GetDoubleClickTime() &&
                   std::abs(raw.pt.x - d.lastDownPt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(raw.pt.y - d.lastDownPt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        d.lastDownWnd = h;
        d.lastDownMsg = msg;
        d.lastDownTime = raw.time;
        d.lastDownPt = raw.pt;
        d.lastDownWasDouble = dbl;
        if (dbl)
            msg = msg == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    }
    if (msg == WM_LBUTTONDOWN && !d.capture) {
        // Outside the client area only the close box takes a click.
        RECT client = ClientRectInWindow(target);
        POINT o = WindowOriginOnScreen(target);
        int x = raw.pt.x - o.x, y = raw.pt.y - o.y;
        bool inClient = x >= client.left && x < client.right && y >= client.top && y < client.bottom;
        if (!inClient && CallWindow(h, WM_NCHITTEST, 0, MAKELPARAM(raw.pt.x, raw.pt.y)) == HTCLOSE) {
            out->hwnd = h;
            out->message = WM_NCLBUTTONDOWN;
            out->wParam = HTCLOSE;
            out->lParam = MAKELPARAM(raw.pt.x, raw.pt.y);
            return true;
        }
    }
    POINT c = raw.pt;
    ScreenToClient(h, &c);
    out->hwnd = h;
    out->message = msg;
    out->wParam = d.buttons;
    out->lParam = MAKELPARAM(c.x, c.y);
    return true;
}

}  // namespace plat

using namespace plat;

HWND SetFocus(HWND hwnd)
{
    Desktop& d = TheDesktop();
    HWND old = d.focus;
    if (!hwnd) {
        d.focus = nullptr;
        if (old && FindLocal(old))
            CallWindow(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = FindLocal(hwnd);
    if (!w || !IsEnabledWithAncestors(w))
        return nullptr;  // a disabled window takes no focus
    Window* top = TopLevelOf(w);
    if (d.active != top->handle) {
        // Hidden windows and windows that never activate (popups) take no focus. A control of
        // a window not shown yet (a dialog in its initialisation) gets it when that activates.
        if (!CanActivate(top)) {
            if (top != w && !IsVisible(top))
                top->dialogFocus = hwnd;
            return nullptr;
        }
        g_focusFollows = true;
        ActivateWindow(top, WA_ACTIVE);
        g_focusFollows = false;
        if (!FindLocal(hwnd))
            return nullptr;
    }
    old = d.focus;
    if (old == hwnd)
        return old;
    d.focus = hwnd;
    if (old && FindLocal(old))
        CallWindow(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (d.focus == hwnd && FindLocal(hwnd))
        CallWindow(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    return TheDesktop().focus;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = TheDesktop().active;
    Window* w = hwnd ? FindLocal(hwnd) : nullptr;
    if (hwnd && !w)
        return nullptr;
    ActivateWindow(w ? TopLevelOf(w) : nullptr, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow()
{
    return TheDesktop().active;
}

bool SetForegroundWindow(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    ActivateWindow(TopLevelOf(w), WA_ACTIVE);
    return TheDesktop().active == TopLevelOf(w)->handle;
}

HWND SetCapture(HWND hwnd)
{
    Desktop& d = TheDesktop();
    HWND old = d.capture;
    if (!FindLocal(hwnd))
        return old;
    d.capture = hwnd;
    if (old && old != hwnd && FindLocal(old))
        CallWindow(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

bool ReleaseCapture()
{
    Desktop& d = TheDesktop();
    HWND old = d.capture;
    d.capture = nullptr;
    if (old && FindLocal(old))
        CallWindow(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWND GetCapture()
{
    return TheDesktop().capture;
}

bool EnableWindow(HWND hwnd, bool enable)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable)
        return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (!enable) {
        Desktop& d = TheDesktop();
        if (d.focus && InTree(w, d.focus))
            SetFocus(nullptr);
        if (d.capture && InTree(w, d.capture))
            ReleaseCapture();
    }
    CallWindow(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool IsWindowEnabled(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    return w && !(w->style & WS_DISABLED);
}

int ShowCursor(bool show)
{
    Desktop& d = TheDesktop();
    d.cursorCount += show ? 1 : -1;
    if (backend::Started())
        backend::SetCursorVisible(d.cursorCount >= 0);
    return d.cursorCount;
}

POINT GetMessagePos()
{
    return TheDesktop().cursor;
}

namespace plat {
bool FocusFollowsActivation()
{
    return !g_focusFollows;
}
}  // namespace plat
