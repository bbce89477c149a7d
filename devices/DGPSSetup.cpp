#include "devices/DGPSSetup.h"

#include "ui/MenuPage.h"

DGPSSetup::DGPSSetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "GPS message commands");
}

int DGPSSetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DGPSSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
