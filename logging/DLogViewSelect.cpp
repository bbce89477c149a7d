#include "logging/DLogViewSelect.h"

#include "ui/MenuPage.h"

DLogViewSelect::DLogViewSelect(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Choose logs to view");
}

int DLogViewSelect::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLogViewSelect::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
