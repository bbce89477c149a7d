/*
 * Each BEGIN_MESSAGE_MAP expands to two member function definitions, the second opening a
 * function-local static array that the entry macros fill. END_MESSAGE_MAP closes that array with a
 * terminating row, wraps it in a MessageMap together with the base class's GetThisMessageMap, and
 * returns that object's address. Every entry macro yields one brace-initialised MessageMapEntry.
 * Its handler is a captureless lambda that casts the CWnd back to the class named in
 * BEGIN_MESSAGE_MAP and unpacks wParam and lParam into the handler's own arguments. Because BEGIN
 * and END open and close braces across one another, only entry macros may sit between them, and
 * END must follow BEGIN in the same source file.
 */
#pragma once
// Message maps: per-class tables from messages, commands and notifications to handlers, searched
// from the most derived class to its bases. A class declares DECLARE_MESSAGE_MAP() and its source
// file lists its entries between BEGIN_MESSAGE_MAP(Class, Base) and END_MESSAGE_MAP(). Handlers
// have the framework's names and argument lists (OnTimer(uintptr_t), OnLButtonDown(uint32_t, CPoint)).
#include <cstdint>

#include "platform/ui/WinUser.h"

// Only a pointer to CWnd is needed in these declarations. The entry macros do cast and call
// through it, though, so the file that expands them must have the full class and the handlers'
// argument types (CDC, CPoint, WINDOWPOS) declared.
class CWnd;

namespace plat {

// The old single control-colour message: entries with it match every WM_CTLCOLOR... message.
constexpr uint32_t kAnyCtlColor = 0x0019;

// One row of a table, whose message number selects the row's kind. WM_COMMAND and WM_NOTIFY rows
// also carry a code and an id range. Reflected rows add WM_REFLECT_BASE to the message.
// Registered-message rows carry 0xFFFFFFFF as their message and point at the id variable instead.
struct MessageMapEntry {
    uint32_t message = 0;           // 0 ends the table
    uint32_t code = 0;              // notification code of WM_COMMAND and WM_NOTIFY entries
    uint32_t idFirst = 0;           // control or command ids, for WM_COMMAND and WM_NOTIFY
    // The upper end of the id range. Single-id macros set it equal to idFirst, and the reflect
    // macros span 0 to 0xFFFFFFFF so that every id lies in the range.
    uint32_t idLast = 0;
    // A pointer rather than the id itself, since a registered id is only known at run time, while
    // this table is a static const array.
    const uint32_t* registered = nullptr;  // ON_REGISTERED_MESSAGE: the file's id variable
    // The captureless lambdas from PLAT_HANDLER convert to this plain function pointer. The value
    // returned is the message's result: for example 1 from command rows, the handler's own result
    // from notify rows, and the brush from control-colour rows.
    LRESULT (*handler)(CWnd* self, uint32_t message, WPARAM wParam, LPARAM lParam) = nullptr;
};

// A class's table joined to its base class's table. The base is reached through a function rather
// than a pointer so that each table is built the first time its own function runs, with no
// dependence on the order in which static objects in different files are initialised.
struct MessageMap {
    const MessageMap* (*base)();
    // Read up to the row whose message is 0, which END_MESSAGE_MAP always appends.
    const MessageMapEntry* entries;
};

}  // namespace plat

// The class must derive from one that declares a virtual GetMessageMap, since this declaration
// overrides it. The macro ends in private access, so members written after it are private unless
// an access specifier follows.
#define DECLARE_MESSAGE_MAP()                                      \
protected:                                                         \
    static const ::plat::MessageMap* GetThisMessageMap();          \
    const ::plat::MessageMap* GetMessageMap() const override;      \
                                                                   \
private:

// GetMessageMap returns this class's table through the virtual call. GetThisMessageMap is static
// and protected, so a derived class's END_MESSAGE_MAP can name it as its base. ThisClass is what
// PLAT_SELF casts to, and it is marked maybe_unused because a map may have no entries.
// TheBaseClass is used only by END_MESSAGE_MAP.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const ::plat::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }     \
    const ::plat::MessageMap* theClass::GetThisMessageMap()                                        \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const ::plat::MessageMapEntry entries[] = {

// The terminating row is all zeros. The map object is a function-local static: it is built on the
// first call, and each later call returns the same address.
#define END_MESSAGE_MAP()                                                        \
    {0, 0, 0, 0, nullptr, nullptr}                                               \
    }                                                                            \
    ;                                                                            \
    static const ::plat::MessageMap map{&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                                 \
    }

