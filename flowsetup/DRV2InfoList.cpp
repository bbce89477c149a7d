/*
 * Shows the second-generation controller's self-report as a list of text lines, rebuilt on each
 * timer tick from the flow controller's status copy. OnInitDialog starts the timer and calls
 * OnTimer once so the list is filled at once. OnTimer turns the status into lines through
 * InfoLines and swaps the list's whole content. Each close path stops the timer before handing
 * over to the base page. A rate button toggles the CANHz setting between two values and shows it
 * as text, but that button and its label are hidden when the page opens.
 */
#include "flowsetup/DRV2InfoList.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "flow/RV2Message.h"
#include "flow/Rv2Settings.h"
#include "flowsetup/SGatePage.h"
#include "platform/kernel/Format.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/WinGdi.h"

namespace {

// Builds the page's dialog: the rate button and its label, the list box, and a strip with only
// BACK and EXIT. The static registrar below builds it once at load.
plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SGatePage::PageTemplate(DRV2InfoList::kTemplate, "RV2 Info List");
    t.items.push_back({DRV2InfoList::kRateButton, "BUTTON", "10Hz", WS_VISIBLE | WS_TABSTOP, 8, 6, 70, 30});
    t.items.push_back({DRV2InfoList::kRateLabel, "STATIC", "Msg Freq", WS_VISIBLE | SS_LEFT, 84, 14, 80, 16});
    t.items.push_back({DRV2InfoList::kList, "LISTBOX", "", WS_VISIBLE | WS_BORDER | WS_VSCROLL, 8, 6, 300,
                       268});
    SGatePage::AddButtonStrip(t, RECT{314, 1, 415, 276},
                              {{SVLDialog::kBackButton, "BACK", 331, 60, SVLDialog::kBackHint},
                               {SVLDialog::kExitButton, "EXIT", 331, 188, SVLDialog::kExitHint}});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// Text for the rate button: any nonzero CANHz reads as 5Hz, zero as 10Hz.
const char* RateText()
{
    return g_Rv2Settings.CANHz.load() != 0 ? "5Hz" : "10Hz";
}

}  // namespace

BEGIN_MESSAGE_MAP(DRV2InfoList, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DRV2InfoList::DRV2InfoList(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

void DRV2InfoList::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kList, m_list);
}

bool DRV2InfoList::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    // The fonts are members because the controls keep using them after this method returns.
    m_listFont.CreateFont(23, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_buttonFont.CreateFont(22, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_list.SetFont(&m_listFont);
    // Each row is 34 pixels high to fit the 23-pixel extra-bold font.
    m_list.SetItemHeight(0, 34);
    for (int id : {kRateButton, kRateLabel})
        if (CWnd* control = GetDlgItem(id)) {
            control->SetFont(&m_buttonFont);
            control->ShowWindow(SW_HIDE);
        }
    // The timer first fires only after kTimerMs (1.5 s), so OnTimer is called directly to fill the
    // list before the first tick.
    m_timer = SetTimer(kTimer, kTimerMs);
    OnTimer(kTimer);
    return true;
}

// The list starts with the heading. Each identification line needs its received flag, while the
// voltages and temperature are added whenever the state is defined, received or not. For an
// undefined state the result is just two lines: the heading and the machine state.
std::vector<std::string> DRV2InfoList::InfoLines(const Rv2Status& s)
{
    std::vector<std::string> lines{"RV2 Hardware / Firmware / Software Info"};
    if (s.machineState < RV2Message::kStateUndefined) {
        if (s.firmwareReceived)
            lines.push_back(plat::Format(" Firmware Version: %d.%d.%d.%d.%d", s.firmwareVersion[0], s.firmwareVersion[1],
                                         s.firmwareVersion[2], s.firmwareVersion[3], s.firmwareBuild));
        if (s.hardwareReceived)
            lines.push_back(plat::Format(" Hardware Version: %d.%d.%d.%d.%d", s.hardwareVersion[0], s.hardwareVersion[1],
                                         s.hardwareVersion[2], s.hardwareVersion[3], s.hardwareBuild));
        // Six bytes as two-digit hex in groups of 1, 3 and 2; for example, bytes 01 02 03 04 05 06
        // give 01.020304.0506.
        if (s.serialReceived)
            lines.push_back(plat::Format(" Hardware Serial Number: %02x.%02x%02x%02x.%02x%02x", s.serialNumber[0],
                                         s.serialNumber[1], s.serialNumber[2], s.serialNumber[3], s.serialNumber[4],
                                         s.serialNumber[5]));
        // The date bytes come year, month, day; shown month/day/year.
        if (s.dateReceived)
            lines.push_back(plat::Format(" Hardware Manufacture Date: %02x/%02x/20%02x", s.manufactureDate[1],
                                         s.manufactureDate[2], s.manufactureDate[0]));
        if (s.commReceived)
            lines.push_back(plat::Format(" Comm Status: Count = %d - Errors = %d", static_cast<int>(s.messageCount),
                                         static_cast<int>(s.commErrors)));
        if (s.uptimeReceived)
            lines.push_back(plat::Format(" Cumulative Uptime: %d Hours", static_cast<int>(s.uptimeHours)));
        // %4.1f rounds to one decimal; for example, 27.96 shows as 28.0.
        lines.push_back(plat::Format(" Aircraft Voltage: %4.1f Vdc", s.aircraftVoltage));
        lines.push_back(plat::Format(" UB Voltage: %4.1f Vdc", s.ubVoltage));
        lines.push_back(plat::Format(" RV2 CPU Temperature: %4.1f C", s.cpuTemperature));
    }
    lines.push_back(
        plat::Format(" Machine State: %d_%s", s.machineState, RV2Message::MachineStateName(s.machineState)));
    return lines;
}

// Sets the text only when it differs, so the button is not rewritten on every tick.
void DRV2InfoList::ShowRateText()
{
    if (GetDlgItemText(kRateButton) != RateText())
        SetDlgItemText(kRateButton, RateText());
}

// Ignores other timer ids. The list is cleared and refilled in full on each tick. SetCurSel(-1)
// leaves no row selected, and Invalidate makes the list repaint with the new lines.
void DRV2InfoList::OnTimer(uintptr_t id)
{
    if (id != kTimer)
        return;
    ShowRateText();
    m_list.ResetContent();
    m_list.SetCurSel(-1);
    for (const std::string& line : InfoLines(g_FlowControl.GetRv2Status()))
        m_list.AddString(line);
    m_list.Invalidate();
}

// Flips CANHz between 0 and 1 (any nonzero becomes 0), refreshes the button text, and then hands
// the settings to LoadSaveRv2Settings(false).
void DRV2InfoList::ToggleRate()
{
    g_Rv2Settings.CANHz = g_Rv2Settings.CANHz.load() != 0 ? 0 : 1;
    ShowRateText();
    theApp.LoadSaveRv2Settings(false);
}

// A zero m_timer means no timer, so a second call does nothing. Back, Exit and Cancel each call
// this before the base handler runs.
void DRV2InfoList::CloseTimer()
{
    if (m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
}

void DRV2InfoList::OnBack()
{
    CloseTimer();
    SSetupPage::OnBack();
}

void DRV2InfoList::OnExit()
{
    CloseTimer();
    SSetupPage::OnExit();
}

void DRV2InfoList::OnCancel()
{
    CloseTimer();
    SSetupPage::OnCancel();
}

bool DRV2InfoList::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only a click on the rate button is handled here; everything else goes to the base page.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kRateButton) {
        ToggleRate();
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DRV2InfoList::OnKey(int key)
{
    return StandardKey(key);
}
