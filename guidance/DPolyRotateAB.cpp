#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "guidance/DPolyRotateAB.h"

#include "app/CMainFrame.h"
#include "platform/ui/Resources.h"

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
