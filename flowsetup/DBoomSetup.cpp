#include "flowsetup/DBoomSetup.h"

#include "ui/MenuPage.h"

DBoomSetup::DBoomSetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Spray boom setup");
}

int DBoomSetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DBoomSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
