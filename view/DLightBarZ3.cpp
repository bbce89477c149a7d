#include "view/DLightBarZ3.h"

#include "ui/MenuPage.h"

DLightBarZ3::DLightBarZ3(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Z3 lightbar setup");
}

int DLightBarZ3::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLightBarZ3::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
