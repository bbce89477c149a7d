#include "flowsetup/DEdgeWarning.h"

#include "ui/MenuPage.h"

DEdgeWarning::DEdgeWarning(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Edge warning setup");
}

int DEdgeWarning::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DEdgeWarning::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
