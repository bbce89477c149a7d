// The tracking setup pages in the real main frame, driven by the keypad through the menu
// navigator: the link, the tracking switch, the aerial report's interval and the byte counters,
// against the live telemetry manager and a loopback tracking service.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/CVLMenus.h"
#include "app/HqSettings.h"
#include "devices/CGPSDataReader.h"
#include "devices/SGpsSerial.h"
#include "platform/kernel/PrivateProfile.h"
#include "telemetry/CTcpCommChannel.h"
#include "telemetry/CTelemetryManager.h"
#include "telemetry/DHQTracker.h"
#include "telemetry/DHQTrackerAdv.h"
#include "tests/app/MainFrameFixture.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/PtyPair.h"
#include "tests/peers/TrackingServerPeer.h"
#include "tests/support/HeldFlowTimer.h"
#include "tests/support/LaterSteps.h"
#include "ui/DConfirm.h"

namespace {

using plat::testing::Pump;

// Keypad keys as the menu navigator routes them: the right arrow serves as ENTER, backspace as
// save, F1 as SETUP, F3 as clear and F4 as exit.
constexpr int kUp = static_cast<int>(VK_UP);
constexpr int kDown = static_cast<int>(VK_DOWN);
constexpr int kEnter = static_cast<int>(VK_RIGHT);
constexpr int kSave = static_cast<int>(VK_BACK);
constexpr int kSetup = static_cast<int>(VK_F1);
constexpr int kClear = static_cast<int>(VK_F3);
constexpr int kExit = static_cast<int>(VK_F4);
// The settings file the tests read back after leaving the page; SetUp writes it with the three
// report rates.
constexpr const char* kHqIni = "C:\\Corvane\\Data\\OrnwellHQ.ini";

class TrackingPageTest : public MainFrameFixture {
protected:
    // Loopback tracking service; SetUp puts its port in the settings, so a cellular channel
    // connects to it.
    peers::TrackingServerPeer server;

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        // Saves every global the tests change, so TearDown can put each one back for later tests.
        m_saved = {g_HqSettings.HQStatus.load(), g_HqSettings.HQConnection.load(), g_HqSettings.AerialMsgRate,
                   g_HqSettings.m_serverAddress, g_HqSettings.m_serverPort, theApp.m_auxPortDevice.load(),
                   theApp.m_externalSimulatorInput, theApp.m_modemByteTotal.load()};
        // Seeds the rates that LoadReportRates reads, which is why the job report comes back at 30
        // after a reload.
        TempDrive::Write(drive.OnC("Corvane/Data/OrnwellHQ.ini"),
                         "[HQ Data]\r\nAerialMsgRate=5\r\nJobMsgRate=30\r\nIPJobMsgRate=60\r\n");
        // No manager carries over from an earlier test; the one fetched below is configured
        // against this test's names and link.
        DeleteTelemetryManager();
        ASSERT_TRUE(OpenFrame());
        theApp.InputMode = INPUT_KEYPAD;
        doc->SetPilotName("J. Ortega");
        doc->SetAircraftName("N402AT");
        g_HqSettings.HQStatus = 1;
        g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
        g_HqSettings.m_serverAddress = "127.0.0.1";
        g_HqSettings.m_serverPort = server.PortText();
        theApp.m_externalSimulatorInput = 0;
        // Both marks cleared: no channel has been made yet, which the page shows as no modem and
        // disabled rate controls.
        g_pView->m_tcpChannelCreated = false;
        g_pView->m_satChannelCreated = false;
        manager = GetTelemetryManager();
        // Configured after the names and link are set, so IsReady reflects them.
        manager->Configure();
        ASSERT_TRUE(manager->IsReady());

        // Posted steps run while a keypress is still waiting on a confirmation, which is how tests
        // answer questions.
        ASSERT_TRUE(later.Start());
    }

