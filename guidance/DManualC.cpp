#include "guidance/DManualC.h"

#include "ui/MenuPage.h"

DManualC::DManualC(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Manual entry of point C");
}

int DManualC::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DManualC::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
