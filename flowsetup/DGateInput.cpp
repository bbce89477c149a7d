#include "flowsetup/DGateInput.h"

#include "platform/ui/WinUser.h"
#include "ui/MenuPage.h"

DGateInput::DGateInput(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Gate level measurements");
}

bool DGateInput::OnInitDialog()
{
    const bool result = SVLDialog::OnInitDialog();
    m_active = 1;
    return result;
}

int DGateInput::OnKey(int key)
{
    if (key == static_cast<int>(VK_F4))
        m_active = 0;
    return MenuPageKey(key);
}

bool DGateInput::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kExitButton)
        m_active = 0;
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
