#include "logging/DLogSetup.h"

#include "ui/MenuPage.h"

DLogSetup::DLogSetup(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Logging setup");
}

int DLogSetup::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLogSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
