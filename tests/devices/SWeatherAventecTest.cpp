// The AIMMS20 weather probe against a probe peer on a pseudo-terminal: air-data frames decoded
// into the weather values, every other frame dropped or only framed, short air-data frames
// refused, 5 s of silence ending the data, the port from the AIMMS20 record, and the plain
// weather object of the start-up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "app/MasterConfig.h"
#include "devices/CDeviceRegistry.h"
#include "devices/SWeather.h"
#include "devices/SWeatherAventec.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ProbePeer.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/WaitFor.h"
#include "view/CVelmoraView.h"

namespace {

using namespace std::chrono_literals;
using peers::ProbeAirData;
using peers::ProbePeer;
using peers::Spoiled;
using Bytes = peers::StreamPeer::Bytes;

constexpr int kPort = 8;

// The values a reader sees, and whether the probe counts as alive.
struct Seen {
    // These defaults equal the plain weather object's start values, so a default Seen (kNothing)
    // means no frame has been decoded and the probe is not alive.
    float temperature = 20.0f;
    float humidity = 50.0f;
    float pressure = 0.0f;
    float windSpeed = 0.0f;
    float windDirection = 0.0f;
    bool windValid = false;
    bool alive = false;
};

// Floats are compared within 1e-4 so decoded hundredths such as 12.34 pass despite float rounding.
// IsAlive is compared as nonzero because it gives a number, and SetAlive(1) is used to set it.
void ExpectSeen(const SWeatherAventec& probe, const Seen& want)
{
    EXPECT_NEAR(probe.GetTemperature(), want.temperature, 1e-4);
    EXPECT_NEAR(probe.GetHumidity(), want.humidity, 1e-4);
    EXPECT_NEAR(probe.GetPressure(), want.pressure, 1e-4);
    EXPECT_NEAR(probe.GetWindSpeed(), want.windSpeed, 1e-4);
    EXPECT_NEAR(probe.GetWindDirection(), want.windDirection, 1e-4);
    EXPECT_EQ(probe.IsWindValid(), want.windValid);
    EXPECT_EQ(probe.IsAlive() != 0, want.alive);
}

class AimmsProbe : public testing::Test {
protected:
    // Ports are reset to their defaults before the weather port is pointed at COM8, so a port left
    // by an earlier test cannot leak in. The ComMapping in each test must use the same kPort for
    // the probe to reach the peer.
    void SetUp() override
    {
        g_MasterConfig.SetDefaultDevicePorts();
        g_MasterConfig.m_weather.port = "COM" + std::to_string(kPort);
        MakeProbe();
    }
    // g_MasterConfig, g_pView and the singleton are shared by every test, so each is put back here
    // whatever the test did.
    void TearDown() override
    {
        SWeatherAventec::RearmInstanceForTest();
        g_MasterConfig.SetDefaultDevicePorts();
        g_pView = nullptr;
    }

    // Rearming before Instance gives a fresh probe with no decoded values and no byte count from
    // an earlier case. The hook records pause lengths instead of sleeping, and the open-failure
    // test compares these lengths.
    void MakeProbe()
    {
        SWeatherAventec::RearmInstanceForTest();
        probe = SWeatherAventec::Instance();
        ASSERT_NE(probe, nullptr);
        probe->SetOpenSleepForTest([this](uint32_t ms) { sleeps.push_back(ms); });
    }

    // Polls as the view's timer does until the probe has read every byte the peer sent.
    bool PollUntilRead(const ProbePeer& peer)
    {
        // Waiting for the peer first makes SentCount final. Polling until the probe's byte count
        // reaches it then ensures a step's expectations are checked only after all of its bytes
        // were consumed. Returns false if either wait runs out.
        if (!peer.WaitUntilSent(kWaitForLimit))
            return false;
        return WaitFor([&] {
            probe->Poll();
            return probe->BytesReadForTest() >= peer.SentCount();
        });
    }

