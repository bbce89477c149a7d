#include "guidance/DMarks.h"

#include "ui/MenuPage.h"

DMarks::DMarks(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Quick marks");
}

int DMarks::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DMarks::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
