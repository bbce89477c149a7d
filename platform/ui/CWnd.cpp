/*
 * Ties framework objects to windows of the window layer and routes every message through message
 * maps. WindowProc pushes the message on a thread-local stack so Default and ReflectLastMsg can
 * recover it during nested sends. OnWndMsg sends WM_COMMAND and WM_NOTIFY down the command paths
 * and WM_NCDESTROY to detaching, gives anything else to the first matching map entry, base maps
 * included, and otherwise hands owner-draw and control-colour messages back to the child's object.
 * The loop functions at the end pre-translate each message from its window up through its parents,
 * with the innermost modal dialog also seeing keyboard messages, before translating and
 * dispatching. The main window's handle sits in an atomic so other threads can read it.
 */
#include "platform/ui/CWnd.h"

#include <atomic>
#include <vector>

#include "platform/ui/CDC.h"
#include "platform/ui/CDataExchange.h"
#include "platform/ui/CFont.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/Window.h"

namespace {

// A copy of one message being handled, so it stays intact while nested handlers push their own.
struct CurrentMessage {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
};

// The message each nested WindowProc is handling, for Default() and the reflection of the
// framework's handlers.
thread_local std::vector<CurrentMessage> t_current;

// Pushes on construction and pops on destruction, so the stack stays balanced however WindowProc
// leaves, early return or exception.
struct CurrentScope {
    CurrentScope(uint32_t m, WPARAM w, LPARAM l) { t_current.push_back(CurrentMessage{m, w, l}); }
    ~CurrentScope() { t_current.pop_back(); }
};

// Relies on the control-colour messages forming one inclusive range, WM_CTLCOLORMSGBOX through
// WM_CTLCOLORSTATIC.
bool IsCtlColor(uint32_t m)
{
    return m >= WM_CTLCOLORMSGBOX && m <= WM_CTLCOLORSTATIC;
}

bool IsKeyboard(uint32_t m)
{
    return m >= WM_KEYFIRST && m <= WM_KEYLAST;
}

using EntryMatch = bool (*)(const plat::MessageMapEntry&, const void*);

// Walks this map, then each base map, so a derived entry shadows a base one for the same message.
// Each entries array ends with an entry whose message is 0. Returns the first hit that passes
// match (any hit when match is null), or null.
const plat::MessageMapEntry* FindEntry(const plat::MessageMap* map, uint32_t message, EntryMatch match, const void* ctx)
{
    for (; map; map = map->base ? map->base() : nullptr) {
        for (const plat::MessageMapEntry* e = map->entries; e->message != 0; ++e) {
            // A registered entry compares the value behind its pointer, and only for messages in
            // the registered range; a plain entry matches exactly, and a kAnyCtlColor entry
            // catches every control-colour message, so WM_CTLCOLORBTN finds it.
            bool hit = e->registered ? (message >= REGISTERED_MESSAGE_FIRST && *e->registered == message)
                                     : (e->message == message || (IsCtlColor(message) && e->message == plat::kAnyCtlColor));
            if (hit && (!match || match(*e, ctx)))
                return e;
        }
    }
    return nullptr;
}

// What MatchCommand compares: the command or control id and the notification code.
struct CommandKey {
    unsigned id;
    uint32_t code;
};

// Both must fit: code equal and id inside the inclusive range. An entry for 100..105 with code 0
// takes id 103 with code 0, not 106.
bool MatchCommand(const plat::MessageMapEntry& e, const void* ctx)
{
    const auto* k = static_cast<const CommandKey*>(ctx);
    return e.code == k->code && k->id >= e.idFirst && k->id <= e.idLast;
}

// Code only, ignoring ids: a reflected entry belongs to the control itself, so the id says nothing
// more.
bool MatchCode(const plat::MessageMapEntry& e, const void* ctx)
{
    return e.code == *static_cast<const uint32_t*>(ctx);
}

// Read by worker threads that route a message box to the main window.
std::atomic<HWND> g_mainWindow{nullptr};

}  // namespace

IMPLEMENT_DYNAMIC(CWnd, CObject)

