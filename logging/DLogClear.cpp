#include "logging/DLogClear.h"

#include "ui/MenuPage.h"

DLogClear::DLogClear(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Clear logs");
}

int DLogClear::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLogClear::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
