#include "app/DUnitsAdv.h"

#include "ui/MenuPage.h"

DUnitsAdv::DUnitsAdv(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Units advanced setup");
}

int DUnitsAdv::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DUnitsAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
