#include "flowsetup/DRV2PGTPrimarySetup.h"

#include "ui/MenuPage.h"

DRV2PGTPrimarySetup::DRV2PGTPrimarySetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Second-generation controller gain setup");
}

int DRV2PGTPrimarySetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DRV2PGTPrimarySetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