    SWeatherAventec* probe = nullptr;
    std::vector<uint32_t> sleeps;
};

// With a rate of 0 the peer only sends what a test writes with SendRaw, so each step's bytes are
// the probe's only input.
ProbePeer::Options Silent()
{
    ProbePeer::Options options;
    options.hz = 0.0;
    return options;
}

// Concatenates the parts in order, which lets garbage and a frame arrive in a single write.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The first edge case written out byte by byte, its sum counted here.
Bytes LiteralAirDataFrame()
{
    // The sum covers every byte before it, the header included, and is appended low byte first.
    // Building this frame by hand checks the decoder without relying on ProbePeer's own framing.
    Bytes frame = {0x01, 0x00, 0xFF, 0x12,
                   0x00, 0x00, 0x00,  // not read
                   0x66, 0x08,        // temperature 2150: 21.50 C
                   0x8F, 0x02,        // humidity 655: 65.5 %
                   0x50, 0xC3,        // pressure 50000: 100.0
                   0x00, 0x00, 0x00, 0x00,
                   0xD2, 0x04,        // wind speed 1234: 12.34 m/s
                   0x78, 0x69,        // wind direction 27000: 270.00 degrees
                   0x01};             // wind valid
    // Starting from 0u accumulates in unsigned, so the sum does not wrap at 8 bits; only its low
    // 16 bits are kept.
    const unsigned sum = std::accumulate(frame.begin(), frame.end(), 0u);
    frame.push_back(static_cast<uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<uint8_t>((sum >> 8) & 0xFF));
    return frame;
}

// Readers see pressure as the raw value over 500: 49000 gives 98.0, 500 gives 1.0 and the literal
// frame's 50000 gives 100.0.
const ProbeAirData kWindy{.temperature = 12.5, .humidity = 40.0, .halfPressure = 49000,
                          .windSpeed = 7.25, .windDirection = 90.5, .windValid = true};
const Seen kWindySeen{12.5f, 40.0f, 98.0f, 7.25f, 90.5f, true, true};
const ProbeAirData kCalm{.temperature = -3.0, .humidity = 80.0, .halfPressure = 500,
                         .windSpeed = 5.0, .windDirection = 180.0, .windValid = false};
const Seen kCalmSeen{-3.0f, 80.0f, 1.0f, 0.0f, 0.0f, false, true};
const Seen kNothing{};

// Each case: steps of bytes from the probe, and what readers see after each step.
TEST_F(AimmsProbe, DecodesAirDataAndDropsEveryOtherFrame)
{
    struct Step {
        Bytes bytes;
        Seen seen;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Only the temperature changes, so this case isolates the sign of a small negative value.
    ProbeAirData freezing = kCalm;
    freezing.temperature = -0.01;
    Seen freezingSeen = kCalmSeen;
    freezingSeen.temperature = -0.01f;
    // An undecoded frame whose payload would read as air data.
    const Bytes otherMessage = ProbePeer::Frame(1, ProbePeer::AirDataPayload(kWindy));
    // In the last case the id-1 frame is sent first so that air-data-shaped bytes sit in the
    // receive buffer. The three short id-0 frames after it must not pick up those leftover bytes.
    const Case cases[] = {
        {"01 00 FF 12, 18 bytes with byte 17 = 1 and a correct sum set all five values",
         {{LiteralAirDataFrame(), {21.5f, 65.5f, 100.0f, 12.34f, 270.0f, true, true}}}},
        {"byte 17 = 0: no wind, the rest set; a raw pressure of 500 gives 1.0",
         {{ProbePeer::AirDataFrame(kCalm), kCalmSeen}}},
        {"temperature bytes FF FF give -0.01", {{ProbePeer::AirDataFrame(freezing), freezingSeen}}},
        {"id 1 with a correct sum changes nothing and is no sign of life", {{otherMessage, kNothing}}},
        {"a sum off by one is dropped and the next good frame decoded",
         {{ProbePeer::Spoil(ProbePeer::AirDataFrame(kWindy), Spoiled::BadSum), kNothing},
          {ProbePeer::AirDataFrame(kCalm), kCalmSeen}}},
        {"a bad complement is dropped and the next good frame decoded",
         {{ProbePeer::Spoil(ProbePeer::AirDataFrame(kWindy), Spoiled::BadComplement), kNothing},
          {ProbePeer::AirDataFrame(kCalm), kCalmSeen}}},
        {"an id above 2 is dropped and the next good frame decoded",
         {{ProbePeer::Spoil(ProbePeer::AirDataFrame(kWindy), Spoiled::IdAboveTwo), kNothing},
          {ProbePeer::AirDataFrame(kCalm), kCalmSeen}}},
        {"garbage between frames, a false start among it, does not stop the next frame",
         {{Join({Bytes{0x55, 0x01, 0x07, 0x33, 0xFE}, ProbePeer::AirDataFrame(kWindy)}), kWindySeen}}},
        {"an air-data frame too short for its values is not decoded from an earlier frame's bytes",
         {{otherMessage, kNothing},
          {ProbePeer::Frame(0, Bytes{1, 2, 3}), kNothing},
          {ProbePeer::Frame(0, Bytes{}), kNothing},
          {ProbePeer::Frame(0, Bytes(17, 0)), kNothing}}},
    };
    // Each case gets a new peer, mapping and probe, so nothing decoded in one case is visible in
    // the next. The mapping ends with the iteration.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbePeer peer(Silent());
        peers::ComMapping com(kPort, peer.DevicePath());
        MakeProbe();
        ASSERT_EQ(probe->Open(), 1);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            peer.SendRaw(c.steps[i].bytes);
            ASSERT_TRUE(PollUntilRead(peer));
            ExpectSeen(*probe, c.steps[i].seen);
            // In every step the data-valid flag follows the alive state: it is set only once an
            // air-data frame has been decoded.
            EXPECT_EQ(probe->IsDataValid(), c.steps[i].seen.alive);
        }
    }
}

