// The window table, window classes, creation and destruction, and the window's own data.
#include <algorithm>
#include <atomic>
#include <exception>
#include <map>
#include <unordered_map>

#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/ThreadQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/backend/Backend.h"

namespace plat {

namespace {

// Owns every Window through shared_ptr; handles come from next, which only grows, so a handle is
// not handed out twice while the process runs.
struct Table {
    std::mutex mutex;
    std::unordered_map<uintptr_t, std::shared_ptr<Window>> windows;
    uintptr_t next = 0x10000;
};

Table& TheTable()
{
    static Table* table = new Table;  // outlives every static destructor that might still look
    return *table;
}

// ASCII-only lowercasing; class names are stored and looked up under lowercase keys, so "Button"
// and "BUTTON" match.
std::string Lower(const std::string& s)
{
    std::string r = s;
    for (auto& c : r)
        c = static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return r;
}

struct ClassTable {
    std::mutex mutex;
    // unique_ptr keeps each WindowClass at a fixed address while the map changes, since windows
    // hold raw pointers to their class.
    std::map<std::string, std::unique_ptr<WindowClass>> classes;
};

ClassTable& Classes()
{
    static ClassTable* t = new ClassTable;
    return *t;
}

// Set by SetCreatingObject and taken by the next CreateWindowEx on the same thread.
thread_local CWnd* t_creating = nullptr;

std::mutex g_clockMutex;
// A replacement clock for NowMs; the mutex guards replacing it against reading it.
std::function<uint32_t()> g_clock;

}  // namespace

// Returns a shared owner, so a caller holding it keeps the Window alive after RemoveWindow drops
// it from the table; a null handle gives null.
std::shared_ptr<Window> Find(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == t.windows.end() ? nullptr : it->second;
}

Window* FindLocal(HWND hwnd)
{
    auto w = Find(hwnd);
    // A window of another thread's queue counts as not found, so functions built on FindLocal
    // treat it as an invalid handle.
    if (!w || !w->queue->IsOwnerThread())
        return nullptr;
    return w.get();  // the table keeps it while it lives; the caller is on its thread
}

// Works across threads, unlike FindLocal.
std::shared_ptr<ThreadQueue> QueueOf(HWND hwnd)
{
    auto w = Find(hwnd);
    return w ? w->queue : nullptr;
}

std::vector<Window*>& TopLevels()
{
    // The front of the list is the top of the z-order.
    static auto* v = new std::vector<Window*>;
    return *v;
}

Desktop& TheDesktop()
{
    static auto* d = new Desktop;
    return *d;
}

const WindowClass* FindClass(const std::string& name)
{
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.classes.find(Lower(name));
    return it == t.classes.end() ? nullptr : it->second.get();
}

Window* NewWindow(const WindowClass* cls)
{
    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->queue = ThreadQueue::Current();
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // The handle is taken and the table entry made under one lock, so two threads cannot get the
    // same handle.
    w->handle = reinterpret_cast<HWND>(t.next++);
    t.windows[reinterpret_cast<uintptr_t>(w->handle)] = w;
    return w.get();
}

void RemoveWindow(Window* w)
{
    std::shared_ptr<Window> keep;  // freed outside the lock: the stand-in's destructor runs then
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.windows.find(reinterpret_cast<uintptr_t>(w->handle));
    if (it != t.windows.end()) {
        keep = it->second;
        t.windows.erase(it);
    }
}

void SetCreatingObject(CWnd* object)
{
    t_creating = object;
}

// Prefers the attached object; otherwise a CWnd is made once, owned by the Window in stand_in,
// with m_hWnd set, and the same one returned on later calls.
CWnd* StandInFor(Window* w)
{
    if (w->object)
        return w->object;
    if (!w->stand_in) {
        w->stand_in = std::make_unique<CWnd>();
        w->stand_in->m_hWnd = w->handle;
    }
    return w->stand_in.get();
}

uint32_t NowMs()
{
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_clock)
            return g_clock();
    }
    return GetTickCount();  // message and input times are tick counts, as on Windows
}

void SetClockForTests(std::function<uint32_t()> clock)
{
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clock = std::move(clock);
}

void Trace(const std::string& text)
{
    OutputDebugString(text + "\n");
}

