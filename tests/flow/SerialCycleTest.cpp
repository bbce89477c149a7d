// The serial controllers' flow cycle against a controller peer on COM1, with the fixes given
// and the tick count in the test's hand: detection by probes, the rate following the map's zone
// sentence by sentence, a silent and a vanished controller, the fix window, Monitor Only, the
// zone published to the document, the approach nudge and the valve nudge, and the cycle on a
// timer's thread while the pages change its settings.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/MultimediaTimer.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/flow/DiagnosticsStandIn.h"
#include "tests/flow/FlowFieldFixture.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using namespace flowfield;
using peers::ControllerPeer;
using Texts = std::vector<std::string>;

constexpr double kZoneRate = 10.0 * 9.353956312454907;  // the map's 10 gallons per acre

// The texts that begin with the prefix.
Texts Starting(const Texts& texts, const std::string& prefix)
{
    Texts found;
    for (const std::string& t : texts)
        if (t.rfind(prefix, 0) == 0)
            found.push_back(t);
    return found;
}

// The rate field ("R,") of each single-channel sentence.
Texts Rates(const Texts& texts)
{
    Texts rates;
    for (const std::string& t : Starting(texts, "$PDNT,")) {
        const size_t at = t.find(",R,") + 3;
        rates.push_back(t.substr(at, t.find(',', at) - at));
    }
    return rates;
}

class SerialCycleTest : public FlowFieldFixture {
protected:
    double gpsTime = 5000.0;

    void SetUp() override
    {
        FlowFieldFixture::SetUp();
        flow.ArmTimer(CFlowControl::FT_NO_DATA, CFlowControl::kNoDataOpenMs);
        flow.m_lastFixTime = 0.0;
        flow.LoadSaveSettings(3);  // the response curve, the default one here
    }

    // A fix at the place, 50 ms of tick and GPS time after the last, then one cycle.
    int Cycle(SPosGps at)
    {
        tick.Advance(50);
        gpsTime += 0.05;
        at.gpsTime = gpsTime;
        gps.Give(at);
        return flow.RunSerialCycle();
    }
    // Cycles for the milliseconds given, flying north from the place at 50 m/s.
    void Fly(SPosGps from, int milliseconds)
    {
        for (int ms = 0; ms < milliseconds; ms += 50) {
            from.latitude += 50.0 * 0.05 / 111200.0;
            Cycle(from);
        }
    }
    // Where the traffic from now on begins: everything sent so far has arrived.
    size_t Mark()
    {
        TextsSince(flow, controller, controller.Units().size());
        return controller.Units().size();
    }
    // Cycles without a new fix or tick until the condition holds: the peer's answer is on its
    // way in real time.
    bool CycleUntil(const std::function<bool()>& condition)
    {
        return WaitFor([&] {
            flow.RunSerialCycle();
            return condition();
        });
    }
};

// ---- End to end ----