TEST_F(AimmsProbe, SixSecondsOfSilenceEndTheDataAndEveryFiveSecondsMoreAgain)
{
    // The injected tick replaces the clock, so Advance moves time without waiting. The time-out is
    // checked inside Poll, so each Advance needs a Poll before the state changes.
    InjectedTick tick;
    ProbePeer peer(Silent());
    peers::ComMapping com(kPort, peer.DevicePath());
    ASSERT_EQ(probe->Open(), 1);
    peer.SendRaw(ProbePeer::AirDataFrame(kWindy));
    ASSERT_TRUE(PollUntilRead(peer));
    ASSERT_TRUE(probe->IsAlive());

    // 5000 ms keeps the probe alive and 6000 ms clears it, so the limit lies between the two.
    tick.Advance(5000);
    probe->Poll();
    EXPECT_TRUE(probe->IsAlive()) << "5 s is still within the probe's time-out";
    tick.Advance(1000);
    probe->Poll();
    EXPECT_FALSE(probe->IsAlive()) << "6 s of silence";
    ExpectSeen(*probe, {12.5f, 40.0f, 98.0f, 7.25f, 90.5f, true, false});  // the last values stay

    // SetAlive(1) restarts the silence count from the current tick: 5000 ms later the probe is
    // still alive, and 5001 ms clears it.
    probe->SetAlive(1);
    tick.Advance(5000);
    probe->Poll();
    EXPECT_TRUE(probe->IsAlive());
    tick.Advance(1);
    probe->Poll();
    EXPECT_FALSE(probe->IsAlive()) << "cleared again 5 s after the last time";
}

TEST_F(AimmsProbe, OpensTheAimms20RecordsPortWithItsLineSettings)
{
    // Default options let the peer send frames at its own rate, unlike Silent, so no SendRaw is
    // needed here.
    ProbePeer peer;
    peers::ComMapping com(kPort, peer.DevicePath());
    ASSERT_EQ(probe->Open(), 1);
    // The settings are checked on the peer's side: 19200 baud, 8 data bits, no parity, 1 stop bit.
    // On failure the message shows the last settings the peer saw.
    EXPECT_TRUE(peer.WaitForSettings({19200, 8, 'N', 1}, kWaitForLimit))
        << "last seen: " << peer.SettingsSeen().back().Text();
    peer.SetAirData(kWindy);
    EXPECT_TRUE(WaitFor([&] {
        probe->Poll();
        return probe->GetTemperature() == 12.5f;
    })) << "frames at the peer's rate reach the values";
    // The port is taken from the master config's weather record, not from the device's own port
    // text.
    EXPECT_EQ(probe->GetPort(), "") << "its own port text stays empty";
}

