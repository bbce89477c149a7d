/*
 * Builds the floating frame for a tool bar. CreateFloating sizes a hidden tool window so its
 * client area matches the size asked. OnCreate fills that client area with a new dock bar. OnClose
 * hides the bars and the frame and destroys nothing.
 */
#include "platform/ui/CMiniFrameWnd.h"

#include "platform/ui/CDockBar.h"

IMPLEMENT_DYNAMIC(CMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CMiniFrameWnd::CMiniFrameWnd() = default;

bool CMiniFrameWnd::CreateFloating(CFrameWnd* owner, POINT topLeft, int clientWidth, int clientHeight,
                                   const std::string& title)
{
    const uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const uint32_t exStyle = WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
    RECT r{0, 0, clientWidth, clientHeight};
    // Grows r from the client size to the full window size. left and top go negative, so right -
    // left and bottom - top are the outer width and height.
    AdjustWindowRectEx(&r, style, false, exStyle);
    return CreateEx(exStyle, nullptr, title.c_str(), style, topLeft.x, topLeft.y, r.right - r.left, r.bottom - r.top,
                    owner ? owner->m_hWnd : nullptr, 0);
}

int CMiniFrameWnd::OnCreate(CREATESTRUCT* cs)
{
    if (CFrameWnd::OnCreate(cs) == -1)
        return -1;
    auto* dock = new CDockBar(true);
    if (!dock->Create(this, AFX_IDW_DOCKBAR_TOP))
        return -1;
    m_pDockBar = dock;
    RECT client;
    GetClientRect(&client);
    m_pDockBar->MoveWindow(&client);
    // SW_SHOWNA shows the bar without activating any window.
    m_pDockBar->ShowWindow(SW_SHOWNA);
    return 0;
}

// The close box hides the bars; they stay where they are for the next show.
void CMiniFrameWnd::OnClose()
{
    // Walks only the dock bar's direct children, hiding each one.
    if (m_pDockBar)
        for (HWND bar = ::GetWindow(m_pDockBar->m_hWnd, GW_CHILD); bar; bar = ::GetWindow(bar, GW_HWNDNEXT))
            ::ShowWindow(bar, SW_HIDE);
    // CFrameWnd's handler is not called, so the frame is hidden and not destroyed.
    ShowWindow(SW_HIDE);
}
