#include "app/DSetupAdv.h"

#include "ui/MenuPage.h"

DSetupAdv::DSetupAdv(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Advanced setup");
}

int DSetupAdv::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DSetupAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
