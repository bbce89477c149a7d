#include "flowsetup/DFlowCtrlParamsRV.h"

#include "ui/MenuPage.h"

DFlowCtrlParamsRV::DFlowCtrlParamsRV(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Dual flow setup parameters");
}

int DFlowCtrlParamsRV::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DFlowCtrlParamsRV::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
