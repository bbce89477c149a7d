#include "logging/DTransferFiles.h"

#include "ui/MenuPage.h"

DTransferFiles::DTransferFiles(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Transfer of logs and files");
}

int DTransferFiles::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DTransferFiles::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
