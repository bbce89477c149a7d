#include "flowsetup/DFlowCtrlTestRV.h"

#include "flow/CFlowControl.h"
#include "platform/kernel/Format.h"
#include "ui/MenuPage.h"

DFlowCtrlTestRV::DFlowCtrlTestRV(CWnd* parent) : SVLDialog(0, parent, static_cast<SVLResultCallback>(nullptr))
{
    plat::DialogTemplate layout = MenuPageTemplate("Valve test");
    layout.items.push_back({kValve1Label, "STATIC", "Valve 1 Pos:", WS_VISIBLE, 120, 120, 80, 14});
    layout.items.push_back({kValve1Position, "STATIC", "", WS_VISIBLE, 204, 120, 60, 14});
    layout.items.push_back({kValve2Label, "STATIC", "Valve 2 Pos:", WS_VISIBLE, 120, 140, 80, 14});
    layout.items.push_back({kValve2Position, "STATIC", "", WS_VISIBLE, 204, 140, 60, 14});
    OpenMenuPage(*this, parent, layout);
}

int DFlowCtrlTestRV::OnKey(int key)
{
    return MenuPageKey(key);
}

bool DFlowCtrlTestRV::OnCommand(WPARAM wParam, LPARAM lParam)
{
    return MenuPageCommand(wParam) || SVLDialog::OnCommand(wParam, lParam);
}

void DFlowCtrlTestRV::ShowValvePosition(int valve, unsigned position)
{
    SetDlgItemText(valve == 0 ? kValve1Position : kValve2Position, plat::Format("%u", position));
    Refresh();
}

void DFlowCtrlTestRV::Refresh()
{
    m_openTime = g_FlowControl.OPEN.load();
    m_closeTime = g_FlowControl.CLOSE.load();
    SetDlgItemText(kOpenTimeField, plat::Format("%u", static_cast<unsigned>(m_openTime)));
    SetDlgItemText(kCloseTimeField, plat::Format("%u", static_cast<unsigned>(m_closeTime)));
}
