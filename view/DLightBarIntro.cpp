#include "view/DLightBarIntro.h"

#include "ui/MenuPage.h"

DLightBarIntro::DLightBarIntro(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Lightbar selection");
}

int DLightBarIntro::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLightBarIntro::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
