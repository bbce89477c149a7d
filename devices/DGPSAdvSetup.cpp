#include "devices/DGPSAdvSetup.h"

#include "ui/MenuPage.h"

DGPSAdvSetup::DGPSAdvSetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "GPS advanced setup");
}

int DGPSAdvSetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DGPSAdvSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
