#include "guidance/DQtxSettings.h"

#include "ui/MenuPage.h"

DQtxSettings::DQtxSettings(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Dizerorove D settings");
}

int DQtxSettings::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DQtxSettings::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
