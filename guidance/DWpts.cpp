#include "guidance/DWpts.h"

#include "ui/MenuPage.h"

DWpts::DWpts(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Waypoints");
}

int DWpts::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DWpts::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
