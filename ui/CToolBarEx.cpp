/*
 * Removes the system menu from the mini frame holding the toolbar, once each time it floats.
 * Docking clears m_restyled, so the frame of the next float is restyled too.
 */
#include "ui/CToolBarEx.h"

#include "platform/ui/CDockBar.h"
#include "platform/ui/CMiniFrameWnd.h"

IMPLEMENT_DYNAMIC(CToolBarEx, CToolBar)

BEGIN_MESSAGE_MAP(CToolBarEx, CToolBar)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

void CToolBarEx::OnWindowPosChanged(WINDOWPOS* pos)
{
    CToolBar::OnWindowPosChanged(pos);
    if (IsFloating()) {
        if (!m_restyled) {
            CWnd* frame = m_pDockBar->GetParent();
            if (frame && frame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
                frame->ModifyStyle(WS_SYSMENU, 0, SWP_FRAMECHANGED);
            m_restyled = 1;
        }
    } else if (m_restyled) {
        m_restyled = 0;
    }
}
