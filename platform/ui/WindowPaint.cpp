// Painting: update regions, WM_PAINT, device contexts on windows, and the screen.
#include <algorithm>

#include "platform/ui/ThreadQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace plat {

namespace {

// A rectangle with zero or negative width or height counts as empty; right and bottom are
// exclusive, so {0,0,5,0} is empty and so is any inverted one.
bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Takes the larger left and top and the smaller right and bottom; a disjoint result is turned into
// {0,0,0,0}, so callers never carry inverted rectangles. Example: {0,0,10,10} and {5,5,20,20} give
// {5,5,10,10}.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (Empty(r))
        r = RECT{0, 0, 0, 0};
    return r;
}

// A bounding box, not an exact union: {0,0,2,2} and {8,8,10,10} give {0,0,10,10}, gap included. An
// empty side is ignored so that a zeroed rectangle does not stretch the box to the origin.
RECT Union(const RECT& a, const RECT& b)
{
    if (Empty(a))
        return b;
    if (Empty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RECT Offset(RECT r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The client rectangle moved to 0,0, which is the space that InvalidateRect and GetClientRect
// callers use.
RECT ClientSize(const Window* w)
{
    RECT c = ClientRectInWindow(w);
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

// The window's rectangle and its client rectangle on its top-level window's surface.
RECT WindowOnSurface(const Window* w)
{
    // Walks up to the top-level window, whose surface every descendant draws on.
    const Window* top = w;
    while (top->parent)
        top = top->parent;
    // Both origins are screen positions, so their difference places w on the top-level's surface;
    // for the top-level itself the result starts at 0,0.
    POINT o = WindowOriginOnScreen(w);
    POINT t = WindowOriginOnScreen(top);
    return RECT{o.x - t.x, o.y - t.y, o.x - t.x + w->Width(), o.y - t.y + w->Height()};
}

// The client inset, in window coordinates, is shifted by the window's place on the surface.
RECT ClientOnSurface(const Window* w)
{
    RECT wr = WindowOnSurface(w);
    RECT c = ClientRectInWindow(w);
    return Offset(c, wr.left, wr.top);
}

// What a window may draw on: its own area inside every ancestor's client area.
RECT VisibleOnSurface(const Window* w, bool client)
{
    RECT r = client ? ClientOnSurface(w) : WindowOnSurface(w);
    // Each ancestor's client rectangle, in the same surface space, trims r; a child half outside
    // its parent keeps only the inside half, and one fully outside becomes {0,0,0,0}.
    for (const Window* a = w->parent; a; a = a->parent)
        r = Intersect(r, ClientOnSurface(a));
    return r;
}

// Rectangles a DC must not draw over: visible children when drawing the client area of a
// WS_CLIPCHILDREN window, and, with WS_CLIPSIBLINGS, the siblings ahead of w in its parent's list,
// the front being the top of the z-order. Only each window's own WS_VISIBLE bit is checked, and
// each rectangle is its whole window area on the surface.
std::vector<RECT> Excluded(const Window* w, bool client)
{
    std::vector<RECT> out;
    if (client && (w->style & WS_CLIPCHILDREN)) {
        for (const Window* c : w->children)
            if (c->style & WS_VISIBLE)
                out.push_back(WindowOnSurface(c));
    }
    if (w->parent && (w->style & WS_CLIPSIBLINGS)) {
        for (const Window* s : w->parent->children) {
            if (s == w)
                break;  // only those above it
            if (s->style & WS_VISIBLE)
                out.push_back(WindowOnSurface(s));
        }
    }
    return out;
}

// Returns null when the top-level window has no surface. Drawing coordinates start at the client
// or window corner on the surface; the clip is what ancestors leave visible, narrowed by
// limitClient when one is given.
HDC MakeDC(Window* w, bool client, const RECT* limitClient)
{
    Window* top = TopLevelOf(w);
    if (!top->surface)
        return nullptr;
    RECT area = client ? ClientOnSurface(w) : WindowOnSurface(w);
    RECT clip = VisibleOnSurface(w, client);
    if (limitClient) {
        // limitClient is in client coordinates: with the client at surface (10,36), a limit of
        // {0,0,50,20} becomes {10,36,60,56}.
        RECT co = ClientOnSurface(w);
        clip = Intersect(clip, Offset(*limitClient, co.left, co.top));
    }
    // The screen is flagged as soon as a DC exists, so the next PresentIfDirty composes whatever
    // was drawn.
    MarkScreenDirty();
    return backend::CreateSurfaceDC(top->surface.get(), POINT{area.left, area.top}, clip, Excluded(w, client));
}

// A window with redrawOff set is never chosen, even with a pending update; its update area stays
// as it is.
bool NeedsPaint(const Window* w)
{
    return (w->hasUpdate || w->ncDirty) && !w->redrawOff;
}

// Depth first, the parent before its children, children taken from the back of the list (the
// bottom of the z-order) forward; a window that is not visible hides its whole subtree, and only
// windows of queue q are returned.
Window* FindPaint(Window* w, ThreadQueue& q)
{
    if (!IsVisible(w))
        return nullptr;
    if (NeedsPaint(w) && w->queue.get() == &q)
        return w;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        if (Window* f = FindPaint(*it, q))
            return f;
    return nullptr;
}

// Set by every invalidation and cleared only when NextToPaint scans everything and finds nothing,
// so it lets idle queues skip the scan.
bool g_anyUpdate = false;

// Adds r (client coordinates) to the window's update area.
void AddUpdate(Window* w, const RECT& r, bool erase)
{
    // The update is clipped to the client area first; one lying wholly outside is dropped and
    // hasUpdate is left as it was.
    const RECT inside = Intersect(r, ClientSize(w));
    if (Empty(inside))
        return;
    // The update area is a single bounding box, and erase is sticky: once any invalidation asks
    // for erasing, the pending paint erases.
    w->update = w->hasUpdate ? Union(w->update, inside) : inside;
    w->hasUpdate = true;
    w->updateErase = w->updateErase || erase;
    g_anyUpdate = true;
}

// The children of w under r (w's client coordinates), and theirs under them. Through clipping
// children too: what a parent painted over, whatever lies inside it, has to paint again.
void InvalidateChildren(Window* w, const RECT& r, bool erase, bool throughClipping)
{
    for (Window* c : w->children) {
        // r and c->rect are both in w's client coordinates, since a child's rect is relative to
        // its parent's client origin.
        RECT cr = Intersect(r, c->rect);
        if (Empty(cr) || !IsVisible(c))
            continue;
        // Into the child's client coordinates.
        RECT cc = ClientRectInWindow(c);
        // Example: child rect {100,50,200,150} with client inset {3,29,...} and overlap
        // {120,60,150,80} gives {17,-19,47,1}; AddUpdate then cuts off the part above the client
        // area.
        RECT inChild = Offset(cr, -c->rect.left - cc.left, -c->rect.top - cc.top);
        // An overlap reaching any edge of the child may cover part of its frame, so the frame is
        // flagged, but only when the child has a frame or caption.
        if (cr.left <= c->rect.left || cr.top <= c->rect.top || cr.right >= c->rect.right || cr.bottom >= c->rect.bottom)
            c->ncDirty = c->ncDirty || FrameWidth(c->style, c->exStyle) > 0 || CaptionHeight(c->style) > 0;
        AddUpdate(c, inChild, erase);
        // Without throughClipping, a WS_CLIPCHILDREN child stops the descent, since its own paint
        // could not have covered its children.
        if (throughClipping || !(c->style & WS_CLIPCHILDREN))
            InvalidateChildren(c, Intersect(inChild, ClientSize(c)), erase, throughClipping);
    }
}

// Clears the whole update area and the erase request; ncDirty is left alone.
void Validate(Window* w)
{
    w->hasUpdate = false;
    w->updateErase = false;
    w->update = RECT{};
}

}  // namespace

// Only a flag; hidden windows are ignored here, and ShowWindow invalidates the whole tree when
// they appear.
void InvalidateFrame(Window* w)
{
    if (!IsVisible(w))
        return;
    w->ncDirty = true;
    g_anyUpdate = true;
}

// Composition is deferred: only PresentIfDirty puts the surfaces on the screen.
void MarkScreenDirty()
{
    TheDesktop().screenDirty = true;
}

// A null clientRect means the whole client area. Children are reached only when the window does
// not clip them, because then its paint can cover them.
void InvalidateClient(Window* w, const RECT* clientRect, bool erase, bool withChildren)
{
    if (!IsVisible(w))
        return;
    RECT all = ClientSize(w);
    RECT r = clientRect ? Intersect(*clientRect, all) : all;
    AddUpdate(w, r, erase);
    if (withChildren && !(w->style & WS_CLIPCHILDREN))
        InvalidateChildren(w, r, erase, false);
}

// Frame and whole client area, erased, for w and every child with WS_VISIBLE; InvalidateFrame and
// InvalidateClient skip any window whose ancestors are hidden.
void InvalidateTree(Window* w)
{
    InvalidateFrame(w);
    InvalidateClient(w, nullptr, true, false);
    for (Window* c : w->children)
        if (c->style & WS_VISIBLE)
            InvalidateTree(c);
}

// w->rect is in the parent's client coordinates, so it is passed unchanged; the parent's
// InvalidateClient also reaches the parent's other children under that area when the parent does
// not clip children. A top-level window only marks the screen, and recomposing shows what lay
// behind it.
void InvalidateUnder(Window* w)
{
    if (w->parent) {
        InvalidateClient(w->parent, &w->rect, true, true);
        // Siblings below it show again too.
    }
    MarkScreenDirty();
}

// Top-levels are scanned from the back of the list, the bottom-most first; the flag is cleared
// only when no window of this queue needs painting.
Window* NextToPaint(ThreadQueue& queue)
{
    if (!g_anyUpdate)
        return nullptr;
    for (auto it = TopLevels().rbegin(); it != TopLevels().rend(); ++it)
        if (Window* w = FindPaint(*it, queue))
            return w;
    g_anyUpdate = false;
    return nullptr;
}

// WM_PAINT is sent synchronously, and the handle is looked up again afterwards because the handler
// may destroy the window.
void PaintNow(Window* w, bool withChildren)
{
    HWND h = w->handle;
    if (IsVisible(w) && NeedsPaint(w)) {
        CallWindow(h, WM_PAINT, 0, 0);
        w = FindLocal(h);
        if (!w)
            return;
        if (w->hasUpdate)
            Validate(w);  // a handler that did not validate gets no second call here
        // Cleared even when the handler never called BeginPaint, so the frame flag cannot keep the
        // window in NextToPaint's results.
        w->ncDirty = false;
    }
    if (!withChildren)
        return;
    // Children are taken as handles first so that a paint handler that destroys or reorders
    // windows does not disturb the loop; each is looked up again before painting.
    std::vector<HWND> kids;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
        kids.push_back((*it)->handle);
    for (HWND k : kids)
        if (Window* c = FindLocal(k))
            PaintNow(c, true);
}

void PresentIfDirty()
{
    Desktop& d = TheDesktop();
    if (!d.screenDirty || !backend::Started())
        return;
    // Cleared before composing, so anything marked dirty during Present waits for the next call;
    // while the backend is not started the flag is kept.
    d.screenDirty = false;
    std::vector<backend::Layer> layers;
    // Layers go bottom-most first, the reverse of TopLevels, with the desktop background colour
    // behind them.
    for (auto it = TopLevels().rbegin(); it != TopLevels().rend(); ++it) {
        Window* t = *it;
        if (IsVisible(t) && t->surface)
            layers.push_back(backend::Layer{t->surface.get(), t->rect});
    }
    backend::Present(layers, GetSysColor(COLOR_BACKGROUND));
}

void DestroySurfaceOf(Window* w)
{
    w->surface.reset();
}

// The same layers, in the same order, as PresentIfDirty builds, without touching the dirty flag.
std::vector<backend::Layer> ScreenLayers()
{
    std::vector<backend::Layer> layers;
    for (auto it = TopLevels().rbegin(); it != TopLevels().rend(); ++it) {
        Window* t = *it;
        if (IsVisible(t) && t->surface)
            layers.push_back(backend::Layer{t->surface.get(), t->rect});
    }
    return layers;
}

bool SaveWindowPng(HWND hwnd, const std::string& path)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    Window* top = TopLevelOf(w);
    if (!top->surface)
        return false;
    // Writes only w's window rectangle on its top-level's surface, so whatever is drawn there,
    // siblings above it included, is in the image.
    return backend::SaveSurfacePng(top->surface.get(), WindowOnSurface(w), path);
}

bool SaveScreenPng(const std::string& path)
{
    if (!backend::Started())
        return false;
    return backend::SaveScreenPng(ScreenLayers(), GetSysColor(COLOR_BACKGROUND), path);
}

}  // namespace plat

using namespace plat;

bool InvalidateRect(HWND hwnd, const RECT* rect, bool erase)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    // rect is in client coordinates and null means the whole client area; children are included
    // unless the window has WS_CLIPCHILDREN.
    InvalidateClient(w, rect, erase, true);
    return true;
}

