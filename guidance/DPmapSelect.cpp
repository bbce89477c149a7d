#include "guidance/DPmapSelect.h"

#include "ui/MenuPage.h"

DPmapSelect::DPmapSelect(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Prescription map selection");
}

int DPmapSelect::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DPmapSelect::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
