/*
 * Manages a frame window that makes its client view from a CCreateContext during WM_CREATE and
 * sizes the first pane to its client area. It keeps the active view, which gets the focus and sees
 * commands first. Closing passes through the active document and the application: the main frame
 * closes all documents, and a document whose views all sit in this frame closes itself. Otherwise
 * the window is destroyed and PostNcDestroy deletes the object. Tool bars move by reparenting
 * between a hidden dock bar and small floating frames.
 */
#include "platform/ui/CFrameWnd.h"

#include "platform/ui/CCreateContext.h"
#include "platform/ui/CDockBar.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CMiniFrameWnd.h"
#include "platform/ui/CToolBar.h"
#include "platform/ui/CView.h"
#include "platform/ui/CWinApp.h"
#include "platform/ui/CloseRequest.h"
#include "platform/ui/NestedLoop.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;

// resourceId is not used; the frame takes the whole screen and the application's name as its
// title, and context travels to OnCreate as the creation parameter.
bool CFrameWnd::LoadFrame(unsigned, uint32_t style, CWnd* parent, CCreateContext* context)
{
    CWinApp* app = AfxGetApp();
    const std::string title = app ? app->m_pszAppName : std::string();
    return CreateEx(0, nullptr, title.c_str(), style, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                    GetSystemMetrics(SM_CYSCREEN), parent ? parent->m_hWnd : nullptr, 0, context);
}

bool CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass || !*cs.lpszClass)
        cs.lpszClass = "AfxFrameOrView";
    cs.style &= ~FWS_ADDTOTITLE;
    return CWnd::PreCreateWindow(cs);
}

void CFrameWnd::PostNcDestroy()
{
    // Frames must be allocated with new; after the window goes, the pointer is dangling.
    delete this;
}

int CFrameWnd::OnCreate(CREATESTRUCT* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 makes the window's creation fail.
    if (!OnCreateClient(cs, static_cast<CCreateContext*>(cs->lpCreateParams)))
        return -1;
    RecalcLayout();
    return 0;
}

bool CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* context)
{
    // Without a view class the frame succeeds with an empty client.
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return true;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, unsigned id)
{
    if (!context || !context->m_pNewViewClass)
        return nullptr;
    CObject* object = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(object);
    // A class that does not make a window is deleted and gives null.
    if (!view) {
        delete object;
        return nullptr;
    }
    // A view whose window fails deletes itself as the window goes.
    RECT none{0, 0, 0, 0};
    // A zero rectangle is enough: RecalcLayout sizes the pane to the client area.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, id, context))
        return nullptr;
    return view;
}

LRESULT CFrameWnd::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE && plat::NestedLoop::Depth() > 0 && AfxGetMainWnd() == this) {
        plat::RequestClose();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CFrameWnd::RecalcLayout(bool)
{
    // Only the child with AFX_IDW_PANE_FIRST is laid out; with none, nothing moves.
    if (HWND pane = ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST))) {
        RECT client;
        GetClientRect(&client);
        ::MoveWindow(pane, client.left, client.top, client.right - client.left, client.bottom - client.top, true);
    }
}

CDocument* CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::SetActiveView(CView* view, bool notify)
{
    m_pViewActive = view;
    if (view && notify && view->m_hWnd)
        view->SetFocus();
}

void CFrameWnd::InitialUpdateFrame(CDocument*, bool makeVisible)
{
    // If no view is active yet, the first pane becomes the active view without taking the focus.
    if (!m_pViewActive)
        if (auto* first = dynamic_cast<CView*>(CWnd::FromHandlePermanent(
                ::GetDlgItem(m_hWnd, static_cast<int>(AFX_IDW_PANE_FIRST)))))
            SetActiveView(first, false);
    if (!makeVisible)
        return;
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, true);
    int showCmd = -1;
    // Only the main window uses the application's show command.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this) {
        showCmd = app->m_nCmdShow;
        app->m_nCmdShow = -1;  // the first show only
    }
    ActivateFrame(showCmd);
}

