#include "flowsetup/DFlowCtrlMiscParamsRV.h"

#include "ui/MenuPage.h"

DFlowCtrlMiscParamsRV::DFlowCtrlMiscParamsRV(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Diagnostics and troubleshooting");
}

int DFlowCtrlMiscParamsRV::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DFlowCtrlMiscParamsRV::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