TEST_F(SerialCycleTest, ARivulonIsProbedFoundFollowsTheZonesGoesSilentAndComesBack)
{
    LoadMap(1);
    flow.m_ctrlKind = FCK_UNKNOWN;
    const std::string status = ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    const SPosGps south = At(46.2010, -119.0985);  // in the map's zone
    const SPosGps north = At(46.2060, -119.0985);  // on the map, outside its zone

    // Silent for its first seconds: probed every second, nothing known.
    size_t before = Mark();
    Fly(south, 3000);
    EXPECT_EQ(flow.GetControllerKind(), FCK_UNKNOWN);
    EXPECT_EQ(Starting(TextsSince(flow, controller, before), "version\n").size(), 3u) << "a probe a second";

    // It answers the next probe and reports from then on.
    controller.AddAnswer({"version\n", false, status, 1});
    controller.Speak(status, 100ms);
    Fly(south, 1000);
    ASSERT_TRUE(CycleUntil([&] { return flow.GetControllerKind() == FCK_RIVULON; }));

    // A sentence every 180 ms, one per fourth cycle of 50 ms, at the rate of the zone below.
    before = Mark();
    Fly(south, 1000);
    EXPECT_EQ(Rates(TextsSince(flow, controller, before)), Texts(5, plat::Format("%.2f", kZoneRate)));
    EXPECT_EQ(doc.m_polygonId.load(), doc.FindMapPolygonAt(tagLOC2{south.latitude, south.longitude}));
    EXPECT_TRUE(doc.m_polygonFlag.load());

    // Out of the zone, with garbage between its lines: the rate follows, the kind stays.
    controller.Send(ControllerPeer::Garbage(40));
    Fly(north, 200);  // the edge is crossed
    before = Mark();
    Fly(north, 1000);
    EXPECT_EQ(Rates(TextsSince(flow, controller, before)), Texts(5, "20.00"));
    EXPECT_EQ(flow.GetControllerKind(), FCK_RIVULON);

    // Silent for 5 s: no data, and probed again.
    controller.Speak("", 1ms);
    before = Mark();
    Fly(north, 6000);
    EXPECT_EQ(flow.GetControllerKind(), FCK_NODATA);
    EXPECT_FALSE(Starting(TextsSince(flow, controller, before), "version\n").empty());
    EXPECT_EQ(Cycle(north), FCR_REFUSED);

    // Back: the kind comes back with its next line.
    controller.Speak(status, 100ms);
    ASSERT_TRUE(CycleUntil([&] { return flow.GetControllerKind() == FCK_RIVULON; }));
    EXPECT_EQ(Cycle(north), FCR_OK);
}

TEST_F(SerialCycleTest, WithSprayOffSetASilentPortGivesSprayOffAndItsControlType)
{
    flow.m_ctrlKind = FCK_UNKNOWN;
    flow.SprayOFF = true;
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    tick.Advance(CFlowControl::kNoDataOpenMs);
    // Taking the kind pulses the valve for 2 s of tick count: the cycle runs on its own thread
    // while the test moves the count on.
    auto cycle = std::async(std::launch::async, [this] { return flow.RunSerialCycle(); });
    ASSERT_TRUE(WaitFor([&] {
        tick.Advance(10);
        return cycle.wait_for(0ms) == std::future_status::ready;
    }));
    cycle.get();
    EXPECT_EQ(flow.GetControllerKind(), FCK_SPRAY_OFF);
    EXPECT_EQ(flow.CtrlType.load(), FCT_SPRAY_OFF_ONLY);
    // The next silent cycle keeps it, without taking the kind again.
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    flow.RunSerialCycle();
    EXPECT_EQ(flow.GetControllerKind(), FCK_SPRAY_OFF);
    EXPECT_EQ(flow.CtrlType.load(), FCT_SPRAY_OFF_ONLY);
}

TEST_F(SerialCycleTest, APeerThatVanishesLeavesTheCycleRunningAsNoData)
{
    flow.m_ctrlKind = FCK_RIVULON;
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    EXPECT_EQ(Cycle(kInField), FCR_REFUSED) << "the first fix sets the reference";
    EXPECT_EQ(Cycle(kInField), FCR_OK);
    controller.HangUp();
    // Every cycle comes back, for as long as the line is gone.
    tick.Advance(CFlowControl::kNoDataOpenMs);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(Cycle(kInField), FCR_REFUSED);
    EXPECT_EQ(flow.GetControllerKind(), FCK_NODATA);
}