    void TearDown() override
    {
        // Stops posted steps before the frame closes, so none runs against menus that are gone.
        later.Stop();
        if (g_pView) {
            g_pView->m_tcpChannelCreated = false;
            g_pView->m_satChannelCreated = false;
        }
        MainFrameFixture::TearDown();
        // A document that never ran its new-document step holds no manager: its channel's
        // threads end here, not at exit.
        DeleteTelemetryManager();
        g_HqSettings.HQStatus = m_saved.status;
        g_HqSettings.HQConnection = m_saved.connection;
        g_HqSettings.AerialMsgRate = m_saved.aerialRate;
        g_HqSettings.m_serverAddress = m_saved.address;
        g_HqSettings.m_serverPort = m_saved.port;
        theApp.m_auxPortDevice = m_saved.auxDevice;
        theApp.m_externalSimulatorInput = m_saved.externalSimulator;
        theApp.m_modemByteTotal = m_saved.byteTotal;
    }

    DHQTracker* Open()
    {
        // Screen 49 is the tracking page; the cast gives null if another page came up, and each
        // test asserts against that.
        EXPECT_EQ(g_Menus.GoToScreen(49), 0);
        return dynamic_cast<DHQTracker*>(g_Menus.m_pPage.load());
    }

    // What the device-attach thread does when it comes round.
    void AttachTcpChannel()
    {
        // Makes the channel for the current link, as the attach thread would; SetUp chose
        // cellular, so the TCP mark must be set.
        doc->CreateTelemetryChannel(nullptr);
        ASSERT_TRUE(manager->HasChannel());
        ASSERT_TRUE(g_pView->m_tcpChannelCreated);
    }

    static void Keys(std::initializer_list<int> keys)
    {
        // Each key goes through the navigator like a real keypress, to the focused control or to
        // an open list.
        for (int key : keys)
            g_Menus.RouteKey(key);
    }

    static std::string Selected(DHQTracker* page, int listId)
    {
        auto* list = static_cast<CComboBox*>(page->GetDlgItem(listId));
        const int index = list->GetCurSel();
        return index < 0 ? "<none>" : list->GetLBText(index);
    }

    static std::string Text(CWnd* page, int id) { return page->GetDlgItem(id)->GetWindowText(); }

    // The pilot answers the next question YES or NO; its text lands in question.
    void AnswerNext(bool yes, std::string* question = nullptr)
    {
        // Runs while the confirmation opened by the next key waits. The question text is read from
        // the live dialog before answering: ENTER is YES, exit is NO.
        later.Post([=] {
            ASSERT_NE(g_Menus.m_pConfirm, nullptr);
            if (question)
                *question = DConfirm::Open()->GetDlgItem(DConfirm::kQuestion)->GetWindowText();
            g_Menus.m_pConfirm->DispatchKey(yes ? kEnter : kExit);
        });
    }

