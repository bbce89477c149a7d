// The telemetry manager and its report scheduler: when the manager is ready, which reports go
// out and when, over a channel that records what it was given.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "telemetry/CAerPositionObj.h"
#include "telemetry/CCommChannel.h"
#include "telemetry/CIPJobObj.h"
#include "telemetry/CJobDataObj.h"
#include "telemetry/CTelemetryManager.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TempDrive.h"

namespace {

// A link that is up or down at the test's word and keeps every message it put on the wire.
class RecordingChannel : public CCommChannel {
public:
    // Counters the test reads after the manager has taken the channel. They sit behind a
    // shared_ptr, so they outlive the channel; deleted is set only in the destructor, which is how
    // tests see that a channel was replaced or released.
    struct Log {
        int opened = 0;
        int started = 0;
        int stopped = 0;
        bool deleted = false;
        int refused = 0;
        // Each entry is one message exactly as it reached SendRaw, so tests can check its length
        // and its leading type byte.
        std::vector<std::vector<uint8_t>> sent;
    };
    explicit RecordingChannel(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    ~RecordingChannel() override
    {
        // The link is dropped and the flush thread waited for before deleted is marked, so no send
        // can reach the log while the channel is torn down.
        m_connected = false;
        WaitForFlushThread();
        m_log->deleted = true;
    }

    bool Open() override
    {
        ++m_log->opened;
        return true;
    }
    bool SendRaw(const uint8_t* data, uint32_t length) override
    {
        // SendRaw stands for the wire: with m_connected false it refuses, which is how tests model
        // a link that is down.
        if (!m_connected)
            return false;
        m_log->sent.emplace_back(data, data + length);
        return true;
    }
    // A full queue refuses, as the test says.
    bool Send(std::vector<uint8_t>& message) override
    {
        // A refusal is counted and returned before the base class sees the message, so it never
        // reaches the sent log; otherwise sending is left to CCommChannel.
        if (m_refuse) {
            ++m_log->refused;
            return false;
        }
        return CCommChannel::Send(message);
    }
    bool IsConnected() override { return m_connected; }
    void Reconnect() override {}
    bool Start() override
    {
        ++m_log->started;
        return true;
    }
    bool Stop() override
    {
        ++m_log->stopped;
        return true;
    }

    // Public atomics so the test thread can drop the link or fill the queue while the channel's
    // own threads read them.
    std::atomic<bool> m_connected{true};
    std::atomic<bool> m_refuse{false};

private:
    std::shared_ptr<Log> m_log;
};

class TelemetryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts with no manager, so the first GetTelemetryManager makes one against
        // these crew names, telemetry on and the satellite link: the three things readiness
        // depends on.
        DeleteTelemetryManager();
        g_pDoc = &doc;
        doc.SetAircraftName("N123AG");
        doc.SetPilotName("Dana");
        doc.m_jobReportSent = false;
        g_HqSettings.HQStatus = 1;
        g_HqSettings.HQConnection = HQ_CONNECTION_SAT;
    }
    void TearDown() override
    {
        // Deletes the manager, which deletes any attached channel, and puts the settings back to
        // off and cellular for the next test.
        DeleteTelemetryManager();
        g_pDoc = nullptr;
        g_HqSettings.HQStatus = 0;
        g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
    }

    // The manager with a recording channel attached; the channel's log.
    std::shared_ptr<RecordingChannel::Log> Attach(RecordingChannel** channel = nullptr)
    {
        // The log is made apart from the channel and returned, so it stays readable after the
        // manager owns and later deletes the channel.
        auto log = std::make_shared<RecordingChannel::Log>();
        auto made = std::make_unique<RecordingChannel>(log);
        // The raw pointer is valid only while the manager holds this channel; a later Attach,
        // Release or DeleteTelemetryManager deletes it.
        if (channel)
            *channel = made.get();
        GetTelemetryManager()->AttachChannel(std::move(made));
        return log;
    }

