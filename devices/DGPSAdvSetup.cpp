/*
 * Builds the advanced GPS page: two buttons, each dropping a list, one for the output rate and one
 * for the WAAS satellite. A chosen rate goes to the document and out at once as a $JBIN command. A
 * chosen satellite goes to the document; after the pilot agrees, the page restarts the receiver's
 * reader and polls it every kConfigMs through OnTimer. A status box shows progress until
 * CheckStartup reports either completion or an error. Keypad users open a list with back or right,
 * step through it with up and down, and apply the choice with back or right again.
 */
#include "devices/DGPSAdvSetup.h"

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/SGps.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/MessageMap.h"
#include "platform/ui/Resources.h"
#include "ui/ConfirmBox.h"
#include "ui/KeypadKey.h"
#include "ui/SMsgBox.h"
#include "view/DayNight.h"

namespace {

// The item order is the index order that ApplyRate, ApplyWaas and ShowValues map; the last entry
// is the catch-all.
const char* const kRates[DGPSAdvSetup::kRateCount] = {"5 Hz", "10 Hz", "20 Hz"};
const char* const kWaas[DGPSAdvSetup::kWaasCount] = {"WAAS Prn 133", "WAAS Prn 135", "WAAS Prn 138",
                                                       "WAAS Prn AUTO"};

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = SSetupPage::Layout(DGPSAdvSetup::kTemplate, "GPS Advanced Setup", false);
    const uint32_t button = WS_VISIBLE | WS_TABSTOP;
    const uint32_t list = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    t.items.push_back({DGPSAdvSetup::kRateButton, "BUTTON", "GPS Rx Rate", button, 10, 40, 120, 30});
    t.items.push_back({DGPSAdvSetup::kRateList, "COMBOBOX", "", list, 140, 42, 170, 90});
    t.items.push_back({DGPSAdvSetup::kWaasButton, "BUTTON", "WAAS PRN", button, 10, 90, 120, 30});
    t.items.push_back({DGPSAdvSetup::kWaasList, "COMBOBOX", "", list, 140, 92, 170, 110});
    return t;
}

// The template is built and registered when statics are initialised, before any page opens with
// kTemplate.
const plat::DialogTemplateRegistrar s_template{Template()};

}  // namespace

BEGIN_MESSAGE_MAP(DGPSAdvSetup, SSetupPage)
ON_WM_TIMER()
END_MESSAGE_MAP()

DGPSAdvSetup::DGPSAdvSetup(CWnd* parent) : SSetupPage(kTemplate, parent, kNoSetupScreen, kNoSection)
{
    OpenPage(kTemplate, parent);
}

DGPSAdvSetup::~DGPSAdvSetup() = default;

void DGPSAdvSetup::DoDataExchange(CDataExchange* dx)
{
    SSetupPage::DoDataExchange(dx);
    DDX_Control(dx, kRateButton, m_buttons[0]);
    DDX_Control(dx, kWaasButton, m_buttons[1]);
    DDX_Control(dx, kRateList, m_rateList);
    DDX_Control(dx, kWaasList, m_waasList);
}

bool DGPSAdvSetup::OnInitDialog()
{
    SSetupPage::OnInitDialog();
    const SVLFocusEntry table[2] = {
        {&m_buttons[0], kRateButton, SMsg::Key(MSG_GPS, 10139)},
        {&m_buttons[1], kWaasButton, SMsg::Key(MSG_GPS, 10140)},
    };
    SetFocusTable(table, 2);
    SetDialogFont({kRateList, kWaasList});
    for (const char* rate : kRates)
        m_rateList.AddString(rate);
    for (const char* waas : kWaas)
        m_waasList.AddString(waas);
    // Index -1 sets the height of the selection field and index 0 the height of the list items.
    for (CComboBox* list : {&m_rateList, &m_waasList}) {
        list->SetItemHeight(-1, kItemHeight);
        list->SetItemHeight(0, kItemHeight);
    }
    ShowValues();
    return true;
}

void DGPSAdvSetup::ShowValues()
{
    CVelmoraDoc* doc = g_pDoc;
    // Without a document the page shows 20 Hz and AUTO. A stored value outside the known items
    // falls to the last item: a rate of 7 shows 20 Hz, a satellite of -1 shows AUTO.
    const int rate = doc ? doc->m_gpsRate.load() : 2;
    const int waas = doc ? doc->m_WaasPrn.load() : 3;
    m_rateList.SetCurSel(rate == 0 || rate == 1 ? rate : 2);
    m_waasList.SetCurSel(waas >= 0 && waas <= 2 ? waas : 3);
}

void DGPSAdvSetup::ApplyRate(int item)
{
    // Item 1 sends "$JBIN,1,10\r\n"; any item other than 0 or 1, including -1 when nothing is
    // selected, sends 20 Hz. The document stores the item index, not the rate in Hz.
    const int hz = item == 0 ? 5 : item == 1 ? 10 : 20;
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_gpsRate = item == 0 || item == 1 ? item : 2;
    if (SGps* gps = theApp.g_pGps) {
        const std::string command = plat::Format("$JBIN,1,%d\r\n", hz);
        gps->SendCommand(command, static_cast<int>(command.size()), false, false);
    }
}

