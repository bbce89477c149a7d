#include "platform/ui/CDocument.h"

#include <algorithm>

#include "platform/ui/CDocTemplate.h"
#include "platform/ui/CFrameWnd.h"
#include "platform/ui/CView.h"

IMPLEMENT_DYNAMIC(CDocument, CObject)

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    for (CView* v : m_viewList)
        v->m_pDocument = nullptr;
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

bool CDocument::OnNewDocument()
{
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

void CDocument::DeleteContents() {}

bool CDocument::SaveModified()
{
    return true;
}

void CDocument::OnCloseDocument()
{
    // Views leaving one by one must not delete the document under this loop.
    bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = false;
    while (!m_viewList.empty()) {
        CView* view = m_viewList.front();
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->DestroyWindow();  // its views go with it
        else if (view->m_hWnd)
            view->DestroyWindow();
        if (!m_viewList.empty() && m_viewList.front() == view)
            RemoveView(view);  // a view that is still here had no window to take it away
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

bool CDocument::CanCloseFrame(CFrameWnd* frame)
{
    for (CView* v : m_viewList)
        if (v->GetParentFrame() != frame)
            return true;  // another frame still shows the document
    return SaveModified();
}

void CDocument::OnChangedViewList()
{
    if (m_viewList.empty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::AddView(CView* view)
{
    if (!view || std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end())
        return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (it == m_viewList.end())
        return;
    m_viewList.erase(it);
    view->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // A view's update may add or remove views: walk a copy, skipping the ones gone meanwhile.
    const std::vector<CView*> views = m_viewList;
    for (CView* v : views)
        if (v != sender && std::find(m_viewList.begin(), m_viewList.end(), v) != m_viewList.end())
            v->OnUpdate(sender, hint, hintObject);
}

void CDocument::SetPathName(const std::string& path)
{
    m_strPathName = path;
    const size_t slash = path.find_last_of("\\/");
    m_strTitle = slash == std::string::npos ? path : path.substr(slash + 1);
}