// COM1 names a link to the controller's device, as a by-id name leads to a USB adapter. The
// adapter is pulled for 15 s and plugged in again, coming back on another device under the
// same name: the port is opened again by its name and the controller found anew.
TEST_F(SerialCycleTest, AControllerThatComesBackUnderItsPortsNameIsReopenedAndFoundAgain)
{
    namespace fs = std::filesystem;
    const std::string status = ControllerPeer::RivulonStatus({40.0, 12.5, 0x80, 377});
    const std::string link = drive.OnC("ttyUSB-controller");
    fs::create_symlink(controller.DevicePath(), link);
    peers::ComMapping com1(1, link);
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    Kind(FCK_RIVULON, FCT_CONSTANT_RATE);
    size_t before = Mark();
    Fly(kInField, 1000);
    ASSERT_FALSE(Rates(TextsSince(flow, controller, before)).empty());

    // The name goes before its device: a port that looked for it after would find the device
    // number given to whatever another process makes next.
    fs::remove(link);
    controller.HangUp();
    Fly(kInField, 15000);
    EXPECT_EQ(flow.GetControllerKind(), FCK_NODATA);
    EXPECT_FALSE(flow.IsPortOpen());

    ControllerPeer back;
    peers::ComMapping again(1, link);  // over the mapping the new peer made for itself
    fs::create_symlink(back.DevicePath(), link);
    back.Speak(status, 10ms);
    SPosGps at = kInField;
    for (int ms = 0; ms < 3000; ms += 50) {
        at.latitude += 50.0 * 0.05 / 111200.0;
        Cycle(at);
        // Once the port is open again, the controller says something between two cycles.
        if (flow.IsPortOpen())
            ASSERT_TRUE(back.WaitForSent(back.Sent().size() + 1, 5s));
    }
    EXPECT_EQ(flow.GetControllerKind(), FCK_RIVULON);
    ASSERT_TRUE(WaitFor([&] { return !Rates(back.Texts()).empty(); })) << "rate sentences within 3 s";
    EXPECT_EQ(Rates(back.Texts()).front(), "20.00");
    flow.ClosePort();
    fs::remove(link);
}

// ---- The fix ----

TEST_F(SerialCycleTest, OnlyAFixNewerThanTheLastByAtMostOnePointTwoSecondsIsProcessed)
{
    flow.m_ctrlKind = FCK_RIVULON;
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    const struct {
        const char* name;
        double gpsTime;
        int result;
    } steps[] = {
        {"the first fix only sets the reference", 1000.0, FCR_REFUSED},
        {"0.2 s on", 1000.2, FCR_OK},
        {"1.3 s on", 1001.5, FCR_REFUSED},
        {"0.2 s after the one ignored", 1001.7, FCR_OK},
        {"the same again", 1001.7, FCR_REFUSED},
        {"an older one", 1001.6, FCR_REFUSED},
        {"0.2 s after the older one", 1001.8, FCR_OK},
        {"1.2 s on", 1003.0, FCR_OK},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        tick.Advance(50);
        SPosGps fix = kInField;
        fix.gpsTime = s.gpsTime;
        gps.Give(fix);
        EXPECT_EQ(flow.RunSerialCycle(), s.result);
    }
    // Without a fix: the GPS status, and nothing is sent.
    theApp.g_pGps = nullptr;
    const size_t before = Mark();
    tick.Advance(1000);
    EXPECT_EQ(flow.RunSerialCycle(), theApp.GetGpsStatus());
    EXPECT_TRUE(TextsSince(flow, controller, before).empty());
}

TEST_F(SerialCycleTest, TheMeterCalibrationRunKeepsTheControllerCommandedWithoutAFix)
{
    flow.m_ctrlKind = FCK_RIVULON;
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    theApp.g_pGps = nullptr;
    ASSERT_TRUE(plat::testing::StartUi());
    auto* page = new DiagnosticsStandIn;  // a page the navigator shows
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "the page open" : "no page");
        flow.m_meterCalibration = 1;
        g_Menus.m_pPage = open ? page : nullptr;
        tick.Advance(1000);
        const size_t before = Mark();
        EXPECT_EQ(flow.RunSerialCycle(), theApp.GetGpsStatus());
        const Texts sent = Starting(TextsSince(flow, controller, before), "$PDNT,");
        ASSERT_EQ(sent.size(), open ? 1u : 0u);
        if (open) {
            EXPECT_EQ(sent[0].rfind("$PDNT,S,0.0,R,20.00,", 0), 0u) << "at rest: " << sent[0];
        }
    }
    flow.m_meterCalibration = 0;
    g_Menus.m_pPage = nullptr;
    page->DestroyWindow();
}

