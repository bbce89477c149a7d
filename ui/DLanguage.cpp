#include "ui/DLanguage.h"

#include "ui/MenuPage.h"

DLanguage::DLanguage(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Language selection");
}

int DLanguage::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DLanguage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
