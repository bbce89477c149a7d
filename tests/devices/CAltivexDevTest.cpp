// The laser altimeter against an altimeter peer on a pseudo-terminal: records read from the
// byte stream and averaged by the spray switch, garbled records dropped, the port and its line
// settings from the ALTIVEX record, failed opens, silence and a vanished laser, the offset and
// the release at exit.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "app/MasterConfig.h"
#include "devices/CAltivexDev.h"
#include "devices/CDeviceRegistry.h"
#include "tests/peers/AltimeterPeer.h"
#include "tests/peers/ComMapping.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"
#include "view/CVelmoraView.h"

namespace {

using namespace std::chrono_literals;

// The port number that each ComMapping ties to a peer's pseudo-terminal; SetUp turns it into the
// record's port text "COM7", which the first test reads back.
constexpr int kPort = 7;

// Each test starts from the default device ports, with the ALTIVEX record on COM7, zero laser
// values and g_pDoc on this fixture's document; TearDown rearms the laser and clears both globals,
// so no test sees another test's laser or view.
class AltivexLaser : public testing::Test {
protected:
    void SetUp() override
    {
        g_MasterConfig.SetDefaultDevicePorts();
        g_MasterConfig.m_laser.port = "COM" + std::to_string(kPort);
        // The three values become the offset and the two auxiliary values, as the first test shows
        // with 2.5, 3.0 and 4.0; zeroing them means readings are published without an offset
        // unless a case sets one.
        g_MasterConfig.m_laserValues = {0.0, 0.0, 0.0};
        // The tests flip the spray switch through doc, so the global has to point at it before the
        // laser polls.
        g_pDoc = &doc;
        MakeLaser();
    }
    void TearDown() override
    {
        CAltivexDev::RearmInstanceForTest();
        g_MasterConfig.SetDefaultDevicePorts();
        g_pDoc = nullptr;
        g_pView = nullptr;
    }

    // A new laser from the master configuration as it stands.
    void MakeLaser()
    {
        // Instance hands back the same object until rearmed, so without this a changed master
        // configuration would never reach the laser a test uses.
        CAltivexDev::RearmInstanceForTest();
        laser = CAltivexDev::Instance();
        ASSERT_NE(laser, nullptr);
        // Open's pauses between attempts go into sleeps instead of real sleeping, which keeps
        // failed opens fast and lets a test compare the pauses.
        laser->SetOpenSleepForTest([this](uint32_t ms) { sleeps.push_back(ms); });
    }

    // Polls as the view's tick does until the laser has read every byte the peer sent, on top
    // of what it had read from earlier peers.
    bool PollUntilRead(const peers::AltimeterPeer& peer, uint64_t readBefore = 0)
    {
        // Waiting until the peer has sent everything makes SentCount final before the byte count
        // is compared with it.
        if (!peer.WaitUntilSent(kWaitForLimit))
            return false;
        return WaitFor([&] {
            laser->Poll();
            // The laser's byte count runs on across peers, so a reopened laser passes its earlier
            // count: with 20 bytes read before and 10 sent now, polling stops once 30 are read.
            return laser->BytesReadForTest() >= readBefore + peer.SentCount();
        });
    }

