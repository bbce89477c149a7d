#include "flowsetup/DProfileBlends.h"

#include "ui/MenuPage.h"

DProfileBlends::DProfileBlends(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Blend profiles of the gate controller");
}

int DProfileBlends::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DProfileBlends::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
