#include "guidance/DPatterns.h"

#include "ui/MenuPage.h"

DPatterns::DPatterns(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Pattern options");
}

int DPatterns::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DPatterns::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
