#include "view/DLightBar.h"

#include "ui/MenuPage.h"

DLightBar::DLightBar(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Lightbar setup");
}

int DLightBar::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLightBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
