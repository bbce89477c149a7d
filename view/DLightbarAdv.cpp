#include "view/DLightbarAdv.h"

#include "ui/MenuPage.h"

DLightbarAdv::DLightbarAdv(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Lightbar advanced setup");
}

int DLightbarAdv::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLightbarAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