// ---- By control type ----

TEST_F(SerialCycleTest, MonitorOnlyLeavesTheValveToCorvaneOnceASecond)
{
    flow.m_ctrlKind = FCK_CORVANE;
    flow.SetCtrlType(FCT_MONITOR_ONLY);
    size_t before = Mark();
    Fly(kInField, 2500);
    const Texts sent = TextsSince(flow, controller, before);
    EXPECT_EQ(sent, Texts(3, ControllerPeer::Sentence(" $FC,999.99,2"))) << "at 0, 1 and 2 s";

    // Automatic mode clear: nothing is sent, the zone is still published.
    flow.m_automaticMode = false;
    doc.m_polygonId = -1;
    doc.m_polygonFlag = false;
    before = Mark();
    Fly(kInField, 1500);
    EXPECT_TRUE(TextsSince(flow, controller, before).empty());
    EXPECT_EQ(doc.m_polygonId.load(), 1) << "the job's field";
    EXPECT_TRUE(doc.m_polygonFlag.load());
    flow.m_automaticMode = true;
}

// ---- The nudge ----

TEST_F(SerialCycleTest, NudgeMsFollowsTheResponseCurve)
{
    flow.ZPolyNudgeMS = 400;
    flow.ValveMaxFlowLHa = 100.0;
    const std::vector<ResponseCurvePoint> curve = flow.GetResponseCurve();
    ASSERT_GE(curve.size(), 2u);
    // Two points of the curve: 9 and 44 per cent of the full flow open the valve 12 and 21 per cent.
    ASSERT_EQ(curve[1], (ResponseCurvePoint{0.09, 0.12}));
    ASSERT_EQ(curve[5], (ResponseCurvePoint{0.44, 0.21}));
    const double a = 9.0, b = 44.0;
    const int full = static_cast<int>(400.0 * (0.21 - 0.12));
    EXPECT_EQ(flow.NudgeMs(a, b), full);
    EXPECT_EQ(flow.NudgeMs(b, a), full) << "closing travels as far";
    EXPECT_EQ(flow.NudgeMs(a, a), 0);
    flow.ZPolyNudgeMS = 2000000000;
    EXPECT_EQ(flow.NudgeMs(a, b), 1000000) << "a damaged setting is held";
    flow.ValveMaxFlowLHa = 0.0;
    EXPECT_EQ(flow.NudgeMs(a, b), 0) << "no full flow, no travel";
}