// Wraps a brace body as a lambda with the entry's handler signature. The body sees pWnd_, msg_,
// wp_ and lp_, and the entry macros decode the message from these.
#define PLAT_HANDLER(body) [](CWnd * pWnd_, [[maybe_unused]] uint32_t msg_, [[maybe_unused]] WPARAM wp_, [[maybe_unused]] LPARAM lp_) -> LRESULT body
// The cast is a static_cast, so the table only fits windows of the class named in
// BEGIN_MESSAGE_MAP or of classes derived from it.
#define PLAT_SELF static_cast<ThisClass*>(pWnd_)

// ---- Window messages ----
#define ON_WM_CREATE() \
    {WM_CREATE, 0, 0, 0, nullptr, PLAT_HANDLER({ return PLAT_SELF->OnCreate(reinterpret_cast<CREATESTRUCT*>(lp_)); })},
// Handlers that return nothing give 0 as the message's result.
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, nullptr, PLAT_HANDLER({ PLAT_SELF->OnDestroy(); return 0; })},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, nullptr, PLAT_HANDLER({ PLAT_SELF->OnClose(); return 0; })},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, 0, nullptr, PLAT_HANDLER({ PLAT_SELF->OnPaint(); return 0; })},
#define ON_WM_NCPAINT() {WM_NCPAINT, 0, 0, 0, nullptr, PLAT_HANDLER({ PLAT_SELF->OnNcPaint(); return 0; })},
// The bool result becomes 1 or 0, where a nonzero result tells the sender that the background has
// been erased.
#define ON_WM_ERASEBKGND()                                                                                   \
    {WM_ERASEBKGND, 0, 0, 0, nullptr, PLAT_HANDLER({                                                          \
         return PLAT_SELF->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wp_))) ? 1 : 0;                 \
     })},
// wParam carries the timer id, which is handed over as uintptr_t.
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, nullptr, PLAT_HANDLER({ PLAT_SELF->OnTimer(static_cast<uintptr_t>(wp_)); return 0; })},
// wParam is the key code. lParam is split into its low word, the repeat count, and its high word
// of scan code and flags. For example, lParam 0x001E0001 gives a count of 1 and flags of 0x1E.
#define PLAT_KEY_ENTRY(msg, fn)                                                                               \
    {msg, 0, 0, 0, nullptr, PLAT_HANDLER({                                                                    \
         PLAT_SELF->fn(static_cast<uint32_t>(wp_), static_cast<uint32_t>(lp_ & 0xFFFF),                      \
                       static_cast<uint32_t>((lp_ >> 16) & 0xFFFF));                                          \
         return 0;                                                                                            \
     })},
#define ON_WM_KEYDOWN() PLAT_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() PLAT_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() PLAT_KEY_ENTRY(WM_CHAR, OnChar)
// wParam is the kind of resize. lParam holds the new client width in its low word and the new
// height in its high word.
#define ON_WM_SIZE()                                                                                          \
    {WM_SIZE, 0, 0, 0, nullptr, PLAT_HANDLER({                                                                \
         PLAT_SELF->OnSize(static_cast<uint32_t>(wp_), GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_));                 \
         return 0;                                                                                            \
     })},
// lParam holds the new client-area position as signed x and y words.
#define ON_WM_MOVE() \
    {WM_MOVE, 0, 0, 0, nullptr, PLAT_HANDLER({ PLAT_SELF->OnMove(GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_)); return 0; })},
#define ON_WM_WINDOWPOSCHANGED()                                                                              \
    {WM_WINDOWPOSCHANGED, 0, 0, 0, nullptr, PLAT_HANDLER({                                                    \
         PLAT_SELF->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lp_));                                   \
         return 0;                                                                                            \
     })},
#define ON_WM_WINDOWPOSCHANGING()                                                                             \
    {WM_WINDOWPOSCHANGING, 0, 0, 0, nullptr, PLAT_HANDLER({                                                   \
         PLAT_SELF->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lp_));                                  \
         return 0;                                                                                            \
     })},