const CWnd CWnd::wndTop(HWND_TOP);
// These four carry the special insert-after handles for SetWindowPos and are built through the
// private constructor.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;

CWnd::CWnd(HWND special) : m_hWnd(special) {}

CWnd::~CWnd()
{
    if (!m_hWnd)
        return;
    plat::Window* w = plat::FindLocal(m_hWnd);
    if (w && w->object == this)
        ::DestroyWindow(m_hWnd);
}

CWnd* CWnd::FromHandle(HWND hwnd)
{
    plat::Window* w = plat::FindLocal(hwnd);
    return w ? plat::StandInFor(w) : nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd)
{
    plat::Window* w = plat::FindLocal(hwnd);
    return w ? w->object : nullptr;
}

const plat::MessageMap* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}

// The root map: no base and only the terminating entry, so FindEntry stops here.
const plat::MessageMap* CWnd::GetThisMessageMap()
{
    static const plat::MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr, nullptr}};
    static const plat::MessageMap map{nullptr, entries};
    return &map;
}

// Always adds WS_CHILD and turns the rect into origin and size: {10, 20, 110, 70} gives x 10, y
// 20, cx 100, cy 50.
bool CWnd::Create(const char* className, const char* windowName, uint32_t style, const RECT& rect, CWnd* parent,
                  unsigned id, void* createParams)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, id, createParams);
}

bool CWnd::CreateEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style, int x, int y,
                    int cx, int cy, HWND parent, intptr_t idOrMenu, void* createParams)
{
    // Copies turn null names into empty strings and keep lpszName and lpszClass valid through
    // PreCreateWindow and CreateWindowEx.
    std::string cls = className ? className : "";
    std::string name = windowName ? windowName : "";
    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.hwndParent = parent;
    cs.id = static_cast<int32_t>(idOrMenu);
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.style = style;
    cs.lpszName = name.c_str();
    cs.lpszClass = cls.c_str();
    cs.dwExStyle = exStyle;
    // A refusal still runs PostNcDestroy, so an object that deletes itself there is freed even
    // though no window was made.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return false;
    }
    // Set only for the duration of CreateWindowEx and cleared whether or not creation succeeded.
    plat::SetCreatingObject(this);
    HWND h = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y, cs.cx, cs.cy,
                              cs.hwndParent, cs.id, cs.lpCreateParams);
    plat::SetCreatingObject(nullptr);
    return h != nullptr;
}

