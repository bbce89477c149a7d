// The parallel-port object on the simulated lightbar with the interval timer driven: the frame
// on the wire, its byte gaps and repeats, the ring, the I/O thread with its switches, fix watch
// and guidance refresh, the LED test, and the stop; frames from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/TimedMessageSpy.h"
#include "tests/view/LightbarFixture.h"
#include "view/DayNight.h"

namespace {

class ParallelPort : public LightbarFixture {
protected:
    InjectedTick tick;
    // Outlives the I/O thread, which TearDown stops.
    GivenGps given;

    void SetUp() override
    {
        LightbarFixture::SetUp();
        CPPIO::Timing fast;
        fast.pollMs = 2;
        fast.selfTestMs = 1;
        fast.ledPauseMs = 1;
        fast.stopWaitMs = 20000;  // a loaded machine is slow, not stuck
        g_PPIO.SetTiming(fast);
        g_PPIO.SetSwitchActions({[this](bool on) { Record(on ? "spray on" : "spray off"); },
                                 [this] { Record("A/B"); }, [this] { Record("step"); }});
    }
    void TearDown() override
    {
        g_PPIO.StopThread();
        g_PPIO.SetRunFlagForTest(false);
        g_PPIO.SetSwitchActions({});
        g_PPIO.SetTiming({});
        g_PPIO.SetSpeed(CPPIO::kDefaultSpeed);
        theApp.g_pGps = gps.get();
        LightbarFixture::TearDown();
    }

    void Record(const std::string& event)
    {
        std::lock_guard lock(m_eventLock);
        m_events.push_back(event);
    }
    void ClearEvents()
    {
        std::lock_guard lock(m_eventLock);
        m_events.clear();
    }
    std::vector<std::string> Events()
    {
        std::lock_guard lock(m_eventLock);
        return m_events;
    }

    // The bytes written since the last Clear.
    std::vector<int> Bytes() const
    {
        std::vector<int> out;
        for (const auto& w : wire.Writes())
            out.push_back(w.byte);
        return out;
    }

    // The frames of one command that reached the wire, their values in order.
    std::vector<int> ValuesOf(int command) const
    {
        std::vector<int> out;
        for (const auto& f : wire.Frames())
            if (f.command == command)
                out.push_back(f.value);
        return out;
    }

