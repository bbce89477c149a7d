#include "flowsetup/DFlowControlAdv.h"

#include "ui/MenuPage.h"

DFlowControlAdv::DFlowControlAdv(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Flow control advanced setup");
}

int DFlowControlAdv::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DFlowControlAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