void CFrameWnd::ActivateFrame(int showCmd)
{
    // With -1, a hidden frame is shown normally and a minimised one restored; a visible normal
    // frame is left as it is.
    if (showCmd == -1) {
        if (!IsWindowVisible())
            showCmd = SW_SHOWNORMAL;
        else if (IsIconic())
            showCmd = SW_RESTORE;
    }
    if (showCmd != -1)
        ShowWindow(showCmd);
}

bool CFrameWnd::OnCmdMsg(unsigned id, uint32_t code, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The active view gets the command first; the frame handles only what it declines.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, wParam, lParam, result))
        return true;
    return CWnd::OnCmdMsg(id, code, wParam, lParam, result);
}

void CFrameWnd::OnClose()
{
    CDocument* document = GetActiveDocument();
    // The document can refuse to close, which keeps everything open.
    if (document && !document->CanCloseFrame(this))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        // The main frame with no active document asks the application to save all documents.
        if (!document && !app->SaveAllModified())
            return;
        app->CloseAllDocuments(false);
        // Closing the documents closed their frames, this one among them.
        if (!app->m_pMainWnd)
            return;
    }
    // If all of an auto-delete document's views are in this frame, the document's own close takes
    // over instead of DestroyWindow.
    if (document && document->m_bAutoDelete) {
        bool onlyFrame = true;
        for (CView* v : document->GetViews())
            onlyFrame = onlyFrame && v->GetParentFrame() == this;
        if (onlyFrame) {
            document->OnCloseDocument();
            return;
        }
    }
    // PostNcDestroy deletes this object, so nothing may touch members after this call.
    DestroyWindow();
}

void CFrameWnd::OnSize(uint32_t type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A minimised frame keeps its layout.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* oldWnd)
{
    // The focus is passed on to the active view when that view has a window.
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(oldWnd);
}

void CFrameWnd::EnableDocking(uint32_t)
{
    // One dock bar per frame, and only once the frame has a window.
    if (m_pDockBar || !m_hWnd)
        return;
    auto* dock = new CDockBar(false);
    // m_pDockBar stays null when Create fails, and DockControlBar then does nothing.
    if (dock->Create(this, AFX_IDW_DOCKBAR_TOP))
        m_pDockBar = dock;
}

void CFrameWnd::DockControlBar(CToolBar* bar)
{
    if (!bar || !bar->m_hWnd || !m_pDockBar || !m_pDockBar->m_hWnd)
        return;
    // The old small frame is noted before reparenting and destroyed only after the bar has left
    // it.
    CWnd* oldFrame = bar->IsFloating() ? bar->m_pDockBar->GetParent() : nullptr;
    ::SetParent(bar->m_hWnd, m_pDockBar->m_hWnd);
    bar->m_pDockBar = m_pDockBar;
    // SWP_FRAMECHANGED makes the bar recompute its frame under its new parent.
    bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (oldFrame)
        oldFrame->DestroyWindow();
}

void CFrameWnd::FloatControlBar(CToolBar* bar, POINT point)
{
    if (!bar || !bar->m_hWnd)
        return;
    CWnd* oldFrame = bar->IsFloating() ? bar->m_pDockBar->GetParent() : nullptr;
    RECT r;
    bar->GetWindowRect(&r);
    auto* mini = new CMiniFrameWnd;
    if (!mini->CreateFloating(this, point, r.right - r.left, r.bottom - r.top, bar->GetWindowText()))
        return;  // a failed small frame deletes itself
    ::SetParent(bar->m_hWnd, mini->GetDockBar()->m_hWnd);
    bar->m_pDockBar = mini->GetDockBar();
    bar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    if (oldFrame)
        oldFrame->DestroyWindow();
    // The small frame is shown only when the bar itself is visible.
    if (bar->GetStyle() & WS_VISIBLE)
        mini->ShowWindow(SW_SHOWNA);
}

void CFrameWnd::ShowControlBar(CToolBar* bar, bool show, bool)
{
    if (!bar || !bar->m_hWnd)
        return;
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // A floating bar's small frame is hidden or shown with it.
    if (bar->IsFloating())
        if (CWnd* mini = bar->m_pDockBar->GetParent())
            mini->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
}
