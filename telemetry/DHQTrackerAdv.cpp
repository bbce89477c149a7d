#include "telemetry/DHQTrackerAdv.h"

#include "ui/MenuPage.h"

DHQTrackerAdv::DHQTrackerAdv(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Tracking advanced setup");
}

int DHQTrackerAdv::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DHQTrackerAdv::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