    TempDrive drive;
    CVelmoraDoc doc;
    CAltivexDev* laser = nullptr;
    std::vector<uint32_t> sleeps;
};

// With no rate the peer sends nothing by itself, so only bytes given to SendRaw reach the laser
// and each case reads exactly its own stream.
peers::AltimeterPeer::Options Silent()
{
    peers::AltimeterPeer::Options options;
    options.hz = 0.0;
    return options;
}

std::string Records(std::initializer_list<double> heights)
{
    std::string bytes;
    for (double h : heights)
        bytes += peers::AltimeterPeer::Record(h);
    return bytes;
}

TEST_F(AltivexLaser, IsMadeAsTheWatchedAltivexDeviceOnTheAltivexRecordsPort)
{
    g_MasterConfig.m_laserValues = {2.5, 3.0, 4.0};
    MakeLaser();
    EXPECT_EQ(laser->GetName(), "ALTIVEX");
    EXPECT_EQ(laser->GetPort(), "COM7");
    EXPECT_EQ(laser->GetBaud(), "19200") << "the texts are the record's; the laser opens at 9600";
    EXPECT_TRUE(laser->UsesMasterConfig());
    EXPECT_TRUE(laser->IsEnabled());
    EXPECT_TRUE(laser->IsWatched());
    EXPECT_FALSE(laser->IsOpen());
    EXPECT_EQ(laser->GetOffset(), 2.5);
    EXPECT_EQ(laser->GetAuxValue1(), 3.0);
    EXPECT_EQ(laser->GetAuxValue2(), 4.0);
    EXPECT_EQ(laser->GetAltitude(), 0.0);
    EXPECT_EQ(CAltivexDev::Instance(), laser);
}

// Each case: the byte stream in phases, the spray switch set before each phase, and the
// altitude published at the end.
TEST_F(AltivexLaser, ReadsHeightsFromTheByteStream)
{
    struct Phase {
        bool spray;
        std::string bytes;
    };
    struct Case {
        const char* name;
        double offset;
        std::vector<Phase> phases;
        double altitude;
    };
    // In every case the last record publishes the mean of the readings kept before it: with spray
    // off and offset 2.5, 10 to 50 average 30 and 60 publishes 27.5; in the switch case 10, 20 and
    // 30 are discarded, 100 and 200 average 150 and 300 publishes; "abc" reads 0, so 0 and 40
    // average 20.
    const Case cases[] = {
        {"two blanks, 123.450 and CR read as 123.45", 0.0, {{true, "  123.450\r  123.450\r  999.000\r"}}, 123.45},
        {"a CR after four characters is dropped", 0.0, {{true, "12.5\r" + Records({40, 60, 10})}}, 50.0},
        {"ten characters without a CR are dropped", 0.0, {{true, "1234567890" + Records({40, 60, 10})}}, 50.0},
        {"spray off: five readings averaged, the sixth publishes less the offset",
         2.5, {{false, Records({10, 20, 30, 40, 50, 60})}}, 27.5},
        {"spray switched on after three readings discards them",
         0.0, {{false, Records({10, 20, 30})}, {true, Records({100, 200, 300})}}, 150.0},
        {"99999 and -1 are no readings", 0.0, {{true, " 99999.00\r   -1.000\r" + Records({40, 60, 10})}}, 50.0},
        {"a record without a number reads 0", 0.0, {{true, "      abc\r" + Records({40, 10})}}, 20.0},
        {"a record reading nan is no reading", 0.0, {{true, "      nan\r" + Records({40, 60, 10})}}, 50.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh silent peer and a fresh laser per case keep readings and byte counts of earlier
        // cases out, which is why PollUntilRead needs no earlier count here.
        peers::AltimeterPeer peer(Silent());
        peers::ComMapping com(kPort, peer.DevicePath());
        MakeLaser();
        // Set after MakeLaser, which takes the offset from the zeroed record and would otherwise
        // overwrite it.
        laser->SetOffset(c.offset);
        ASSERT_EQ(laser->Open(), 1);
        for (const Phase& phase : c.phases) {
            // The switch is set before the phase's bytes are sent, so a change between phases
            // falls between the two groups of readings.
            doc.SetSprayState(phase.spray);
            peer.SendRaw(phase.bytes);
            ASSERT_TRUE(PollUntilRead(peer));
        }
        EXPECT_NEAR(laser->GetAltitude(), c.altitude, 1e-9);
        EXPECT_EQ(laser->GetReadingCount(), 0) << "the record that published is not kept";
    }
}

TEST_F(AltivexLaser, OpensTheRecordsPortAt9600And8N1)
{
    peers::AltimeterPeer peer;
    peers::ComMapping com(kPort, peer.DevicePath());
    ASSERT_EQ(laser->Open(), 1);
    // The line settings reach the peer as the laser applies them, which may take a moment, hence
    // the wait; on a miss the last settings seen are printed.
    EXPECT_TRUE(peer.WaitForSettings({9600, 8, 'N', 1}, kWaitForLimit))
        << "last seen: " << peer.SettingsSeen().back().Text();
    peer.SetHeight(321.5);
    doc.SetSprayState(true);
    EXPECT_TRUE(WaitFor([&] {
        laser->Poll();
        return laser->GetAltitude() == 321.5;
    })) << "records at the peer's rate reach the altitude";
    EXPECT_TRUE(laser->IsAlive());
}

TEST_F(AltivexLaser, AnOpenThatCannotSucceedReturnsZero)
{
    // COM7 is tied to a path that does not exist, so every open of it fails.
    peers::ComMapping missing(kPort, "/nonexistent/velmora-laser");
    struct Case {
        const char* port;
        std::vector<uint32_t> sleeps;
    };
    // "OFF" and "COM" have no number after their first three characters, which gives port number
    // 0, so no attempt is made and nothing pauses.
    const Case cases[] = {
        {"OFF", {}},                    // port number 0: no open tried
        {"COM", {}},
        {"COM7", {1000, 1000, 1000}},   // three attempts, each followed by a pause
    };
    for (const Case& c : cases) {
        g_MasterConfig.m_laser.port = c.port;
        MakeLaser();
        sleeps.clear();
        EXPECT_EQ(laser->Open(), 0) << c.port;
        EXPECT_FALSE(laser->IsOpen()) << c.port;
        EXPECT_EQ(sleeps, c.sleeps) << c.port;
    }
    // A negative port number gives -1, unlike the 0 of an Open that fails.
    EXPECT_EQ(laser->OpenPort(-3), -1);
}

TEST_F(AltivexLaser, SilenceOrAVanishedLaserEndsItsDataAndRecordsBringThemBack)
{
    // The injected tick lets the test step the tick count itself; a gap of exactly 1000 ms still
    // counts as alive and 1001 ms does not.
    InjectedTick tick;
    auto peer = std::make_unique<peers::AltimeterPeer>(Silent());
    auto com = std::make_unique<peers::ComMapping>(kPort, peer->DevicePath());
    ASSERT_EQ(laser->Open(), 1);
    peer->SendRaw(Records({50}));
    ASSERT_TRUE(PollUntilRead(*peer));
    EXPECT_TRUE(laser->IsAlive());
    EXPECT_TRUE(laser->IsReadingFresh());

    tick.Advance(1000);
    laser->Poll();
    EXPECT_TRUE(laser->IsAlive()) << "1000 ms is still within the time-out";
    tick.Advance(1);
    laser->Poll();
    EXPECT_FALSE(laser->IsAlive());
    EXPECT_FALSE(laser->IsReadingFresh());

    peer->SendRaw(Records({50}));
    ASSERT_TRUE(PollUntilRead(*peer));
    EXPECT_TRUE(laser->IsAlive()) << "data again";

    // The laser's line goes away: reads fail from then on, which counts as no data.
    peer->HangUp();
    // Right after the hang-up the last data is less than the time-out old, so the laser is still
    // alive; only the 1001 ms step ends it.
    laser->Poll();
    EXPECT_TRUE(laser->IsAlive());
    tick.Advance(1001);
    laser->Poll();
    EXPECT_FALSE(laser->IsAlive());

    // Plugged in again: closed and opened on the new line, its records count again.
    peer = std::make_unique<peers::AltimeterPeer>(Silent());
    com = std::make_unique<peers::ComMapping>(kPort, peer->DevicePath());
    // Closing first and then opening makes the laser open COM7 again, now tied to the new peer's
    // pseudo-terminal.
    EXPECT_EQ(laser->Close(), 1);
    ASSERT_EQ(laser->Open(), 1);
    // The byte count from the old peer carries over, so it is passed on to PollUntilRead.
    const uint64_t readBefore = laser->BytesReadForTest();
    peer->SendRaw(Records({50}));
    ASSERT_TRUE(PollUntilRead(*peer, readBefore));
    EXPECT_TRUE(laser->IsAlive());
}

TEST_F(AltivexLaser, CloseEndsTheDataAndTellsTheViewTheLaserIsNoLongerAttached)
{
    CVelmoraView view;
    // Close reports to the view through g_pView, which TearDown clears again.
    g_pView = &view;
    peers::AltimeterPeer peer;
    peers::ComMapping com(kPort, peer.DevicePath());
    ASSERT_EQ(laser->Open(), 1);
    ASSERT_TRUE(WaitFor([&] {
        laser->Poll();
        return laser->IsAlive() != 0;
    }));
    // Set by hand so the test can see Close clear it.
    view.m_laserAttached = true;

    EXPECT_EQ(laser->Close(), 1);
    EXPECT_FALSE(laser->IsOpen());
    EXPECT_FALSE(laser->IsAlive());
    EXPECT_FALSE(view.m_laserAttached);
    // Counting bytes before and after a poll shows the closed laser reads nothing.
    const uint64_t read = laser->BytesReadForTest();
    laser->Poll();
    EXPECT_EQ(laser->BytesReadForTest(), read) << "a closed laser reads nothing";
}

TEST_F(AltivexLaser, ReleasedAtExitItIsGoneForGoodAndFromTheRegistry)
{
    CDeviceRegistry* registry = GetDeviceRegistry();
    // The registry is one object for the whole program, so it is emptied before use and again at
    // the end.
    registry->ResetForTest();
    registry->Register(laser);
    peers::AltimeterPeer peer;
    peers::ComMapping com(kPort, peer.DevicePath());
    ASSERT_EQ(laser->Open(), 1);

    // Releasing drops the instance and its registry entry and gives back the port, as the checks
    // below show.
    ReleaseLaserDevice();

    EXPECT_EQ(CAltivexDev::Instance(), nullptr);
    EXPECT_EQ(registry->FindDevice("ALTIVEX"), nullptr);
    SComm other;
    // A second port object opening port 7 at 9600 8N1 succeeds only because the laser no longer
    // holds it.
    EXPECT_EQ(other.Open(kPort, 9600, u'N', 8, 1, false), SCOMM_OK) << "the port was given back";
    ReleaseLaserDevice();  // nothing left to release
    registry->ResetForTest();
}

}  // namespace