bool CWnd::PreCreateWindow(CREATESTRUCT&)
{
    return true;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

bool CWnd::DestroyWindow()
{
    return m_hWnd && ::DestroyWindow(m_hWnd);
}

// Refuses an unknown handle, a window that already has an object, and an object that already has a
// window; on success links both ways, then calls PreSubclassWindow.
bool CWnd::SubclassWindow(HWND hwnd)
{
    plat::Window* w = plat::FindLocal(hwnd);
    if (!w || w->object || m_hWnd)
        return false;
    w->object = this;
    m_hWnd = hwnd;
    PreSubclassWindow();
    return true;
}

bool CWnd::SubclassDlgItem(unsigned id, CWnd* parent)
{
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

// Only the attached object may detach; the window lives on and its handle is returned, null on
// refusal.
HWND CWnd::UnsubclassWindow()
{
    plat::Window* w = plat::FindLocal(m_hWnd);
    if (!w || w->object != this)
        return nullptr;
    w->object = nullptr;
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    return h;
}

void CWnd::OnNcDestroy()
{
    // Default runs first, while m_hWnd is still set, so the window layer finishes its own
    // destruction before the object lets go.
    Default();
    plat::Window* w = plat::FindLocal(m_hWnd);
    if (w && w->object == this)
        w->object = nullptr;
    // The application's main window going ends the application's message loop.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    // Cleared before PostNcDestroy because that may delete this; nothing after it may touch
    // members.
    m_hWnd = nullptr;
    PostNcDestroy();  // may delete this
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::GetOwner() const
{
    return FromHandle(::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int id)
{
    return ::SetWindowLong(m_hWnd, GWL_ID, id);
}

CWnd* CWnd::GetWindow(uint32_t cmd) const
{
    return FromHandle(::GetWindow(m_hWnd, cmd));
}

bool CWnd::IsChild(const CWnd* wnd) const
{
    return wnd && ::IsChild(m_hWnd, wnd->m_hWnd);
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

CWnd* CWnd::WindowFromPoint(POINT screenPt)
{
    return FromHandle(::WindowFromPoint(screenPt));
}

bool CWnd::ShowWindow(int showCmd)
{
    return ::ShowWindow(m_hWnd, showCmd);
}

bool CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

bool CWnd::EnableWindow(bool enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

bool CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

bool CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

bool CWnd::IsZoomed() const
{
    return ::IsZoomed(m_hWnd);
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

bool CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

uint32_t CWnd::GetStyle() const
{
    return static_cast<uint32_t>(::GetWindowLong(m_hWnd, GWL_STYLE));
}

uint32_t CWnd::GetExStyle() const
{
    return static_cast<uint32_t>(::GetWindowLong(m_hWnd, GWL_EXSTYLE));
}

// new = (old & ~remove) | add: old 0x30, remove 0x10, add 0x01 gives 0x21. An unchanged style
// writes nothing and returns false. With swpFlags, SetWindowPos moves, sizes, reorders and
// activates nothing; it only applies those flags.
bool CWnd::ModifyStyle(uint32_t remove, uint32_t add, uint32_t swpFlags)
{
    uint32_t old = GetStyle();
    uint32_t now = (old & ~remove) | add;
    if (now == old)
        return false;
    ::SetWindowLong(m_hWnd, GWL_STYLE, static_cast<int32_t>(now));
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return true;
}

// As ModifyStyle, on the extended style.
bool CWnd::ModifyStyleEx(uint32_t remove, uint32_t add, uint32_t swpFlags)
{
    uint32_t old = GetExStyle();
    uint32_t now = (old & ~remove) | add;
    if (now == old)
        return false;
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, static_cast<int32_t>(now));
    if (swpFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return true;
}

// A null insertAfter passes a null handle; wndTop and the others pass their special handles.
bool CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, uint32_t flags)
{
    return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
}

void CWnd::MoveWindow(int x, int y, int cx, int cy, bool repaint)
{
    ::MoveWindow(m_hWnd, x, y, cx, cy, repaint);
}

void CWnd::MoveWindow(const RECT* rect, bool repaint)
{
    // A null rect does nothing.
    if (rect)
        ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    // The whole screen unless this window is visible and has an alternate owner or a parent, whose
    // window rect is used instead.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND around = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
    if (around && IsWindowVisible())
        ::GetWindowRect(around, &area);
    int w = me.right - me.left, h = me.bottom - me.top;
    // Midpoints: area 0..1024 wide, window 200 wide gives x = (0 + 1024 - 200) / 2 = 412.
    POINT p{(area.left + area.right - w) / 2, (area.top + area.bottom - h) / 2};
    // A child is placed in its parent's client coordinates, so the screen point is converted
    // first.
    if (GetStyle() & WS_CHILD)
        ::ScreenToClient(::GetParent(m_hWnd), &p);
    ::SetWindowPos(m_hWnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::GetWindowRect(RECT* rect) const
{
    ::GetWindowRect(m_hWnd, rect);
}

void CWnd::GetClientRect(RECT* rect) const
{
    ::GetClientRect(m_hWnd, rect);
}

void CWnd::ClientToScreen(POINT* pt) const
{
    ::ClientToScreen(m_hWnd, pt);
}

// The RECT is read as two POINTs, top-left and bottom-right, both mapped in place.
void CWnd::ClientToScreen(RECT* rect) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rect), 2);
}

void CWnd::ScreenToClient(POINT* pt) const
{
    ::ScreenToClient(m_hWnd, pt);
}

void CWnd::ScreenToClient(RECT* rect) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rect), 2);
}

bool CWnd::GetWindowPlacement(WINDOWPLACEMENT* wp) const
{
    return ::GetWindowPlacement(m_hWnd, wp);
}

bool CWnd::SetWindowPlacement(const WINDOWPLACEMENT* wp)
{
    return ::SetWindowPlacement(m_hWnd, wp);
}

void CWnd::SetWindowText(const std::string& text)
{
    ::SetWindowText(m_hWnd, text);
}

std::string CWnd::GetWindowText() const
{
    return ::GetWindowText(m_hWnd);
}

int CWnd::GetWindowTextLength() const
{
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

void CWnd::SetDlgItemText(int id, const std::string& text)
{
    ::SetDlgItemText(m_hWnd, id, text);
}

std::string CWnd::GetDlgItemText(int id) const
{
    return ::GetDlgItemText(m_hWnd, id);
}

// A null font sends a null handle; lParam 1 asks the control to redraw.
void CWnd::SetFont(CFont* font, bool redraw)
{
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw ? 1 : 0);
}

CFont* CWnd::GetFont() const
{
    auto f = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    return f ? CFont::FromHandle(f) : nullptr;
}

// saveAndValidate picks the direction; any exchange routine that sets m_bFail makes the result
// false.
bool CWnd::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFail;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::Invalidate(bool erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, bool erase)
{
    ::InvalidateRect(m_hWnd, rect, erase);
}

void CWnd::ValidateRect(const RECT* rect)
{
    ::ValidateRect(m_hWnd, rect);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

bool CWnd::RedrawWindow(const RECT* rect, uint32_t flags)
{
    return ::RedrawWindow(m_hWnd, rect, flags);
}

CDC* CWnd::GetDC()
{
    // No DC gives null, and ReleaseDC of null returns 0 without calling the window function.
    HDC dc = ::GetDC(m_hWnd);
    return dc ? CDC::FromHandle(dc) : nullptr;
}

CDC* CWnd::GetWindowDC()
{
    HDC dc = ::GetWindowDC(m_hWnd);
    return dc ? CDC::FromHandle(dc) : nullptr;
}

int CWnd::ReleaseDC(CDC* dc)
{
    return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0;
}

LRESULT CWnd::SendMessage(uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessage(m_hWnd, msg, wParam, lParam);
}

bool CWnd::PostMessage(uint32_t msg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessage(m_hWnd, msg, wParam, lParam);
}

void CWnd::SendMessageToDescendants(uint32_t msg, WPARAM wParam, LPARAM lParam, bool deep)
{
    // Children are gathered before any send, so a handler that adds, removes or reorders siblings
    // does not disturb the walk.
    std::vector<HWND> kids;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
        kids.push_back(c);
    for (HWND c : kids) {
        ::SendMessage(c, msg, wParam, lParam);
        // Depth goes only into children the window layer knows, those FromHandle returns.
        if (deep)
            if (CWnd* w = FromHandle(c))
                w->SendMessageToDescendants(msg, wParam, lParam, true);
    }
}

uintptr_t CWnd::SetTimer(uintptr_t id, uint32_t elapseMs)
{
    return ::SetTimer(m_hWnd, id, elapseMs);
}

bool CWnd::KillTimer(uintptr_t id)
{
    return ::KillTimer(m_hWnd, id);
}

LRESULT CWnd::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    // The scope spans OnWndMsg and DefWindowProc, so Default called from any handler, nested sends
    // included, sees this message.
    CurrentScope scope(message, wParam, lParam);
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

bool CWnd::OnWndMsg(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    // A handled WM_COMMAND reports 1 whatever the handler returned.
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return false;
        *result = 1;
        return true;
    }
    if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &r))
            return false;
        *result = r;
        return true;
    }
    // WM_NCDESTROY never reaches the map: detaching, ending the loop and PostNcDestroy always run
    // here.
    if (message == WM_NCDESTROY) {
        OnNcDestroy();
        *result = 0;
        return true;
    }
    if (const plat::MessageMapEntry* e = FindEntry(GetMessageMap(), message, nullptr, nullptr)) {
        *result = e->handler(this, message, wParam, lParam);
        return true;
    }
    // Without a handler of the parent's, the control that asked gets the message back.
    if (message == WM_DRAWITEM) {
        // Reflected owner-draw reports 1; the control's own result is dropped.
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (dis && ReflectLastMsg(dis->hwndItem, &r)) {
            *result = 1;
            return true;
        }
        return false;
    }
    if (IsCtlColor(message)) {
        // lParam carries the control's handle; the brush the control returns becomes the result.
        if (ReflectLastMsg(reinterpret_cast<HWND>(lParam), &r)) {
            *result = r;
            return true;
        }
        return false;
    }
    return false;
}

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    auto ctrl = reinterpret_cast<HWND>(lParam);
    unsigned id = LOWORD(wParam);
    uint32_t code = HIWORD(wParam);
    // wParam 0x00010064 with no control means id 100, code 1, folded to a plain command with code
    // 0. With a control, a reflected handling means the parent's map never sees it.
    if (ctrl) {
        if (ReflectLastMsg(ctrl, nullptr))
            return true;
    } else if (code == 1) {
        code = 0;  // from an accelerator: a plain command
    }
    LRESULT r = 0;
    return OnCmdMsg(id, code, wParam, lParam, &r);
}

