#include "flowsetup/DFlowCtrlParamsSkimwell.h"

#include "ui/MenuPage.h"

DFlowCtrlParamsSkimwell::DFlowCtrlParamsSkimwell(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Parameters of the older flow controller");
}

int DFlowCtrlParamsSkimwell::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DFlowCtrlParamsSkimwell::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
