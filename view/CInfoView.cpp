#include "view/CInfoView.h"

#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CWnd.h"

IMPLEMENT_DYNCREATE(CInfoView, CView)

CInfoView* g_pInfoView = nullptr;

// The information panel among the current document's views. A document no frame has given
// views keeps the panel registered in g_pInfoView.
CInfoView* FindInfoView()
{
    CVelmoraDoc* doc = GetActiveDoc();
    if (!AfxGetMainWnd() || !doc)
        return nullptr;
    if (doc->GetViews().empty())
        return g_pInfoView;
    for (CView* view : doc->GetViews())
        if (auto* panel = dynamic_cast<CInfoView*>(view))
            return panel;
    return nullptr;
}

CInfoView::CInfoView()
{
    g_pInfoView = this;
}

CInfoView::~CInfoView()
{
    if (g_pInfoView == this)
        g_pInfoView = nullptr;
}

void CInfoView::SetCaptureStateText(int state)
{
    if (state == CAPTURE_NO_GPS) {
        m_swathText = g_MsgTable.Get(MSG_INFO, 4201);
    } else if (state == CAPTURE_IDLE || state == CAPTURE_ENGAGED) {
        m_swathText.clear();
    } else if (IsCapturingPoint(state) && IsCapturingPoint(g_Swathing.GetCaptureState())) {
        m_swathText = plat::Format("%s-%c", g_MsgTable.Get(MSG_INFO, 4001), static_cast<char>('A' + state - 1));
    }
}

void CInfoView::SetDataField(int display, const std::string& text)
{
    if (display >= 1 && display <= 3)
        m_dataFields[display - 1] = text;
}

std::string CInfoView::GetDataField(int display) const
{
    return display >= 1 && display <= 3 ? m_dataFields[display - 1] : std::string();
}

void CInfoView::SetStatusField(int index, const std::string& text)
{
    const int line = index + kFirstStatusLine;
    if (index >= 0 && line < kInfoLines)
        m_infoLines[line] = text;
}

std::string CInfoView::GetInfoLine(int line) const
{
    return line >= 0 && line < kInfoLines ? m_infoLines[line] : std::string();
}

void CInfoView::ShowKeypadSet(int set)
{
    m_keypadSet = set;
    if (m_hWnd)
        Invalidate();
}
