#include "flowsetup/DRV2InitialSetup.h"

#include "ui/MenuPage.h"

DRV2InitialSetup::DRV2InitialSetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Second-generation flow-controller mode");
}

int DRV2InitialSetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DRV2InitialSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
