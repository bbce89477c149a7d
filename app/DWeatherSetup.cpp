#include "app/DWeatherSetup.h"

#include "ui/MenuPage.h"

DWeatherSetup::DWeatherSetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Weather setup");
}

int DWeatherSetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DWeatherSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