    static bool WaitFor(const std::function<bool()>& condition)
    {
        // Up to 1000 tries 10 ms apart, about ten seconds, pumping messages between tries so work
        // queued for this thread can run.
        for (int i = 0; i < 1000; ++i) {
            if (condition())
                return true;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    CTelemetryManager* manager = nullptr;
    LaterSteps later;

private:
    // The values SetUp saves, restored one by one in TearDown.
    struct Saved {
        int status;
        int connection;
        int aerialRate;
        std::string address;
        std::string port;
        int auxDevice;
        uint8_t externalSimulator;
        int byteTotal;
    } m_saved;
};

// Below 1000 the count is whole; from 1000 it has one decimal, from a million two, from 1e9 three.
// Rounding can give 1000.0 in the lower band (999999). Decimals are cut when they do not fit, and
// when even the whole part does not fit, as with 1e16, asterisks fill the field.
TEST(ByteCountText, BandsUnitsAndWidth)
{
    const struct {
        double bytes;
        const char* number;
        uint16_t unit;
    } cases[] = {
        {0, "0", 1403},
        {999, "999", 1403},
        {1000, "1.0", 1400},
        {999999, "1000.0", 1400},
        {1000000, "1.00", 1401},
        {1250000, "1.25", 1401},
        {999999999, "1000.00", 1401},
        {1e9, "1.000", 1402},
        {2147483647, "2.147", 1402},
        {1234567.8e9, "1234567", 1402},  // decimals that do not fit are cut
        {1e16, "****************", 1402},
    };
    for (const auto& c : cases) {
        const ByteCountText text = FormatByteCount(c.bytes);
        EXPECT_EQ(text.number, c.number) << c.bytes;
        EXPECT_EQ(text.unitKey, SMsg::Key(MSG_MAIN, c.unit)) << c.bytes;
    }
}

TEST_F(TrackingPageTest, OpeningSelectsTheAerialIntervalAndTheLink)
{
    const struct {
        int interval;  // 0: no aerial report
        int link;
        const char* rate;
        const char* connection;
        int auxDevice;
    } cases[] = {
        {5, HQ_CONNECTION_CEL, "5", "Cellular Modem", AUXPORT_NULL},
        {0, HQ_CONNECTION_SAT, "OFF", "Satellite (Iridium)", AUXPORT_IRIDIUM_SATMODEM},
        {3, HQ_CONNECTION_CEL, "30", "Cellular Modem", AUXPORT_NULL},  // the first entry that begins "3"
        {7, HQ_CONNECTION_AUTO, "<none>", "Auto Detect", AUXPORT_ALTIVEX},
    };
    // Interval 3 selects "30", the first entry starting with "3"; 7 starts no entry, so nothing is
    // selected. Cellular sets no port device, satellite the satellite modem, and auto leaves the
    // device as it was.
    for (const auto& c : cases) {
        // Interval 0 means no aerial report: the entry is removed, which the list shows as OFF.
        if (c.interval)
            manager->SetReportIntervalByName("AerialMsg", c.interval);
        else
            manager->RemoveReportByName("AerialMsg");
        g_HqSettings.HQConnection = c.link;
        theApp.m_auxPortDevice = AUXPORT_ALTIVEX;
        DHQTracker* page = Open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Selected(page, DHQTracker::kRateList), c.rate) << c.interval;
        EXPECT_EQ(Selected(page, DHQTracker::kConnectionList), c.connection) << c.link;
        EXPECT_EQ(theApp.m_auxPortDevice, c.auxDevice) << c.link;
        // The rate controls stay disabled until a channel exists, and SetUp made none.
        EXPECT_FALSE(page->GetDlgItem(DHQTracker::kRateButton)->IsWindowEnabled()) << "no channel made yet";
        EXPECT_FALSE(page->GetDlgItem(DHQTracker::kRateList)->IsWindowEnabled());
        EXPECT_EQ(Text(page, DHQTracker::kRateUnit), "Sec");
        EXPECT_EQ(Text(page, DHQTracker::kTrackingButton), "Tracking ON - (Press to Change)");
        EXPECT_EQ(Text(page, DHQTracker::kStatusText), "Warning NO MODEM Detected...");
        // The page is left between cases, so the next Open builds it again from the new settings.
        g_Menus.ExitToMap();
        Pump();
    }
}

TEST_F(TrackingPageTest, TheRateListWaitsForAChannelAndHoldsSixEntriesOnceRefilled)
{
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    // The channel timer is fired by hand; with no channel it keeps the rate button disabled.
    page->SendMessage(WM_TIMER, DHQTracker::kChannelTimer, 0);
    EXPECT_FALSE(page->GetDlgItem(DHQTracker::kRateButton)->IsWindowEnabled());
    Keys({kDown});
    Keys({kEnter});  // the focus skipped the disabled rate button: this drops the link list
    // Closes the link list; no rate was chosen, so the aerial report still has no entry.
    Keys({kEnter});
    EXPECT_EQ(manager->GetReportIntervalByName("AerialMsg"), -1) << "no rate was chosen";

    AttachTcpChannel();
    manager->SetReportIntervalByName("AerialMsg", 10);
    // A second timer pass refills the list rather than adding to it, so it still holds six
    // entries: OFF, 1, 5, 10, 30, 60.
    for (int pass = 0; pass < 2; ++pass) {
        page->SendMessage(WM_TIMER, DHQTracker::kChannelTimer, 0);
        auto* list = static_cast<CComboBox*>(page->GetDlgItem(DHQTracker::kRateList));
        EXPECT_EQ(list->GetCount(), 6);
        EXPECT_EQ(Selected(page, DHQTracker::kRateList), "10");
        EXPECT_TRUE(list->IsWindowEnabled());
        EXPECT_TRUE(page->GetDlgItem(DHQTracker::kRateButton)->IsWindowEnabled());
        EXPECT_TRUE(page->GetDlgItem(DHQTracker::kRateUnit)->IsWindowEnabled());
    }

    ASSERT_TRUE(WaitFor([&] { return manager->IsChannelConnected(); }));
    // The status changes only once the channel has connected to the loopback service and the
    // refresh timer has fired.
    page->SendMessage(WM_TIMER, DHQTracker::kRefreshTimer, 0);
    EXPECT_EQ(Text(page, DHQTracker::kStatusText), "Detected Cell Modem...");
}

TEST_F(TrackingPageTest, KeypadStepsThroughAnOpenRateListAndEnterApplies)
{
    AttachTcpChannel();
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    page->SendMessage(WM_TIMER, DHQTracker::kChannelTimer, 0);
    ASSERT_EQ(Selected(page, DHQTracker::kRateList), "5");

    Keys({kDown, kEnter});  // focus to the rate button, drop its list
    const struct {
        int key;
        const char* selected;
    } steps[] = {
        {kDown, "10"}, {kDown, "30"}, {kDown, "60"},
        {kDown, "OFF"},  // past the end: the first entry
        {kUp, "OFF"},    // past the start: the first entry too
        {kDown, "1"},    {kUp, "OFF"},
    };
    for (const auto& s : steps) {
        Keys({s.key});
        EXPECT_EQ(Selected(page, DHQTracker::kRateList), s.selected);
        EXPECT_EQ(manager->GetReportIntervalByName("AerialMsg"), 5) << "nothing applies before ENTER";
    }
    // Save applies the selection: OFF removes the report and stores 0 as the aerial rate.
    Keys({kSave});
    EXPECT_EQ(manager->GetReportIntervalByName("AerialMsg"), -1) << "OFF removes the aerial report";
    EXPECT_EQ(g_HqSettings.AerialMsgRate, 0);

    // The list is closed: the arrows move the focus again.
    Keys({kUp, kDown, kEnter, kDown, kDown, kDown, kDown, kEnter});
    EXPECT_EQ(manager->GetReportIntervalByName("AerialMsg"), 30);
    EXPECT_EQ(g_HqSettings.AerialMsgRate, 30);
    // The list reopens at 30; four Ups go 10, 5, 1, OFF, and ENTER removes the report.
    Keys({kEnter, kUp, kUp, kUp, kUp, kEnter});
    EXPECT_EQ(manager->GetReportIntervalByName("AerialMsg"), -1);

    // Leaving writes OrnwellHQ.ini: after a restart no aerial report is scheduled.
    Keys({kExit});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
    // The file holds 0, so a reload leaves the aerial report unscheduled, while the job report
    // comes back at the file's 30.
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "AerialMsgRate", "", kHqIni), "0");
    doc->LoadReportRates();
    EXPECT_EQ(manager->GetReportIntervalByName("AerialMsg"), -1);
    EXPECT_EQ(manager->GetReportIntervalByName("JobMsg"), 30);
}

