// Where windows are: rectangles, the frame, z-order, showing, placement and hit testing.
#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace plat {

namespace {

// Metrics in pixels; the scroll sizes are std::atomic so SystemParametersInfo can write them while
// GetSystemMetrics reads them from another thread.
constexpr int kCaption = 26;
std::atomic<int> g_scrollWidth{17};
std::atomic<int> g_scrollHeight{17};
constexpr int kThickFrame = 4;
constexpr int kDialogFrame = 3;

// Right and bottom are exclusive: {0,0,10,10} holds (9,9) but not (10,0).
bool PtIn(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Offset(RECT r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Used before the backend has started, such as by GetSystemMetrics ahead of the first top-level
// window.
SIZE Screen()
{
    if (backend::Started())
        return backend::ScreenSize();
    return SIZE{640, 480};
}

// Topmost windows first, and every owned window above its owner.
void NormaliseZOrder()
{
    auto& v = TopLevels();
    // stable_partition moves every WS_EX_TOPMOST window to the front and keeps the order inside
    // each layer.
    std::stable_partition(v.begin(), v.end(), [](Window* w) { return (w->exStyle & WS_EX_TOPMOST) != 0; });
    // Each pass lifts at most one owned window to just above its owner and starts the scan again;
    // a pass with no move ends the loop, and the pass count caps the work.
    for (size_t pass = 0; pass < v.size() * v.size() + 1; ++pass) {
        bool moved = false;
        for (size_t i = 0; i < v.size(); ++i) {
            Window* w = v[i];
            if (!w->owner)
                continue;
            auto ownerIt = std::find(v.begin(), v.end(), w->owner);
            if (ownerIt == v.end())
                continue;
            size_t oi = static_cast<size_t>(ownerIt - v.begin());
            bool sameLayer = ((w->exStyle ^ w->owner->exStyle) & WS_EX_TOPMOST) == 0;
            // Example: [Owner, X, Owned] becomes [Owned, Owner, X]. An owned window in the other
            // topmost layer from its owner is left where the partition put it.
            if (oi < i && sameLayer) {
                v.erase(v.begin() + static_cast<long>(i));
                v.insert(v.begin() + static_cast<long>(oi), w);
                moved = true;
                break;
            }
        }
        if (!moved)
            break;
    }
}

enum class ShowState { Normal, Maximized, Minimized };

// With both bits set, minimized wins.
ShowState StateOf(const Window* w)
{
    if (w->style & WS_MINIMIZE)
        return ShowState::Minimized;
    if (w->style & WS_MAXIMIZE)
        return ShowState::Maximized;
    return ShowState::Normal;
}

// The screen, or the parent's client area, grown by the frame width on every side so the side and
// bottom frame lie off the area: a thick frame on an 800x600 screen gives {-4,-4,804,604},
// matching SM_CXMAXIMIZED.
RECT MaximizedRect(const Window* w)
{
    int f = FrameWidth(w->style, w->exStyle);
    RECT area{0, 0, Screen().cx, Screen().cy};
    if (w->parent) {
        RECT c = ClientRectInWindow(w->parent);
        area = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    }
    return RECT{area.left - f, area.top - f, area.right + f, area.bottom + f};
}

void SetRect(Window* w, const RECT& r, bool redraw)
{
    // An unchanged rectangle does nothing, with no invalidation and no screen mark.
    if (r.left == w->rect.left && r.top == w->rect.top && r.right == w->rect.right && r.bottom == w->rect.bottom)
        return;
    bool sized = (r.right - r.left) != w->Width() || (r.bottom - r.top) != w->Height();
    // The old area under the window is invalidated before the rect changes, so what it uncovers
    // repaints.
    if (IsVisible(w))
        InvalidateUnder(w);
    w->rect = r;
    // Only top-level windows have surfaces, and only a size change resizes one.
    if (w->surface && sized)
        backend::ResizeSurface(w->surface.get(), w->Width(), w->Height());
    if (redraw && IsVisible(w)) {
        InvalidateFrame(w);
        InvalidateClient(w, nullptr, true, true);
    }
    MarkScreenDirty();
}

// Moves and sizes the window into a show state, with WM_WINDOWPOSCHANGED and so WM_SIZE.
void ApplyState(Window* w, ShowState state)
{
    ShowState old = StateOf(w);
    if (old == state)
        return;
    // normalRect is saved only when leaving Normal, so going from maximized to minimized keeps the
    // rectangle from before maximizing.
    if (old == ShowState::Normal)
        w->normalRect = w->rect;
    w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
    RECT target = w->normalRect;
    if (state == ShowState::Maximized) {
        w->style |= WS_MAXIMIZE;
        target = MaximizedRect(w);
    } else if (state == ShowState::Minimized) {
        w->style |= WS_MINIMIZE;
        // Lets SW_RESTORE and SW_SHOWNORMAL return to maximized from minimized.
        w->restoreToMaximized = (old == ShowState::Maximized);
        target = w->rect;  // a minimised window keeps its place and is not drawn
        // The area is invalidated while the window still counts as visible to InvalidateUnder's
        // caller path; IsVisible is false for a minimized top-level from here on.
        InvalidateUnder(w);
        MarkScreenDirty();
    }
    WINDOWPOS wp;
    wp.hwnd = w->handle;
    wp.x = target.left;
    wp.y = target.top;
    wp.cx = target.right - target.left;
    wp.cy = target.bottom - target.top;
    wp.flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
    // The rect changes before WM_WINDOWPOSCHANGED is sent, so handlers, and the WM_SIZE they give
    // rise to, see the new size.
    SetRect(w, target, true);
    CallWindow(w->handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
}

// pt is in screen coordinates. Children are tried front to back, the topmost first, and only their
// own WS_VISIBLE bit is checked; a child answering HTTRANSPARENT passes the point to the siblings
// beneath it.
Window* HitChild(Window* w, POINT pt)
{
    POINT origin = ClientOriginOnScreen(w);
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT r = Offset(c->rect, origin.x, origin.y);
        if (!PtIn(r, pt))
            continue;
        if (c->style & WS_DISABLED)
            return w;  // a disabled control is not found; the point falls to its parent
        LRESULT hit = CallWindow(c->handle, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        if (hit == HTTRANSPARENT)
            continue;
        // Descends into the hit child and returns it when none of its own children take the point.
        return HitChild(c, pt);
    }
    return w;
}

}  // namespace

// Sizes the window for maximized state without setting WS_VISIBLE.
void MaximizeHidden(Window* w)
{
    ApplyState(w, ShowState::Maximized);
}

void OnScreenResized()
{
    // Handles are collected first because handlers may destroy windows or reorder TopLevels; each
    // is looked up again before use.
    std::vector<HWND> tops;
    for (Window* t : TopLevels())
        tops.push_back(t->handle);
    const SIZE screen = Screen();
    for (HWND h : tops) {
        Window* w = FindLocal(h);
        if (!w || StateOf(w) != ShowState::Maximized)
            continue;
        const RECT target = MaximizedRect(w);
        WINDOWPOS wp;
        wp.hwnd = h;
        wp.x = target.left;
        wp.y = target.top;
        wp.cx = target.right - target.left;
        wp.cy = target.bottom - target.top;
        wp.flags = SWP_NOZORDER | SWP_NOACTIVATE;
        SetRect(w, target, true);
        CallWindow(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    }
    // WM_DISPLAYCHANGE goes to every remaining top-level only after all maximized windows have
    // been refitted, with the size read once before the loop.
    for (HWND h : tops)
        if (FindLocal(h))
            CallWindow(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(screen.cx, screen.cy));
    MarkScreenDirty();
}

int FrameWidth(uint32_t style, uint32_t exStyle)
{
    // One of thick frame, dialog frame or border, the first that applies, and then the edge styles
    // add to it: WS_THICKFRAME with WS_EX_CLIENTEDGE gives 4 + 2 = 6.
    int f = 0;
    if (style & WS_THICKFRAME)
        f = kThickFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        f = kDialogFrame;
    else if (style & WS_BORDER)
        f = 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        f += 2;
    if (exStyle & WS_EX_STATICEDGE)
        f += 1;
    return f;
}

int CaptionHeight(uint32_t style)
{
    // Every bit of WS_CAPTION must be set; a style with only some of them has no caption.
    return (style & WS_CAPTION) == WS_CAPTION ? kCaption : 0;
}

RECT ClientRectInWindow(const Window* w)
{
    int f = FrameWidth(w->style, w->exStyle);
    int cap = CaptionHeight(w->style);
    // In window coordinates: a 200x100 window with a thick frame and caption gives {4,30,196,96}.
    RECT r{f, f + cap, w->Width() - f, w->Height() - f};
    // The clamps keep a window smaller than its frame from getting an inverted client rect; its
    // client area becomes empty.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

POINT WindowOriginOnScreen(const Window* w)
{
    // A child's rect is relative to its parent's client origin, so the parents' client origins are
    // added recursively up to a top-level window, whose rect is in screen coordinates.
    POINT p{w->rect.left, w->rect.top};
    if (w->parent) {
        POINT o = ClientOriginOnScreen(w->parent);
        p.x += o.x;
        p.y += o.y;
    }
    return p;
}

POINT ClientOriginOnScreen(const Window* w)
{
    POINT p = WindowOriginOnScreen(w);
    RECT c = ClientRectInWindow(w);
    return POINT{p.x + c.left, p.y + c.top};
}

bool IsVisible(const Window* w)
{
    for (; w; w = w->parent) {
        if (!(w->style & WS_VISIBLE))
            return false;
        // Only a minimized top-level hides its tree; a minimized child still counts as visible.
        if (!w->parent && (w->style & WS_MINIMIZE))
            return false;
    }
    return true;
}

bool IsEnabledWithAncestors(const Window* w)
{
    for (; w; w = w->parent)
        if (w->style & WS_DISABLED)
            return false;
    return true;
}

Window* HitTest(POINT pt)
{
    // TopLevels runs from the topmost; the first visible top-level holding the point is searched,
    // and a disabled top-level is still returned.
    for (Window* t : TopLevels()) {
        if (IsVisible(t) && PtIn(t->rect, pt))
            return HitChild(t, pt);
    }
    return nullptr;
}

void BringToTop(Window* top)
{
    // Windows outside TopLevels, such as children, are left where they are.
    auto& v = TopLevels();
    auto it = std::find(v.begin(), v.end(), top);
    if (it == v.end())
        return;
    v.erase(it);
    v.insert(v.begin(), top);
    // Normalising may place the window behind topmost windows, or behind windows it owns.
    NormaliseZOrder();
    MarkScreenDirty();
}

void RemoveFromZOrder(Window* w)
{
    // Only removing a top-level window marks the screen; for a child the caller's invalidation
    // covers what it leaves behind.
    if (w->parent) {
        auto& sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    } else {
        auto& v = TopLevels();
        v.erase(std::remove(v.begin(), v.end(), w), v.end());
        MarkScreenDirty();
    }
}

}  // namespace plat

using namespace plat;

int GetSystemMetrics(int index)
{
    SIZE s = Screen();
    // Values come from the same constants FrameWidth and CaptionHeight use; an unknown index gives
    // 0.
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return s.cx;
    case SM_CYSCREEN:
        return s.cy;
    case SM_CYFULLSCREEN:
        return s.cy - kCaption;
    case SM_CXMAXIMIZED:
        // Screen width plus a thick frame on each side, the same width MaximizedRect gives a
        // WS_THICKFRAME window.
        return s.cx + 2 * kThickFrame;
    case SM_CYMAXIMIZED:
        return s.cy + 2 * kThickFrame;
    case SM_CXVSCROLL:
        return g_scrollWidth;
    case SM_CYHSCROLL:
        return g_scrollHeight;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return kDialogFrame;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kThickFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    default:
        return 0;
    }
}

bool SystemParametersInfo(uint32_t action, uint32_t, void* param, uint32_t winIni)
{
    // param is read as NONCLIENTMETRICS for every action, and a null param fails.
    auto* m = static_cast<NONCLIENTMETRICS*>(param);
    if (!m)
        return false;
    if (action == SPI_GETNONCLIENTMETRICS) {
        *m = NONCLIENTMETRICS{};
        m->iScrollWidth = g_scrollWidth;
        m->iScrollHeight = g_scrollHeight;
        m->iCaptionHeight = m->iCaptionWidth = kCaption;
        return true;
    }
    // Only SPI_SETNONCLIENTMETRICS is set, and only with positive scroll sizes.
    if (action != SPI_SETNONCLIENTMETRICS || m->iScrollWidth <= 0 || m->iScrollHeight <= 0)
        return false;
    g_scrollWidth = m->iScrollWidth;
    g_scrollHeight = m->iScrollHeight;
    if (winIni & SPIF_SENDCHANGE) {
        std::vector<HWND> all;
        // Every handle is collected before any message is sent, and each is looked up again around
        // WM_SETTINGCHANGE because a handler may destroy windows.
        std::function<void(Window*)> collect = [&](Window* w) {
            all.push_back(w->handle);
            for (Window* c : w->children)
                collect(c);
        };
        for (Window* t : TopLevels())
            collect(t);
        for (HWND h : all) {
            if (Window* w = FindLocal(h)) {
                CallWindow(h, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
                if ((w = FindLocal(h)) != nullptr) {
                    InvalidateFrame(w);
                    InvalidateClient(w, nullptr, true, false);
                }
            }
        }
    }
    return true;
}

uint32_t GetDoubleClickTime()
{
    return 500;
}

// Screen coordinates, frame included.
bool GetWindowRect(HWND hwnd, RECT* rect)
{
    Window* w = FindLocal(hwnd);
    if (!w || !rect)
        return false;
    POINT o = WindowOriginOnScreen(w);
    *rect = RECT{o.x, o.y, o.x + w->Width(), o.y + w->Height()};
    return true;
}

// Always starts at 0,0; only the size varies.
bool GetClientRect(HWND hwnd, RECT* rect)
{
    Window* w = FindLocal(hwnd);
    if (!w || !rect)
        return false;
    RECT c = ClientRectInWindow(w);
    *rect = RECT{0, 0, c.right - c.left, c.bottom - c.top};
    return true;
}

bool ClientToScreen(HWND hwnd, POINT* pt)
{
    Window* w = FindLocal(hwnd);
    if (!w || !pt)
        return false;
    POINT o = ClientOriginOnScreen(w);
    pt->x += o.x;
    pt->y += o.y;
    return true;
}

bool ScreenToClient(HWND hwnd, POINT* pt)
{
    Window* w = FindLocal(hwnd);
    if (!w || !pt)
        return false;
    POINT o = ClientOriginOnScreen(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return true;
}

int MapWindowPoints(HWND from, HWND to, POINT* pts, unsigned count)
{
    // A null handle stands for the screen, with origin 0,0.
    POINT a{0, 0}, b{0, 0};
    if (from && !ClientToScreen(from, &a))
        return 0;
    if (to && !ClientToScreen(to, &b))
        return 0;
    // Example: from's client origin at (100,50) and to's at (40,20) add (60,30) to each point. If
    // either lookup fails, 0 is returned and the points are left unchanged.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (unsigned i = 0; i < count; ++i) {
        pts[i].x += dx;
        pts[i].y += dy;
    }
    return static_cast<int>(MAKELPARAM(dx, dy));
}

// The inverse of ClientRectInWindow; the menu argument is ignored. The client {0,0,200,100} with a
// thick frame and caption becomes {-4,-30,204,104}.
bool AdjustWindowRectEx(RECT* rect, uint32_t style, bool, uint32_t exStyle)
{
    if (!rect)
        return false;
    int f = FrameWidth(style, exStyle);
    rect->left -= f;
    rect->right += f;
    rect->top -= f + CaptionHeight(style);
    rect->bottom += f;
    return true;
}

bool SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, uint32_t flags)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    WINDOWPOS wp;
    wp.hwnd = hwnd;
    wp.hwndInsertAfter = insertAfter;
    // SWP_NOMOVE and SWP_NOSIZE fill in the current values so WM_WINDOWPOSCHANGING sees a whole
    // target; negative sizes become 0.
    wp.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    wp.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    wp.cx = (flags & SWP_NOSIZE) ? w->Width() : std::max(cx, 0);
    wp.cy = (flags & SWP_NOSIZE) ? w->Height() : std::max(cy, 0);
    wp.flags = flags;
    CallWindow(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // The handler may have changed wp, or destroyed the window.
    if (!FindLocal(hwnd))
        return false;
    flags = wp.flags;
    RECT target{wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
    // The flags are rebuilt from the real change: a move the handler made counts as a move even
    // under SWP_NOMOVE, and a request that lands where the window is counts as none.
    if (target.left != w->rect.left || target.top != w->rect.top)
        flags &= ~SWP_NOMOVE;
    else
        flags |= SWP_NOMOVE;
    if (wp.cx != w->Width() || wp.cy != w->Height())
        flags &= ~SWP_NOSIZE;
    else
        flags |= SWP_NOSIZE;
    SetRect(w, target, !(flags & SWP_NOREDRAW));
    // normalRect follows the rect only in Normal state, so moving a maximized window keeps its
    // restore rectangle.
    if (StateOf(w) == ShowState::Normal)
        w->normalRect = w->rect;
    if (flags & SWP_FRAMECHANGED) {
        InvalidateFrame(w);
        InvalidateClient(w, nullptr, true, true);
    }

    // The position in the sibling or top-level list, taken before and after to detect a z-order
    // change.
    auto zIndex = [w] {
        const std::vector<Window*>& v = w->parent ? w->parent->children : TopLevels();
        return std::find(v.begin(), v.end(), w) - v.begin();
    };
    auto zBefore = zIndex();
    bool visibleBefore = (w->style & WS_VISIBLE) != 0;
    if (!(flags & SWP_NOZORDER)) {
        HWND after = wp.hwndInsertAfter;
        if (w->parent) {
            auto& sib = w->parent->children;
            sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
            // For a child, HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST all mean the front; an
            // insertAfter handle not among the siblings also puts it at the front.
            if (after == HWND_BOTTOM) {
                sib.push_back(w);
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                sib.insert(sib.begin(), w);
            } else {
                Window* a = FindLocal(after);
                auto it = std::find(sib.begin(), sib.end(), a);
                // Inserting after a goes just below it, since the front is the top: [A,B,C] with C
                // after A gives [A,C,B].
                sib.insert(it == sib.end() ? sib.begin() : it + 1, w);
            }
            InvalidateClient(w, nullptr, true, true);
        } else {
            auto& v = TopLevels();
            v.erase(std::remove(v.begin(), v.end(), w), v.end());
            // The topmost bit changes before insertion, so NormaliseZOrder files the window into
            // the right layer.
            if (after == HWND_TOPMOST)
                w->exStyle |= WS_EX_TOPMOST;
            else if (after == HWND_NOTOPMOST)
                w->exStyle &= ~WS_EX_TOPMOST;
            if (after == HWND_BOTTOM) {
                v.push_back(w);
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                v.insert(v.begin(), w);
            } else {
                Window* a = FindLocal(after);
                auto it = std::find(v.begin(), v.end(), a);
                v.insert(it == v.end() ? v.begin() : it + 1, w);
            }
            // Owned windows come along above their owner.
            for (Window* o : std::vector<Window*>(v)) {
                if (o->owner == w)
                    BringToTop(o);
            }
            NormaliseZOrder();
            MarkScreenDirty();
        }
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    else if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    else if (!w->parent && !(flags & SWP_NOACTIVATE) && !(flags & SWP_NOZORDER) && IsVisible(w))
        ActivateWindow(w, WA_ACTIVE);
    if (!FindLocal(hwnd))
        return true;
    // Nothing changed, nothing to hear: a handler that puts its window back where it was (the
    // frame that cannot be moved) ends here.
    if ((flags & SWP_NOMOVE) && (flags & SWP_NOSIZE) && zIndex() == zBefore && !(flags & SWP_FRAMECHANGED) &&
        ((w->style & WS_VISIBLE) != 0) == visibleBefore)
        return true;
    // WM_WINDOWPOSCHANGED carries the final rect, after SetRect and any ShowWindow handlers.
    wp.flags = flags;
    wp.x = w->rect.left;
    wp.y = w->rect.top;
    wp.cx = w->Width();
    wp.cy = w->Height();
    CallWindow(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    return true;
}

bool MoveWindow(HWND hwnd, int x, int y, int cx, int cy, bool repaint)
{
    // With repaint false the new area is not invalidated, but SetRect still invalidates the area
    // the window leaves.
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

bool BringWindowToTop(HWND hwnd)
{
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool ShowWindow(HWND hwnd, int cmd)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    // hold keeps the Window alive while handlers run, even if they destroy it.
    auto hold = Find(hwnd);
    // The return value is the visibility before the call.
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (cmd == SW_HIDE) {
        if (!wasVisible)
            return false;
        // WM_SHOWWINDOW goes out while the window is still visible, and a handler that destroys it
        // ends the call.
        CallWindow(hwnd, WM_SHOWWINDOW, 0, 0);
        if (!FindLocal(hwnd))
            return true;
        InvalidateUnder(w);
        w->style &= ~WS_VISIBLE;
        MarkScreenDirty();
        OnWindowHiddenOrDisabled(w);
        return true;
    }
    bool activate = true;
    ShowState state = StateOf(w);
    switch (cmd) {
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        // A window restores to maximized only from minimized with restoreToMaximized set; every
        // other case ends in Normal.
        state = (state == ShowState::Minimized && w->restoreToMaximized) ? ShowState::Maximized : ShowState::Normal;
        break;
    case SW_SHOWNOACTIVATE:
        state = (state == ShowState::Minimized && w->restoreToMaximized) ? ShowState::Maximized : ShowState::Normal;
        activate = false;
        break;
    case SW_SHOWMAXIMIZED:
        state = ShowState::Maximized;
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        state = ShowState::Minimized;
        activate = false;
        break;
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOW:
    default:
        break;
    }
    if (!wasVisible) {
        CallWindow(hwnd, WM_SHOWWINDOW, 1, 0);
        if (!FindLocal(hwnd))
            return false;
        // WS_VISIBLE is set before InvalidateTree, which skips windows that are not visible.
        w->style |= WS_VISIBLE;
        InvalidateTree(w);
        MarkScreenDirty();
    }
    // ApplyState does nothing when the state does not change, so SW_SHOW on a shown window only
    // activates.
    ApplyState(w, state);
    if (state == ShowState::Minimized) {
        OnWindowHiddenOrDisabled(w);
    } else if (!w->parent && activate && IsVisible(w)) {
        ActivateWindow(w, WA_ACTIVE);
    } else if (!w->parent && !activate && !wasVisible) {
        // Shown without activation: above the windows it does not belong to, focus untouched.
        BringToTop(w);
    }
    return wasVisible;
}

bool IsWindowVisible(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    // Checks only WS_VISIBLE up the ancestors, so a minimized top-level still counts as visible
    // here, unlike IsVisible; unknown or other-thread handles give false.
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE))
            return false;
    return FindLocal(hwnd) != nullptr;
}

bool IsIconic(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

bool IsZoomed(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    return w && (w->style & WS_MAXIMIZE);
}

bool GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* wp)
{
    Window* w = FindLocal(hwnd);
    if (!w || !wp)
        return false;
    ShowState s = StateOf(w);
    wp->showCmd = s == ShowState::Minimized   ? SW_SHOWMINIMIZED
                  : s == ShowState::Maximized ? SW_SHOWMAXIMIZED
                                              : SW_SHOWNORMAL;
    // WPF_RESTORETOMAXIMIZED is reported only while minimized.
    wp->flags = (s == ShowState::Minimized && w->restoreToMaximized) ? WPF_RESTORETOMAXIMIZED : 0;
    wp->ptMinPosition = w->minPos;
    wp->ptMaxPosition = w->maxPos;
    // While maximized or minimized the saved normalRect is reported, not the current rect.
    wp->rcNormalPosition = s == ShowState::Normal ? w->rect : w->normalRect;
    return true;
}

bool SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp)
{
    Window* w = FindLocal(hwnd);
    if (!w || !wp)
        return false;
    // The min and max positions are only stored, for GetWindowPlacement; nothing here places
    // windows by them.
    w->normalRect = wp->rcNormalPosition;
    w->minPos = wp->ptMinPosition;
    w->maxPos = wp->ptMaxPosition;
    w->restoreToMaximized = (wp->flags & WPF_RESTORETOMAXIMIZED) != 0;
    // Only a Normal window moves now; otherwise normalRect takes effect on the next restore.
    if (StateOf(w) == ShowState::Normal) {
        const RECT& r = wp->rcNormalPosition;
        SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!FindLocal(hwnd))
        return false;
    ShowWindow(hwnd, static_cast<int>(wp->showCmd));
    return true;
}

HWND WindowFromPoint(POINT screenPt)
{
    Window* w = HitTest(screenPt);
    return w ? w->handle : nullptr;
}