LRESULT CallWindow(HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    // The shared owner keeps the Window alive while the handler runs; no thread check is made, so
    // the handler runs on the caller's thread.
    auto w = Find(hwnd);
    if (!w)
        return 0;
    // An exception from a handler is traced and the message returns 0.
    try {
        if (w->object)
            return w->object->WindowProc(msg, wParam, lParam);
        return w->cls->proc(hwnd, msg, wParam, lParam);
    } catch (const std::exception& e) {
        Trace("window message " + std::to_string(msg) + ": unhandled exception: " + e.what());
    } catch (...) {
        Trace("window message " + std::to_string(msg) + ": unhandled exception");
    }
    return 0;
}

// A null window gives null.
Window* TopLevelOf(Window* w)
{
    while (w && w->parent)
        w = w->parent;
    return w;
}

namespace {

// Order: WM_DESTROY, then the children depth first from the front of the list, then WM_NCDESTROY,
// then clearing desktop references, the z-order, the queue, the surface and the object link, and
// last the table entry.
void DestroyTree(Window* w)
{
    HWND h = w->handle;
    CallWindow(h, WM_DESTROY, 0, 0);
    // Children go after their parent's WM_DESTROY and before its WM_NCDESTROY.
    while (!w->children.empty()) {
        Window* c = w->children.front();
        if (c->destroying) {  // already on its way out further up the stack
            w->children.erase(w->children.begin());
            continue;
        }
        c->destroying = true;
        DestroyTree(c);
    }
    CallWindow(h, WM_NCDESTROY, 0, 0);
    Desktop& d = TheDesktop();
    if (d.focus == h)
        d.focus = nullptr;
    if (d.capture == h)
        d.capture = nullptr;
    if (d.active == h)
        d.active = nullptr;
    if (d.lastDownWnd == h)
        d.lastDownWnd = nullptr;
    if (d.mainWindow == h)
        d.mainWindow = nullptr;
    RemoveFromZOrder(w);
    w->queue->ForgetWindow(h);
    DestroySurfaceOf(w);
    if (w->object) {  // an object that did not detach itself at WM_NCDESTROY
        w->object->m_hWnd = nullptr;
        w->object = nullptr;
    }
    RemoveWindow(w);
}

}  // namespace

}  // namespace plat

using namespace plat;

bool RegisterClass(const WNDCLASS& wc)
{
    // A null or empty name, or no window procedure, fails.
    if (!wc.lpszClassName || !*wc.lpszClassName || !wc.lpfnWndProc)
        return false;
    ClassTable& t = Classes();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto& slot = t.classes[Lower(wc.lpszClassName)];
    if (slot)
        return false;  // as Windows: a class name is registered once
    slot = std::make_unique<WindowClass>();
    // The name keeps its original case for GetClassInfo; only the key is lowercased.
    slot->name = wc.lpszClassName;
    slot->style = wc.style;
    slot->proc = wc.lpfnWndProc;
    slot->background = wc.hbrBackground;
    return true;
}

bool GetClassInfo(const char* className, WNDCLASS* out)
{
    const WindowClass* c = className ? FindClass(className) : nullptr;
    if (!c || !out)
        return false;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->hbrBackground = c->background;
    // The pointer points into the registered class, which stays in the table.
    out->lpszClassName = c->name.c_str();
    return true;
}