TEST_F(TrackingPageTest, AListDroppedWithNothingSelectedStartsFromItsEnd)
{
    AttachTcpChannel();
    manager->SetReportIntervalByName("AerialMsg", 7);
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    page->SendMessage(WM_TIMER, DHQTracker::kChannelTimer, 0);
    // 7 is not among the entries, so the list opens with nothing selected.
    ASSERT_EQ(Selected(page, DHQTracker::kRateList), "<none>");
    // Up on a list dropped with nothing selected starts from the last entry, 60.
    Keys({kDown, kEnter, kUp});
    EXPECT_EQ(Selected(page, DHQTracker::kRateList), "60");
    // ENTER applies 60, ENTER reopens at 60, and Down goes past the end to OFF.
    Keys({kEnter, kEnter, kDown});
    EXPECT_EQ(Selected(page, DHQTracker::kRateList), "OFF") << "60 again, then past the end";
    Keys({kEnter});
    EXPECT_EQ(manager->GetReportIntervalByName("AerialMsg"), -1);
}

TEST_F(TrackingPageTest, TrackingOffDeletesTheChannelAndOnMakesTheManagerReady)
{
    AttachTcpChannel();
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    theApp.m_auxPortDevice = AUXPORT_ALTIVEX;

    // The focus starts on the tracking toggle. Turning tracking off deletes the channel, clears
    // the link name and the TCP mark, and on cellular sets no port device.
    Keys({kEnter});
    EXPECT_EQ(g_HqSettings.HQStatus, 0);
    EXPECT_FALSE(manager->HasChannel());
    EXPECT_EQ(manager->GetLinkName(), "");
    EXPECT_FALSE(g_pView->m_tcpChannelCreated) << "the attach thread makes a channel again";
    EXPECT_EQ(theApp.m_auxPortDevice, AUXPORT_NULL);
    EXPECT_EQ(Text(page, DHQTracker::kTrackingButton), "Tracking OFF - (Press to Change)");

    // Save on the toggle turns tracking back on, and the manager is ready before any new channel
    // exists.
    Keys({kSave});
    EXPECT_EQ(g_HqSettings.HQStatus, 1);
    EXPECT_TRUE(manager->IsReady()) << "a framing at once";
    EXPECT_EQ(Text(page, DHQTracker::kTrackingButton), "Tracking ON - (Press to Change)");
    doc->CreateTelemetryChannel(nullptr);
    EXPECT_TRUE(manager->HasChannel());
    EXPECT_EQ(manager->GetLinkName(), "CEL");

    // Off on the satellite link clears that link's mark.
    g_HqSettings.HQConnection = HQ_CONNECTION_SAT;
    // The mark is set by hand; turning off on satellite clears it and sets the satellite modem as
    // the port device.
    g_pView->m_satChannelCreated = true;
    Keys({kEnter});
    EXPECT_FALSE(g_pView->m_satChannelCreated);
    EXPECT_EQ(theApp.m_auxPortDevice, AUXPORT_IRIDIUM_SATMODEM);
    EXPECT_FALSE(manager->HasChannel());
}