    void SetStatus(uint8_t bits)
    {
        wire.SetStatus(bits);
        ASSERT_TRUE(g_PPIO.WaitForPasses(2, 10000));
    }

private:
    std::mutex m_eventLock;
    std::vector<std::string> m_events;
};

// Bit 7 marks the first and the last byte; command and value carry seven bits each.
TEST_F(ParallelPort, AFrameIsFourBytesWithSevenBitsOfCommandAndValue)
{
    const struct {
        int model;
        int command;
        unsigned value;
        std::vector<int> bytes;
    } cases[] = {
        {kOstra, 5, 72, {0x85, 0x05, 0x48, 0xC8}},
        {kOstra, 0, 255, {0x80, 0x00, 0x7F, 0xFF}},  // 255 arrives as 127
        {kOstra, 200, 1, {0xC8, 0x48, 0x01, 0x81}},
        {kZ3, 'R', 64, {0xD2, 0x52, 0x40, 0xC0}},
        {kZ3, 'n', 3, {0xEE, 0x6E, 0x03, 0x83}},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        g_PPIO.Send(c.command, c.value, false);
        EXPECT_EQ(Bytes(), c.bytes) << c.command;
    }
}

// [ParPort IO] Speed is read at the start; a value outside 1 to 5000 reads as the default, as
// it would freeze every sender or garble the frames. The stop writes it back.
TEST_F(ParallelPort, SpeedComesFromTheSettingsWithinItsRange)
{
    const struct {
        const char* stored;
        int speed;
    } cases[] = {{"165", 165}, {"5000", 5000}, {"1", 1}, {"99999", 200}, {"0", 200}, {"-5", 200}, {"fast", 200}, {nullptr, 200}};
    for (const auto& c : cases) {
        WritePrivateProfileString("ParPort IO", "Speed", c.stored, plat::ProfileFile());
        g_PPIO.Start();
        EXPECT_EQ(g_PPIO.GetSpeed(), c.speed) << (c.stored ? c.stored : "missing");
        g_PPIO.Stop();
        EXPECT_EQ(GetPrivateProfileString("ParPort IO", "Speed", "", plat::ProfileFile(), 16), std::to_string(c.speed));
    }
}

// The gaps after the four bytes, in timer counts: the units times Speed x 1.19318 / 165, cut to
// whole counts. The driven timer moves one count a reading, and one reading starts each wait.
TEST_F(ParallelPort, ByteGapsFollowTheModelAndTheSpeed)
{
    const struct {
        int model;
        int speed;
        std::vector<uint64_t> gaps;
    } cases[] = {
        {kOstra, 200, {14, 144, 21, 419}},
        {kOstra, 165, {11, 119, 17, 346}},
        {kZ3, 200, {144, 144, 144, 144}},
        {kZ3, 165, {119, 119, 119, 119}},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        g_PPIO.SetSpeed(c.speed);
        g_PPIO.Send(1, 2, false);
        g_PPIO.Send(1, 2, false);
        const auto writes = wire.Writes();
        ASSERT_EQ(writes.size(), 8u);
        std::vector<uint64_t> gaps;
        for (size_t i = 0; i < 4; ++i)
            gaps.push_back(writes[i + 1].time - writes[i].time - 1);
        EXPECT_EQ(gaps, c.gaps) << c.model << " at " << c.speed;
    }
}

// A wait overran when it went past its target by more than 125 counts.
TEST_F(ParallelPort, AWaitOverrunsBeyond125CountsPastItsTarget)
{
    const struct {
        uint32_t countsPerReading;
        bool inTime;
    } cases[] = {{1, true}, {144, true}, {269, true}, {270, false}, {5000, false}};
    for (const auto& c : cases) {
        plat::VirtualPit::Instance().Drive(c.countsPerReading);
        EXPECT_EQ(g_PPIO.Wait(100), c.inTime) << c.countsPerReading << " (target 144)";
    }
}

// An Ostra frame whose waits overran goes out again, three times in all; a Z3 frame once.
TEST_F(ParallelPort, OverrunFramesGoOutThreeTimesOnTheOstraOnceOnTheZ3)
{
    const struct {
        int model;
        uint32_t countsPerReading;
        size_t times;
    } cases[] = {{kOstra, 1, 1}, {kOstra, 1000, 3}, {kZ3, 1, 1}, {kZ3, 1000, 1}};
    for (const auto& c : cases) {
        UseModel(c.model);
        plat::VirtualPit::Instance().Drive(c.countsPerReading);
        g_PPIO.Send(33, 0, false);
        EXPECT_EQ(Direct(), Frames(c.times, {33, 0})) << c.model << " " << c.countsPerReading;
        EXPECT_EQ(wire.BrokenFrames(), 0u);
    }
}

// The ring takes 127 commands; the 128th is dropped. The I/O thread then sends all 127.
TEST_F(ParallelPort, TheRingHolds127CommandsAndTheThreadSendsThemAll)
{
    g_PPIO.SetRunFlagForTest(true);
    for (int i = 0; i < 127; ++i)
        EXPECT_TRUE(g_PPIO.QueueCommand(120, static_cast<short>(i))) << i;
    EXPECT_FALSE(g_PPIO.QueueCommand(121, 0)) << "the 128th";
    g_PPIO.SetRunFlagForTest(false);

    g_PPIO.Start();
    ASSERT_TRUE(WaitUntil([&] { return ValuesOf(120).size() == 127; }));
    g_PPIO.StopThread();
    std::vector<int> expected;
    for (int i = 0; i < 127; ++i)
        expected.push_back(i);
    EXPECT_EQ(ValuesOf(120), expected);
    EXPECT_TRUE(ValuesOf(121).empty());
}

// Without the I/O thread nothing is queued: not before the start, not after the stop.
TEST_F(ParallelPort, CommandsQueuedWithoutTheThreadAreDropped)
{
    EXPECT_FALSE(g_PPIO.IsRunning());
    g_PPIO.Send(122, 1, true);
    EXPECT_FALSE(g_PPIO.QueueCommand(122, 2)) << "before the start";
    g_PPIO.Start();
    ASSERT_TRUE(g_PPIO.WaitForPasses(1, 10000));
    g_PPIO.StopThread();
    EXPECT_FALSE(g_PPIO.QueueCommand(122, 3)) << "after the stop";
    g_PPIO.Send(122, 4, true);

    g_PPIO.Start();
    ASSERT_TRUE(g_PPIO.WaitForPasses(2, 10000));
    g_PPIO.StopThread();
    EXPECT_TRUE(ValuesOf(122).empty());
}

// A key held as the thread starts does not fire; released and pressed again it does.
TEST_F(ParallelPort, AKeyHeldAtTheStartFiresOnlyAfterReleaseAndPress)
{
    const struct {
        uint8_t bit;
        const char* event;
    } cases[] = {{CPPIO::kABKeyBit, "A/B"}, {CPPIO::kStepKeyBit, "step"}};
    for (const auto& c : cases) {
        wire.SetStatus(c.bit);
        g_PPIO.Start();
        ASSERT_TRUE(g_PPIO.WaitForPasses(3, 10000));
        SetStatus(c.bit);
        EXPECT_EQ(Events(), std::vector<std::string>{"spray off"}) << c.event << " held";
        SetStatus(0);
        SetStatus(c.bit);
        SetStatus(c.bit);
        EXPECT_EQ(Events(), (std::vector<std::string>{"spray off", c.event})) << c.event << " pressed again";
        g_PPIO.StopThread();
        ClearEvents();
    }
}

// The spray switch is a level: each change reports once, holding it reports nothing. The thread
// first reports the level it remembers.
TEST_F(ParallelPort, TheSpraySwitchReportsEachChangeOnce)
{
    g_PPIO.Start();
    ASSERT_TRUE(g_PPIO.WaitForPasses(2, 10000));
    EXPECT_EQ(Events(), std::vector<std::string>{"spray off"});
    SetStatus(CPPIO::kSprayBit);
    SetStatus(CPPIO::kSprayBit);
    SetStatus(CPPIO::kSprayBit | CPPIO::kErrorBit);  // other lines change nothing
    EXPECT_EQ(Events(), (std::vector<std::string>{"spray off", "spray on"}));
    SetStatus(0);
    SetStatus(0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"spray off", "spray on", "spray off"}));
}

