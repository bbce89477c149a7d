#include "app/DNavSysSetup.h"

#include "ui/MenuPage.h"

DNavSysSetup::DNavSysSetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Navigation system setup");
}

int DNavSysSetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DNavSysSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
