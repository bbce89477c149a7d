#include "flowsetup/DFlowMeterCal.h"

#include "ui/MenuPage.h"

DFlowMeterCal::DFlowMeterCal(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    OpenMenuPage(*this, parent, "Flow-meter calibration");
}

int DFlowMeterCal::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DFlowMeterCal::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}
