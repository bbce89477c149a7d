#include "ui/DClearData.h"

#include "ui/MenuPage.h"

DClearData::DClearData(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Clear data");
}

int DClearData::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DClearData::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
