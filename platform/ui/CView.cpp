/*
 * Ties a view window to its document and frame. OnCreate takes the document from the creation
 * context, the destructor leaves it again, and OnDestroy clears the frame's active view if it was
 * this one. WM_INITIALUPDATE runs OnInitialUpdate, which by default goes to OnUpdate, and OnUpdate
 * invalidates so that OnPaint calls OnDraw.
 */
#include "platform/ui/CView.h"

#include "platform/ui/CCreateContext.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CDocument.h"
#include "platform/ui/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_MESSAGE(WM_INITIALUPDATE, HandleInitialUpdate)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    // Leaving the document's list keeps the document from holding a pointer to a deleted view.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const
{
    // Walks up the parents to the first frame, passing through splitters and other windows
    // between. The walk stops after the first window without WS_CHILD, so it never goes past the
    // top-level window.
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return frame;
        if (!(::GetWindowLong(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

bool CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // Views made without a class name get the framework's shared window class.
    if (!cs.lpszClass || !*cs.lpszClass)
        cs.lpszClass = "AfxFrameOrView";
    return CWnd::PreCreateWindow(cs);
}

void CView::PostNcDestroy()
{
    // The view deletes itself when its window is gone, so it must be made with new and not used
    // after its window is destroyed.
    delete this;
}

int CView::OnCreate(CREATESTRUCT* cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // lpCreateParams is taken as a CCreateContext; without one, or without a document in it, the
    // view joins no document.
    if (auto* context = static_cast<CCreateContext*>(cs->lpCreateParams); context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // Clearing the active view keeps the frame from pointing at a window that is about to go.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, false);
    CWnd::OnDestroy();
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

LRESULT CView::HandleInitialUpdate(WPARAM, LPARAM)
{
    // Returns 0 in every case.
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    // true erases the background before the next paint.
    Invalidate(true);
}

void CView::OnDraw(CDC*) {}
