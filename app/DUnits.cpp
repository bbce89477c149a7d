#include "app/DUnits.h"

#include "ui/MenuPage.h"

DUnits::DUnits(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Units");
}

int DUnits::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DUnits::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