TEST_F(TrackingPageTest, TrackingStaysOffWithoutCrewNames)
{
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    // The first ENTER turns tracking off; with the aircraft name blank, the second cannot turn it
    // on.
    Keys({kEnter});
    ASSERT_EQ(g_HqSettings.HQStatus, 0);
    doc->SetAircraftName(" ");
    Keys({kEnter});
    EXPECT_EQ(g_HqSettings.HQStatus, 0);
    EXPECT_FALSE(manager->IsReady());
    EXPECT_EQ(Text(page, DHQTracker::kTrackingButton), "Tracking OFF - (Press to Change)");
}

// A TCP channel tried while the crew names were missing: whether the attach thread came round
// then, or had already got past its check when the names went, switching tracking on once the
// names are back makes the manager ready and the next channel reaches the tracking service.
TEST_F(TrackingPageTest, TrackingOnAfterAChannelFailedForWantOfCrewNamesBecomesReady)
{
    // Two ways a channel meets missing names: through the document's attach step, or a TCP channel
    // handed straight to AttachChannel.
    const struct {
        const char* name;
        std::function<void()> attach;
    } cases[] = {
        {"the attach thread after the names went", [this] { doc->CreateTelemetryChannel(nullptr); }},
        {"a channel attached as the names went",
         [this] { manager->AttachChannel(std::make_unique<CTcpCommChannel>()); }},
    };
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc->SetAircraftName(" ");
        // With the aircraft name blank, Configure leaves the manager not ready and turns HQStatus
        // to 0.
        manager->Configure();
        ASSERT_FALSE(manager->IsReady());
        ASSERT_EQ(g_HqSettings.HQStatus, 0);
        g_HqSettings.HQStatus = 1;  // the attach thread read the flag before it went off
        c.attach();
        // The attempt makes no channel: no TCP mark and no link name.
        EXPECT_FALSE(g_pView->m_tcpChannelCreated);
        EXPECT_EQ(manager->GetLinkName(), "");
        // Tracking is set off again, so the ENTER below turns it on through the page.
        g_HqSettings.HQStatus = 0;

        doc->SetAircraftName("N402AT");
        Keys({kEnter});
        ASSERT_EQ(g_HqSettings.HQStatus, 1);
        EXPECT_TRUE(manager->IsReady()) << "configured although a channel was tried";
        EXPECT_EQ(Text(page, DHQTracker::kTrackingButton), "Tracking ON - (Press to Change)");
        // The connection count is taken first, so the wait proves this channel reached the
        // service.
        const int connections = server.Connections();
        doc->CreateTelemetryChannel(nullptr);
        ASSERT_TRUE(manager->HasChannel());
        EXPECT_EQ(manager->GetLinkName(), "CEL");
        EXPECT_TRUE(g_pView->m_tcpChannelCreated);
        EXPECT_TRUE(WaitFor([&] { return manager->IsChannelConnected(); }));
        EXPECT_TRUE(server.WaitForConnections(connections + 1));

        // Off again for the next case: the channel goes and the mark is cleared.
        Keys({kEnter});
        ASSERT_EQ(g_HqSettings.HQStatus, 0);
        ASSERT_FALSE(manager->HasChannel());
    }
}