// The program's own actions: the spray switch turns the document's spray on; the keys reach the
// swathing controller through the main window (there is none here, so nothing happens).
TEST_F(ParallelPort, TheSpraySwitchReachesTheDocument)
{
    g_PPIO.SetSwitchActions({});
    g_PPIO.Start();
    ASSERT_TRUE(g_PPIO.WaitForPasses(1, 10000));
    SetStatus(CPPIO::kSprayBit | CPPIO::kABKeyBit);
    EXPECT_TRUE(WaitUntil([&] { return doc.GetSprayOn(); }));
    SetStatus(0);
    EXPECT_TRUE(WaitUntil([&] { return !doc.GetSprayOn(); }));
}

// 5 s after the last new fix time stamp the fix is no longer valid; the same stamp again is not
// new.
TEST_F(ParallelPort, FiveSecondsWithoutANewFixStampClearTheFix)
{
    theApp.g_pGps = &given;
    struct Step {
        uint32_t advanceMs;
        double stamp;
        bool validAfter;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a repeated stamp is not new", {{0, 1000.0, true}, {3000, 1000.0, true}, {2000, 1000.0, true}, {1, 1000.0, false}}},
        {"a new stamp starts the time again", {{0, 2000.0, true}, {4000, 2000.1, true}, {4000, 2000.1, true}, {1001, 2000.1, false}}},
    };
    g_PPIO.Start();
    for (const auto& c : cases) {
        for (const Step& s : c.steps) {
            tick.Advance(s.advanceMs);
            given.Give(At(10.0, 10.0), s.stamp);
            ASSERT_TRUE(g_PPIO.WaitForPasses(2, 10000));
            EXPECT_EQ(given.IsFixValid(), s.validAfter) << c.name << " at " << s.advanceMs;
        }
    }
}

