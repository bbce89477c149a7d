#include "logging/DLogging.h"

#include "ui/MenuPage.h"

DLogging::DLogging(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Logging");
}

int DLogging::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLogging::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
