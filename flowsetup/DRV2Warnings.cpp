#include "flowsetup/DRV2Warnings.h"

#include "ui/MenuPage.h"

DRV2Warnings::DRV2Warnings(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Second-generation controller warnings");
}

int DRV2Warnings::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DRV2Warnings::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
