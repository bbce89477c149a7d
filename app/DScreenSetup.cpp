#include "app/DScreenSetup.h"

#include "ui/MenuPage.h"

DScreenSetup::DScreenSetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Screen setup");
}

int DScreenSetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DScreenSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
