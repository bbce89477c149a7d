// The lightbar driver's command sequences for both models, read off the simulated wire (what
// goes out at once) and its port's ring (what is queued): bar positions from the thresholds,
// texts, indicators and LEDs, the pattern-setup display, the no-fix display, the refresh, the
// self-test, the splash and the display test, and what the busy sequences keep out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "foundation/SMsg.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/TimedMessageSpy.h"
#include "tests/view/LightbarFixture.h"
#include "view/DayNight.h"

namespace {

using Driver = LightbarFixture;

// The Z3's text characters of a text.
Frames Chars(const std::string& text)
{
    Frames out;
    for (char c : text)
        out.emplace_back('Q', c);
    return out;
}

Frames Cat(std::initializer_list<Frames> parts)
{
    Frames all;
    for (const Frames& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The Ostra's four character commands of a display, each twice, with the segment codes.
Frames OstraChars(int display, const std::vector<int>& codes)
{
    Frames out;
    for (size_t i = 0; i < codes.size(); ++i) {
        const int command = (display == 0 ? 2 : 6) + static_cast<int>(i);
        out.emplace_back(command, codes[i]);
        out.emplace_back(command, codes[i]);
    }
    return out;
}

// A cross-track distance equal to a threshold lights that threshold's LED; beyond the last one
// the end LED on the side of the view's signed cross-track lights, and 0 at exactly 0.
TEST_F(Driver, CrossTrackIndexFromTheThresholdsAndTheViewsSide)
{
    const struct {
        int model;
        double crossTrack;
        double viewSide;
        int index;
    } cases[] = {
        {kZ3, 3.0, 1.0, 23},    {kZ3, 2.5, 1.0, 23},    {kZ3, 3.0, -1.0, 19},  {kZ3, -3.0, 1.0, 23},
        {kZ3, 0.0, 0.0, 21},    {kZ3, 21.0, 1.0, 41},   {kZ3, 21.5, 1.0, 42},  {kZ3, 21.5, -1.0, 0},
        {kZ3, 21.5, 0.0, 0},    {kOstra, 3.0, 1.0, 17}, {kOstra, 3.0, -1.0, 13}, {kOstra, 15.0, 2.0, 29},
        {kOstra, 15.5, 2.0, 30}, {kOstra, 15.5, -2.0, 0}, {kOstra, 15.5, 0.0, 0},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        view.m_crossTrack = c.viewSide;
        EXPECT_EQ(bar.GetXTrackIndex(c.crossTrack), c.index) << c.model << " " << c.crossTrack << " " << c.viewSide;
    }
}

// The heading bar runs the other way: a heading error of +5 degrees with thresholds 2 and 6
// lights 16 on the Z3, -5 lights 18.
TEST_F(Driver, HeadingIndexFromTheThresholds)
{
    view.m_ledHdgAng[0] = 2.0f;
    view.m_ledHdgAng[1] = 6.0f;
    for (int i = 2; i < CVelmoraView::kLedHdgAngCount; ++i)
        view.m_ledHdgAng[i] = static_cast<float>(i + 5);
    const struct {
        int model;
        double error;
        int index;
    } cases[] = {
        {kZ3, 5.0, 16},  {kZ3, -5.0, 18},  {kZ3, 2.0, 17},     {kZ3, 0.0, 17},       {kZ3, 170.0, 0},
        {kZ3, -170.0, 34}, {kZ3, 365.0, 16}, {kOstra, 5.0, 14}, {kOstra, -5.0, 16}, {kOstra, 170.0, 0},
        {kOstra, -170.0, 30},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        EXPECT_EQ(bar.GetHeadingIndex(c.error), c.index) << c.model << " " << c.error;
    }
}

// Desensitised by 200 % while point A is awaited (and no target is flown to), 3 m of cross-track
// count as 6 m, and the heading error doubles too.
TEST_F(Driver, DesensitisingScalesTheDistanceWhilePointAIsAwaited)
{
    UseModel(kZ3);
    LB_Desense_Value = 200;
    const struct {
        const char* name;
        uint8_t factor;
        int capture;
        int navMode;
        int xtrack;   // 'R' value
        int heading;  // 'S' value
    } cases[] = {
        {"point A awaited", 1, CAPTURE_POINT_A, NAV_NONE, 43 + 26, 47 + 12},
        {"desensitising off", 0, CAPTURE_POINT_A, NAV_NONE, 43 + 23, 47 + 15},
        {"guidance engaged", 1, CAPTURE_ENGAGED, NAV_NONE, 43 + 23, 47 + 15},
        // The heading is desensitised whatever is flown to.
        {"a target flown to", 1, CAPTURE_POINT_A, NAV_ROUTE, 43 + 23, 47 + 12},
    };
    for (const auto& c : cases) {
        LB_Desense_Factor = c.factor;
        doc.SetNavMode(c.navMode);
        g_Swathing.SetCaptureState(c.capture);
        view.m_crossTrack = 3.0;
        bar.ForceBars();
        Clear();
        ASSERT_EQ(bar.ShowGuidance(3.0, 3.0, true), 0) << c.name;
        EXPECT_EQ(Queued(), (Frames{{'R', c.xtrack}, {'S', c.heading}})) << c.name;
        EXPECT_EQ(Direct(), (Frames{{'n', 3}, {'n', 3}})) << c.name;
    }
    doc.SetNavMode(NAV_NONE);
}

// The same bar index twice goes out once; after any forcing operation it goes out again.
TEST_F(Driver, AnUnchangedBarIsSentOnceUntilSomethingForcesIt)
{
    const struct {
        const char* name;
        std::function<void()> force;
    } cases[] = {
        {"nothing", [] {}},
        {"display mode", [this] { bar.SetDisplayMode(2); }},
        {"bar solid", [this] { bar.SetBarSolid(4, false); }},
        {"bar segmented", [this] { bar.ClearBarSolid(5, true); }},
        {"pattern state 0", [this] { bar.SetPatternStateIdle(); }},
        {"refresh", [this] { bar.Refresh(); }},
    };
    const Frames centre = {{0, CLightbar::OstraBarCode(15)}};
    for (const auto& c : cases) {
        bar.SetXTrackBar(15);
        Clear();
        bar.SetXTrackBar(15);
        EXPECT_TRUE(Queued().empty()) << c.name;
        c.force();
        bar.SetXTrackBar(15);
        const Frames queued = Queued();
        const auto sent = std::count(queued.begin(), queued.end(), centre.front());
        EXPECT_EQ(sent, c.name == std::string("nothing") ? 0 : 1) << c.name;
    }
}

// Bars are clamped into their ranges; the heading bar stays while the last capture point is
// shown.
TEST_F(Driver, BarsAreClampedAndTheHeadingBarHoldsWhileTheLastPointIsShown)
{
    const struct {
        int model;
        int xtrack;
        int heading;
        Frames queued;
    } cases[] = {
        {kZ3, 99, 99, {{'R', 43 + 42}, {'S', 47 + 34}}},
        {kZ3, -5, -5, {{'R', 43}, {'S', 47}}},
        {kOstra, 99, -5, {{0, 15}, {1, 30}}},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        bar.ForceBars();
        bar.SetXTrackBar(c.xtrack);
        bar.SetHeadingBar(c.heading);
        EXPECT_EQ(Queued(), c.queued) << c.model;
    }
    bar.SetPatternStateDone();
    Clear();
    bar.ForceBars();
    bar.SetHeadingBar(3);
    EXPECT_TRUE(Queued().empty());
}

// Ostra texts: four characters at most, a point after the character before it, the old point
// switched off when it moves or goes; what the display cannot show is blank.
TEST_F(Driver, OstraTextsLightCharactersAndPoints)
{
    const int one = 0x06, two = 0x5B, three = 0x4F, four = 0x66, five = 0x6D;
    const struct {
        const char* name;
        int display;
        std::vector<std::string> before;
        std::string text;
        Frames queued;
    } cases[] = {
        {"12.5", 0, {}, "12.5", Cat({OstraChars(0, {one, two, five, 0}), {{17, 1}}})},
        {"125 after 12.5", 0, {"12.5"}, "125", Cat({OstraChars(0, {one, two, five, 0}), {{17, 0}}})},
        {"125 after 1.25", 0, {"1.25"}, "125", Cat({OstraChars(0, {one, two, five, 0}), {{16, 0}}})},
        {"the point moves", 0, {"1.25"}, "12.5", Cat({OstraChars(0, {one, two, five, 0}), {{16, 0}, {17, 1}}})},
        {"over four characters", 0, {}, "12345", OstraChars(0, {one, two, three, four})},
        {"a point after the fourth", 3, {}, "1234.5", Cat({OstraChars(3, {one, two, three, four}), {{23, 1}}})},
        {"a point first", 3, {}, ".5", OstraChars(3, {five, 0, 0, 0})},
        {"unknown characters blank", 0, {}, "a#b?", OstraChars(0, {0x77, 0, 0x7C, 0})},
        {"signs", 3, {}, "-_@ ", OstraChars(3, {0x40, 0x08, 0x4A, 0})},
        {"no other display", 1, {}, "12", {}},
    };
    for (const auto& c : cases) {
        CPPIO own;
        own.SetRunFlagForTest(true);
        CLightbar fresh(own);
        for (const std::string& t : c.before)
            fresh.ShowText(c.display, t);
        int command = 0;
        int value = 0;
        while (own.DequeueCommand(command, value)) {
        }
        fresh.ShowText(c.display, c.text);
        Frames queued;
        while (own.DequeueCommand(command, value))
            queued.emplace_back(command, value);
        EXPECT_EQ(queued, c.queued) << c.name;
        own.SetRunFlagForTest(false);
    }
}

// An unchanged Ostra text goes out again on the 27th call after the one that sent it.
TEST_F(Driver, AnUnchangedOstraTextGoesOutAgainEvery27Calls)
{
    std::vector<int> sending;
    for (int call = 0; call < 60; ++call) {
        bar.ShowText(0, "77");
        if (!Queued().empty())
            sending.push_back(call);
    }
    EXPECT_EQ(sending, (std::vector<int>{0, 27, 54}));
    bar.ShowText(0, "78");
    EXPECT_FALSE(Queued().empty()) << "a changed text at once";
}

TEST_F(Driver, IndicatorsHaveTheirCommands)
{
    const struct {
        int indicator;
        bool on;
        int command;  // -1: none
    } cases[] = {
        {0, true, 37}, {0, false, 36}, {3, true, 39}, {3, false, 38}, {4, true, 33},
        {4, false, 32}, {5, true, 35}, {5, false, 34}, {1, true, -1},  {6, false, -1},
    };
    for (const auto& c : cases) {
        for (bool queued : {false, true}) {
            Clear();
            if (c.on)
                bar.SetIndicatorOn(c.indicator, queued);
            else
                bar.SetIndicatorOff(c.indicator, queued);
            const Frames expected = c.command < 0 ? Frames{} : Frames{{c.command, 0}};
            EXPECT_EQ(queued ? Queued() : Direct(), expected) << c.indicator << " " << c.on;
            EXPECT_EQ(bar.IsIndicatorOn(c.indicator), c.on && c.command >= 0) << c.indicator;
        }
    }
}

// The Z3's windows 0 to 2 are kept; writing window 3 sends all four. The centre windows stay
// blank while the arrows show.
TEST_F(Driver, Z3WindowsGoOutTogetherWithTheFourth)
{
    UseModel(kZ3);
    const Frames first = Cat({{{'P', 0}}, Chars("125 "), {{'l', 10}}});
    const Frames centre = Cat({{{'P', 20}}, Chars("A.B"), {{'l', 25}}, {{'P', 35}}, Chars("CD  ")});
    const Frames last = Cat({{{'P', 50}}, Chars(" 2.5"), {{'l', 60}}, {{'n', 2}}});
    const struct {
        int arrows;
        Frames sent;
        std::string window1;
    } cases[] = {
        {0, Cat({first, centre, last}), "A.B"},
        {1, Cat({first, last}), ""},
    };
    for (const auto& c : cases) {
        bar.SetArrowsFlag(c.arrows);
        Clear();
        bar.ShowText(0, " 12.5 ");
        bar.ShowText(1, "A.B");
        bar.ShowText(2, "CD");
        EXPECT_TRUE(Direct().empty()) << c.arrows;
        bar.ShowText(3, "2.5");
        EXPECT_EQ(Direct(), c.sent) << c.arrows;
        EXPECT_EQ(bar.GetWindowText(0), "12.5");
        EXPECT_EQ(bar.GetWindowText(1), c.window1);
        EXPECT_TRUE(Queued().empty());
    }
}

// Forced, guidance shows while a capture is under way and without a fix; unforced it is
// refused then, and without the I/O thread.
TEST_F(Driver, ForcedGuidanceShowsWhatUnforcedGuidanceRefuses)
{
    const struct {
        const char* name;
        int state;
        bool fix;
        bool running;
        int unforced;
    } cases[] = {
        {"guidance", LBPS_IDLE, true, true, 0},
        {"last point shown", LBPS_DONE, true, true, 0},
        {"capture started", LBPS_START, true, true, -1},
        {"a point taken", LBPS_POINT, true, true, -1},
        {"no fix", LBPS_IDLE, false, true, -1},
        {"no I/O thread", LBPS_IDLE, true, false, -1},
    };
    for (const auto& c : cases) {
        bar.SetPatternState(c.state);
        gps->SetFixValid(c.fix);
        port.SetRunFlagForTest(c.running);
        EXPECT_EQ(bar.ShowGuidance(1.0, 1.0, false), c.unforced) << c.name;
        EXPECT_EQ(bar.ShowGuidance(1.0, 1.0, true), 0) << c.name;
        port.SetRunFlagForTest(true);
    }
    gps->SetFixValid(true);
}

// While a display test or the splash owns the lightbar, guidance is refused and indicators,
// arrows and texts do nothing.
TEST_F(Driver, ADisplayTestOrSplashKeepsOtherOutputAway)
{
    UseModel(kZ3);
    const struct {
        const char* name;
        int freePauses;  // the splash pauses once before it takes the lightbar
        int kind;
    } cases[] = {
        {"display test", 0, 3},
        {"splash", 1, 4},
    };
    for (const auto& c : cases) {
        PauseGate gate(c.freePauses);
        bar.SetSleepHook(std::ref(gate));
        bar.SetArrowsFlag(1);
        // The display test blocks its caller; the splash runs on a thread of its own.
        std::thread caller([&] { bar.Control(c.kind, 0); });
        if (c.kind == 4)
            caller.join();
        ASSERT_TRUE(gate.WaitHeld()) << c.name;
        ASSERT_TRUE(bar.IsBusy()) << c.name;
        Clear();
        EXPECT_EQ(bar.ShowGuidance(5.0, 5.0, true), -1) << c.name;
        bar.SetIndicatorOn(3, false);
        bar.ShowArrow(0, true, false);
        bar.ShowText(3, "12");
        bar.SetStatusLed(1, true, false);
        bar.ShowNoFix(true);
        EXPECT_TRUE(Direct().empty()) << c.name;
        EXPECT_TRUE(Queued().empty()) << c.name;
        EXPECT_FALSE(bar.IsIndicatorOn(3)) << c.name;
        gate.Open();
        if (caller.joinable())
            caller.join();
        ASSERT_TRUE(WaitUntil([&] { return !bar.IsBusy() && !bar.IsSplashRunning(); })) << c.name;
        bar.EndSplash();
        bar.SetSleepHook(nullptr);
        EXPECT_EQ(bar.ShowGuidance(5.0, 5.0, true), 0) << c.name << " after";
    }
}

// The display test: mode 2, the test command, its 5 s, mode 2 again.
TEST_F(Driver, TheDisplayTestBlocksItsCallerFiveSeconds)
{
    UseModel(kZ3);
    std::vector<uint32_t> pauses;
    bar.SetSleepHook([&](uint32_t ms) { pauses.push_back(ms); });
    bar.Control(3, 0);
    EXPECT_EQ(pauses, std::vector<uint32_t>{5000});
    EXPECT_EQ(Direct(), (Frames{{'T', 2}, {'n', 4}, {'V', 0}, {'n', 2}, {'T', 2}, {'n', 4}}));
    EXPECT_FALSE(bar.IsBusy());
}

// The Z3's splash: its texts, the LED sweeps, the heading bar there and back, about 16 s of
// pauses, the lightbar given back at the end.
TEST_F(Driver, TheSplashRunsItsSequenceOnItsOwnThread)
{
    UseModel(kZ3);
    std::mutex lock;
    std::vector<uint32_t> pauses;
    bar.SetSleepHook([&](uint32_t ms) {
        std::lock_guard guard(lock);
        pauses.push_back(ms);
    });
    bar.Control(4, 0);
    ASSERT_TRUE(WaitUntil([&] { return !bar.IsSplashRunning(); }));
    bar.EndSplash();
    bar.SetSleepHook(nullptr);
    EXPECT_FALSE(bar.IsBusy());
    EXPECT_EQ(std::accumulate(pauses.begin(), pauses.end(), 0u), 16275u);

    const Frames frames = Direct();
    const Frames opening = Cat({{{'T', 2}, {'n', 4}, {'P', 0}, {'P', 3}}, Chars("Corvane"), {{'n', 2}, {'P', 0}, {'P', 48}},
                                Chars("Z3"), {{'n', 2}, {'W', 0}, {'X', 0}, {'Y', 127}, {']', 82}, {'n', 3}}});
    ASSERT_GE(frames.size(), opening.size());
    EXPECT_EQ(Frames(frames.begin(), frames.begin() + static_cast<long>(opening.size())), opening);
    const Frames closing = {{'S', 64}, {'T', 2}, {'n', 4}, {'n', 8}};
    EXPECT_EQ(Frames(frames.end() - static_cast<long>(closing.size()), frames.end()), closing);
    std::vector<int> heading;
    for (const auto& [command, value] : frames)
        if (command == 'S')
            heading.push_back(value - 47);
    std::vector<int> expected;
    for (int i = 18; i <= 34; ++i)
        expected.push_back(i);
    for (int i = 18; i >= 0; --i)
        expected.push_back(i);
    expected.push_back(17);
    EXPECT_EQ(heading, expected);
}

// A splash asked for while the lightbar is busy is not run: the pilot is told.
TEST_F(Driver, ASplashWhileBusyTellsThePilot)
{
    ASSERT_TRUE(plat::testing::StartUi());
    UseEnglishTexts();
    TimedMessageSpy spy("lightbar-busy");
    UseModel(kZ3);
    PauseGate gate;
    bar.SetSleepHook(std::ref(gate));
    std::thread test([this] { bar.Control(3, 0); });
    ASSERT_TRUE(gate.WaitHeld());
    bar.Control(4, 0);
    EXPECT_FALSE(bar.IsSplashRunning());
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, g_MsgTable.Get(MSG_PROMPT, 31711));
    EXPECT_EQ(spy.shown()[0].ms, 4000u);
    gate.Open();
    test.join();
    bar.SetSleepHook(nullptr);
}

// Start-up: with the on-screen lightbar there is no self-test; the response table comes from
// the library's curve (a straight line while the curve factor is 0); the arrows show.
TEST_F(Driver, InitializeEndsTheSelfTestOnlyWithTheOnScreenLightbar)
{
    for (uint8_t onScreen : {0, 1}) {
        CLightbar fresh(port);
        EXPECT_TRUE(fresh.IsSelfTestRunning());
        EXPECT_EQ(fresh.GetArrowsFlag(), 0);
        LB_VBL = onScreen;
        EXPECT_EQ(fresh.Initialize(), 0);
        LB_VBL = 0;
        EXPECT_EQ(fresh.IsSelfTestRunning(), onScreen == 0);
        EXPECT_EQ(fresh.GetArrowsFlag(), 1);
        for (int i = 0; i < CLightbar::kResponsePoints; ++i)
            EXPECT_DOUBLE_EQ(fresh.GetResponse(i), (i + 1) / 16.0) << i;
    }
}

// The self-test sweeps the upper bar and then the lower from end to end in 66 steps, then
// hands the lightbar to guidance.
TEST_F(Driver, TheSelfTestSweepsBothBarsIn66Steps)
{
    for (int model : {kOstra, kZ3}) {
        UseModel(model);
        CLightbar fresh(port);
        std::vector<uint32_t> pauses;
        fresh.SetSleepHook([&](uint32_t ms) { pauses.push_back(ms); });
        for (int step = 0; step < CLightbar::kSelfTestSteps; ++step) {
            EXPECT_TRUE(fresh.IsSelfTestRunning()) << step;
            fresh.SelfTestStep();
        }
        EXPECT_FALSE(fresh.IsSelfTestRunning());
        Frames bars;
        for (const auto& f : Direct())
            if (f.first == 0 || f.first == 1)
                bars.push_back(f);
        Frames sweep = {{0, 34}, {1, 34}};
        for (int i = 0; i <= 30; ++i)
            sweep.emplace_back(0, CLightbar::OstraBarCode(i));
        sweep.emplace_back(0, 34);
        for (int i = 0; i <= 30; ++i)
            sweep.emplace_back(1, CLightbar::OstraBarCode(i));
        sweep.emplace_back(1, 34);
        EXPECT_EQ(bars, sweep) << model;
        const Frames queued = Queued();
        ASSERT_GE(queued.size(), 6u);
        EXPECT_EQ(Frames(queued.begin(), queued.begin() + 6),
                  (Frames{{36, 0}, {38, 0}, {32, 0}, {34, 0}, {65, 0}, {67, 0}}))
            << model;
        // The counting digits of the first step on the Ostra's left display: 1 2 3 4.
        const Frames direct = Direct();
        const Frames digits = {{2, 0x06}, {3, 0x5B}, {4, 0x4F}, {5, 0x66}};
        const bool counted = std::search(direct.begin(), direct.end(), digits.begin(), digits.end()) != direct.end();
        EXPECT_EQ(counted, model == kOstra);
        EXPECT_EQ(pauses, model == kZ3 ? std::vector<uint32_t>{3000} : std::vector<uint32_t>{});
        Clear();
        fresh.SelfTestStep();
        EXPECT_TRUE(Direct().empty()) << "over";
    }
}

TEST_F(Driver, TheNoFixDisplayComesAndGoesOnce)
{
    const struct {
        bool noFix;
        Frames direct;
        Frames queued;
    } steps[] = {
        {true, {{33, 0}}, {{0, 0}, {1, 34}}},
        {true, {}, {}},
        {false, {{32, 0}}, {{0, 34}}},
        {false, {}, {}},
    };
    for (const auto& s : steps) {
        Clear();
        bar.ShowNoFix(s.noFix);
        EXPECT_EQ(Direct(), s.direct) << s.noFix;
        EXPECT_EQ(Queued(), s.queued) << s.noFix;
        EXPECT_EQ(bar.IsNoFixShown(), s.noFix);
    }
}

// The refresh sends the indicators and the bar modes again, except during the self-test,
// without the I/O thread and while a capture is under way.
TEST_F(Driver, TheRefreshSendsIndicatorsAndBarModesAgain)
{
    bar.SetIndicatorOn(4, false);
    bar.SetIndicatorOn(3, false);
    const Frames all = {{33, 0}, {34, 0}, {36, 0}, {39, 0}, {65, 0}, {66, 0}};
    const struct {
        const char* name;
        bool running;
        int state;
        Frames direct;
    } cases[] = {
        {"guidance", true, LBPS_IDLE, all},
        {"last point shown", true, LBPS_DONE, all},
        {"no I/O thread", false, LBPS_IDLE, {}},
        {"capture started", true, LBPS_START, {}},
        {"a point taken", true, LBPS_POINT, {}},
    };
    for (const auto& c : cases) {
        bar.SetPatternState(c.state);
        bar.SetIndicatorOn(4, false);
        bar.SetIndicatorOff(5, false);
        port.SetRunFlagForTest(c.running);
        Clear();
        bar.Refresh();
        EXPECT_EQ(Direct(), c.direct) << c.name;
        port.SetRunFlagForTest(true);
    }
    CLightbar testing(port);
    Clear();
    testing.Refresh();
    EXPECT_TRUE(Direct().empty()) << "during the self-test";
}

// The pattern-setup display of both models.
TEST_F(Driver, PatternSetupStatesShowOnTheBars)
{
    const struct {
        int model;
        int state;
        Frames direct;
        Frames queued;
    } cases[] = {
        {kOstra, LBPS_IDLE, {{32, 0}, {34, 0}}, {{0, 0}, {1, 0}}},
        {kOstra, LBPS_START, {{32, 0}, {34, 0}}, {{0, 0}, {1, 0}, {0, 0}, {1, 34}}},
        {kOstra, LBPS_POINT, {{0, 31}}, {{1, 34}, {33, 0}}},
        {kOstra, LBPS_DONE, {{32, 0}, {1, 31}}, {{0, 34}, {35, 0}}},
        {kZ3, LBPS_IDLE, {{32, 0}, {34, 0}, {'n', 3}, {'T', 2}, {'n', 4}, {'n', 8}, {'n', 3}, {'n', 3}}, {{'R', 64}, {'S', 64}}},
        {kZ3, LBPS_START, {{'n', 3}, {'n', 3}, {32, 0}, {34, 0}, {'n', 3}}, {{'R', 64}, {'S', 64}, {0, 0}, {1, 34}}},
        {kZ3, LBPS_POINT, {{0, 31}}, {{1, 34}, {33, 0}}},
        {kZ3, LBPS_DONE, {{32, 0}, {1, 31}}, {{0, 34}, {35, 0}}},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        bar.ForceBars();
        bar.SetPatternState(c.state);
        EXPECT_EQ(Direct(), c.direct) << c.model << " " << c.state;
        EXPECT_EQ(Queued(), c.queued) << c.model << " " << c.state;
        EXPECT_EQ(bar.GetPatternState(), c.state);
    }
}

// The LEDs, arrows and displays: each model its own commands, a command of the other model
// never sent.
TEST_F(Driver, LedsArrowsAndDisplaysOfBothModels)
{
    Frames edge;
    for (int led = 82; led <= 100; ++led)
        edge.emplace_back('\\', led);
    edge.emplace_back('n', 3);
    for (int led = 82; led <= 100; ++led)
        edge.emplace_back('Z', led);
    edge.emplace_back('n', 3);
    const Frames red = {{'W', 127}, {'X', 0}, {'Y', 0}};
    const struct {
        int model;
        const char* name;
        std::function<void(CLightbar&)> act;
        Frames direct;
        Frames queued;
    } cases[] = {
        {kOstra, "status LED 2 on", [](CLightbar& b) { b.SetStatusLed(2, true, true); }, {}, {{'H', 2}}},
        {kOstra, "status LED 4 off", [](CLightbar& b) { b.SetStatusLed(4, false, false); }, {{'H', 7}}, {}},
        {kOstra, "status LED 5", [](CLightbar& b) { b.SetStatusLed(5, true, false); }, {}, {}},
        {kZ3, "status LED on", [](CLightbar& b) { b.SetStatusLed(1, true, false); },
         {{'W', 0}, {'X', 0}, {'Y', 127}, {'Z', 104}, {'Z', 109}, {'n', 3}}, {}},
        {kZ3, "status LED off", [](CLightbar& b) { b.SetStatusLed(3, false, true); },
         {{'W', 0}, {'X', 0}, {'Y', 127}, {'[', 104}, {'[', 109}, {'n', 3}}, {}},
        {kOstra, "edge warning on", [](CLightbar& b) { b.SetEdgeWarningOn(); }, {{37, 0}, {39, 0}}, {}},
        {kOstra, "edge warning off", [](CLightbar& b) { b.SetEdgeWarningOff(); }, {{36, 0}, {38, 0}}, {}},
        {kZ3, "edge warning on", [](CLightbar& b) { b.SetEdgeWarningOn(); }, Cat({red, edge}), {}},
        {kZ3, "colour LED red", [](CLightbar& b) { b.SetColourLeds(true, 255, 0, 0); },
         Cat({red, {{'Z', 102}, {'\\', 102}, {'n', 3}}}), {}},
        {kZ3, "colour LED off", [](CLightbar& b) { b.SetColourLeds(false, 0, 0, 0); }, {{'[', 102}, {']', 102}, {'n', 3}}, {}},
        {kZ3, "colour LED off again", [](CLightbar& b) { b.SetColourLeds(false, 0, 0, 0); }, {{'n', 3}}, {}},
        {kZ3, "colour LED without colour", [](CLightbar& b) { b.SetColourLeds(true, 0, 0, 0); }, {{'\\', 102}, {'n', 3}}, {}},
        {kOstra, "no colour LED", [](CLightbar& b) { b.SetColourLeds(true, 9, 9, 9); }, {}, {}},
        {kOstra, "left arrow on", [](CLightbar& b) { b.ShowArrow(0, true, true); }, {}, {{'D', 0}}},
        {kOstra, "right arrow off", [](CLightbar& b) { b.ShowArrow(1, false, false); }, {{'G', 0}}, {}},
        {kZ3, "left arrow on", [](CLightbar& b) { b.ShowArrow(0, true, true); },
         Cat({{{'P', 0}, {'P', 20}}, Chars(" < "), {{'P', 0}, {'P', 35}}, Chars("   "), {{'n', 2}}}), {}},
        {kZ3, "right arrow off", [](CLightbar& b) { b.ShowArrow(1, false, false); },
         Cat({{{'P', 0}, {'P', 35}}, Chars("   "), {{'n', 2}}}), {}},
        {kOstra, "clear all displays", [](CLightbar& b) { b.ClearAllDisplays(false); },
         {{'E', 0}, {'G', 0}, {'H', 1}, {'H', 3}, {'H', 5}, {'H', 7}, {0, 34}, {1, 34}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
          {6, 0}, {7, 0}, {8, 0}, {9, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {21, 0}, {22, 0}, {23, 0},
          {32, 0}, {34, 0}, {36, 0}, {38, 0}},
         {}},
        {kZ3, "clear all displays", [](CLightbar& b) { b.ClearAllDisplays(true); }, {},
         {{0, 34}, {1, 34}, {32, 0}, {34, 0}, {36, 0}, {38, 0}}},
    };
    for (const auto& c : cases) {
        UseModel(c.model);
        c.act(bar);
        EXPECT_EQ(Direct(), c.direct) << c.name;
        EXPECT_EQ(Queued(), c.queued) << c.name;
    }
}

// The dialogs' entry.
TEST_F(Driver, ControlKinds)
{
    const struct {
        int kind;
        int value;
        Frames direct;
        int brightness;
        bool autoDim;
    } cases[] = {
        {1, 150, {{'U', 100}}, 100, false}, {1, 0, {{'U', 1}}, 1, false},  {0, 7, {{'U', 20}}, 20, false},
        {5, 3, {{'o', 0}}, 20, true},       {2, 0, {{'T', 1}}, 20, true},  {2, 1, {{'T', 0}}, 20, true},
        {2, 7, {}, 20, true},               {9, 1, {}, 20, true},
    };
    Z3_Intensity = 30;
    for (const auto& c : cases) {
        Clear();
        bar.Control(c.kind, c.value);
        EXPECT_EQ(Direct(), c.direct) << c.kind << " " << c.value;
        EXPECT_EQ(bar.GetBrightness(), c.brightness) << c.kind;
        EXPECT_EQ(bar.IsAutoDim(), c.autoDim) << c.kind;
    }
    EXPECT_EQ(Z3_Intensity, 20);
    Z3_Intensity = 30;
}

TEST_F(Driver, Z3LedNumbersByGroup)
{
    const struct {
        int group;
        int index;
        int led;
    } cases[] = {{11, 0, 45}, {12, 18, 100}, {13, 2, 103}, {14, 1, 105}, {15, 0, 107}, {16, 1, 111}, {17, 0, 112}, {3, 9, 9}};
    for (const auto& c : cases)
        EXPECT_EQ(CLightbar::GetLedNumber(c.group, c.index), c.led) << c.group;
}

}  // namespace
