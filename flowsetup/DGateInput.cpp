#include "flowsetup/DGateInput.h"

#include "ui/MenuPage.h"

DGateInput::DGateInput(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Gate level measurements");
}

int DGateInput::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DGateInput::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
