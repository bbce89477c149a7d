// The document's telemetry services end to end: the channel of the configured link, the reports
// a flight log owes the tracking service, and the report of every spray change, over a real TCP
// connection to a loopback tracking service.
#include <gtest/gtest.h>

#include <netdb.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraApp.h"
#include "devices/CSatModemDev.h"
#include "platform/kernel/Sockets.h"
#include "telemetry/CAerPositionObj.h"
#include "telemetry/CIridiumModem.h"
#include "telemetry/CTelemetryManager.h"
#include "tests/peers/TrackingServerPeer.h"
#include "tests/telemetry/TelemetryFixture.h"

namespace {

// Fixture that runs the document's telemetry against a loopback tracking server. Each test starts
// with no telemetry manager, HQ on, the cellular link selected, and a rate file that sets the
// aerial and job intervals and turns the IP job report off.
class DocTelemetryTest : public TelemetryFixture {
protected:
    // The loopback tracking service; its port becomes the configured server port.
    peers::TrackingServerPeer server;

    void SetUp() override
    {
        TelemetryFixture::SetUp();
        // Removes any manager left by an earlier test, so the channel is created fresh here.
        DeleteTelemetryManager();
        // The HQ settings are global, so they are saved here and put back in TearDown for the next
        // test.
        m_saved = {g_HqSettings.HQStatus.load(), g_HqSettings.HQConnection.load(), g_HqSettings.m_serverAddress,
                   g_HqSettings.m_serverPort};
        g_HqSettings.HQStatus = 1;
        g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
        g_HqSettings.m_serverAddress = "127.0.0.1";
        g_HqSettings.m_serverPort = server.PortText();
        // The rates are read once a channel exists: AerialMsgRate=5 and JobMsgRate=30 become
        // intervals 5 and 30, and OFF becomes -1.
        TempDrive::Write(drive.OnC("Corvane/Data/OrnwellHQ.ini"),
                         "[HQ Data]\r\nAerialMsgRate=5\r\nJobMsgRate=30\r\nIPJobMsgRate=OFF\r\n");
    }

    void TearDown() override
    {
        // Clears the resolver hook, since its lambda captures this fixture and records into its
        // m_lookedUp.
        plat::SetHostResolver({});
        DeleteTelemetryManager();
        // The view's created flags are cleared so that the next test sees only the channels it
        // created itself.
        view.m_tcpChannelCreated = false;
        view.m_satChannelCreated = false;
        g_HqSettings.HQStatus = m_saved.status;
        g_HqSettings.HQConnection = m_saved.connection;
        g_HqSettings.m_serverAddress = m_saved.address;
        g_HqSettings.m_serverPort = m_saved.port;
        TelemetryFixture::TearDown();
    }

    // This machine's name answers with the address given, or has none (an empty text); the
    // names looked up are kept.
    void ResolveHostAs(const std::string& address)
    {
        // EAI_NONAME is the getaddrinfo error for an unknown name. Otherwise the address parsed by
        // inet_pton is the single result returned.
        plat::SetHostResolver([this, address](const std::string& name, std::vector<in_addr>& found) {
            m_lookedUp.push_back(name);
            if (address.empty())
                return EAI_NONAME;
            in_addr a{};
            inet_pton(AF_INET, address.c_str(), &a);
            found.push_back(a);
            return 0;
        });
    }
    // Returns a copy, so a test compares a snapshot of the names looked up so far.
    std::vector<std::string> LookedUp() const { return m_lookedUp; }

    // The zero-padded text field of a message received at offset at.
    std::string Field(size_t at, size_t size)
    {
        const std::vector<uint8_t> received = server.Received();
        // A message not yet received in full reads as "(not received)", which no expected field
        // equals, so the check fails without reading out of range.
        if (received.size() < at + size)
            return "(not received)";
        const std::string bytes(received.begin() + static_cast<ptrdiff_t>(at),
                                received.begin() + static_cast<ptrdiff_t>(at + size));
        // The text ends at the first NUL; a field with no NUL returns all size bytes.
        return bytes.substr(0, bytes.find('\0'));
    }