void DGPSAdvSetup::ApplyWaas(int item)
{
    // Indices -1 or 4 become 3 (AUTO), so kWaas is never indexed outside its four entries.
    const int choice = item >= 0 && item <= 2 ? item : 3;
    if (CVelmoraDoc* doc = g_pDoc)
        doc->m_WaasPrn = choice;
    const std::string question =
        plat::Format("%s %s %s", "Switching to: ", kWaas[choice], "This could take several minutes. Continue?");
    if (ShowConfirmBox(question, CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) != CONFIRM_YES)
        return;  // kept for the receiver's next configuration
    SGps* gps = theApp.g_pGps;
    if (!gps || !m_hWnd)
        return;
    gps->RestartReader();
    // If a configuration is already running, setting the same timer id again restarts its
    // interval.
    SetTimer(kConfigTimer, kConfigMs);
    m_timerRunning = true;
}

void DGPSAdvSetup::StopConfiguring()
{
    if (m_hWnd)
        KillTimer(kConfigTimer);
    m_timerRunning = false;
    if (m_status) {
        if (m_status->m_hWnd)
            m_status->DestroyWindow();
        m_status.reset();
    }
}

void DGPSAdvSetup::OnTimer(uintptr_t id)
{
    if (id != kConfigTimer || !m_timerRunning)
        return;
    SGps* gps = theApp.g_pGps;
    if (!gps) {
        StopConfiguring();
        return;
    }
    // An error of 0 with the receiver configured ends the progress. An error of 0 without
    // configuration keeps polling and updates the status text. Any other error stops first, then
    // reports: error 1 asks yes or no and exits to the map on No; for example, error 3 is shown
    // once with "3)" appended.
    const int error = gps->CheckStartup();
    if (error == 0 && gps->IsConfigured()) {
        StopConfiguring();
        return;
    }
    if (error != 0) {
        StopConfiguring();
        if (error == 1) {
            if (ShowConfirmBox(g_MsgTable.Get(MSG_GPS, 10142), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_NO)
                g_Menus.ExitToMap();
        } else
            ShowConfirmBox(plat::Format("%s %d)", g_MsgTable.Get(MSG_GPS, 10141).c_str(), error), CONFIRM_BUTTON_YES, 0);
        return;
    }
    const std::string text = gps->GetStatusText();
    // The first waiting tick creates the box using day or night colour entries 6 and 7; later
    // ticks only replace its text.
    if (!m_status)
        m_status = std::make_unique<SMsgBox>(text, PickDayNightEntry(MessageColours, 6),
                                             PickDayNightEntry(MessageColours, 7), nullptr, nullptr);
    else
        m_status->SetText(text);
}

void DGPSAdvSetup::OnCancel()
{
    StopConfiguring();
    SSetupPage::OnCancel();
}

CComboBox& DGPSAdvSetup::FocusedList()
{
    return m_focusIndex == kWaasEntry ? m_waasList : m_rateList;
}

bool DGPSAdvSetup::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    // The buttons only drop the list; the choice is applied later, on CBN_SELCHANGE.
    if (code == BN_CLICKED && (id == kRateButton || id == kWaasButton)) {
        DropList(id == kRateButton ? m_rateList : m_waasList);
        return true;
    }
    if (code == CBN_SELCHANGE && id == kRateList) {
        ApplyRate(m_rateList.GetCurSel());
        return true;
    }
    if (code == CBN_SELCHANGE && id == kWaasList) {
        ApplyWaas(m_waasList.GetCurSel());
        return true;
    }
    return SSetupPage::OnCommand(wParam, lParam);
}

int DGPSAdvSetup::OnKey(int key)
{
    // The first press remembers the current item and opens the list. The second press closes it
    // and applies the remembered item; a value below 0 applies nothing.
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_focusIndex != kRateEntry && m_focusIndex != kWaasEntry)
            return 0;
        CComboBox& list = FocusedList();
        if (!IsEditing()) {
            m_remembered = list.GetCurSel();
            OpenListForKeypad(list);
            return 0;
        }
        CloseListForKeypad(list);
        if (m_remembered >= 0) {
            list.SetCurSel(m_remembered);
            if (&list == &m_rateList)
                ApplyRate(m_remembered);
            else
                ApplyWaas(m_remembered);
        }
        return 0;
    }
    if (IsEditing() && (IsKey(key, VK_UP) || IsKey(key, VK_DOWN))) {
        CComboBox& list = FocusedList();
        // Up and down move only the remembered index and the shown selection. Setting the
        // selection from code sends no CBN_SELCHANGE, so nothing is applied before the closing
        // press.
        m_remembered = StepIndex(m_remembered, list.GetCount(), key, kPastEndToFirst);
        list.SetCurSel(m_remembered);
        return 0;
    }
    return StandardKey(key);
}
