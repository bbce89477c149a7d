#include "app/DSetup1.h"

#include "ui/MenuPage.h"

DSetup1::DSetup1(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "The main setup page");
}

int DSetup1::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DSetup1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