    // Polls every 10 ms, up to 1000 times, so it waits about ten seconds before returning false.
    static bool WaitFor(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 1000; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    std::vector<std::string> m_lookedUp;
    // The global HQ values as they were before SetUp changed them.
    struct Saved {
        int status;
        int connection;
        std::string address;
        std::string port;
    } m_saved;
};

TEST_F(DocTelemetryTest, TcpLinkCarriesTheReportsOfAnOpenLog)
{
    // The cellular link is created with no modem device.
    doc.CreateTelemetryChannel(nullptr);
    CTelemetryManager& manager = *GetTelemetryManager();
    ASSERT_TRUE(manager.HasChannel());
    EXPECT_EQ(manager.GetLinkName(), "CEL");
    EXPECT_TRUE(view.m_tcpChannelCreated);
    EXPECT_EQ(manager.GetReportIntervalByName("AerialMsg"), 5) << "the rates are read once a channel exists";
    EXPECT_EQ(manager.GetReportIntervalByName("JobMsg"), 30);
    EXPECT_EQ(manager.GetReportIntervalByName("IPJobMsg"), -1);
    // The connect completes in the background, so both the manager's side and the server's side
    // are polled rather than checked at once.
    ASSERT_TRUE(WaitFor([&] { return manager.IsChannelConnected(); }));
    ASSERT_TRUE(WaitFor([&] { return server.Connections() == 1; })) << "the server's side of the connect";

    // The attach thread comes again every 5 s: the channel is made once.
    doc.CreateTelemetryChannel(nullptr);
    EXPECT_EQ(server.Connections(), 1);

    // Without an open log nothing is owed yet.
    doc.SendPendingJobReports(true);
    EXPECT_FALSE(doc.m_jobReportSent);

    // Opens the log at time 1e9. From then on this log owes its job reports.
    OpenLogAt(g_Logging.m_LogOut, 1e9);
    doc.SendPendingJobReports(false);
    EXPECT_FALSE(doc.m_jobReportSent) << "telemetry off";
    doc.SendPendingJobReports(true);
    ASSERT_TRUE(doc.m_jobReportSent);
    // The IP job report follows when this machine's addresses can be read.
    const size_t owed = 113 + (doc.m_ipJobReportSent ? 129 : 0);
    ASSERT_TRUE(server.WaitForBytes(owed));
    std::vector<uint8_t> received = server.Received();
    ASSERT_EQ(received.size(), owed);
    EXPECT_EQ(received[38], 0x13) << "the job report's type byte after the direct-IP header";
    // Bytes 10 onward of the direct-IP header carry the configured identity.
    EXPECT_EQ(std::vector<uint8_t>(received.begin() + 10, received.begin() + 10 + g_HqSettings.m_identity.size()),
              std::vector<uint8_t>(g_HqSettings.m_identity.begin(), g_HqSettings.m_identity.end()));
    if (doc.m_ipJobReportSent) {
        EXPECT_EQ(received[113 + 38], 0x33);
        EXPECT_FALSE(view.GetHostNameText().empty());
    }

    // Sent once per log.
    doc.SendPendingJobReports(true);
    // Once this log's report was sent, neither a second pending pass nor a direct SendJobReport
    // adds bytes.
    doc.SendJobReport();
    EXPECT_EQ(server.Received().size(), owed);

    // A spray change reports the aerial position.
    doc.SetSprayState(true);
    // The aerial report is 70 bytes on this link: the 38-byte header, the type and flag bytes,
    // four time bytes and the 26-byte aerial payload.
    ASSERT_TRUE(server.WaitForBytes(owed + 70));
    received = server.Received();
    EXPECT_EQ(received[owed + 38], 0x23);
    EXPECT_EQ(received[owed + 39], 0x01) << "the spray-on flag";

    EXPECT_EQ(doc.SendDueTelemetry(), 0);
}

TEST_F(DocTelemetryTest, NothingBeforeTheJobReportOfANewLog)
{
    doc.CreateTelemetryChannel(nullptr);
    ASSERT_TRUE(WaitFor([] { return GetTelemetryManager()->IsChannelConnected(); }));
    OpenLogAt(g_Logging.m_LogOut, 1e9);
    // A spray change normally sends an aerial report, but no job report has gone out for this log
    // yet.
    doc.SetSprayState(true);
    CAerPositionObj aerial;
    // SendReport returns false. The 200 ms wait then shows that nothing reached the server at all.
    EXPECT_FALSE(doc.SendReport(aerial));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(server.Received().empty());
}

TEST_F(DocTelemetryTest, SatelliteChannelNeedsTheModemAndAFreePort)
{
    // The satellite link needs both a modem device and a port not held by the external simulator.
    g_HqSettings.HQConnection = HQ_CONNECTION_SAT;
    CSatModemDev* modem = CSatModemDev::Instance();
    ASSERT_NE(modem, nullptr);

    doc.CreateTelemetryChannel(nullptr);
    EXPECT_FALSE(GetTelemetryManager()->HasChannel()) << "no modem device";

    // The simulator setting is global, so its value is kept and restored at the end.
    const uint8_t external = theApp.m_externalSimulatorInput;
    theApp.m_externalSimulatorInput = 1;
    doc.CreateTelemetryChannel(modem);
    EXPECT_FALSE(GetTelemetryManager()->HasChannel()) << "the external simulator holds the port";
    theApp.m_externalSimulatorInput = 0;

    doc.CreateTelemetryChannel(modem);
    EXPECT_TRUE(GetTelemetryManager()->HasChannel());
    EXPECT_EQ(GetTelemetryManager()->GetLinkName(), "SAT");
    EXPECT_TRUE(view.m_satChannelCreated);
    EXPECT_EQ(GetTelemetryManager()->GetReportIntervalByName("AerialMsg"), 5);
    EXPECT_FALSE(view.m_tcpChannelCreated);

    // Deletes the manager first, then closes the modem and restores the simulator setting.
    DeleteTelemetryManager();
    modem->GetModem()->Close();
    theApp.m_externalSimulatorInput = external;
}

TEST_F(DocTelemetryTest, CrewMissingLeavesTheLinkUnnamed)
{
    // A single space counts as no aircraft name, so the crew is incomplete.
    doc.SetAircraftName(" ");
    doc.CreateTelemetryChannel(nullptr);
    CTelemetryManager& manager = *GetTelemetryManager();
    EXPECT_FALSE(manager.IsReady());
    EXPECT_FALSE(manager.HasChannel()) << "no channel kept that could carry nothing";
    EXPECT_EQ(manager.GetLinkName(), "");
    EXPECT_FALSE(view.m_tcpChannelCreated) << "tried again on the next pass";
    // Besides leaving the link unnamed, the failed creation switches HQ off in the shared
    // settings, which TearDown restores.
    EXPECT_EQ(g_HqSettings.HQStatus.load(), 0);
}

TEST_F(DocTelemetryTest, MapTickSendsWhatANewLogOwesAndReconnectsALostLink)
{
    doc.CreateTelemetryChannel(nullptr);
    CTelemetryManager& manager = *GetTelemetryManager();
    ASSERT_TRUE(WaitFor([&] { return manager.IsChannelConnected(); }));

    // The resolver is installed before any tick, so the test can see whether a tick looks anything
    // up.
    ResolveHostAs("10.20.30.40");
    view.RunTelemetryStep();
    EXPECT_FALSE(doc.m_jobReportSent) << "no log open yet";
    EXPECT_TRUE(LookedUp().empty()) << "no IP job report owed: the resolver is left alone";
    OpenLogAt(g_Logging.m_LogOut, 1e9);
    // With a log open, one tick sends the job report, reads this machine's address through the
    // resolver and sends the IP job report.
    view.RunTelemetryStep();
    EXPECT_TRUE(doc.m_jobReportSent);
    EXPECT_EQ(view.GetLocalAddressText(), "10.20.30.40") << "read for the IP job report";
    EXPECT_TRUE(doc.m_ipJobReportSent);
    ASSERT_TRUE(server.WaitForBytes(113 + 129));
    // The address field starts 54 bytes into the IP job message: 38 header bytes, 6 bytes of type,
    // flags and time, and the 10-byte position record.
    EXPECT_EQ(Field(113 + 54, 16), "10.20.30.40");

    // The service drops the connection: a later report finds the link down.
    server.DropConnections();
    // A send on a dropped connection need not fail at once, so reports are sent until the manager
    // sees the link down.
    ASSERT_TRUE(WaitFor([&] {
        CAerPositionObj aerial;
        aerial.Update();
        doc.SendReport(aerial);
        return !manager.IsChannelConnected();
    }));
    // Without a default route the tick leaves the link alone; with one it reconnects.
    view.m_defaultRoute = false;
    // With m_defaultRoute false, the tick must not reconnect, and after 200 ms the server still
    // counts one connection.
    view.RunTelemetryStep();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.Connections(), 1);
    view.m_defaultRoute = true;
    // With the route back, the same tick opens a second connection.
    view.RunTelemetryStep();
    EXPECT_TRUE(server.WaitForConnections(2));
    EXPECT_TRUE(WaitFor([&] { return manager.IsChannelConnected(); }));
}

// A host name without an address: the log's opening sends the job report and keeps the IP job
// report back (its addresses could not be read); the map's tick then sends it with the address
// and host-name fields empty, once.
TEST_F(DocTelemetryTest, AHostNameWithoutAnAddressGivesAnIpJobReportWithoutAddresses)
{
    // This machine's name, so the single lookup can be matched against it.
    char name[256] = {};
    ::gethostname(name, sizeof(name));
    // Every lookup fails, so the address and host-name texts stay empty.
    ResolveHostAs("");
    doc.CreateTelemetryChannel(nullptr);
    ASSERT_TRUE(WaitFor([] { return GetTelemetryManager()->IsChannelConnected(); }));
    OpenLogAt(g_Logging.m_LogOut, 1e9);

    // The job report goes out. The IP job report is held back because the lookup found no address.
    doc.SendPendingJobReports(true);
    EXPECT_TRUE(doc.m_jobReportSent);
    EXPECT_FALSE(doc.m_ipJobReportSent) << "looked up " << name << ", which has no address";
    EXPECT_EQ(LookedUp(), std::vector<std::string>{name});
    EXPECT_EQ(view.GetLocalAddressText(), "");
    EXPECT_EQ(view.GetHostNameText(), "");

    // The tick looks the name up again, making a second entry, and this time sends the IP job
    // report with empty fields.
    view.RunTelemetryStep();
    EXPECT_EQ(LookedUp().size(), 2u) << "the tick reads the addresses again";
    EXPECT_TRUE(doc.m_ipJobReportSent);
    ASSERT_TRUE(server.WaitForBytes(113 + 129));
    EXPECT_EQ(server.Received()[113 + 38], 0x33);
    // The address field at 54 and the host name at 71 (54 plus the 17-byte address field) are both
    // empty.
    EXPECT_EQ(Field(113 + 54, 16), "");
    EXPECT_EQ(Field(113 + 71, 21), "");

    // A further tick owes nothing: there is no new lookup and no extra bytes.
    view.RunTelemetryStep();
    EXPECT_EQ(LookedUp().size(), 2u) << "nothing owed: the resolver is left alone";
    EXPECT_EQ(server.Received().size(), 113u + 129u);
}

}  // namespace