// result is optional; when given it receives the handler's value.
bool CWnd::OnCmdMsg(unsigned id, uint32_t code, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    CommandKey key{id, code};
    const plat::MessageMapEntry* e = FindEntry(GetMessageMap(), WM_COMMAND, &MatchCommand, &key);
    if (!e)
        return false;
    LRESULT r = e->handler(this, WM_COMMAND, wParam, lParam);
    if (result)
        *result = r;
    return true;
}

// A null header is not handled. The sending control gets the first chance; then the map by idFrom
// and code.
bool CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm)
        return false;
    if (nm->hwndFrom && ReflectLastMsg(nm->hwndFrom, result))
        return true;
    CommandKey key{static_cast<unsigned>(nm->idFrom), nm->code};
    const plat::MessageMapEntry* e = FindEntry(GetMessageMap(), WM_NOTIFY, &MatchCommand, &key);
    if (!e)
        return false;
    *result = e->handler(this, WM_NOTIFY, wParam, lParam);
    return true;
}

bool CWnd::OnChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Reflected entries sit at WM_REFLECT_BASE plus the message. Commands and notifications match on
// code alone; every control-colour message shares one entry.
bool CWnd::ReflectChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const plat::MessageMap* map = GetMessageMap();
    const plat::MessageMapEntry* e = nullptr;
    if (message == WM_COMMAND) {
        uint32_t code = HIWORD(wParam);
        e = FindEntry(map, WM_REFLECT_BASE + WM_COMMAND, &MatchCode, &code);
    } else if (message == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm)
            e = FindEntry(map, WM_REFLECT_BASE + WM_NOTIFY, &MatchCode, &nm->code);
    } else if (IsCtlColor(message)) {
        e = FindEntry(map, WM_REFLECT_BASE + plat::kAnyCtlColor, nullptr, nullptr);
        if (e) {
            LRESULT brush = e->handler(this, message, wParam, lParam);
            // A zero brush counts as not handled.
            if (!brush)
                return false;  // the parent's default colours then
            if (result)
                *result = brush;
            return true;
        }
        return false;
    } else {
        e = FindEntry(map, WM_REFLECT_BASE + message, nullptr, nullptr);
    }
    if (!e)
        return false;
    LRESULT r = e->handler(this, message, wParam, lParam);
    if (result)
        *result = r;
    return true;
}

