#include "guidance/DPolygon.h"

#include "ui/MenuPage.h"

DPolygon::DPolygon(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Polygons");
}

int DPolygon::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DPolygon::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