TEST_F(TrackingPageTest, TheToggleAsksBeforeFreeingTheSimulatorsPortTheLinkListDoesNot)
{
    // On the satellite link, with simulator input on, the toggle asks before it frees the
    // simulator's port.
    g_HqSettings.HQConnection = HQ_CONNECTION_SAT;
    theApp.m_externalSimulatorInput = 1;
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);

    std::string question;
    AnswerNext(false, &question);
    // NO keeps tracking off as well as the simulator.
    Keys({kEnter});
    EXPECT_EQ(question, g_MsgTable.Get(MSG_PROMPT, 30852));
    EXPECT_EQ(theApp.m_externalSimulatorInput, 1) << "NO keeps the simulator";
    EXPECT_EQ(g_HqSettings.HQStatus, 0);

    AnswerNext(true);
    Keys({kEnter});
    EXPECT_EQ(theApp.m_externalSimulatorInput, 0);
    EXPECT_EQ(g_HqSettings.HQStatus, 1);
    EXPECT_EQ(later.Count(), 2u);

    // Choosing the satellite link frees the port without a question: none is answered here, so
    // a question would leave the page waiting.
    theApp.m_externalSimulatorInput = 1;
    g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
    page->FocusItem(DHQTracker::kConnectionEntry);
    Keys({kEnter, kUp, kDown, kEnter});  // Cellular, then Satellite
    // No confirmation is open: choosing the link freed the port without asking.
    EXPECT_EQ(g_Menus.m_pConfirm, nullptr);
    EXPECT_EQ(g_HqSettings.HQConnection, HQ_CONNECTION_SAT) << Selected(page, DHQTracker::kConnectionList);
    EXPECT_EQ(theApp.m_externalSimulatorInput, 0);
}

// A serial receiver whose configuration never completes: the test watches its phase.
class UnconfiguredSerial : public SGpsSerial {
public:
    static Timing Slow()
    {
        Timing t;
        // settleMs at its maximum keeps configuration from ever finishing during a test; a 10 ms
        // retry lets the port open quickly.
        t.reader.settleMs = 0xFFFFFFFFu;
        t.reader.openRetryMs = 10;
        return t;
    }
    UnconfiguredSerial() : SGpsSerial(Slow()) {}
};

TEST_F(TrackingPageTest, FreeingTheSimulatorsPortReopensTheReceiverOnItsOwnPort)
{
    peers::PtyPair simulator;
    peers::PtyPair receiver;
    // COM4 leads to the simulator's pair and COM2 to the receiver's, so the port name shows which
    // one the reader opened.
    peers::ComMapping com4(4, simulator.SlavePath());
    peers::ComMapping com2(2, receiver.SlavePath());
    theApp.m_externalSimulatorInput = 1;
    auto gps = std::make_unique<UnconfiguredSerial>();
    // The frame's own receiver is kept so it can be put back before this one is destroyed.
    SGps* framesGps = theApp.g_pGps;
    SwapGpsDevice(gps.get());
    CGPSDataReader* reader = gps->GetReader();
    ASSERT_TRUE(WaitFor([&] { return reader->IsPortOpen() && theApp.GetGpsPortName() == "COM4"; }));
    // Phase set to ready by hand, so the test can see that the switch starts configuration again.
    reader->SetPhase(CGPSDataReader::kPhaseReady);

    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    page->FocusItem(DHQTracker::kConnectionEntry);
    Keys({kEnter, kDown, kEnter});  // Satellite (Iridium)
    EXPECT_EQ(theApp.m_externalSimulatorInput, 0);
    EXPECT_TRUE(gps->IsOpen());
    EXPECT_NE(reader->GetPhase(), CGPSDataReader::kPhaseReady) << "configured again";
    EXPECT_TRUE(WaitFor([&] { return reader->IsPortOpen() && theApp.GetGpsPortName() == "COM2"; }))
        << theApp.GetGpsPortName();

    // The page is left and the frame's receiver restored before gps is reset, so the frame never
    // holds a destroyed receiver.
    g_Menus.ExitToMap();
    SwapGpsDevice(framesGps);
    gps.reset();
    theApp.SetGpsPortName("");
}