bool CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* c = FromHandlePermanent(child);
    if (!c || t_current.empty())
        return false;
    const CurrentMessage m = t_current.back();
    return c->OnChildNotify(m.message, m.wParam, m.lParam, result);
}

bool CWnd::PreTranslateMessage(MSG*)
{
    return false;
}

// Calls the window class's own procedure; 0 for an unknown window.
LRESULT CWnd::DefWindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    plat::Window* w = plat::FindLocal(m_hWnd);
    if (!w)
        return 0;
    return ::CallWindowProc(w->cls->proc, m_hWnd, message, wParam, lParam);
}

// 0 when called outside any WindowProc.
LRESULT CWnd::Default()
{
    if (t_current.empty())
        return 0;
    const CurrentMessage m = t_current.back();
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Each of these base handlers passes the current message to DefWindowProc, so it is meaningful
// only when called from inside the handler of that same message.
int CWnd::OnCreate(CREATESTRUCT*)
{
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
bool CWnd::OnEraseBkgnd(CDC*)
{
    return Default() != 0;
}
void CWnd::OnTimer(uintptr_t)
{
    Default();
}
void CWnd::OnKeyDown(uint32_t, uint32_t, uint32_t)
{
    Default();
}
void CWnd::OnKeyUp(uint32_t, uint32_t, uint32_t)
{
    Default();
}
void CWnd::OnChar(uint32_t, uint32_t, uint32_t)
{
    Default();
}
void CWnd::OnSize(uint32_t, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*)
{
    Default();
}
void CWnd::OnWindowPosChanging(WINDOWPOS*)
{
    Default();
}
void CWnd::OnLButtonDown(uint32_t, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(uint32_t, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(uint32_t, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(uint32_t, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(uint32_t, CPoint)
{
    Default();
}
void CWnd::OnMouseMove(uint32_t, CPoint)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnShowWindow(bool, uint32_t)
{
    Default();
}
void CWnd::OnActivate(uint32_t, CWnd*, bool)
{
    Default();
}
void CWnd::OnEnable(bool)
{
    Default();
}
void CWnd::OnSysColorChange()
{
    Default();
}
uint32_t CWnd::OnGetDlgCode()
{
    return static_cast<uint32_t>(Default());
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}

// A brush from the control's reflected handler wins; otherwise the default handling gives it.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* wnd, uint32_t)
{
    LRESULT r = 0;
    if (wnd && ReflectLastMsg(wnd->m_hWnd, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

// The control that draws itself goes first; only if it declines does the default handling run.
void CWnd::OnDrawItem(int, DRAWITEMSTRUCT* dis)
{
    if (dis && ReflectLastMsg(dis->hwndItem, nullptr))
        return;
    Default();
}

namespace plat {

// One stack per thread; the back is the innermost modal dialog.
std::vector<CWnd*>& ModalStack()
{
    thread_local std::vector<CWnd*> stack;
    return stack;
}

bool PreTranslate(MSG* msg, CWnd* modal)
{
    // Tracks whether the modal dialog lies on the chain, so it is not asked twice.
    bool sawModal = false;
    HWND h = msg->hwnd;
    while (h) {
        Window* w = FindLocal(h);
        // The walk stops at the first window the layer does not know.
        if (!w)
            break;
        // The parent's handle is taken before the object is asked.
        HWND next = w->parent ? w->parent->handle : nullptr;
        if (CWnd* obj = w->object) {
            sawModal = sawModal || obj == modal;
            if (obj->PreTranslateMessage(msg))
                return true;
        }
        h = next;
    }
    // Keyboard messages aimed outside the modal dialog still reach it; other messages do not.
    if (modal && !sawModal && modal->m_hWnd && IsKeyboard(msg->message))
        return modal->PreTranslateMessage(msg);
    return false;
}

}  // namespace plat

bool plat::PumpMessage(MSG* msg)
{
    // GetMessage false means WM_QUIT; msg keeps it, and Run reads the exit code from its wParam.
    if (!::GetMessage(msg, nullptr, 0, 0))
        return false;
    auto& modals = plat::ModalStack();
    // Pre-translation uses the innermost modal dialog, or none when the stack is empty.
    if (!plat::PreTranslate(msg, modals.empty() ? nullptr : modals.back())) {
        ::TranslateMessage(msg);
        ::DispatchMessage(msg);
    }
    return true;
}

bool AfxPumpMessage()
{
    MSG msg;
    // The message itself is discarded; only whether the loop goes on is returned.
    return plat::PumpMessage(&msg);
}

CWnd* AfxGetMainWnd()
{
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
        return app->m_pMainWnd;
    return CWnd::FromHandle(g_mainWindow.load());
}

void AfxSetMainWnd(CWnd* wnd)
{
    // Stores the handle as it is now: a window not yet created stores null.
    g_mainWindow = wnd ? wnd->m_hWnd : nullptr;
}

HWND plat::MainWindowHandle()
{
    // An atomic read that makes no window object, so any thread may call it.
    return g_mainWindow.load();
}
