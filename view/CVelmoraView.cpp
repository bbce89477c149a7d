#include "view/CVelmoraView.h"

#include "app/CVelmoraDoc.h"
#include "platform/ui/CWnd.h"

IMPLEMENT_DYNCREATE(CVelmoraView, CView)

CVelmoraView* g_pView = nullptr;

// The document has one map view, which registers itself in g_pView as it is made.
CVelmoraView* FindMapView()
{
    if (!AfxGetMainWnd() || !GetActiveDoc())
        return nullptr;
    return g_pView;
}

void CVelmoraView::ShowStatusMessage(const std::string& text, int ms)
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    m_statusText = text;
    m_statusMs = ms;
}

std::string CVelmoraView::GetStatusMessage() const
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_statusText;
}

int CVelmoraView::GetStatusMessageMs() const
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    return m_statusMs;
}