    TempDrive drive;
    CVelmoraDoc doc;
};

TEST_F(TelemetryManagerTest, ReadinessFollowsCrewAndLink)
{
    struct Case {
        const char* aircraft;
        const char* pilot;
        HqConnection link;
        bool ready;
        int statusAfter;
    };
    // Cellular and satellite give ready with both names. The auto link is not ready but keeps
    // telemetry on. A blank aircraft name (one space) or an empty pilot name is not ready and
    // turns HQStatus back to 0.
    const Case cases[] = {
        {"N123AG", "Dana", HQ_CONNECTION_CEL, true, 1},
        {"N123AG", "Dana", HQ_CONNECTION_SAT, true, 1},
        {"N123AG", "Dana", HQ_CONNECTION_AUTO, false, 1},
        {" ", "Dana", HQ_CONNECTION_SAT, false, 0},
        {"N123AG", "", HQ_CONNECTION_CEL, false, 0},
    };
    for (const Case& c : cases) {
        // Deleted per case so the next GetTelemetryManager makes and configures a manager from the
        // settings set just below.
        DeleteTelemetryManager();
        doc.SetAircraftName(c.aircraft);
        doc.SetPilotName(c.pilot);
        g_HqSettings.HQStatus = 1;
        g_HqSettings.HQConnection = c.link;
        EXPECT_EQ(GetTelemetryManager()->IsReady(), c.ready) << c.aircraft << "/" << c.pilot << "/" << c.link;
        EXPECT_EQ(g_HqSettings.HQStatus.load(), c.statusAfter) << c.aircraft << "/" << c.pilot;
    }
}

// The device-attach thread and the user-interface thread ask for the manager at once: neither
// may get it before it is configured, or the attach thread takes its channel for a failure and
// makes a second one.
TEST_F(TelemetryManagerTest, AManagerAskedForByTwoThreadsAtOnceIsReadyForBoth)
{
    g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
    // 200 rounds, because the two calls only sometimes overlap.
    for (int round = 0; round < 200; ++round) {
        DeleteTelemetryManager();
        std::atomic<int> arrived{0};
        bool ready[2] = {};
        auto ask = [&](int i) {
            // Both threads spin until both have arrived, so their GetTelemetryManager calls start
            // as close together as possible.
            ++arrived;
            while (arrived.load() < 2) {
            }
            ready[i] = GetTelemetryManager()->IsReady();
        };
        std::thread other(ask, 1);
        ask(0);
        other.join();
        ASSERT_TRUE(ready[0] && ready[1]) << "round " << round;
    }
}

TEST_F(TelemetryManagerTest, AttachOpensAndStartsOrStopsByTheEnableFlag)
{
    // HQStatus is 1 from SetUp, so the channel is opened and started.
    auto started = Attach();
    EXPECT_EQ(started->opened, 1);
    EXPECT_EQ(started->started, 1);
    EXPECT_EQ(started->stopped, 0);

    // With telemetry off, the next channel is still opened but is stopped, and the manager reports
    // no link.
    g_HqSettings.HQStatus = 0;
    auto stopped = Attach();
    EXPECT_TRUE(started->deleted) << "a second channel replaces the first";
    EXPECT_EQ(stopped->opened, 1);
    EXPECT_EQ(stopped->stopped, 1);
    EXPECT_FALSE(GetTelemetryManager()->IsLinkUp()) << "telemetry off";

    // A link name is set first so the test shows that Release clears it as well as deleting the
    // channel.
    GetTelemetryManager()->SetLinkName("SAT");
    GetTelemetryManager()->Release();
    EXPECT_TRUE(stopped->deleted);
    EXPECT_FALSE(GetTelemetryManager()->HasChannel());
    EXPECT_EQ(GetTelemetryManager()->GetLinkName(), "");
}

