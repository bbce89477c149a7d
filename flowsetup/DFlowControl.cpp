#include "flowsetup/DFlowControl.h"

#include "ui/MenuPage.h"

DFlowControl::DFlowControl(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Flow control setup");
}

int DFlowControl::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DFlowControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
