#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "guidance/DPolyRotateAB.h"

#include "app/CMainFrame.h"
#include "app/CVelmoraDoc.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "platform/ui/Resources.h"
#include "view/CVelmoraView.h"

namespace {

plat::DialogTemplate PopupTemplate()
{
    plat::DialogTemplate t;
    t.id = DPolyRotateAB::kTemplate;
    t.style = WS_POPUP | WS_BORDER;
    t.cx = 110;
    t.cy = 150;
    t.items.push_back({SVLDialog::kExitButton, "BUTTON", "EXIT", WS_VISIBLE | WS_TABSTOP, 30, 120, 50, 22});
    return t;
}

const plat::DialogTemplateRegistrar s_template{PopupTemplate()};

}  // namespace

BEGIN_MESSAGE_MAP(DPolyRotateAB, SVLDialog)
    ON_BN_CLICKED(SVLDialog::kExitButton, OnExit)
    ON_REGISTERED_MESSAGE(ID_RP_SWATH_DLG, OnSwathWidthChanged)
    ON_REGISTERED_MESSAGE(ID_RP_OPS_DLG, OnSelectPolygon)
END_MESSAGE_MAP()

DPolyRotateAB::DPolyRotateAB(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNA);
}

int DPolyRotateAB::OnKey(int key)
{
    if (key == static_cast<int>(VK_F4)) {
        OnExit();
        return 0;
    }
    return key;
}

void DPolyRotateAB::OnExit()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()))
        frame->ClosePolyRotateAB();
}

void DPolyRotateAB::PostNcDestroy()
{
    if (auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd()); frame && frame->GetPolyRotateAB() == this)
        frame->ClosePolyRotateAB();
    SVLDialog::PostNcDestroy();
}

LRESULT DPolyRotateAB::OnSwathWidthChanged(WPARAM, LPARAM)
{
    m_bestSwathCount = kNoSearch;
    return 0;
}

LRESULT DPolyRotateAB::OnSelectPolygon(WPARAM, LPARAM)
{
    if (CVelmoraView* view = g_pView) {
        view->SetMapDisplayMode(CVelmoraView::kModeFollow);
        view->RequestRedraw();
    }
    LoadCurrentPolygon();
    return 0;
}

void DPolyRotateAB::LoadCurrentPolygon()
{
    CVelmoraView* view = g_pView;
    CJob* job = g_pDoc ? g_pDoc->GetJob() : nullptr;
    const int number = view ? view->GetPolygonIndex() : 0;
    int corners = 0;
    if (job) {
        ModelLockGuard lock(GetModelLock());
        const PolygonList& polygons = job->GetPolygons();
        const size_t at = static_cast<size_t>(number < 0 ? 0 : number);
        if (at < polygons.size())
            corners = polygons[at]->GetCornerCount();
    }
    if (corners == 0) {
        if (view)
            view->ShowStatusMessage(g_MsgTable.Get(MSG_PROMPT, 31402), 0);
        return;
    }
    m_polygonNumber = number;
    m_edgeCount = corners - 1;
    m_loaded = 1;
}