TEST_F(TrackingPageTest, EachLinkSetsThePortDeviceTheChannelMarksAndTheFraming)
{
    AttachTcpChannel();
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    const struct {
        int key;  // from the list's selection
        int link;
        int auxDevice;
        bool satMark;
        bool tcpMark;
        bool ready;
    } cases[] = {
        {kDown, HQ_CONNECTION_SAT, AUXPORT_IRIDIUM_SATMODEM, false, true, true},
        {kDown, HQ_CONNECTION_AUTO, AUXPORT_IRIDIUM_SATMODEM, false, true, false},
        {kDown, HQ_CONNECTION_CEL, AUXPORT_NULL, true, false, true},
    };
    // From cellular, Down picks satellite, then auto, then wraps to cellular. Each choice clears
    // the chosen link's mark; auto leaves the manager not ready.
    page->FocusItem(DHQTracker::kConnectionEntry);
    for (const auto& c : cases) {
        Keys({kEnter, c.key, kEnter});
        EXPECT_EQ(g_HqSettings.HQConnection, c.link);
        EXPECT_EQ(theApp.m_auxPortDevice, c.auxDevice) << c.link;
        EXPECT_EQ(g_pView->m_satChannelCreated, c.satMark) << c.link;
        EXPECT_EQ(g_pView->m_tcpChannelCreated, c.tcpMark) << c.link;
        EXPECT_EQ(manager->IsReady(), c.ready) << c.link;
        EXPECT_FALSE(manager->HasChannel()) << "a new link has its channel made anew";
        EXPECT_EQ(Text(page, DHQTracker::kStatusText), "Warning NO MODEM Detected...");
    }
    // After the round back to cellular, the attach step makes a cellular channel.
    doc->CreateTelemetryChannel(nullptr);
    EXPECT_EQ(manager->GetLinkName(), "CEL");
}

TEST_F(TrackingPageTest, ByteCountersGrowWithWhatIsSentAndResetOnYesOnly)
{
    // 1249001 plus the 999 added below gives 1250000, shown as "1.25 MB"; the current counter
    // shows just the 999.
    theApp.m_modemByteTotal = 1249001;
    DHQTracker* page = Open();
    ASSERT_NE(page, nullptr);
    doc->AddModemBytes(999);
    page->SendMessage(WM_TIMER, DHQTracker::kRefreshTimer, 0);
    EXPECT_EQ(theApp.m_modemByteTotal, 1250000) << "the running total is the one the page shows";
    EXPECT_EQ(Text(page, DHQTracker::kTotalField), "1.25 MB");
    EXPECT_EQ(Text(page, DHQTracker::kCurrentField), "999 Bytes");

    const struct {
        int entry;
        bool yes;
        const char* total;
        const char* current;
        int question;
    } cases[] = {
        {DHQTracker::kResetTotalEntry, false, "1.25 MB", "999 Bytes", 30850},
        {DHQTracker::kResetCurrentEntry, false, "1.25 MB", "999 Bytes", 30851},
        {DHQTracker::kResetCurrentEntry, true, "1.25 MB", "0 Bytes", 30851},
        {DHQTracker::kResetTotalEntry, true, "0 Bytes", "0 Bytes", 30850},
    };
    for (const auto& c : cases) {
        page->FocusItem(c.entry);
        std::string question;
        AnswerNext(c.yes, &question);
        Keys({kEnter});
        EXPECT_EQ(question, g_MsgTable.Get(MSG_PROMPT, static_cast<uint16_t>(c.question)));
        EXPECT_EQ(Text(page, DHQTracker::kTotalField), c.total) << c.entry << c.yes;
        EXPECT_EQ(Text(page, DHQTracker::kCurrentField), c.current) << c.entry << c.yes;
    }
    EXPECT_EQ(doc->GetModemBytes(), 0);

    // Leaving writes the total: 0 after the reset plus 1500 gives 1500, with tracking on and the
    // link named CEL.
    doc->AddModemBytes(1500);
    Keys({kExit});
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "WTotModemBytes", "", kHqIni), "1500");
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "HQStatus", "", kHqIni), "1");
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "HQConnection", "", kHqIni), "CEL");
}

