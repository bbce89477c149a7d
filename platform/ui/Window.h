#pragma once
// Inside the window layer: the record behind every HWND, the window table and the desktop state
// of the user-interface thread. Not for program code, which uses CWnd and the window functions.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/WinUser.h"

class CWnd;

namespace plat {

class ThreadQueue;
namespace backend {
struct Surface;
}

struct WindowClass {
    std::string name;
    uint32_t style = 0;
    WNDPROC proc = nullptr;
    HBRUSH background = nullptr;
};

// State that a window class keeps per window (a button's check state, a list's items).
struct ClassData {
    virtual ~ClassData() = default;
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<ThreadQueue> queue;  // of the thread that created the window
    const WindowClass* cls = nullptr;
    CWnd* object = nullptr;                // the C++ object attached, if any
    std::unique_ptr<CWnd> stand_in;        // what CWnd::FromHandle gives without an object
    std::unique_ptr<ClassData> classData;  // owned by the class procedure
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int32_t id = 0;
    intptr_t userData = 0;
    std::string text;
    HFONT font = nullptr;
    RECT rect;        // in the parent's client coordinates; screen coordinates for a top-level window
    RECT normalRect;  // the restored rectangle (placement)
    POINT minPos{-1, -1};
    POINT maxPos{-1, -1};
    bool restoreToMaximized = false;
    Window* parent = nullptr;
    Window* owner = nullptr;
    std::vector<Window*> children;  // front is the top of the z-order
    bool hasUpdate = false;
    RECT update;  // client coordinates; the bounding box of everything invalidated
    bool updateErase = false;
    bool ncDirty = false;
    bool created = false;  // WM_CREATE succeeded
    bool destroying = false;
    bool redrawOff = false;  // WM_SETREDRAW false
    HWND dialogFocus = nullptr;  // the control that had the focus when a dialog was deactivated
    HWND activatedFrom = nullptr;  // the window that was active when this one took over
    int dialogDefId = IDOK;
    std::unique_ptr<backend::Surface, void (*)(backend::Surface*)> surface{nullptr, nullptr};  // top-level only

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    int Width() const { return rect.right - rect.left; }
    int Height() const { return rect.bottom - rect.top; }
};

// The table of live windows. Lookups are safe from any thread; everything else about a window
// happens on its own thread.
std::shared_ptr<Window> Find(HWND hwnd);
Window* FindLocal(HWND hwnd);  // the caller's own window or null: for use on the window's thread
std::shared_ptr<ThreadQueue> QueueOf(HWND hwnd);
std::vector<Window*>& TopLevels();  // front is the top of the z-order
const WindowClass* FindClass(const std::string& name);
Window* NewWindow(const WindowClass* cls);
void RemoveWindow(Window* w);

// The user-interface thread's state.
struct Desktop {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    HWND mainWindow = nullptr;
    int cursorCount = 0;
    bool screenDirty = true;
    // The last button press, for double-clicks made by us.
    HWND lastDownWnd = nullptr;
    uint32_t lastDownMsg = 0;
    uint32_t lastDownTime = 0;
    POINT lastDownPt;
    bool lastDownWasDouble = false;
    POINT cursor;
    uint32_t buttons = 0;  // MK_ flags held
};
Desktop& TheDesktop();

// Geometry.
RECT ClientRectInWindow(const Window* w);  // the client area in window coordinates
POINT ClientOriginOnScreen(const Window* w);
POINT WindowOriginOnScreen(const Window* w);
Window* TopLevelOf(Window* w);
bool IsVisible(const Window* w);  // the window and all its ancestors have WS_VISIBLE
void MaximizeHidden(Window* w);   // takes the maximized place and state without showing
bool IsEnabledWithAncestors(const Window* w);
Window* HitTest(POINT screenPt);

// Painting.
void InvalidateClient(Window* w, const RECT* clientRect, bool erase, bool withChildren);
void InvalidateUnder(Window* w);  // what becomes visible when w is hidden or moved away
void InvalidateFrame(Window* w);  // the frame and caption repaint at the next paint
// All of w and of every window inside it, clipping parents or not: what shows for the first
// time, or in a new place, has never been drawn there.
void InvalidateTree(Window* w);
void MarkScreenDirty();
void PresentIfDirty();
void PaintNow(Window* w, bool withChildren);
Window* NextToPaint(ThreadQueue& queue);
void DestroySurfaceOf(Window* w);
bool SaveWindowPng(HWND hwnd, const std::string& path);
bool SaveScreenPng(const std::string& path);

// The first enabled, visible control with WS_TABSTOP, or null.
HWND FirstTabStop(HWND dialog);

// Input: gives a raw key or pointer event its window and message; false drops it.
bool CookInput(const MSG& raw, MSG* out);

// Activation and focus.
void ActivateWindow(Window* top, uint32_t how);
// False while SetFocus is activating a window for one of its children.
bool FocusFollowsActivation();
void OnWindowHiddenOrDisabled(Window* w);
void BringToTop(Window* top);
void RemoveFromZOrder(Window* w);

// Calls the window's procedure: its C++ object when attached, else its class procedure. Returns
// 0 for a window that does not exist. A handler that throws does not end the program: the
// exception is traced to stderr and the message counts as handled with 0.
LRESULT CallWindow(HWND hwnd, uint32_t msg, WPARAM wParam, LPARAM lParam);

// Hooks for CWnd: attach an object while the window is being created, and make stand-ins.
void SetCreatingObject(CWnd* object);
CWnd* StandInFor(Window* w);
// Non-client metrics of a style: the frame width and the caption height.
int FrameWidth(uint32_t style, uint32_t exStyle);
int CaptionHeight(uint32_t style);

// The clock of input and messages, in milliseconds. Tests may replace it.
uint32_t NowMs();
void SetClockForTests(std::function<uint32_t()> clock);

// Called once when the screen has started on the user-interface thread.
void OnUiStarted();
// The screen's window was closed from outside (the desktop's close button, the window manager),
// destroyed by another program, or lost with its display.
void OnScreenCloseRequest();
// The screen changed size: maximised windows fill it again and every top-level window is told
// (WM_DISPLAYCHANGE), as after a change of display resolution.
void OnScreenResized();

// A trace line on stderr.
void Trace(const std::string& text);

}  // namespace plat
