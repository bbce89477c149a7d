#include "flowsetup/DProfileLevels2.h"

#include "ui/MenuPage.h"

DProfileLevels2::DProfileLevels2(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Gate levels 4 to 10");
}

int DProfileLevels2::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DProfileLevels2::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
