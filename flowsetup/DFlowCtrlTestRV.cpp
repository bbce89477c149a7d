#include "flowsetup/DFlowCtrlTestRV.h"

#include "ui/MenuPage.h"

DFlowCtrlTestRV::DFlowCtrlTestRV(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Valve test");
}

int DFlowCtrlTestRV::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DFlowCtrlTestRV::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
