#include "app/DSetupAdv2.h"

#include "ui/MenuPage.h"

DSetupAdv2::DSetupAdv2(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Advanced setup 2");
}

int DSetupAdv2::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DSetupAdv2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
