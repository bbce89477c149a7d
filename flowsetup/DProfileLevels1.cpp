#include "flowsetup/DProfileLevels1.h"

#include "ui/MenuPage.h"

DProfileLevels1::DProfileLevels1(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Gate defaults and levels 1 to 3");
}

int DProfileLevels1::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DProfileLevels1::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
