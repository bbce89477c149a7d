#include "app/DSetup2.h"

#include "ui/MenuPage.h"

DSetup2::DSetup2(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "The second setup page: logging, flow control, lightbar, units, screen and navigation system");
}

int DSetup2::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DSetup2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