// wParam holds the state of the keys and buttons. The point comes from lParam's signed low and
// high words, so 0xFFFB000A gives (10, -5).
#define PLAT_MOUSE_ENTRY(msg, fn)                                                                             \
    {msg, 0, 0, 0, nullptr, PLAT_HANDLER({                                                                    \
         PLAT_SELF->fn(static_cast<uint32_t>(wp_), CPoint(GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_)));             \
         return 0;                                                                                            \
     })},
#define ON_WM_LBUTTONDOWN() PLAT_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() PLAT_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() PLAT_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() PLAT_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() PLAT_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_MOUSEMOVE() PLAT_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
// wParam names the window that lost the focus, wrapped by FromHandle.
#define ON_WM_SETFOCUS()                                                                                      \
    {WM_SETFOCUS, 0, 0, 0, nullptr, PLAT_HANDLER({                                                            \
         PLAT_SELF->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp_)));                               \
         return 0;                                                                                            \
     })},
// wParam names the window that is receiving the focus.
#define ON_WM_KILLFOCUS()                                                                                     \
    {WM_KILLFOCUS, 0, 0, 0, nullptr, PLAT_HANDLER({                                                           \
         PLAT_SELF->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp_)));                              \
         return 0;                                                                                            \
     })},
#define ON_WM_SHOWWINDOW()                                                                                    \
    {WM_SHOWWINDOW, 0, 0, 0, nullptr, PLAT_HANDLER({                                                          \
         PLAT_SELF->OnShowWindow(wp_ != 0, static_cast<uint32_t>(lp_));                                      \
         return 0;                                                                                            \
     })},
// The low word of wParam is the activation state and its high word is nonzero for a minimised
// window. lParam is the window on the other side of the change.
#define ON_WM_ACTIVATE()                                                                                      \
    {WM_ACTIVATE, 0, 0, 0, nullptr, PLAT_HANDLER({                                                            \
         PLAT_SELF->OnActivate(LOWORD(wp_), CWnd::FromHandle(reinterpret_cast<HWND>(lp_)), HIWORD(wp_) != 0); \
         return 0;                                                                                            \
     })},
#define ON_WM_ENABLE() {WM_ENABLE, 0, 0, 0, nullptr, PLAT_HANDLER({ PLAT_SELF->OnEnable(wp_ != 0); return 0; })},
#define ON_WM_SYSCOLORCHANGE() \
    {WM_SYSCOLORCHANGE, 0, 0, 0, nullptr, PLAT_HANDLER({ PLAT_SELF->OnSysColorChange(); return 0; })},
// The handler's value is returned unchanged as the message's result.
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, 0, nullptr, PLAT_HANDLER({ return PLAT_SELF->OnGetDlgCode(); })},
#define ON_WM_CAPTURECHANGED()                                                                                \
    {WM_CAPTURECHANGED, 0, 0, 0, nullptr, PLAT_HANDLER({                                                      \
         PLAT_SELF->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lp_)));                         \
         return 0;                                                                                            \
     })},
// HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, uint32_t nCtlColor), for every WM_CTLCOLOR... message.
#define ON_WM_CTLCOLOR()                                                                                      \
    {::plat::kAnyCtlColor, 0, 0, 0, nullptr, PLAT_HANDLER({                                                   \
         return reinterpret_cast<LRESULT>(PLAT_SELF->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp_)), \
                                                                CWnd::FromHandle(reinterpret_cast<HWND>(lp_)), \
                                                                msg_ - WM_CTLCOLORMSGBOX));                   \
     })},
// void OnDrawItem(int nIDCtl, DRAWITEMSTRUCT* lpDrawItemStruct)
#define ON_WM_DRAWITEM()                                                                                      \
    {WM_DRAWITEM, 0, 0, 0, nullptr, PLAT_HANDLER({                                                            \
         PLAT_SELF->OnDrawItem(static_cast<int>(wp_), reinterpret_cast<DRAWITEMSTRUCT*>(lp_));               \
         return 1;                                                                                            \
     })},

// ---- Commands and notifications ----
// void fn()
#define ON_COMMAND(id, fn) \
    {WM_COMMAND, 0, static_cast<uint32_t>(id), static_cast<uint32_t>(id), nullptr, PLAT_HANDLER({ PLAT_SELF->fn(); return 1; })},
