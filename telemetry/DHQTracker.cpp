#include "telemetry/DHQTracker.h"

#include "ui/MenuPage.h"

DHQTracker::DHQTracker(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Tracking setup");
}

int DHQTracker::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DHQTracker::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