// While the pilot waits on a question of a page: the start-up menu falling due leaves the page
// and the answer is taken on it; the menus closed under it take the page, and the answer still
// counts without the gone page being touched.
TEST_F(TrackingPageTest, AQuestionOutlivesWhatComesWhileItWaits)
{
    CVelmoraView* view = FindMapView();
    ASSERT_NE(view, nullptr);
    const struct {
        const char* name;
        std::function<void()> meanwhile;
        bool pageStays;
    } cases[] = {
        {"the start-up menu falls due",
         [&] {
             // Step 2 run by hand stands for the start-up menu falling due; it moves to step 3 and
             // leaves the page on screen 49 under the question.
             view->m_startupStep = 2;
             view->RunStatusStep();  // as its timer would
         },
         true},
        {"the menus are closed", [] { g_Menus.ExitToMap(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DHQTracker* page = Open();
        ASSERT_NE(page, nullptr);
        doc->AddModemBytes(999);
        page->FocusItem(DHQTracker::kResetCurrentEntry);
        // The posted step runs while the question waits: first the interruption, then YES.
        later.Post([&] {
            c.meanwhile();
            ASSERT_NE(g_Menus.m_pConfirm, nullptr);
            g_Menus.m_pConfirm->DispatchKey(kEnter);
        });
        Keys({kEnter});

        // In both cases YES resets the current counter; only a page that stayed shows it in its
        // field.
        EXPECT_EQ(doc->GetModemBytes(), 0);
        if (c.pageStays) {
            EXPECT_EQ(view->m_startupStep, 3);
            EXPECT_EQ(g_Menus.m_nScreen, 49);
            ASSERT_EQ(g_Menus.m_pPage.load(), page);
            EXPECT_EQ(Text(page, DHQTracker::kCurrentField), "0 Bytes");
        } else {
            EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
            EXPECT_EQ(g_Menus.m_pPage.load(), nullptr);
        }
        g_Menus.ExitToMap();
    }
}

TEST_F(TrackingPageTest, SetupOpensTheAdvancedPageWhoseRowsStayHidden)
{
    ASSERT_NE(Open(), nullptr);
    // SETUP moves to screen 50, the advanced page.
    Keys({kSetup});
    ASSERT_EQ(g_Menus.m_nScreen, 50);
    auto* adv = dynamic_cast<DHQTrackerAdv*>(g_Menus.m_pPage.load());
    ASSERT_NE(adv, nullptr);
    // Every row's button and list are hidden and disabled.
    for (int i = 0; i < DHQTrackerAdv::kRowCount; ++i) {
        for (int id : {DHQTrackerAdv::kFirstButton + i, DHQTrackerAdv::kFirstList + i}) {
            CWnd* control = adv->GetDlgItem(id);
            ASSERT_NE(control, nullptr) << id;
            EXPECT_FALSE(control->IsWindowVisible()) << id;
            EXPECT_FALSE(control->IsWindowEnabled()) << id;
        }
    }
    EXPECT_EQ(Text(adv, DHQTrackerAdv::kFirstButton + 4), g_MsgTable.Get(MSG_BUTTONS, 18110));
    const int interval = manager->GetReportIntervalByName("AerialMsg");
    // Keys on the hidden rows change nothing: the aerial interval stays, SETUP stays on screen 50
    // and no list drops.
    Keys({kDown, kEnter, kDown, kUp, kSave, kSetup});
    EXPECT_EQ(g_Menus.m_nScreen, 50) << "SETUP leads nowhere from here";
    EXPECT_EQ(manager->GetReportIntervalByName("AerialMsg"), interval);
    for (int i = 0; i < DHQTrackerAdv::kRowCount; ++i)
        EXPECT_FALSE(static_cast<CComboBox*>(adv->GetDlgItem(DHQTrackerAdv::kFirstList + i))->GetDroppedState());

    // Clear returns to the tracking page; SETUP then exit leave the menus altogether.
    Keys({kClear});
    EXPECT_EQ(g_Menus.m_nScreen, 49);
    EXPECT_NE(dynamic_cast<DHQTracker*>(g_Menus.m_pPage.load()), nullptr);
    Keys({kSetup, kExit});
    EXPECT_EQ(g_Menus.m_nScreen, MENU_NONE);
}

}  // namespace
