#include "flowsetup/DRV2InfoList.h"

#include "ui/MenuPage.h"

DRV2InfoList::DRV2InfoList(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Second-generation controller information");
}

int DRV2InfoList::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DRV2InfoList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