TEST_F(SerialCycleTest, NudgeValveOpensOrClosesThenGivesTheValveBack)
{
    theApp.m_cmdACC = 1;
    const struct {
        const char* name;
        int kind;
        bool open;
        uint32_t ms;
        Texts sent;
        const char* logged;
    } cases[] = {
        {"below 5 ms", FCK_SKIMWELL, true, 4, {}, nullptr},
        {"open", FCK_SKIMWELL, true, 5, {"$MO\r\n", "$MS\r\n"}, "--- Nudge valve Open 5 msec\r\n"},
        {"close", FCK_SKIMWELL, false, 30, {"$MC\r\n", "$MS\r\n"}, "--- Nudge valve Closed 30 msec\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow.m_ctrlKind = c.kind;
        const size_t before = Mark();
        flow.NudgeValve(c.open, c.ms);
        EXPECT_EQ(TextsSince(flow, controller, before), c.sent);
        EXPECT_TRUE(flow.m_automaticMode.load()) << "the controller has the valve again";
        flow.CloseCommandLog();
        const std::string path = drive.OnC("Corvane/Data/FLOWCMDS.LST");
        const std::string log = TempDrive::Exists(path) ? plat::Utf16LeBytesToUtf8(TempDrive::Read(path)) : "";
        std::filesystem::remove(path);
        EXPECT_EQ(log.find("--- Nudge valve") != std::string::npos, c.logged != nullptr);
        if (c.logged) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
    theApp.m_cmdACC = 0;
}

// Heading south onto the zone from the map's empty part, with nothing to spray there: after
// more than 10 such fixes the valve is nudged open ahead of the zone, once.
TEST_F(SerialCycleTest, ASkimwellNearingAZoneHasItsValveNudgedOnceAfterTenMisses)
{
    LoadMap(1);
    flow.TargetRate = 0.0;
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.SetCtrlType(FCT_VARIABLE_RATE);
    flow.ZPolyNudgeMS = 400;
    flow.ValveMaxFlowLHa = 200.0;
    flow.SetEdgeLeadTimeOn(0.0);
    flow.SetEdgeLeadTimeOff(0.0);
    const struct {
        const char* name;
        double lastPositive;
        const char* command;
    } cases[] = {
        {"from nothing: open", 0.0, "$MO\r\n"},
        {"from more: closed", 180.0, "$MC\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        flow.m_nudgeEnabled = true;
        flow.m_nudged = false;
        flow.m_mapMissCount = 0;
        flow.m_approachRate = 0.0;
        flow.m_lastPositiveMapRate = c.lastPositive;
        const int ms = flow.NudgeMs(c.lastPositive, kZoneRate);
        ASSERT_GT(ms, 10);
        ASSERT_LE(ms, 1000);
        SPosGps fix = At(46.2052, -119.0985);  // 22 m north of the zone, 1 s from it
        fix.heading = 180.0f;
        fix.speed = 50.0f;
        flow.m_lastFixTime = 0.0;
        Cycle(fix);  // the reference fix
        size_t before = Mark();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Cycle(fix), FCR_OK);
        EXPECT_TRUE(Starting(TextsSince(flow, controller, before), "$M").empty()) << "ten misses";
        before = Mark();
        for (int i = 0; i < 5; ++i)
            Cycle(fix);
        EXPECT_EQ(Starting(TextsSince(flow, controller, before), "$M"), (Texts{c.command, "$MS\r\n"}));
        EXPECT_TRUE(flow.m_nudged.load());
        EXPECT_DOUBLE_EQ(flow.m_lastPositiveMapRate.load(), kZoneRate);
    }
    // The kinds with zone logic of their own are never nudged.
    flow.m_ctrlKind = FCK_RIVULON;
    flow.m_nudgeEnabled = true;
    flow.m_nudged = false;
    flow.m_mapMissCount = 0;
    SPosGps fix = At(46.2052, -119.0985);
    fix.heading = 180.0f;
    for (int i = 0; i < 15; ++i)
        Cycle(fix);
    EXPECT_FALSE(flow.m_nudged.load());
}

// ---- Threads ----

// The cycle on a multimedia timer's thread every 50 ms, as the view runs it, while the test
// thread, as the pages do, changes settings and sends commands; a long nudge in one cycle holds
// the timer, and the ticks that fell due meanwhile are skipped, not run in a burst after it.
TEST_F(SerialCycleTest, TheCycleOnTheTimersThreadBesideThePagesAndNoBurstAfterANudge)
{
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.SetCtrlType(FCT_CONSTANT_RATE);
    struct Run {
        CFlowControl* flow;
        std::mutex lock;
        std::vector<std::pair<std::chrono::steady_clock::time_point, std::chrono::steady_clock::time_point>> cycles;
        std::atomic<bool> nudge{false};
    } run{&flow, {}, {}, {}};
    auto proc = [](uint32_t, uint32_t, uintptr_t user, uintptr_t, uintptr_t) {
        auto& r = *reinterpret_cast<Run*>(user);
        const auto start = std::chrono::steady_clock::now();
        r.flow->RunSerialCycle();
        if (r.nudge.exchange(false))
            r.flow->NudgeValve(true, 300);  // as a nudge inside the cycle holds it
        std::lock_guard<std::mutex> lock(r.lock);
        r.cycles.emplace_back(start, std::chrono::steady_clock::now());
    };
    const uint32_t timer = timeSetEvent(50, 25, proc, reinterpret_cast<uintptr_t>(&run), TIME_PERIODIC);
    ASSERT_NE(timer, 0u);
    auto count = [&run] {
        std::lock_guard<std::mutex> lock(run.lock);
        return run.cycles.size();
    };
    ASSERT_TRUE(WaitFor([&] { return count() >= 3; }));
    run.nudge = true;
    for (int i = 0; count() < 12; ++i) {
        gpsTime += 0.05;
        SPosGps fix = kInField;
        fix.gpsTime = gpsTime;
        gps.Give(fix);
        tick.Advance(50);
        flow.SetCtrlType(i % 2 ? FCT_CONSTANT_RATE : FCT_VARIABLE_RATE);
        flow.SetMeterCal(100.0 + i, false);
        flow.TargetRate = 20.0 + i % 3;
        flow.SetSwathWidth(20.0 + i % 2);
        flow.SendModeCommand(8);
        flow.ResendSetup();
        std::this_thread::sleep_for(5ms);
    }
    timeKillEvent(timer);
    std::lock_guard<std::mutex> lock(run.lock);
    bool nudged = false;
    for (size_t i = 0; i + 1 < run.cycles.size(); ++i) {
        if (run.cycles[i].second - run.cycles[i].first < 300ms)
            continue;
        nudged = true;
        EXPECT_GE(run.cycles[i + 1].first - run.cycles[i].second, 49ms) << "the next cycle a whole period on";
    }
    EXPECT_TRUE(nudged);
}

// The nudge that holds the first cycle runs on the real clock (1 s at most): on a starved machine
// the second cycle may come only after it. Such a try shows nothing and is made again; a second
// cycle that started while the first had not returned must be refused.
TEST_F(SerialCycleTest, ASecondCycleWhileOneRunsReturnsAtOnce)
{
    using Clock = std::chrono::steady_clock;
    LoadMap(1);
    flow.TargetRate = 0.0;
    flow.m_ctrlKind = FCK_SKIMWELL;
    flow.SetCtrlType(FCT_VARIABLE_RATE);
    flow.ZPolyNudgeMS = 1000;
    flow.ValveMaxFlowLHa = 200.0;
    flow.m_nudgeEnabled = true;
    flow.m_nudged = false;
    flow.m_mapMissCount = 20;
    SPosGps fix = At(46.2052, -119.0985);
    fix.heading = 180.0f;
    Cycle(fix);
    const double from = flow.m_lastPositiveMapRate.load();
    bool during = false;
    for (int attempt = 1; attempt <= 5 && !during; ++attempt) {
        SCOPED_TRACE("try " + std::to_string(attempt));
        // The same approach again: the whole travel from the rate before it.
        flow.m_nudged = false;
        flow.m_mapMissCount = 20;
        flow.m_approachRate = 0.0;
        flow.m_lastPositiveMapRate = from;
        tick.Advance(50);
        fix.gpsTime = gpsTime += 0.05;
        gps.Give(fix);
        const size_t modes = Starting(controller.Texts(), "$MO").size();
        const size_t before = Mark();
        Clock::time_point firstEnded;
        auto nudging = std::async(std::launch::async, [&] {
            const int result = flow.RunSerialCycle();
            firstEnded = Clock::now();
            return result;
        });
        ASSERT_TRUE(controller.WaitForUnits(before + 1, 10s));
        ASSERT_TRUE(WaitFor([&] { return Starting(controller.Texts(), "$MO").size() > modes; }))
            << "the nudge's first command";
        const Clock::time_point secondStarted = Clock::now();
        const int second = flow.RunSerialCycle();
        EXPECT_EQ(nudging.get(), FCR_OK);
        during = firstEnded > secondStarted;
        if (during) {
            EXPECT_EQ(second, FCR_REFUSED) << "during the nudge";
            EXPECT_FALSE(flow.m_cycleOk.load()) << "a nudge in the cycle";
        }
    }
    EXPECT_TRUE(during) << "in 5 tries no second cycle came before the first had ended";
}

}  // namespace
