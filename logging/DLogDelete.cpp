#include "logging/DLogDelete.h"

#include "ui/MenuPage.h"

DLogDelete::DLogDelete(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Delete logs");
}

int DLogDelete::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLogDelete::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
