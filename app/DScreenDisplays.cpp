#include "app/DScreenDisplays.h"

#include "ui/MenuPage.h"

DScreenDisplays::DScreenDisplays(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "What the displays and data fields show");
}

int DScreenDisplays::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DScreenDisplays::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