TEST_F(TelemetryManagerTest, NothingBeforeTheJobReport)
{
    // Until the document marks the job report sent, SendNow refuses aerial and IP job reports; the
    // job report itself may go first.
    auto log = Attach();
    CAerPositionObj aerial;
    CIPJobObj ipJob;
    EXPECT_FALSE(GetTelemetryManager()->SendNow(aerial));
    EXPECT_FALSE(GetTelemetryManager()->SendNow(ipJob));
    EXPECT_TRUE(log->sent.empty());

    CJobDataObj job;
    EXPECT_TRUE(GetTelemetryManager()->SendNow(job));
    // The flag is set here by hand, so the two sends below depend on it alone.
    doc.m_jobReportSent = true;
    EXPECT_TRUE(GetTelemetryManager()->SendNow(aerial));
    EXPECT_TRUE(GetTelemetryManager()->SendNow(ipJob));
    ASSERT_EQ(log->sent.size(), 3u);
    // Satellite framing: type byte, flags, time, payload.
    ASSERT_EQ(log->sent[0].size(), 75u);
    EXPECT_EQ(log->sent[0][0], 0x13);
    ASSERT_EQ(log->sent[1].size(), 32u);
    EXPECT_EQ(log->sent[1][0], 0x23);
    ASSERT_EQ(log->sent[2].size(), 91u);
    EXPECT_EQ(log->sent[2][0], 0x33);
}

TEST_F(TelemetryManagerTest, TcpLinkFramesWithTheDirectIpHeader)
{
    g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
    auto log = Attach();
    CJobDataObj job;
    ASSERT_TRUE(GetTelemetryManager()->SendNow(job));
    ASSERT_EQ(log->sent.size(), 1u);
    // The same job report is 113 bytes here against 75 on satellite: the 38 extra header bytes
    // come first, so the type byte sits at index 38.
    ASSERT_EQ(log->sent[0].size(), 113u);
    EXPECT_EQ(log->sent[0][38], 0x13);
}

TEST_F(TelemetryManagerTest, NoSendWithoutReadyOrLink)
{
    RecordingChannel* channel = nullptr;
    auto log = Attach(&channel);
    CJobDataObj job;

    // Each refusal is checked alone: link down, then telemetry off, each put back before the next.
    channel->m_connected = false;
    EXPECT_FALSE(GetTelemetryManager()->SendNow(job)) << "link down";
    channel->m_connected = true;

    g_HqSettings.HQStatus = 0;
    EXPECT_FALSE(GetTelemetryManager()->SendNow(job)) << "telemetry off";
    g_HqSettings.HQStatus = 1;

    DeleteTelemetryManager();
    // With the auto link there is no framing, so a fresh channel sends nothing through SendNow or
    // through the 1 s due report.
    g_HqSettings.HQConnection = HQ_CONNECTION_AUTO;
    auto autoLog = Attach();
    EXPECT_FALSE(GetTelemetryManager()->SendNow(job)) << "no framing";
    GetTelemetryManager()->SetReportInterval(DATAOBJ_AERIAL_POSITION, 1);
    GetTelemetryManager()->SendDueReports();
    // log belongs to the channel deleted above; its record stays readable through the shared_ptr.
    EXPECT_TRUE(log->sent.empty());
    EXPECT_TRUE(autoLog->sent.empty());
}

TEST_F(TelemetryManagerTest, IntervalsByName)
{
    CTelemetryManager& manager = *GetTelemetryManager();
    struct Case {
        const char* name;
        double seconds;
        int expected;
    };
    // 30.7 s is stored as 30, so fractional seconds are dropped; -1 means the report has no entry.
    const Case cases[] = {
        {"AerialMsg", 5, 5}, {"JobMsg", 30.7, 30}, {"IPJobMsg", 60, 60},
        // Only the job, aerial and IP job reports are scheduled by name.
        {"PosMsg", 10, -1},  {"LastMsg", 10, -1},  {"WindMsg", 5, -1},
    };
    for (const Case& c : cases) {
        manager.SetReportIntervalByName(c.name, c.seconds);
        EXPECT_EQ(manager.GetReportIntervalByName(c.name), c.expected) << c.name;
    }
    // Removing by name gives true once, then false, and the interval reads -1 afterwards.
    EXPECT_TRUE(manager.RemoveReportByName("JobMsg"));
    EXPECT_FALSE(manager.RemoveReportByName("JobMsg"));
    EXPECT_EQ(manager.GetReportIntervalByName("JobMsg"), -1);
    EXPECT_TRUE(manager.RemoveReportByName("WindMsg")) << "names outside the table are not refused";
    EXPECT_TRUE(manager.RemoveReport(DATAOBJ_AERIAL_POSITION));
    EXPECT_FALSE(manager.RemoveReport(DATAOBJ_AERIAL_POSITION));
}

