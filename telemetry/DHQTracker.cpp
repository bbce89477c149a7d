/*
 * Builds the tracking setup page from a dialog template made during static initialisation, and
 * drives the telemetry manager and the [HQ Data] values from it. OnInitDialog fills both lists
 * from the manager and the settings, then two timers take over: the refresh timer redraws the
 * counters, the status line and the tracking caption, and the channel timer keeps the rate
 * controls disabled until the view marks a channel as made, then refills the rate list once and
 * stops. Touch choices arrive as CBN_SELCHANGE in OnCommand, and keypad choices through OnKey and
 * OpenList; both end in the same OnRateSelected or OnConnectionSelected. Handlers that wait on a
 * confirm box take an alive flag first and check StillShown before touching the page again.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "telemetry/DHQTracker.h"

#include <cstdlib>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "devices/CGPSDataReader.h"
#include "devices/CGPSPortObj.h"
#include "devices/SGps.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/WinUser.h"
#include "telemetry/CTelemetryManager.h"
#include "ui/ConfirmBox.h"
#include "ui/MenuPage.h"
#include "view/CVelmoraView.h"
#include "view/NumberFormat.h"
#include "ui/KeypadKey.h"

namespace {

// Index 0 must stay "OFF": FillRateList selects it when the manager has no interval, and
// OnRateSelected removes the report for it.
const char* const kRates[] = {"OFF", "1", "5", "10", "30", "60"};
// Entry positions equal the HQConnection values, because OnConnectionSelected stores the selected
// index as the setting.
const char* const kConnections[] = {"Cellular Modem", "Satellite (Iridium)", "Auto Detect"};
constexpr const char* kAerialReport = "AerialMsg";
constexpr unsigned kListItemHeight = 35;
constexpr unsigned kRefreshMs = 750;
constexpr unsigned kChannelMs = 1000;
constexpr int kNumberWidth = 7;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t = MenuPageTemplate("Tracking Advanced Setup");
    t.id = DHQTracker::kTemplate;
    const uint32_t shown = WS_VISIBLE | WS_TABSTOP;
    const uint32_t list = WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL;
    // Positions and sizes are in the template's own units; a control's id is how every other
    // method here finds it.
    t.items.push_back({DHQTracker::kStatusText, "STATIC", "Tracker Rx Detected...", WS_VISIBLE | SS_CENTER, 10, 26,
                       400, 16});
    t.items.push_back({DHQTracker::kTrackingButton, "BUTTON", "HQ Tracking ON", shown, 10, 46, 260, 30});
    t.items.push_back({DHQTracker::kConnectionButton, "BUTTON", "HQ Connection\nSource", shown, 10, 82, 130, 30});
    t.items.push_back({DHQTracker::kConnectionList, "COMBOBOX", "", list, 148, 86, 200, 120});
    t.items.push_back({DHQTracker::kRateButton, "BUTTON", "Data Output Rate", shown, 10, 118, 130, 30});
    t.items.push_back({DHQTracker::kRateList, "COMBOBOX", "", list, 148, 122, 80, 140});
    t.items.push_back({DHQTracker::kRateUnit, "STATIC", "Sec", WS_VISIBLE | SS_LEFT, 234, 124, 40, 16});
    t.items.push_back({DHQTracker::kResetTotalButton, "BUTTON", "Reset Total", shown, 10, 154, 90, 31});
    t.items.push_back({DHQTracker::kResetCurrentButton, "BUTTON", "Reset Current", shown, 10, 190, 90, 31});
    t.items.push_back({DHQTracker::kTotalLabel, "STATIC", "Total Modem Data Sent", WS_VISIBLE | SS_LEFT, 108, 160,
                       150, 14});
    t.items.push_back({DHQTracker::kCurrentLabel, "STATIC", "Current Modem Data Sent ", WS_VISIBLE | SS_LEFT, 108,
                       196, 150, 14});
    t.items.push_back({DHQTracker::kTotalField, "EDIT", "", WS_VISIBLE | ES_READONLY, 262, 156, 140, 18});
    t.items.push_back({DHQTracker::kCurrentField, "EDIT", "", WS_VISIBLE | ES_READONLY, 262, 192, 140, 18});
    t.items.push_back({SVLDialog::kSetupButton, "BUTTON", "SETUP", BS_BITMAP, 300, 236, 50, 36});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// The auxiliary port serves the link's modem: none for the cellular one, the satellite modem for
// the Iridium one; auto leaves it as it is.
void SetAuxDeviceForLink(int link)
{
    if (link == HQ_CONNECTION_CEL)
        theApp.m_auxPortDevice = AUXPORT_NULL;
    else if (link == HQ_CONNECTION_SAT)
        theApp.m_auxPortDevice = AUXPORT_IRIDIUM_SATMODEM;
}


}  // namespace

// Picks the first band whose scale the value reaches, largest first; for example, 2,500,000 fails
// the 1e9 band, meets 1e6, and becomes 2.5 with two decimals and that band's key, while 999
// reaches no band and keeps 0 decimals with the last key.
ByteCountText FormatByteCount(double value)
{
    struct Band {
        double scale;
        int decimals;
        uint32_t unitKey;
    };
    static constexpr Band kBands[] = {
        {1e9, 3, SMsg::Key(MSG_MAIN, 1402)},
        {1e6, 2, SMsg::Key(MSG_MAIN, 1401)},
        {1e3, 1, SMsg::Key(MSG_MAIN, 1400)},
    };
    for (const Band& band : kBands)
        if (value >= band.scale)
            return {FormatFixedWidth(kNumberWidth, band.decimals, value / band.scale), band.unitKey};
    return {FormatFixedWidth(kNumberWidth, 0, value), SMsg::Key(MSG_MAIN, 1403)};
}

BEGIN_MESSAGE_MAP(DHQTracker, SVLDialog)
ON_WM_TIMER()
END_MESSAGE_MAP()

DHQTracker::DHQTracker(CWnd* parent) : SVLDialog(kTemplate, parent, static_cast<SVLResultCallback>(nullptr))
{
    if (Create(kTemplate, parent))
        ShowWindow(SW_SHOWNORMAL);
}

DHQTracker::~DHQTracker() = default;

void DHQTracker::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    // The order of this array fixes which m_buttons slot each button binds to, and the focus table
    // and m_buttons[kTrackingEntry - 1] rely on the same order.
    const int ids[5] = {kTrackingButton, kRateButton, kConnectionButton, kResetTotalButton, kResetCurrentButton};
    for (int i = 0; i < 5; ++i)
        DDX_Control(dx, ids[i], m_buttons[i]);
    DDX_Control(dx, kRateList, m_rateList);
    DDX_Control(dx, kConnectionList, m_connectionList);
}

bool DHQTracker::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    const SVLFocusEntry table[5] = {
        {&m_buttons[0], kTrackingButton, SMsg::Key(MSG_BUTTONS, 18100)},
        {&m_buttons[1], kRateButton, SMsg::Key(MSG_BUTTONS, 18112)},
        {&m_buttons[2], kConnectionButton, SMsg::Key(MSG_BUTTONS, 18101)},
        {&m_buttons[3], kResetTotalButton, SMsg::Key(MSG_BUTTONS, 18114)},
        {&m_buttons[4], kResetCurrentButton, SMsg::Key(MSG_BUTTONS, 18116)},
    };
    SetFocusTable(table, 5);

    m_bigFont.CreateFont(24, 0, 0, 0, 800, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    m_labelFont.CreateFont(16, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    for (int id : {kRateList, kConnectionList, kTotalField, kCurrentField, kStatusText, kRateUnit})
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(&m_bigFont);
    for (int id : {kTotalLabel, kCurrentLabel})
        if (CWnd* c = GetDlgItem(id))
            c->SetFont(&m_labelFont);
    for (CComboBox* list : {&m_rateList, &m_connectionList}) {
        // -1 sizes the selection field and 0 the dropped entries, so both are tall enough for a
        // finger.
        list->SetItemHeight(-1, kListItemHeight);
        list->SetItemHeight(0, kListItemHeight);
    }

    // Taken before the lists are filled, since FillRateList reads the aerial interval from it; a
    // null manager leaves the rate list at "OFF".
    m_manager = GetTelemetryManager();
    FillRateList();
    FillConnectionList();
    // The rate controls stay disabled until the channel timer sees a channel made.
    EnableRateControls(false);

    // Brings the auxiliary port in line with the stored link each time the page opens.
    SetAuxDeviceForLink(g_HqSettings.HQConnection);

    UpdateModemStatusText();
    UpdateTrackingButtonText();
    SetDlgItemText(kRateUnit, "Sec");
    FocusItem(1);
    SetTimer(kRefreshTimer, kRefreshMs);
    SetTimer(kChannelTimer, kChannelMs);
    return true;
}

void DHQTracker::FillRateList()
{
    m_rateList.ResetContent();
    for (const char* rate : kRates)
        m_rateList.AddString(rate);
    m_rateCount = m_rateList.GetCount();
    // A missing report reads as -1, which selects "OFF"; any other interval is looked up by its
    // text, so 5 selects "5".
    const std::string interval = plat::Format("%d", m_manager ? m_manager->GetReportIntervalByName(kAerialReport) : -1);
    if (interval != "-1")
        m_rateList.SetCurSel(m_rateList.FindString(-1, interval));  // none when no entry begins so
    else
        m_rateList.SetCurSel(0);
}

void DHQTracker::FillConnectionList()
{
    m_connectionList.ResetContent();
    for (const char* connection : kConnections)
        m_connectionList.AddString(connection);
    m_connectionCount = m_connectionList.GetCount();
    const int link = g_HqSettings.HQConnection;
    // A stored value other than the satellite or auto link selects the cellular entry.
    m_connectionList.SetCurSel(link == HQ_CONNECTION_SAT || link == HQ_CONNECTION_AUTO ? link : HQ_CONNECTION_CEL);
}

void DHQTracker::UpdateModemStatusText()
{
    std::string text;
    // Without a channel, or with one that is not connected, the page warns; when connected but not
    // ready, or with a link name other than "CEL" or "SAT", the line is cleared.
    if (!m_manager || !m_manager->HasChannel() || !m_manager->IsChannelConnected()) {
        text = "Warning NO MODEM Detected...";
    } else if (m_manager->IsReady()) {
        const std::string link = m_manager->GetLinkName();
        if (link == "CEL")
            text = "Detected Cell Modem...";
        else if (link == "SAT")
            text = "Detected Iridium Modem...";
    }
    SetDlgItemText(kStatusText, text);
}

void DHQTracker::UpdateTrackingButtonText()
{
    const char* caption =
        g_HqSettings.HQStatus != 0 ? "Tracking ON - (Press to Change)" : "Tracking OFF - (Press to Change)";
    CWnd& button = m_buttons[kTrackingEntry - 1];
    // Set only when the caption differs, since this runs on every refresh tick.
    if (button.GetWindowText() != caption)
        button.SetWindowText(caption);
}

void DHQTracker::RefreshFields()
{
    const auto show = [](double bytes) {
        const ByteCountText count = FormatByteCount(bytes);
        return plat::Format("%s %s", count.number.c_str(), g_MsgTable.GetPacked(count.unitKey).c_str());
    };
    SetDlgItemText(kTotalField, show(theApp.m_modemByteTotal.load()));
    // Without a document the current counter shows zero.
    SetDlgItemText(kCurrentField, show(g_pDoc ? g_pDoc->GetModemBytes() : 0));
    UpdateModemStatusText();
    UpdateTrackingButtonText();
}

void DHQTracker::EnableRateControls(bool enable)
{
    for (int id : {kRateButton, kRateList, kRateUnit})
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(enable);
}

void DHQTracker::OnTimer(uintptr_t id)
{
    if (id == kRefreshTimer) {
        RefreshFields();
    } else if (id == kChannelTimer) {
        // Either flag counts, because OnConnectionSelected marks the unused link's channel as made
        // too.
        const bool created = g_pView && (g_pView->m_satChannelCreated || g_pView->m_tcpChannelCreated);
        EnableRateControls(created);
        if (created) {
            FillRateList();
            // Once filled from a live channel the list is left alone, so a refresh does not
            // override a choice in progress; OnTrackingToggle restarts this timer when tracking
            // goes off.
            KillTimer(kChannelTimer);
        }
    }
}

void DHQTracker::ReleaseExternalSimulator()
{
    theApp.m_externalSimulatorInput = 0;
    SGps* gps = theApp.g_pGps;
    CGPSDataReader* reader = gps ? gps->GetReader() : nullptr;
    if (!reader)
        return;
    // The reader's thread ends before its port is closed; opened again, the port takes the
    // receiver's own name now that the simulator is off.
    const bool wasOpen = gps->IsOpen();
    gps->Close();
    if (CGPSPortObj* port = reader->GetPort())
        port->Close();
    gps->RestartReader();
    // The GPS is reopened only if it was open before, so a closed receiver stays closed.
    if (wasOpen)
        gps->Open();
}

bool DHQTracker::StillShown(const DHQTracker* page, const std::shared_ptr<const bool>& alive)
{
    // The flag alone is not enough: the menus may have moved to another page while this one is
    // still alive.
    return *alive && g_Menus.m_pPage.load() == page;
}

void DHQTracker::OnTrackingToggle()
{
    // Taken before the confirm box, which waits and may close the page.
    const std::shared_ptr<const bool> alive = AliveFlag();
    // The setting flips first, so the checks below already see the new state.
    g_HqSettings.HQStatus = g_HqSettings.HQStatus != 0 ? 0 : 1;
    if (theApp.m_externalSimulatorInput && g_HqSettings.HQConnection != HQ_CONNECTION_CEL) {
        const int answer =
            ShowConfirmBox(g_MsgTable.Get(MSG_PROMPT, 30852), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0);
        if (answer == CONFIRM_YES)
            ReleaseExternalSimulator();
    }
    CTelemetryManager* manager = GetTelemetryManager();
    // Switching on configures only when needed, so an existing ready channel keeps its framing and
    // connection.
    if (g_HqSettings.HQStatus != 0) {
        // A manager left unready (crew names missing) is configured again even with a channel:
        // the channel came without framing and nothing could go out on it.
        if (!manager->HasChannel() || !manager->IsReady())
            manager->Configure();  // switches tracking off again without crew names
    } else {
        const int link = g_HqSettings.HQConnection;
        SetAuxDeviceForLink(link);
        // Clearing the made flag for the current link lets that channel be made again when
        // tracking returns.
        if (g_pView && link == HQ_CONNECTION_CEL)
            g_pView->m_tcpChannelCreated = false;
        else if (g_pView && link == HQ_CONNECTION_SAT)
            g_pView->m_satChannelCreated = false;
        // Drops the framing and the channel, stopping the channel's threads.
        manager->Release();
    }
    if (!StillShown(this, alive))
        return;  // the page went while the question waited
    if (g_HqSettings.HQStatus == 0)
        SetTimer(kChannelTimer, kChannelMs);
    UpdateTrackingButtonText();
}

void DHQTracker::OnConnectionSelected()
{
    // The list holds the links in their setting's order.
    const int link = m_connectionList.GetCurSel();
    // Rejects no selection (-1) and anything outside the three links.
    if (link < HQ_CONNECTION_CEL || link > HQ_CONNECTION_AUTO)
        return;
    // The satellite link needs the auxiliary port, so the external simulator gives it up without
    // asking.
    if (link == HQ_CONNECTION_SAT)
        ReleaseExternalSimulator();
    SetAuxDeviceForLink(link);
    if (g_pView && link != HQ_CONNECTION_AUTO) {
        // The other link's channel is marked as made, so the attach thread makes only this one.
        g_pView->m_satChannelCreated = link == HQ_CONNECTION_CEL;
        g_pView->m_tcpChannelCreated = link == HQ_CONNECTION_SAT;
    }
    // Stored before Configure, which reads the link setting to choose the framing.
    g_HqSettings.HQConnection = link;
    if (m_manager)
        m_manager->Configure();
    RefreshFields();
}

void DHQTracker::OnRateSelected()
{
    const int index = m_rateList.GetCurSel();
    if (index < 0 || !m_manager)
        return;
    const std::string text = m_rateList.GetLBText(index);
    // For example, "30" stores 30, and the aerial report's interval becomes 30 seconds.
    g_HqSettings.AerialMsgRate = std::atoi(text.c_str());  // "OFF" gives 0
    if (text == "OFF")
        m_manager->RemoveReportByName(kAerialReport);
    else
        m_manager->SetReportIntervalByName(kAerialReport, g_HqSettings.AerialMsgRate);
}

void DHQTracker::OnResetTotal()
{
    const std::shared_ptr<const bool> alive = AliveFlag();
    if (ShowConfirmBox(g_MsgTable.Get(MSG_PROMPT, 30850), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_YES)
        theApp.m_modemByteTotal = 0;
    if (StillShown(this, alive))
        RefreshFields();
}

void DHQTracker::OnResetCurrent()
{
    const std::shared_ptr<const bool> alive = AliveFlag();
    if (ShowConfirmBox(g_MsgTable.Get(MSG_PROMPT, 30851), CONFIRM_BUTTON_YES | CONFIRM_BUTTON_NO, 0) == CONFIRM_YES &&
        g_pDoc)
        g_pDoc->ResetModemBytes();
    if (StillShown(this, alive))
        RefreshFields();
}

void DHQTracker::OpenList(CComboBox& list)
{
    // A disabled list is not dropped, so before a channel exists the keypad cannot change the
    // rate.
    if (!list.IsWindowEnabled())
        return;
    list.ShowDropDown(true);
    m_openList = &list;
    // Remembered as the entry to apply if confirmed without stepping.
    m_listIndex = list.GetCurSel();
    // Keeps the page's focus movement from taking the stepping keys while the list is open.
    m_navigationOff = true;
}

void DHQTracker::OnSetupButton()
{
    g_Menus.GoToScreen(50);
}

bool DHQTracker::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (MenuPageCommand(wParam))
        return true;
    const int id = static_cast<int>(LOWORD(wParam));
    const uint32_t code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kTrackingButton: OnTrackingToggle(); return true;
        case kRateButton: OnRateButton(); return true;
        case kConnectionButton: OnConnectionButton(); return true;
        case kResetTotalButton: OnResetTotal(); return true;
        case kResetCurrentButton: OnResetCurrent(); return true;
        case kSetupButton: OnSetupButton(); return true;
        default: break;
        }
    } else if (code == CBN_SELCHANGE && (id == kRateList || id == kConnectionList)) {
        if (m_openList) {
            // A touch in a list the keypad dropped takes it over.
            m_openList = nullptr;
            m_navigationOff = false;
        }
        if (id == kRateList)
            OnRateSelected();
        else
            OnConnectionSelected();
        return true;
    }
    return SVLDialog::OnCommand(wParam, lParam);
}

int DHQTracker::OnKey(int key)
{
    if (IsKey(key, VK_BACK) || IsKey(key, VK_RIGHT)) {
        if (m_openList) {
            CComboBox* list = m_openList;
            m_openList = nullptr;
            m_navigationOff = false;
            list->ShowDropDown(false);
            // The stepped entry is restored in case the drop-down changed the selection while
            // closing; it is then applied exactly as a touch would be.
            list->SetCurSel(m_listIndex);
            if (list == &m_rateList)
                OnRateSelected();
            else
                OnConnectionSelected();
            return 0;
        }
        // Without a dropped list the key acts on the focused entry: the two list entries drop
        // their lists, the others act at once.
        switch (m_focusIndex) {
        case kTrackingEntry: OnTrackingToggle(); break;
        case kRateEntry: OpenList(m_rateList); break;
        case kConnectionEntry: OpenList(m_connectionList); break;
        case kResetTotalEntry: OnResetTotal(); break;
        case kResetCurrentEntry: OnResetCurrent(); break;
        default: break;
        }
        return 0;
    }
    if ((IsKey(key, VK_UP) || IsKey(key, VK_DOWN)) && m_openList) {
        const int count = m_openList == &m_rateList ? m_rateCount : m_connectionCount;
        int index = m_openList->GetCurSel();
        // With no selection, stepping starts from one past the end: with 6 rates, DEC gives 7,
        // which is out of range and wraps to 0, and ABC gives 5, the last.
        if (index < 0)
            index = count;
        index += IsKey(key, VK_UP) ? -1 : 1;
        // Stepping back from the first entry gives -1, which lands on 0 again rather than on the
        // last entry.
        if (index < 0 || index >= count)
            index = 0;
        m_openList->SetCurSel(index);
        m_listIndex = index;
        // Stepping only moves the selection; the choice is applied when it is confirmed.
        RefreshFields();
        return 0;
    }
    if (IsKey(key, VK_F1)) {
        OnSetupButton();
        return 0;
    }
    // Keys not handled here go to the menu page's navigation.
    return MenuPageKey(key);
}

void DHQTracker::OnCancel()
{
    // The settings are saved before the base closes the window, which ends the page.
    theApp.LoadSaveHqSettings(0);
    SVLDialog::OnCancel();
}