bool ValidateRect(HWND hwnd, const RECT*)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    Validate(w);  // the update area is one box: validating any of it validates it all
    return true;
}

bool GetUpdateRect(HWND hwnd, RECT* rect, bool)
{
    // The third argument is ignored, and the rectangle returned is the bounding box, in client
    // coordinates.
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    if (rect)
        *rect = w->hasUpdate ? w->update : RECT{};
    return w->hasUpdate;
}

bool UpdateWindow(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    // The window and everything in it are painted and shown before this returns, so that a
    // panel is on the screen even when the thread then sleeps.
    PaintNow(w, true);
    PresentIfDirty();
    return true;
}

bool RedrawWindow(HWND hwnd, const RECT* rect, uint32_t flags)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    if (flags & RDW_FRAME)
        InvalidateFrame(w);
    if (flags & RDW_INVALIDATE)
        InvalidateClient(w, rect, (flags & RDW_ERASE) != 0, (flags & RDW_ALLCHILDREN) || !(w->style & WS_CLIPCHILDREN));
    if (flags & RDW_UPDATENOW) {
        PaintNow(w, (flags & RDW_ALLCHILDREN) != 0);
        PresentIfDirty();
    }
    return true;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    Window* w = FindLocal(hwnd);
    if (!w || !ps)
        return nullptr;
    // The frame is painted first; ncDirty is cleared before WM_NCPAINT so that a nested BeginPaint
    // does not send it again.
    if (w->ncDirty) {
        w->ncDirty = false;
        CallWindow(hwnd, WM_NCPAINT, 1, 0);
        w = FindLocal(hwnd);
        if (!w)
            return nullptr;
    }
    // The update is read and then validated before the DC is made, so any invalidation from inside
    // the handler starts a new update. With only the frame dirty, rcPaint is {0,0,0,0} and the
    // DC's clip comes out empty.
    ps->rcPaint = w->hasUpdate ? w->update : RECT{};
    bool erase = w->updateErase;
    Validate(w);
    // A parent's paint never covers its children: those it draws over, painted before it (a
    // control repainted at once while its page waited for its first paint), paint again after.
    if (!(w->style & WS_CLIPCHILDREN) && !Empty(ps->rcPaint))
        InvalidateChildren(w, ps->rcPaint, true, true);
    ps->hdc = MakeDC(w, true, &ps->rcPaint);
    ps->fErase = erase;
    // A WM_ERASEBKGND handler that returns nonzero has erased, so fErase turns false; zero leaves
    // it true for the WM_PAINT handler.
    if (erase && ps->hdc)
        ps->fErase = CallWindow(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) == 0;
    return ps->hdc;
}

bool EndPaint(HWND, const PAINTSTRUCT* ps)
{
    // Marks the screen even without a DC, so what was drawn is composed at the next present.
    if (ps && ps->hdc)
        DeleteDC(ps->hdc);
    MarkScreenDirty();
    return true;
}

// The DC covers the whole visible client area, not just the update area; GetWindowDC starts at the
// window corner and includes the frame.
HDC GetDC(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    return w ? MakeDC(w, true, nullptr) : nullptr;
}

HDC GetWindowDC(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    return w ? MakeDC(w, false, nullptr) : nullptr;
}

int ReleaseDC(HWND, HDC hdc)
{
    // A null DC returns 0 and leaves the screen unmarked.
    if (!hdc)
        return 0;
    DeleteDC(hdc);
    MarkScreenDirty();
    return 1;
}