// The guidance refresh takes the published fix into the position copy in guidance modes 1 and
// 3, not in the others, and not in target navigation.
TEST_F(ParallelPort, TheGuidanceRefreshFollowsTheGuidanceMode)
{
    const struct {
        int mode;
        int navMode;
        bool refreshed;
    } cases[] = {
        {1, NAV_NONE, true}, {3, NAV_NONE, true}, {4, NAV_NONE, false}, {1, NAV_ROUTE, false},
    };
    CaptureLine(PT_BACK_TO_BACK);
    double north = 0.0;
    for (const auto& c : cases) {
        view.m_guidanceMode = c.mode;
        doc.SetNavMode(c.navMode);
        FlyTo(At(north += 100.0, 5.0));
        const tagLOC3 published = At(north, 5.0);
        port.UpdateGuidance();
        const SPos copy = port.GetPosition();
        EXPECT_EQ(std::fabs(copy.latitude - published.latitude) < 1e-9, c.refreshed) << c.mode << " " << c.navMode;
    }
    doc.SetNavMode(NAV_NONE);
    view.m_guidanceMode = 1;
}

// The refresh runs on the I/O thread while the pilot rebuilds the pattern: it reads the pattern
// under the model lock and leaves the view's own values alone.
TEST_F(ParallelPort, TheGuidanceRefreshReadsThePatternSafelyAndStoresNothingInTheView)
{
    CaptureLine(PT_BACK_TO_BACK);
    view.m_currentField = 7;
    view.m_lastSignedCrossTrack = 42.0;
    std::atomic<bool> stop{false};
    std::thread refresher([&] {
        while (!stop)
            port.UpdateGuidance();
    });
    for (int i = 0; i < 50; ++i) {
        CaptureLine(PT_BACK_TO_BACK, i % 2 ? PD_RIGHT : PD_LEFT);
        g_Swathing.ResetPattern();
    }
    stop = true;
    refresher.join();
    EXPECT_EQ(view.m_currentField, 7);
    EXPECT_EQ(view.m_lastSignedCrossTrack, 42.0);
}

// A stop resets the lightbar and ends the thread; another stop only resets the lightbar.
TEST_F(ParallelPort, ASecondStopOnlyResetsTheLightbar)
{
    const struct {
        int model;
        Frames reset;
    } cases[] = {
        {kZ3, {{'T', 2}, {'n', 4}}},
        {kOstra,
         {{'E', 0}, {'G', 0}, {'H', 1}, {'H', 3}, {'H', 5}, {'H', 7}, {0, 34}, {1, 34}, {2, 0},  {3, 0},
          {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},   {16, 0}, {17, 0}, {18, 0}, {19, 0},
          {20, 0},  {21, 0},  {22, 0},  {23, 0},  {32, 0},  {34, 0},  {36, 0}, {38, 0}}},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        g_PPIO.Start();
        ASSERT_TRUE(g_PPIO.WaitForPasses(1, 10000));
        const int stops = g_PPIO.GetThreadStops();
        Clear();
        g_PPIO.StopThread();
        EXPECT_FALSE(g_PPIO.IsThreadAlive());
        EXPECT_EQ(Direct(), c.reset) << c.model;
        Clear();
        g_PPIO.StopThread();
        EXPECT_EQ(Direct(), c.reset) << c.model;
        EXPECT_EQ(g_PPIO.GetThreadStops(), stops + 1) << c.model;
    }
}

// A thread that does not end in time is told to the pilot; when it ends later, its late
// signal does not fool the next stop.
TEST_F(ParallelPort, AStopThatTimesOutTellsThePilotAndTheLateSignalIsNotTaken)
{
    ASSERT_TRUE(plat::testing::StartUi());
    TimedMessageSpy spy("cppio-closing-timeout");
    PauseGate gate;
    g_PPIO.SetSwitchActions({[&](bool) { gate(0); }, nullptr, nullptr});
    CPPIO::Timing timing = g_PPIO.GetTiming();
    timing.stopWaitMs = 50;
    g_PPIO.SetTiming(timing);
    g_PPIO.Start();
    ASSERT_TRUE(gate.WaitHeld());
    g_PPIO.StopThread();
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, "CPPIO closing timeout!");
    EXPECT_EQ(spy.shown()[0].ms, 3000u);
    EXPECT_EQ(spy.shown()[0].ground, PickDayNightEntry(MessageColours, 3));
    EXPECT_TRUE(g_PPIO.IsThreadAlive());

    gate.Open();
    ASSERT_TRUE(WaitUntil([] { return !g_PPIO.IsThreadAlive(); }));
    timing.stopWaitMs = 20000;
    g_PPIO.SetTiming(timing);
    g_PPIO.Start();
    ASSERT_TRUE(g_PPIO.WaitForPasses(1, 10000));
    g_PPIO.StopThread();
    EXPECT_FALSE(g_PPIO.IsThreadAlive()) << "the stop waited for this thread";
    EXPECT_EQ(spy.shown().size(), 1u);
}