HWND CreateWindowEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style, int x, int y, int cx,
                    int cy, HWND parentHwnd, intptr_t idOrMenu, void* createParams)
{
    CWnd* creating = t_creating;
    // Taken at once, so a failing creation cannot pass the object on to a later window.
    t_creating = nullptr;
    // A null or empty class name uses "AfxWnd", which must itself be registered.
    const WindowClass* cls = FindClass(className && *className ? className : "AfxWnd");
    if (!cls)
        return nullptr;
    Window* parent = nullptr;
    Window* owner = nullptr;
    if (parentHwnd) {
        Window* p = FindLocal(parentHwnd);
        if (!p)
            return nullptr;
        // Without WS_CHILD the given window becomes the owner, or rather its top-level window
        // does.
        if (style & WS_CHILD)
            parent = p;
        else
            owner = TopLevelOf(p);
    } else if (style & WS_CHILD) {
        return nullptr;  // a child needs its parent
    }
    // The first top-level window brings up the screen on this thread; without a screen there
    // is no top-level window.
    if (!parent && !backend::Start())
        return nullptr;

    Window* w = NewWindow(cls);
    HWND h = w->handle;
    auto hold = Find(h);
    // Visibility and show state are dropped here and applied at the end, after WM_CREATE has
    // succeeded.
    w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    w->exStyle = exStyle;
    if (owner && (owner->exStyle & WS_EX_TOPMOST))
        w->exStyle |= WS_EX_TOPMOST;  // owned windows stay above their owner
    // Only a child keeps the id; a top-level window gets 0.
    w->id = parent ? static_cast<int32_t>(idOrMenu) : 0;
    w->text = windowName ? windowName : "";
    w->rect = RECT{x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
    w->normalRect = w->rect;
    w->parent = parent;
    w->owner = owner;
    if (parent) {
        parent->children.push_back(w);  // the bottom of the z-order: creation order is tab order
    } else {
        if (backend::Started())
            w->surface = {backend::CreateSurface(w->Width(), w->Height()), backend::DestroySurface};
        // Inserted at the front and then normalised, so it lands above others in its layer but
        // below windows that must stay above it.
        TopLevels().insert(TopLevels().begin(), w);
        BringToTop(w);
    }
    if (creating) {
        w->object = creating;
        creating->m_hWnd = h;
        // Attached before WM_NCCREATE so the object's WindowProc receives the creation messages.
        WindowAccess::PreSubclass(creating);
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.hwndParent = parentHwnd;
    cs.id = static_cast<int32_t>(idOrMenu);
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = style;
    cs.lpszName = w->text.c_str();
    cs.lpszClass = cls->name.c_str();
    cs.dwExStyle = exStyle;
    // WM_NCCREATE returning 0 or WM_CREATE returning -1 fails creation and destroys the window.
    if (!CallWindow(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        CallWindow(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    if (!Find(h))
        return nullptr;  // destroyed by its own handler
    w->created = true;
    RECT client = ClientRectInWindow(w);
    // WM_SIZE carries the client size and WM_MOVE the rect's corner, in parent client coordinates
    // for a child.
    CallWindow(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right - client.left, client.bottom - client.top));
    CallWindow(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (!Find(h))
        return nullptr;
    if ((style & WS_MAXIMIZE) && (style & WS_VISIBLE))
        ShowWindow(h, SW_SHOWMAXIMIZED);
    else if (style & WS_MAXIMIZE)
        MaximizeHidden(w);  // as Windows does: maximized, but shown only when asked
    else if (style & WS_VISIBLE)
        ShowWindow(h, SW_SHOW);
    return h;
}

bool DestroyWindow(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return false;
    // A window already being destroyed reports success without a second teardown.
    if (w->destroying)
        return true;
    auto hold = Find(hwnd);
    w->destroying = true;
    // Windows it owns go first.
    for (bool found = true; found;) {
        found = false;
        for (Window* t : TopLevels()) {
            if (t->owner == w && !t->destroying) {
                DestroyWindow(t->handle);
                found = true;
                break;
            }
        }
    }
    // Owned windows still on their way out further up the stack lose their owner here.
    for (Window* t : TopLevels()) {
        if (t->owner == w)
            t->owner = nullptr;
    }
    // Hiding first invalidates the area under the window while the tree is whole.
    if (w->style & WS_VISIBLE)
        ShowWindow(hwnd, SW_HIDE);
    Desktop& d = TheDesktop();
    auto inTree = [&](HWND x) {
        Window* f = FindLocal(x);
        for (; f; f = f->parent)
            if (f == w)
                return true;
        return false;
    };
    // Focus and capture inside the tree go through SetFocus and ReleaseCapture before the
    // teardown.
    if (d.focus && inTree(d.focus))
        SetFocus(nullptr);
    if (d.capture && inTree(d.capture))
        ReleaseCapture();
    DestroyTree(w);
    return true;
}

bool IsWindow(HWND hwnd)
{
    return Find(hwnd) != nullptr;
}

HWND GetParent(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return nullptr;
    if (w->parent)
        return w->parent->handle;
    // A top-level window reports its owner, or null.
    return w->owner ? w->owner->handle : nullptr;
}

HWND SetParent(HWND child, HWND newParent)
{
    Window* w = FindLocal(child);
    Window* p = newParent ? FindLocal(newParent) : nullptr;
    // Only a child can move, and only to an existing parent on this thread; null as new parent is
    // refused.
    if (!w || (newParent && !p) || !w->parent || !p)
        return nullptr;  // only children move between parents
    // Refuses a new parent that is w itself or one of its descendants.
    for (Window* a = p; a; a = a->parent)
        if (a == w)
            return nullptr;
    HWND old = w->parent->handle;
    InvalidateUnder(w);
    auto& sib = w->parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    w->parent = p;
    // Placed at the front, the top of the new parent's z-order.
    p->children.insert(p->children.begin(), w);
    InvalidateTree(w);
    return old;
}

HWND GetAncestor(HWND hwnd, uint32_t flags)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent ? w->parent->handle : nullptr;
    case GA_ROOT:
        return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        // Climbs parents to the top-level window, then owners to the last one.
        Window* t = TopLevelOf(w);
        while (t->owner)
            t = t->owner;
        return t->handle;
    }
    default:
        return nullptr;
    }
}

HWND GetDesktopWindow()
{
    return nullptr;  // the desktop is not a window of ours; null means the screen everywhere
}

HWND GetWindow(HWND hwnd, uint32_t cmd)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return nullptr;
    // The first child is the front of the list, the top of the z-order.
    if (cmd == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle;
    if (cmd == GW_OWNER)
        return w->owner ? w->owner->handle : nullptr;
    const std::vector<Window*>& sib = w->parent ? w->parent->children : TopLevels();
    auto it = std::find(sib.begin(), sib.end(), w);
    if (it == sib.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return sib.front()->handle;
    case GW_HWNDLAST:
        return sib.back()->handle;
    case GW_HWNDNEXT:
        // GW_HWNDNEXT is the window below, and null at the bottom.
        return (it + 1) == sib.end() ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV:
        return it == sib.begin() ? nullptr : (*(it - 1))->handle;
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND parent)
{
    // With no parent, the topmost top-level window.
    if (!parent)
        return TopLevels().empty() ? nullptr : TopLevels().front()->handle;
    return GetWindow(parent, GW_CHILD);
}

bool IsChild(HWND parent, HWND hwnd)
{
    Window* p = FindLocal(parent);
    Window* w = FindLocal(hwnd);
    if (!p || !w)
        return false;
    // Strict descendants at any depth; a window is not its own child.
    for (w = w->parent; w; w = w->parent)
        if (w == p)
            return true;
    return false;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window* w = FindLocal(dialog);
    if (!w)
        return nullptr;
    // Direct children only, the first match from the top of the z-order.
    for (Window* c : w->children)
        if (c->id == id)
            return c->handle;
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window* w = FindLocal(hwnd);
    return w ? w->id : 0;
}

int32_t GetWindowLong(HWND hwnd, int index)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_STYLE:
        return static_cast<int32_t>(w->style);
    case GWL_EXSTYLE:
        return static_cast<int32_t>(w->exStyle);
    case GWL_ID:
        return w->id;
    case GWL_USERDATA:
        return static_cast<int32_t>(w->userData);
    default:
        return 0;
    }
}

int32_t SetWindowLong(HWND hwnd, int index, int32_t value)
{
    Window* w = FindLocal(hwnd);
    if (!w)
        return 0;
    // The old value is read first, and an unknown index returns 0 without changing anything.
    int32_t old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        // Visibility, enabling and the frame change through their own functions, as on Windows.
        const uint32_t kept = WS_VISIBLE | WS_DISABLED | WS_CHILD;
        // Example: a value with WS_VISIBLE set on a hidden window leaves it hidden. The change
        // neither repaints nor resizes.
        w->style = (w->style & kept) | (static_cast<uint32_t>(value) & ~kept);
        break;
    }
    case GWL_EXSTYLE:
        w->exStyle = static_cast<uint32_t>(value);
        break;
    case GWL_ID:
        w->id = value;
        break;
    case GWL_USERDATA:
        w->userData = value;
        break;
    default:
        return 0;
    }
    return old;
}

bool SetWindowText(HWND hwnd, const std::string& text)
{
    // Goes through WM_SETTEXT, so the window's procedure decides what is stored; a nonzero result
    // is success.
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0;
}

std::string GetWindowText(HWND hwnd)
{
    std::string text;
    // lParam points to a std::string for the procedure to fill, not to a character buffer.
    SendMessage(hwnd, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&text));
    return text;
}

bool SetDlgItemText(HWND dialog, int id, const std::string& text)
{
    HWND item = GetDlgItem(dialog, id);
    return item && SetWindowText(item, text);
}

std::string GetDlgItemText(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    // A missing item gives an empty string.
    return item ? GetWindowText(item) : std::string();
}

bool MessageBeep(uint32_t)
{
    // No sound is made, and it always reports success.
    return true;
}
