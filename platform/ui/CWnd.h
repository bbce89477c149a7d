#pragma once
// The framework's window object: a C++ object attached to one of our windows, whose message map
// handles the window's messages and whose members wrap the window functions. Every dialog, page,
// control, frame and view of the program derives from it. User-interface thread only.
#include <string>
#include <vector>

#include "platform/kernel/CObject.h"
#include "platform/ui/CPoint.h"
#include "platform/ui/CRect.h"
#include "platform/ui/CSize.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/WinGdi.h"

class CDataExchange;
class CDC;
class CFont;

namespace plat {
struct WindowAccess;
}

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;

    // The object attached to hwnd, or a stand-in owned by the window (valid while it lives).
    static CWnd* FromHandle(HWND hwnd);
    static CWnd* FromHandlePermanent(HWND hwnd);  // the attached object only
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // ---- Life ----
    virtual bool Create(const char* className, const char* windowName, uint32_t style, const RECT& rect,
                        CWnd* parent, unsigned id, void* createParams = nullptr);
    virtual bool CreateEx(uint32_t exStyle, const char* className, const char* windowName, uint32_t style, int x,
                          int y, int cx, int cy, HWND parent, intptr_t idOrMenu, void* createParams = nullptr);
    virtual bool DestroyWindow();
    bool SubclassWindow(HWND hwnd);
    bool SubclassDlgItem(unsigned id, CWnd* parent);
    HWND UnsubclassWindow();

    // ---- Family ----
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetWindow(uint32_t cmd) const;
    bool IsChild(const CWnd* wnd) const;
    static CWnd* GetFocus();
    static CWnd* GetActiveWindow();
    static CWnd* GetCapture();
    static CWnd* WindowFromPoint(POINT screenPt);

    // ---- State ----
    bool ShowWindow(int showCmd);
    bool IsWindowVisible() const;
    bool EnableWindow(bool enable = true);
    bool IsWindowEnabled() const;
    bool IsIconic() const;
    bool IsZoomed() const;
    CWnd* SetFocus();
    CWnd* SetActiveWindow();
    bool SetForegroundWindow();
    CWnd* SetCapture();
    uint32_t GetStyle() const;
    uint32_t GetExStyle() const;
    bool ModifyStyle(uint32_t remove, uint32_t add, uint32_t swpFlags = 0);
    bool ModifyStyleEx(uint32_t remove, uint32_t add, uint32_t swpFlags = 0);

    // ---- Place ----
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;
    bool SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, uint32_t flags);
    void MoveWindow(int x, int y, int cx, int cy, bool repaint = true);
    void MoveWindow(const RECT* rect, bool repaint = true);
    void BringWindowToTop();
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void GetWindowRect(RECT* rect) const;
    void GetClientRect(RECT* rect) const;
    void ClientToScreen(POINT* pt) const;
    void ClientToScreen(RECT* rect) const;
    void ScreenToClient(POINT* pt) const;
    void ScreenToClient(RECT* rect) const;
    bool GetWindowPlacement(WINDOWPLACEMENT* wp) const;
    bool SetWindowPlacement(const WINDOWPLACEMENT* wp);

    // ---- Text and font ----
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    void GetWindowText(std::string& text) const { text = GetWindowText(); }
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    void SetFont(CFont* font, bool redraw = true);
    CFont* GetFont() const;

    // ---- Data exchange with the controls (dialogs, form views) ----
    // Runs DoDataExchange; false when a value did not pass.
    bool UpdateData(bool saveAndValidate = true);
    virtual void DoDataExchange(CDataExchange* dx);

    // ---- Painting ----
    void Invalidate(bool erase = true);
    void InvalidateRect(const RECT* rect, bool erase = true);
    void ValidateRect(const RECT* rect);
    void UpdateWindow();
    bool RedrawWindow(const RECT* rect = nullptr, uint32_t flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CDC* GetDC();
    CDC* GetWindowDC();
    int ReleaseDC(CDC* dc);

    // ---- Messages and timers ----
    LRESULT SendMessage(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(uint32_t msg, WPARAM wParam = 0, LPARAM lParam = 0, bool deep = true);
    uintptr_t SetTimer(uintptr_t id, uint32_t elapseMs);
    bool KillTimer(uintptr_t id);

    // ---- Message handling ----
    virtual LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam);
    virtual bool OnWndMsg(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Commands by id and notification code through this window's map (frames route further).
    virtual bool OnCmdMsg(unsigned id, uint32_t code, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A parent hands WM_COMMAND, WM_NOTIFY, WM_DRAWITEM and WM_CTLCOLOR... of this control back to
    // it first; true when the control handled it.
    virtual bool OnChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Keyboard and other messages of this thread before they are dispatched; true eats them.
    virtual bool PreTranslateMessage(MSG* msg);
    virtual LRESULT DefWindowProc(uint32_t message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();  // DefWindowProc with the message being handled

protected:
    virtual const plat::MessageMap* GetMessageMap() const;
    static const plat::MessageMap* GetThisMessageMap();
    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    // After the window is gone: modeless windows that own themselves delete this here.
    virtual void PostNcDestroy();
    bool ReflectChildNotify(uint32_t message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    bool ReflectLastMsg(HWND child, LRESULT* result);

    // The framework's handling of each message, for handlers that call their base.
    int OnCreate(CREATESTRUCT* cs);
    void OnDestroy();
    void OnClose();
    void OnPaint();
    void OnNcPaint();
    bool OnEraseBkgnd(CDC* dc);
    void OnTimer(uintptr_t id);
    void OnKeyDown(uint32_t nChar, uint32_t nRepCnt, uint32_t nFlags);
    void OnKeyUp(uint32_t nChar, uint32_t nRepCnt, uint32_t nFlags);
    void OnChar(uint32_t nChar, uint32_t nRepCnt, uint32_t nFlags);
    void OnSize(uint32_t nType, int cx, int cy);
    void OnMove(int x, int y);
    void OnWindowPosChanged(WINDOWPOS* wp);
    void OnWindowPosChanging(WINDOWPOS* wp);
    void OnLButtonDown(uint32_t nFlags, CPoint point);
    void OnLButtonUp(uint32_t nFlags, CPoint point);
    void OnLButtonDblClk(uint32_t nFlags, CPoint point);
    void OnRButtonDown(uint32_t nFlags, CPoint point);
    void OnRButtonUp(uint32_t nFlags, CPoint point);
    void OnMouseMove(uint32_t nFlags, CPoint point);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnShowWindow(bool show, uint32_t status);
    void OnActivate(uint32_t state, CWnd* other, bool minimized);
    void OnEnable(bool enable);
    void OnSysColorChange();
    uint32_t OnGetDlgCode();
    void OnCaptureChanged(CWnd* wnd);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, uint32_t ctlColor);
    void OnDrawItem(int idCtl, DRAWITEMSTRUCT* dis);

private:
    friend struct plat::WindowAccess;
    explicit CWnd(HWND special);  // wndTop and friends
    void OnNcDestroy();
};

namespace plat {
// What the window layer itself does with CWnd objects.
struct WindowAccess {
    static void PreSubclass(CWnd* wnd) { wnd->PreSubclassWindow(); }
};

// The pre-translation of the framework's loops: from msg's window up to its top-level window,
// each attached object's PreTranslateMessage; a modal dialog also sees every keyboard message
// of the thread. True when some object ate the message.
bool PreTranslate(MSG* msg, CWnd* modal);
// The modal dialogs running on this thread, innermost last.
std::vector<CWnd*>& ModalStack();
}  // namespace plat

// One turn of the framework's loop: take a message, pre-translate (with the innermost modal
// dialog), translate, dispatch. False when it was WM_QUIT.
bool AfxPumpMessage();
namespace plat {
// The same turn, leaving the message taken in msg (the exit code of WM_QUIT in its wParam).
bool PumpMessage(MSG* msg);
}  // namespace plat
// The program's main window: the application's m_pMainWnd when it has one, else the window
// given to AfxSetMainWnd (null until one is set, and once it is destroyed).
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* wnd);

namespace plat {
// The main window's handle, for any thread: AfxGetMainWnd makes window objects and belongs to
// the user-interface thread, while workers post to the main window by its handle.
HWND MainWindowHandle();
}  // namespace plat