// The Z3's LED test runs before the I/O thread: the four indicators five times, display mode,
// brightness by the dimmer override, the colour LED red. The Ostra's ends at once.
TEST_F(ParallelPort, TheLedTestRunsBeforeTheIoThread)
{
    const Frames rounds = {{32, 0}, {34, 0}, {36, 0}, {38, 0}};
    const struct {
        int model;
        uint8_t dimOverride;
        Frames tail;
    } cases[] = {
        {kOstra, 0, {}},
        {kZ3, 0, {{'T', 2}, {'n', 4}, {'U', 1}, {'o', 0}}},
        {kZ3, 1, {{'T', 2}, {'n', 4}, {'U', 21}, {'U', 20}}},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        theApp.LB_DIM_OVR = c.dimOverride;
        g_PPIO.StartLedTest();
        g_PPIO.Start();
        ASSERT_TRUE(g_PPIO.WaitForPasses(1, 10000));
        Frames expected;
        if (c.model == kZ3) {
            for (int i = 0; i < 5; ++i)
                expected.insert(expected.end(), rounds.begin(), rounds.end());
            expected.insert(expected.end(), c.tail.begin(), c.tail.end());
            const Frames red = {{'W', 127}, {'X', 0}, {'Y', 0}, {'Z', 102}, {'\\', 102}, {'n', 3}};
            expected.insert(expected.end(), red.begin(), red.end());
        }
        EXPECT_EQ(Direct(), expected) << c.model << " " << int(c.dimOverride);
        g_PPIO.StopThread();
        g_Lightbar.SetColourLeds(false, 0, 0, 0);
    }
}

// Four threads sending frames at once: every frame reaches the wire whole, each thread's in its
// order, also when the frames go out three times.
TEST_F(ParallelPort, FramesFromFourThreadsReachTheWireWhole)
{
    constexpr int kThreads = 4;
    constexpr int kFrames = 100;
    for (uint32_t countsPerReading : {1u, 1000u}) {
        Clear();
        plat::VirtualPit::Instance().Drive(countsPerReading);
        std::vector<std::thread> senders;
        for (int t = 0; t < kThreads; ++t)
            senders.emplace_back([t] {
                for (int i = 0; i < kFrames; ++i)
                    g_PPIO.Send(100 + t, static_cast<unsigned>(i), false);
            });
        for (auto& s : senders)
            s.join();
        const size_t times = countsPerReading == 1 ? 1 : 3;
        EXPECT_EQ(wire.BrokenFrames(), 0u);
        EXPECT_EQ(wire.FrameCount(), kThreads * kFrames * times);
        for (int t = 0; t < kThreads; ++t) {
            std::vector<int> expected;
            for (int i = 0; i < kFrames; ++i)
                expected.insert(expected.end(), times, i);
            EXPECT_EQ(ValuesOf(100 + t), expected) << "thread " << t;
        }
    }
}

// Two threads queue while the I/O thread drains: what the ring took arrives once and in order.
TEST_F(ParallelPort, TheRingServesTwoProducersWhileTheThreadDrains)
{
    g_PPIO.Start();
    constexpr int kCommands = 600;
    std::vector<int> taken[2];
    std::vector<std::thread> producers;
    for (int p = 0; p < 2; ++p)
        producers.emplace_back([p, &taken] {
            for (int i = 0; i < kCommands; ++i)
                if (g_PPIO.QueueCommand(static_cast<short>(110 + p), static_cast<short>(i % 128)))
                    taken[p].push_back(i % 128);
        });
    for (auto& p : producers)
        p.join();
    ASSERT_TRUE(WaitUntil([&] { return ValuesOf(110).size() + ValuesOf(111).size() == taken[0].size() + taken[1].size(); }));
    g_PPIO.StopThread();
    EXPECT_EQ(ValuesOf(110), taken[0]);
    EXPECT_EQ(ValuesOf(111), taken[1]);
    EXPECT_EQ(wire.BrokenFrames(), 0u);
}

}  // namespace
