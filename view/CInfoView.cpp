#include "view/CInfoView.h"

#include "app/CVelmoraDoc.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CWnd.h"

CInfoView* g_pInfoView = nullptr;

// The document has one information panel, which registers itself in g_pInfoView as it is made.
CInfoView* FindInfoView()
{
    if (!AfxGetMainWnd() || !GetActiveDoc())
        return nullptr;
    return g_pInfoView;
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
