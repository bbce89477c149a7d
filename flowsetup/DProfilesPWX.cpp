#include "flowsetup/DProfilesPWX.h"

#include "ui/MenuPage.h"

DProfilesPWX::DProfilesPWX(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Single gate profile");
}

int DProfilesPWX::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DProfilesPWX::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