TEST_F(TelemetryManagerTest, DueReportsGoOutOnTheirIntervals)
{
    // The scheduler's clock advances only through tick, in milliseconds, so a 5 s interval is due
    // after Advance(5000).
    InjectedTick tick;
    RecordingChannel* channel = nullptr;
    auto log = Attach(&channel);
    CTelemetryManager& manager = *GetTelemetryManager();
    manager.SetReportIntervalByName("AerialMsg", 5);
    manager.SetReportIntervalByName("JobMsg", 30);

    // At time 0 nothing goes out: each report is armed one interval ahead when it is scheduled.
    manager.SendDueReports();
    EXPECT_TRUE(log->sent.empty()) << "armed for one interval";

    // At t=5 s only the aerial report is due; the job report waits for t=30 s.
    tick.Advance(5000);
    manager.SendDueReports();
    ASSERT_EQ(log->sent.size(), 1u);
    ASSERT_FALSE(log->sent[0].empty());
    EXPECT_EQ(log->sent[0][0], 0x23);

    // Setting the interval again keeps one entry and restarts its timer.
    tick.Advance(4000);
    // At t=9 s the interval becomes 10 s, so the next send falls at t=19 s; at t=18 s nothing is
    // due.
    manager.SetReportIntervalByName("AerialMsg", 10);
    tick.Advance(9000);
    manager.SendDueReports();
    EXPECT_EQ(log->sent.size(), 1u);

    // While the link is down nothing is due-sent; back up, each expired report goes once, in
    // the order the reports were scheduled.
    channel->m_connected = false;
    // At t=58 s both the aerial report (due 19 s) and the job report (due 30 s) have expired, but
    // the link is down.
    tick.Advance(40000);
    manager.SendDueReports();
    EXPECT_EQ(log->sent.size(), 1u);
    channel->m_connected = true;
    manager.SendDueReports();
    ASSERT_EQ(log->sent.size(), 3u);
    ASSERT_FALSE(log->sent[1].empty());
    ASSERT_FALSE(log->sent[2].empty());
    EXPECT_EQ(log->sent[1][0], 0x23);
    EXPECT_EQ(log->sent[2][0], 0x13);
    // Both reports were re-armed when sent, so an immediate second call sends nothing.
    manager.SendDueReports();
    EXPECT_EQ(log->sent.size(), 3u);
}

TEST_F(TelemetryManagerTest, RefusedReportWaitsOneInterval)
{
    InjectedTick tick;
    RecordingChannel* channel = nullptr;
    auto log = Attach(&channel);
    CTelemetryManager& manager = *GetTelemetryManager();
    manager.SetReportIntervalByName("AerialMsg", 5);

    channel->m_refuse = true;
    // The refusal happens at t=5 s. The report is re-armed from then, so it is not sent at t=9.999
    // s and is sent at t=10 s.
    tick.Advance(5000);
    manager.SendDueReports();
    EXPECT_EQ(log->refused, 1);
    channel->m_refuse = false;
    tick.Advance(4999);
    manager.SendDueReports();
    EXPECT_TRUE(log->sent.empty()) << "the refused report waits its whole interval";
    tick.Advance(1);
    manager.SendDueReports();
    EXPECT_EQ(log->sent.size(), 1u);
}

}  // namespace