TEST_F(AimmsProbe, AnOpenThatCannotSucceedLeavesItClosed)
{
    // COM8 is mapped to a path that does not exist, so every attempt to open it fails.
    peers::ComMapping missing(kPort, "/nonexistent/velmora-probe");
    struct Case {
        const char* port;
        std::vector<uint32_t> sleeps;
    };
    // "OFF" gives up without touching the port, so no pauses are recorded. "COM8" tries four times
    // with a 1000 ms pause after each attempt.
    const Case cases[] = {
        {"OFF", {}},
        {"COM8", {1000, 1000, 1000, 1000}},  // four attempts, each followed by a pause
    };
    for (const Case& c : cases) {
        g_MasterConfig.m_weather.port = c.port;
        sleeps.clear();
        EXPECT_EQ(probe->Open(), 0) << c.port;
        EXPECT_FALSE(probe->IsOpen()) << c.port;
        EXPECT_EQ(sleeps, c.sleeps) << c.port;
    }
    sleeps.clear();
    // Port number 0 is refused at once with kNoPortNumber, and no pause is taken.
    EXPECT_EQ(probe->OpenPort(0, 19200, u'N', 8, 1), SWeather::kNoPortNumber);
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(AimmsProbe, CloseKeepsTheValuesButEndsTheFlagsAndTheViewsAttachment)
{
    CVelmoraView view;
    g_pView = &view;
    ProbePeer peer(Silent());
    peers::ComMapping com(kPort, peer.DevicePath());
    ASSERT_EQ(probe->Open(), 1);
    peer.SendRaw(ProbePeer::AirDataFrame(kWindy));
    ASSERT_TRUE(PollUntilRead(peer));
    // The flag is set only after the data arrived, so the test sees Close itself clear it.
    view.m_weatherAttached = true;

    EXPECT_EQ(probe->Close(), 1);
    EXPECT_FALSE(probe->IsOpen());
    EXPECT_FALSE(probe->IsDataValid());
    EXPECT_FALSE(view.m_weatherAttached);
    // Only the flag says the wind is gone.
    ExpectSeen(*probe, {12.5f, 40.0f, 98.0f, 7.25f, 90.5f, false, false});
}

TEST_F(AimmsProbe, IsTheUnwatchedDisabledAimms20Device)
{
    EXPECT_EQ(probe->GetName(), "AIMMS20");
    EXPECT_TRUE(probe->UsesMasterConfig());
    EXPECT_FALSE(probe->IsEnabled());
    EXPECT_FALSE(probe->IsWatched());
    EXPECT_EQ(probe->OnCreate(), 1);
    EXPECT_EQ(SWeatherAventec::Instance(), probe);
}

TEST_F(AimmsProbe, AReleasedProbeStaysReadableForWhoeverStillHoldsIt)
{
    // The registry is reset before and after, so registrations from other tests neither hide nor
    // add a device.
    CDeviceRegistry* registry = GetDeviceRegistry();
    registry->ResetForTest();
    registry->Register(probe);
    probe->SetTemperature(31.0f);
    // Held as a plain base pointer, as other readers hold it, to show the object outlives its
    // release.
    SWeather* source = probe;  // as the application's weather source holds it

    // After deletion, Instance gives null and the registry no longer finds the name, yet the value
    // 31 set before stays readable through the held pointer.
    SWeatherAventec::DeleteInstance();

    EXPECT_EQ(SWeatherAventec::Instance(), nullptr);
    EXPECT_EQ(registry->FindDevice("AIMMS20"), nullptr);
    EXPECT_EQ(source->GetTemperature(), 31.0f);
    registry->ResetForTest();
}

TEST(PlainWeather, StartsWithNoWindAt20DegreesAnd50PerCentAndTakesTheWeatherPagesValues)
{
    // Rearming first makes the instance new, whatever an earlier test created or released.
    SWeather::RearmInstanceForTest();
    SWeather* weather = SWeather::Instance();
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(SWeather::Instance(), weather);
    EXPECT_FALSE(weather->IsWindValid());
    EXPECT_EQ(weather->GetWindSpeed(), 0.0f);
    EXPECT_EQ(weather->GetWindDirection(), 0.0f);
    EXPECT_EQ(weather->GetTemperature(), 20.0f);
    EXPECT_EQ(weather->GetHumidity(), 50.0f);
    EXPECT_EQ(weather->GetPressure(), 0.0f);

    weather->SetTemperature(25.5f);
    weather->SetHumidity(30.0f);
    weather->SetWindSpeed(4.0f);
    weather->SetPressure(101.3f);
    weather->SetWindDirection(45.0f);
    EXPECT_EQ(weather->GetTemperature(), 25.5f);
    EXPECT_EQ(weather->GetHumidity(), 30.0f);
    EXPECT_EQ(weather->GetWindSpeed(), 4.0f);
    EXPECT_EQ(weather->GetPressure(), 101.3f);
    EXPECT_EQ(weather->GetWindDirection(), 45.0f);
    // Rearmed again so the values set here do not reach later tests.
    SWeather::RearmInstanceForTest();
}

TEST(PlainWeather, AReleasedObjectIsNotMadeAgainAndStaysValidForItsReaders)
{
    SWeather::RearmInstanceForTest();
    SWeather* weather = SWeather::Instance();
    weather->SetTemperature(18.0f);
    // These are atomics because the reader thread writes them while the test thread checks them.
    std::atomic<bool> stop{false};
    std::atomic<float> last{0.0f};
    std::atomic<int> reads{0};
    // A data field reading through the weather source while the attach thread lets it go.
    std::thread reader([&] {
        while (!stop) {
            last = weather->GetTemperature();
            ++reads;
        }
    });
    // The release happens while the reader thread is running. The second release must be harmless
    // and must not create a new object.
    SWeather::ReleaseInstance();
    SWeather::ReleaseInstance();  // a second release finds nothing
    const int readsAtRelease = reads;
    // Waits for more than 100 reads after the release, so reads of the released object are really
    // exercised before the thread stops.
    EXPECT_TRUE(WaitFor([&] { return reads > readsAtRelease + 100; }));
    stop = true;
    reader.join();
    // A released singleton is not made again by Instance, yet the last value read and a direct
    // read still give 18.
    EXPECT_EQ(SWeather::Instance(), nullptr);
    EXPECT_EQ(last, 18.0f);
    EXPECT_EQ(weather->GetTemperature(), 18.0f);
    SWeather::RearmInstanceForTest();
}

}  // namespace
