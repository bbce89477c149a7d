#include "app/DScreenAdv.h"

#include "ui/MenuPage.h"

DScreenAdv::DScreenAdv(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Screen advanced setup");
}

int DScreenAdv::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DScreenAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