// void fn(uint32_t id)
#define ON_COMMAND_RANGE(first, last, fn)                                                                     \
    {WM_COMMAND, 0, static_cast<uint32_t>(first), static_cast<uint32_t>(last), nullptr, PLAT_HANDLER({       \
         PLAT_SELF->fn(LOWORD(wp_));                                                                          \
         return 1;                                                                                            \
     })},
// void fn()
#define ON_CONTROL(code, id, fn)                                                                              \
    {WM_COMMAND, static_cast<uint32_t>(code), static_cast<uint32_t>(id), static_cast<uint32_t>(id), nullptr,  \
     PLAT_HANDLER({ PLAT_SELF->fn(); return 1; })},
// void fn(uint32_t id)
#define ON_CONTROL_RANGE(code, first, last, fn)                                                               \
    {WM_COMMAND, static_cast<uint32_t>(code), static_cast<uint32_t>(first), static_cast<uint32_t>(last),      \
     nullptr, PLAT_HANDLER({ PLAT_SELF->fn(LOWORD(wp_)); return 1; })},
// Button and static-control notifications are ON_CONTROL rows with a fixed code that match a
// single id, so each click handler takes no arguments.
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)
// void fn(NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY(code, id, fn)                                                                               \
    {WM_NOTIFY, static_cast<uint32_t>(code), static_cast<uint32_t>(id), static_cast<uint32_t>(id), nullptr,   \
     PLAT_HANDLER({                                                                                           \
         LRESULT r_ = 0;                                                                                      \
         PLAT_SELF->fn(reinterpret_cast<NMHDR*>(lp_), &r_);                                                   \
         return r_;                                                                                           \
     })},
// void fn(uint32_t id, NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY_RANGE(code, first, last, fn)                                                                \
    {WM_NOTIFY, static_cast<uint32_t>(code), static_cast<uint32_t>(first), static_cast<uint32_t>(last),       \
     nullptr, PLAT_HANDLER({                                                                                  \
         LRESULT r_ = 0;                                                                                      \
         auto* nm_ = reinterpret_cast<NMHDR*>(lp_);                                                           \
         PLAT_SELF->fn(static_cast<uint32_t>(nm_->idFrom), nm_, &r_);                                         \
         return r_;                                                                                           \
     })},

// ---- Reflected to the control that caused them ----
// void fn(NMHDR* pNMHDR, LRESULT* pResult)
#define ON_NOTIFY_REFLECT(code, fn)                                                                           \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<uint32_t>(code), 0, 0xFFFFFFFF, nullptr, PLAT_HANDLER({         \
         LRESULT r_ = 0;                                                                                      \
         PLAT_SELF->fn(reinterpret_cast<NMHDR*>(lp_), &r_);                                                   \
         return r_;                                                                                           \
     })},
// void fn()
#define ON_CONTROL_REFLECT(code, fn)                                                                          \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<uint32_t>(code), 0, 0xFFFFFFFF, nullptr,                       \
     PLAT_HANDLER({ PLAT_SELF->fn(); return 1; })},
// HBRUSH CtlColor(CDC* pDC, uint32_t nCtlColor); a null brush leaves it to the parent's default
#define ON_WM_CTLCOLOR_REFLECT()                                                                              \
    {WM_REFLECT_BASE + ::plat::kAnyCtlColor, 0, 0, 0, nullptr, PLAT_HANDLER({                                 \
         return reinterpret_cast<LRESULT>(                                                                    \
             PLAT_SELF->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp_)), msg_ - WM_CTLCOLORMSGBOX));     \
     })},

// ---- Program messages ----
// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(message, fn) {message, 0, 0, 0, nullptr, PLAT_HANDLER({ return PLAT_SELF->fn(wp_, lp_); })},
// LRESULT fn(WPARAM, LPARAM); idVariable holds the id RegisterWindowMessage gave this file
#define ON_REGISTERED_MESSAGE(idVariable, fn) \
    {0xFFFFFFFF, 0, 0, 0, &(idVariable), PLAT_HANDLER({ return PLAT_SELF->fn(wp_, lp_); })},
