// The logging controller end to end: fixes with chosen GPS times and speeds go through the
// per-fix step into a real log in a temp data folder, which the tests read back with the log
// reader.
#include "app/AppMessages.h"  // first: this file's copy of ID_LOG

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LogBytes.h"
#include "LogWriterFixture.h"
#include "app/CVLMenus.h"
#include "app/HqSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SWeather.h"
#include "flow/CFlowControl.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPatternMultiB2B.h"
#include "guidance/SSprayBoom.h"
#include "guidance/SSprayBoomSegment.h"
#include "logging/FlightLogRecord.h"
#include "logging/SCorvaneLogFile.h"
#include "logging/SLogging.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/testing/UiHarness.h"
#include "telemetry/CTelemetryManager.h"
#include "tests/flow/FlowFieldFixture.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/peers/TrackingServerPeer.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/InjectedTick.h"
#include "tests/support/LaterSteps.h"
#include "ui/DConfirm.h"
#include "view/CInfoView.h"

namespace {

using logbytes::FramesOf;

// The GPS device with the fix the test gives it.
class GivenFixGps : public SGpsSimulate {
public:
    using SGpsSimulate::SGpsSimulate;
    using SGps::Publish;
};

// The weather source, with the wind flag the probe would set.
class GivenWeather : public SWeather {
public:
    // Writes the wind flag straight into the weather source as 1 or 0. The wind rows of the check
    // table toggle it to move the wind between valid and invalid.
    void SetWindValid(bool valid) { m_windValid = valid ? 1 : 0; }
};

// What one Point record says.
struct LoggedPoint {
    // The byte right after the 4-byte frame head: the point kind, such as LPK_MARK or LPK_POINT_A.
    int kind;
    std::string name;
    double latitude;
    // Latitudes count as equal within 1e-9 degrees, so a value read back from the record's bytes
    // matches the one the test computed.
    bool operator==(const LoggedPoint& o) const
    {
        return kind == o.kind && name == o.name && std::fabs(latitude - o.latitude) < 1e-9;
    }
};

// Lets gtest print each LoggedPoint as kind, name and latitude when an EXPECT_EQ on point lists
// fails.
std::ostream& operator<<(std::ostream& out, const LoggedPoint& p)
{
    return out << p.kind << " " << p.name << " " << p.latitude;
}

// Every test starts with a fix at t0, flow, weather and swathing values chosen in SetUp, and
// logging on at a one-second interval with no log open. These are program-wide globals, so SetUp
// saves the flow values it overwrites and TearDown puts them back.
class SLoggingTest : public LogWriterFixture {
protected:
    static constexpr double kLat = 46.2;
    static constexpr double kLon = -119.1;
    // One second after t0 is 0.0001 degrees north. A logged latitude of 46.2003 therefore reads
    // back as 3.0 s.
    static constexpr double kDegreesPerSecond = 1e-4;  // how far north the aircraft goes
    // The name the writer gives a log opened at SetUp's local time of 03-05 06:07: month, day,
    // hour and minute.
    static constexpr const char* kLog = "03050607.log";

    // The injected clock that the flush timer, the disk check and the confirm box wait on. It
    // stands still until a test advances it, so timed work runs only where a test moves it.
    InjectedTick tick;
    CInfoView panel;  // the swathing controller resets its pattern only with the panel there
    // Owned here. theApp.g_pGps points at it from SetUp until TearDown clears that pointer, which
    // happens before the device is freed.
    std::unique_ptr<GivenFixGps> fixGps;
    GivenWeather weather;
    // GPS seconds at local 2010-03-05 06:07:08.50.
    double t0 = 0.0;

    void SetUp() override
    {
        LogWriterFixture::SetUp();
        // The profile file is set for the test and cleared again in TearDown.
        plat::SetProfileFile(Windows("Ornwell.ini"));
        STime local;
        local.Set(2010, 3, 5, 6, 7, 8.5);
        // The writer keeps the last fix it logged from test to test, and a fix of the same place
        // and time is not logged again: each test's fixes lie a millisecond later.
        static int run = 0;
        // The local time in GPS seconds, shifted back by the GMT offset, plus one millisecond per
        // test run so far. The second test to run gets 0.002 s, the third 0.003 s. No test's first
        // fix therefore repeats the place and time the writer last logged.
        t0 = local.GetGpsSeconds() - kGmtOffsetMinutes * 60.0 + 0.001 * ++run;
        // The device takes the same local offset that the time above was shifted by, and starts
        // with a valid fix so positions can be logged.
        fixGps = std::make_unique<GivenFixGps>(gpsDrive.get());
        fixGps->SetLocalOffset(kGmtOffsetMinutes * 60.0);
        fixGps->SetFixValid(true);
        theApp.g_pGps = fixGps.get();

        // Saved before SetUp overwrites them, in the order TearDown reads them back by index.
        m_saved.flow = {g_FlowControl.CtrlType.load(),      g_FlowControl.CtrlMode.load(),
                        g_FlowControl.ValveCal.load(),      g_FlowControl.m_ctrlKind.load(),
                        g_FlowControl.m_dualDetectionState.load()};
        m_saved.values = {g_FlowControl.MeterCal.load(),       g_FlowControl.DualMeterCal.load(),
                          g_FlowControl.TargetRate.load(),     g_FlowControl.m_desiredRate.load(),
                          g_FlowControl.VrateLeadTime.load(),  g_FlowControl.EdgeLeadTimeOn.load(),
                          g_FlowControl.EdgeLeadTimeOff.load()};
        m_saved.weather = theApp.m_weatherDevice.load();
        m_saved.totalFields = TotalFields.load();
        // The standing flow values: the Rivulon kind, variable rate, liquid mode and single
        // detection. The check's first run takes these in, and the table rows change them one at a
        // time.
        g_FlowControl.m_ctrlKind = FCK_RIVULON;
        g_FlowControl.CtrlType = FCT_VARIABLE_RATE;
        g_FlowControl.CtrlMode = FCM_LIQUID;
        g_FlowControl.m_dualDetectionState = 0;
        g_FlowControl.ValveCal = 13;
        g_FlowControl.MeterCal = 125.0;
        g_FlowControl.DualMeterCal = 3015.0;
        g_FlowControl.TargetRate = 46.75;
        g_FlowControl.m_desiredRate = 46.75;
        view.FwdPrediction = 1.5;
        doc.m_hdop = 1.2;
        doc.m_satelliteCount = 9;
        doc.m_satellitesShown = 9;
        weather.SetTemperature(21.5f);
        weather.SetPressure(101.3f);
        weather.SetHumidity(40.0f);
        theApp.m_weatherDevice = &weather;
        // Starts from no marks and a back-to-back pattern 20 wide with no A/B lines, so the point
        // tests see only the lines and marks they make themselves.
        g_Marks.ClearList();
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        g_Swathing.SetSwathWidth(20.0);
        g_Swathing.ResetPattern();
        // The device and the view both hold a fix before the first check runs.
        Give(FixAt(0.0));

        g_Logging.SetLoggingOn(true);
        g_Logging.SetError(0);
        g_Logging.SetInterval(1.0);
        // A last fix time of zero makes the first fix of any test due whatever time it carries.
        g_Logging.m_lastFixTime = 0.0;
        // Together with the check below, this clears what g_Logging remembered from an earlier
        // test before the current values are taken in.
        g_Logging.ResetRemembered();
        // With no log open nothing is written: the check only takes in the world as it stands,
        // so what a later check writes comes from the test alone.
        g_Logging.CheckChanges();
        // The flush timer runs on the test's tick from here.
        g_Logging.Flush();
    }

    // Undoes SetUp, closing the log first. Values that SetUp set without saving are reset to fixed
    // values instead of the ones the test found.
    void TearDown() override
    {
        g_Logging.CloseLog();
        g_Logging.SetLoggingOn(true);
        g_Logging.SetError(0);
        g_Logging.SetInterval(1.0);
        g_Logging.SetWeatherChanged(0);
        g_Logging.m_lastFixTime = 0.0;
        g_Logging.ResetRemembered();
        g_FlowControl.CloseCommandLog();
        g_FlowControl.CtrlType = m_saved.flow[0];
        g_FlowControl.CtrlMode = m_saved.flow[1];
        g_FlowControl.ValveCal = m_saved.flow[2];
        g_FlowControl.m_ctrlKind = m_saved.flow[3];
        g_FlowControl.m_dualDetectionState = m_saved.flow[4];
        g_FlowControl.MeterCal = m_saved.values[0];
        g_FlowControl.DualMeterCal = m_saved.values[1];
        g_FlowControl.TargetRate = m_saved.values[2];
        g_FlowControl.m_desiredRate = m_saved.values[3];
        g_FlowControl.VrateLeadTime = m_saved.values[4];
        g_FlowControl.EdgeLeadTimeOn = m_saved.values[5];
        g_FlowControl.EdgeLeadTimeOff = m_saved.values[6];
        g_FlowControl.SetGateStatus(GateStatus{});
        theApp.m_weatherDevice = m_saved.weather;
        TotalFields = m_saved.totalFields;
        g_Marks.ClearList();
        g_Swathing.ResetPattern();
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        g_Swathing.SetSwathWidth(19.812);
        // Rearms the laser instance, as the gate test does before it makes the laser alive.
        CAltivexDev::RearmInstanceForTest();
        // The program's pointer is cleared before the device it points at is freed.
        theApp.g_pGps = nullptr;
        fixGps.reset();
        plat::SetProfileFile("");
        LogWriterFixture::TearDown();
    }

    // The aircraft t seconds after t0, going north.
    SPosGps FixAt(double t, double speed = 50.0) const
    {
        // For t = 2: latitude 46.2002, GPS time t0 + 2, heading north. The default speed of 50 is
        // above the speed at which records are written (see BelowTheLoggingSpeedOnlyTheLogOpens).
        SPosGps fix;
        fix.latitude = kLat + t * kDegreesPerSecond;
        fix.longitude = kLon;
        fix.altitude = 120.0f;
        fix.heading = 0.0f;
        fix.speed = static_cast<float>(speed);
        fix.gpsTime = t0 + t;
        return fix;
    }

    // The fix becomes the GPS device's and the map view's.
    void Give(SPosGps fix)
    {
        // Stamped with the device's tick seconds, so the fix counts as just received when the
        // device and the map view take it.
        fix.receiptTime = SGps::GetTickSeconds();
        fixGps->Publish(fix);
        g_pView->SetCurrentFix(fix);
    }

    // One fix of the per-fix update.
    int Step(double t, double speed = 50.0)
    {
        // Returns OnFix's result, which is FLR_POSITION_STEP when a position was logged.
        const SPosGps fix = FixAt(t, speed);
        Give(fix);
        return g_Logging.OnFix(fix);
    }

    // The aircraft at a place with the current time, for the A/B key.
    void PressAB(double northMetres, double eastMetres)
    {
        // Keeps FixAt(0)'s time and speed and moves only the place. Going 500 north adds 0.0045 to
        // the latitude, and going 400 east adds 0.0052 to the longitude.
        SPosGps fix = FixAt(0.0);
        fix.latitude = kLat + northMetres * 9e-6;
        fix.longitude = kLon + eastMetres * 1.3e-5;
        Give(fix);
        g_Swathing.OnABKey();
    }

    // Every good frame of the log.
    std::vector<std::string> Frames(const std::string& fileName = kLog, bool flush = true)
    {
        // With flush true, buffered records are written first. With flush false, only what the
        // writer has already put on the disk is read.
        if (flush)
            g_Logging.m_LogOut.FlushFile();
        SCorvaneLogFile reader;
        // A log that cannot be opened, such as after StartOver, gives an empty list, so counts
        // taken before a step start from 0.
        if (reader.Open(Windows(fileName)) != LFR_OK)
            return {};
        return FramesOf(reader);
    }

    // The record type is the third byte of each frame, read unsigned. Frames before `from` are
    // skipped.
    static std::vector<int> Types(const std::vector<std::string>& frames, size_t from = 0)
    {
        std::vector<int> types;
        for (size_t i = from; i < frames.size(); ++i)
            types.push_back(static_cast<uint8_t>(frames[i][2]));
        return types;
    }

    // The types of the records that a step wrote.
    std::vector<int> Written(const std::function<void()>& step)
    {
        // Counts the frames, runs the step, and returns the types of the frames past that count.
        // This presumes the step only appends to the log.
        const size_t before = Frames().size();
        step();
        return Types(Frames(), before);
    }

    // The types written by one CheckChanges call.
    std::vector<int> Check()
    {
        return Written([] { g_Logging.CheckChanges(); });
    }

    // The Point records from frame `from` on.
    std::vector<LoggedPoint> Points(size_t from = 0)
    {
        std::vector<LoggedPoint> points;
        const std::vector<std::string> frames = Frames();
        // Each Point frame is read at fixed offsets: the kind at byte 4, the latitude as a double
        // at bytes 5 to 12, and the NUL-terminated name from byte 26.
        for (size_t i = from; i < frames.size(); ++i) {
            const std::string& f = frames[i];
            if (static_cast<uint8_t>(f[2]) != FLRT_POINT)
                continue;
            double latitude = 0.0;
            std::memcpy(&latitude, f.data() + 5, sizeof latitude);
            points.push_back({static_cast<uint8_t>(f[4]), std::string(f.c_str() + 4 + 22), latitude});
        }
        return points;
    }

    // The seconds after t0 of every logged position, read back by the log reader.
    std::vector<double> LoggedTimes()
    {
        // Flushes first so the reader sees everything written so far, then reads records until
        // LRR_END and keeps only the positions.
        g_Logging.m_LogOut.FlushFile();
        SCorvaneLogFile reader;
        std::vector<double> times;
        if (reader.Open(Windows(kLog)) != LFR_OK)
            return times;
        for (int r = reader.ReadNext(); r != LRR_END; r = reader.ReadNext())
            if (r == LRR_POSITION)
                times.push_back(std::round((reader.GetValues().latitude * 180.0 / M_PI - kLat) / kDegreesPerSecond * 1000.0) /
                                1000.0);  // the reader keeps radians
        return times;
    }

    // No log, no file, and the next fix is due.
    void StartOver()
    {
        // With the file deleted, the next due fix opens a new log that starts with the opening
        // records. A last fix time of zero makes that fix due whatever its time.
        g_Logging.CloseLog();
        std::filesystem::remove(Native(kLog));
        g_Logging.m_lastFixTime = 0.0;
    }

    // A log opened by the controller and its first check done.
    void OpenWithStandingValues()
    {
        // A failed ASSERT here ends only this helper, not the test. The check after it writes the
        // standing records, so later checks in the test write only what the test changes.
        ASSERT_EQ(g_Logging.OpenNewLog(), 0);
        g_Logging.CheckChanges();
    }

private:
    // flow holds CtrlType, CtrlMode, ValveCal, m_ctrlKind and m_dualDetectionState. values holds
    // the seven doubles, in the order SetUp reads them.
    struct Saved {
        std::vector<int> flow;
        std::vector<double> values;
        SWeather* weather = nullptr;
        int totalFields = 1;
    } m_saved;
};

TEST_F(SLoggingTest, PositionsFallDueByTheIntervalAndTheSpray)
{
    // The times 0, step, 2·step and so on up to last, rounded to milliseconds. every(0.2, 1.0)
    // gives 0, 0.2, 0.4, 0.6, 0.8 and 1.0.
    auto every = [](double step, double last) {
        std::vector<double> times;
        // The 1e-9 tolerance keeps the last value: 15 × 0.2 comes out as 3.0000000000000004, which
        // is just above 3.0.
        for (int i = 0; i * step <= last + 1e-9; ++i)
            times.push_back(std::round(i * step * 1000.0) / 1000.0);
        return times;
    };
    struct Case {
        const char* name;
        double interval;
        bool spraying;
        std::vector<double> fixes;
        std::vector<double> logged;
    };
    // The second case shows that a fix is due from 0.92 of the interval after the last logged one.
    // 0.919 is too early and 0.921 is due. The next due time is then measured from 0.921, so 1.843
    // is logged and 1.841 is not. The third and fourth cases show that a 0.2 s interval logs only
    // once a second while the spray is off.
    const Case cases[] = {
        {"1 s, fixes every 0.2 s", 1.0, false, every(0.2, 3.0), {0.0, 1.0, 2.0, 3.0}},
        {"due from 0.92 s on", 1.0, false, {0.0, 0.919, 0.921, 1.5, 1.841, 1.843}, {0.0, 0.921, 1.843}},
        {"0.2 s with the spray off", 0.2, false, every(0.2, 2.0), {0.0, 1.0, 2.0}},
        {"0.2 s while spraying", 0.2, true, every(0.2, 1.0), every(0.2, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spray state is set before the log is started over, so the new log's fixes see it
        // from the first step.
        doc.SetSprayState(c.spraying);
        StartOver();
        g_Logging.SetInterval(c.interval);
        std::vector<double> stepped;
        for (double t : c.fixes)
            if (Step(t) == FLR_POSITION_STEP)
                stepped.push_back(t);
        // OnFix's results and what the reader finds in the file must agree.
        EXPECT_EQ(stepped, c.logged);
        EXPECT_EQ(LoggedTimes(), c.logged);
    }
    // Puts the spray back off for the tests after this one.
    doc.SetSprayState(false);
}

TEST_F(SLoggingTest, AFixOlderThanTheLastDueOneResetsTheReference)
{
    std::vector<int> results;
    for (double t : {0.0, 5.0, 3.0, 3.5, 4.0})
        results.push_back(Step(t));
    // The fix at 3.0 is older than the one logged at 5.0. It is not logged, but it becomes the new
    // reference: 3.5 is only 0.5 s after it, while 4.0 is a full interval after it and is logged.
    EXPECT_EQ(results, (std::vector<int>{FLR_POSITION_STEP, FLR_POSITION_STEP, 0, 0, FLR_POSITION_STEP}));
    EXPECT_EQ(LoggedTimes(), (std::vector<double>{0.0, 5.0, 4.0}));
}

TEST_F(SLoggingTest, TheIntervalIsTakenOnlyFromATenthToSixtySeconds)
{
    struct Case {
        double given;
        double kept;
    };
    // Values from 0.1 to 60 inclusive are kept as given. Anything outside that range, negatives
    // and NaN leave 60.
    const Case cases[] = {{0.1, 0.1}, {60.0, 60.0}, {0.09, 60.0}, {75.0, 60.0}, {60.01, 60.0}, {-1.0, 60.0},
                          {std::nan(""), 60.0}, {2.5, 2.5}};
    for (const Case& c : cases) {
        g_Logging.SetInterval(c.given);
        EXPECT_EQ(g_Logging.GetInterval(), c.kept) << c.given;
    }
}

TEST_F(SLoggingTest, LogPerJobIsTheDocumentsFlag)
{
    for (bool on : {false, true}) {
        g_Logging.SetLogPerJob(on);
        EXPECT_EQ(doc.m_logPerJob.load(), on);
        EXPECT_EQ(g_Logging.GetLogPerJob(), on);
    }
    // With no document the getter answers false, and the setter leaves the document's flag as it
    // was. The flag stays true although false was set while g_pDoc was null.
    g_pDoc = nullptr;
    EXPECT_FALSE(g_Logging.GetLogPerJob()) << "no document";
    g_Logging.SetLogPerJob(false);
    g_pDoc = &doc;
    EXPECT_TRUE(doc.m_logPerJob.load());
}

TEST_F(SLoggingTest, BelowTheLoggingSpeedOnlyTheLogOpens)
{
    // Below the speed no position is logged and 0 is returned, yet the log still opens with its
    // four opening records.
    EXPECT_EQ(Step(0.0, 10.0), 0);
    EXPECT_TRUE(g_Logging.m_LogOut.IsOpen());
    EXPECT_EQ(Types(Frames()), (std::vector<int>{FLRT_PATTERN, FLRT_JOB_HEADER, FLRT_SETTINGS, FLRT_JOB}))
        << "the opening records and nothing else";
    // With the log open, record operations still refuse below the speed.
    EXPECT_EQ(g_Logging.LogTargetRate(12.0, true), FLR_LOGGING_OFF);
    EXPECT_EQ(g_Logging.LogBoomExtent(SSprayBoom()), FLR_LOGGING_OFF);
    // 19.9 writes nothing. At 20 the step is due and writes its records, with the position as the
    // last one.
    EXPECT_EQ(Written([&] { Step(1.0, 19.9); }), std::vector<int>{});
    // At the speed the records follow, the position last.
    const std::vector<int> due = Written([&] { EXPECT_EQ(Step(2.0, 20.0), FLR_POSITION_STEP); });
    ASSERT_FALSE(due.empty());
    EXPECT_EQ(due.back(), FLRT_POSITION);
}

TEST_F(SLoggingTest, TheFirstCheckOfANewLogWritesTheStandingValuesAndASecondNothing)
{
    // Two presses make one A/B line from the start to 500 m north.
    PressAB(0.0, 0.0);
    PressAB(500.0, 0.0);
    ASSERT_EQ(g_Swathing.GetABLinesUsed(), 1);
    g_Marks.AddMark(3, FixAt(1.0));
    // Added without a number, so the Point records below list only M3 and M7.
    g_Marks.AddMark(0, FixAt(2.0));  // the spray-off mark has no number
    g_Marks.AddMark(7, FixAt(3.0));
    // Opened below the logging speed: the log and its opening records only.
    Step(0.0, 10.0);
    ASSERT_TRUE(g_Logging.m_LogOut.IsOpen());
    const size_t opened = Frames().size();
    // Back above the logging speed before the check, since below it the record operations answered
    // FLR_LOGGING_OFF.
    Give(FixAt(0.0, 50.0));
    // Everything standing at once: the pattern, flow settings, controller type and swath, four
    // points (A, B, M3, M7) and a total area.
    EXPECT_EQ(Check(), (std::vector<int>{FLRT_PATTERN, FLRT_FLOW_SETTINGS, FLRT_CONTROLLER_TYPE, FLRT_SWATH,
                                         FLRT_POINT, FLRT_POINT, FLRT_POINT, FLRT_POINT, FLRT_TOTAL_AREA}));
    const ABLINE* line = g_Swathing.GetABLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Points(opened), (std::vector<LoggedPoint>{{LPK_POINT_A, "A", line->A.latitude},
                                                        {LPK_POINT_B, "B", line->B.latitude},
                                                        {LPK_MARK, "M3", FixAt(1.0).latitude},
                                                        {LPK_MARK, "M7", FixAt(3.0).latitude}}));
    // Nothing has changed since the first check, so the second one writes nothing.
    EXPECT_EQ(Check(), std::vector<int>{});
}

// One row per step of the check, in its order: what stays within the step's tolerance writes
// nothing, a change writes its record once.
TEST_F(SLoggingTest, EachStepOfTheCheckWritesItsRecordOnceOnAChange)
{
    OpenWithStandingValues();
    // The spray switch runs the per-fix update: the fix stays the reference, so none is due.
    g_Logging.m_lastFixTime = FixAt(0.0).gpsTime;
    // setup is absorbed by its own check first. within must stay below the step's tolerance.
    // change must write exactly `records` on the next check.
    struct Row {
        const char* step;
        std::function<void()> setup;
        std::function<void()> within;
        std::function<void()> change;
        std::vector<int> records;
    };
    // Read before any row changes it, so the swath-width row's offsets are taken from the standing
    // width.
    const double width = g_Swathing.GetSwathWidth();
    const std::vector<int> header{FLRT_JOB_HEADER}, settings{FLRT_SETTINGS}, pattern{FLRT_PATTERN},
        flow{FLRT_FLOW_SETTINGS}, dual{FLRT_DUAL_FLOW_SETTINGS}, gps{FLRT_GPS_STATUS}, weatherRecord{FLRT_WEATHER},
        wind{FLRT_WIND};
    // The tolerances read off the rows: an interval change of 0.00005 is ignored and one of 0.0002
    // is written; a swath change of 0.00005 is ignored and 0.001 is written. A meter calibration
    // of 125.000001 equals 125 once taken as a float.
    const Row rows[] = {
        {"aircraft name", nullptr, nullptr, [&] { doc.SetAircraftName("N77AG"); }, header},
        {"pilot name", nullptr, nullptr, [&] { doc.SetPilotName("R. Vance"); }, header},
        {"interval", nullptr, [] { g_Logging.SetInterval(1.00005); }, [] { g_Logging.SetInterval(1.0002); }, header},
        {"speed threshold", nullptr, nullptr, [&] { doc.m_loggingSpeed = 25.0; }, header},
        {"GMT offset", nullptr, nullptr, [&] { doc.m_gmtOffsetMinutes = -360; }, header},
        {"forward prediction", nullptr, nullptr, [&] { view.FwdPrediction = 2.0; }, settings},
        {"valve lead time", nullptr, nullptr, [] { g_FlowControl.VrateLeadTime = 0.7; }, settings},
        {"edge lead on", nullptr, nullptr, [] { g_FlowControl.EdgeLeadTimeOn = 0.3; }, settings},
        {"edge lead off", nullptr, nullptr, [] { g_FlowControl.EdgeLeadTimeOff = 0.4; }, settings},
        {"pattern type", nullptr, nullptr, [] { g_Swathing.SetPatternType(PT_RACETRACK); }, pattern},
        {"direction class", nullptr, [] { g_Swathing.SetDirection(PD_INIT); },
         [] { g_Swathing.SetDirection(PD_LEFT); }, pattern},
        {"swath width", nullptr, [&] { g_Swathing.SetSwathWidth(width + 0.00005); },
         [&] { g_Swathing.SetSwathWidth(width + 0.001); }, pattern},
        {"job name", nullptr, nullptr, [&] { doc.SetJobName("South 80"); }, pattern},
        {"control type", nullptr, nullptr, [] { g_FlowControl.CtrlType = FCT_CONSTANT_RATE; }, flow},
        {"control mode", nullptr, nullptr, [] { g_FlowControl.CtrlMode = FCM_DRY; }, flow},
        {"previous spray volume", nullptr, nullptr, [&] { doc.m_previousSprayVolume = 410.0; }, flow},
        {"valve calibration", nullptr, nullptr, [] { g_FlowControl.ValveCal = 21; }, flow},
        {"meter calibration as a float", nullptr, [] { g_FlowControl.MeterCal = 125.000001; },
         [] { g_FlowControl.MeterCal = 125.5; }, flow},
        {"target rate", nullptr, nullptr, [] { g_FlowControl.TargetRate = 50.0; }, flow},
        {"dual settings of kind 6 in CTRLMode 1",
         [] {
             // With the dual kind and a detection state of 1, the flow rows write dual flow
             // settings in place of single ones.
             g_FlowControl.m_ctrlKind = FCK_DUAL_RIVULON;
             g_FlowControl.m_dualDetectionState = 1;
         },
         [] { g_FlowControl.ValveCal = 30; }, [] { g_FlowControl.DualMeterCal = 3100.0; }, dual},
        {"dual previous spray volume", nullptr, nullptr, [&] { doc.m_dualPreviousSprayVolume = 77.0; }, dual},
        {"desired rate", nullptr, nullptr, [] { g_FlowControl.m_desiredRate = 52.0; }, dual},
        {"kind 6 in CTRLMode 0 keeps the single settings", [] { g_FlowControl.m_dualDetectionState = 0; },
         [] { g_FlowControl.DualMeterCal = 3200.0; }, [] { g_FlowControl.ValveCal = 31; }, flow},
        {"controller kind", nullptr, nullptr, [] { g_FlowControl.m_ctrlKind = FCK_SKIMWELL; },
         {FLRT_CONTROLLER_TYPE}},
        {"dilution of precision", nullptr, nullptr, [&] { doc.m_hdop = 0.9; }, gps},
        {"satellites", nullptr, nullptr, [&] { doc.m_satelliteCount = 11; }, gps},
        {"weather while valid", nullptr, nullptr, [&] { weather.SetHumidity(45.0f); }, weatherRecord},
        {"weather that has just gone invalid", nullptr, nullptr, [&] { weather.SetTemperature(-150.0f); },
         weatherRecord},
        {"weather while invalid", nullptr, [&] { weather.SetPressure(99.0f); },
         [&] { weather.SetTemperature(18.0f); }, weatherRecord},
        {"weather asked for by the weather page", nullptr, nullptr, [] { g_Logging.SetWeatherChanged(1); },
         weatherRecord},
        {"wind while valid",
         [&] {
             // Wind is made valid in setup, so its first direction is taken in before the change
             // to 275.
             weather.SetWindValid(true);
             weather.SetWindDirection(270.0f);
         },
         nullptr, [&] { weather.SetWindDirection(275.0f); }, wind},
        {"wind that has just gone invalid", nullptr, nullptr,
         [&] {
             // Wind going invalid is written once, even though what changes alongside it is only
             // the speed.
             weather.SetWindValid(false);
             weather.SetWindSpeed(9.0f);
         },
         wind},
        {"wind while invalid", nullptr, [&] { weather.SetWindSpeed(12.0f); },
         [&] {
             weather.SetWindValid(true);
             weather.SetWindDirection(10.0f);
         },
         wind},
        {"swath number", nullptr, nullptr, [] { g_Swathing.SetManualSwathNumber(3); }, {FLRT_SWATH}},
        {"a numbered mark", nullptr, [&] { g_Marks.AddMark(0, FixAt(4.0)); }, [&] { g_Marks.AddMark(8, FixAt(5.0)); },
         {FLRT_POINT, FLRT_TOTAL_AREA}},
        {"spray going off", [&] { doc.SetSprayState(true); }, nullptr, [&] { doc.SetSprayState(false); },
         {FLRT_TOTAL_AREA}},
    };
    // The rows run in the table's order against one log, so each row starts from the world the
    // rows before it left.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.step);
        if (row.setup) {
            row.setup();
            // This check takes in the setup's own change, so it does not count toward the row's
            // records.
            g_Logging.CheckChanges();
        }
        if (row.within) {
            row.within();
            EXPECT_EQ(Check(), std::vector<int>{}) << "within the step's tolerance";
        }
        // Making a change writes nothing by itself. Only CheckChanges writes.
        EXPECT_EQ(Written(row.change), std::vector<int>{}) << "only the check writes";
        EXPECT_EQ(Check(), row.records);
        // Running the check again right after the change writes nothing, so each change is written
        // once.
        EXPECT_EQ(Check(), std::vector<int>{}) << "written once";
    }
}

TEST_F(SLoggingTest, ABLinesLogTheirPointsAndPointCFollowsOnceItsCaptureEnds)
{
    OpenWithStandingValues();
    // Two fields: points A and B of each line, and no C for the multi-field pattern.
    TotalFields = 2;
    g_Swathing.SetTypeAndDirection(PT_MULTI_BACK_TO_BACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    size_t from = Frames().size();
    PressAB(0.0, 0.0);
    PressAB(500.0, 0.0);
    // A check between the two lines: the second line's points must still be written afterwards.
    g_Logging.CheckChanges();
    PressAB(0.0, 400.0);
    PressAB(500.0, 400.0);
    ASSERT_EQ(g_Swathing.GetABLinesUsed(), 2);
    ASSERT_FALSE(g_Swathing.HasMorePoints());
    g_Logging.CheckChanges();
    // The repeated check must not write the points again. The list below holds exactly four.
    g_Logging.CheckChanges();
    std::vector<LoggedPoint> want;
    for (int i = 0; i < 2; ++i) {
        const ABLINE* line = g_Swathing.GetABLine(i);
        ASSERT_NE(line, nullptr);
        want.push_back({LPK_POINT_A, "A", line->A.latitude});
        want.push_back({LPK_POINT_B, "B", line->B.latitude});
    }
    EXPECT_EQ(Points(from), want);

    // A pattern with point C, put in place with no check in between and fewer lines than were
    // logged: A and B at once, C when the pilot has taken it.
    g_Swathing.SetTypeAndDirection(PT_RACETRACK, PD_RIGHT);
    g_Swathing.ResetPattern();
    from = Frames().size();
    PressAB(0.0, 100.0);
    PressAB(500.0, 100.0);
    // The racetrack is still waiting for point C, and the check writes A and B without it.
    ASSERT_TRUE(g_Swathing.HasMorePoints());
    g_Logging.CheckChanges();
    const ABLINE* line = g_Swathing.GetABLine(0);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Points(from), (std::vector<LoggedPoint>{{LPK_POINT_A, "A", line->A.latitude},
                                                      {LPK_POINT_B, "B", line->B.latitude}}));
    from = Frames().size();
    // Point C taken from 250 m north and 200 m east. The next check writes it, and the second
    // check writes nothing more.
    PressAB(250.0, 200.0);
    ASSERT_FALSE(g_Swathing.HasMorePoints());
    g_Logging.CheckChanges();
    g_Logging.CheckChanges();
    EXPECT_EQ(Points(from), (std::vector<LoggedPoint>{{LPK_POINT_C, "C", line->C.latitude}}));
}

TEST_F(SLoggingTest, AMarkIsLoggedWithTheTotalAreaAndReachesTheDisk)
{
    OpenWithStandingValues();
    // The value the total-area record must carry next to the mark.
    doc.m_totalAreaSprayed = 12.5;
    g_Marks.AddMark(7, FixAt(2.0));
    g_Logging.CheckChanges();
    // Read as it lies on the disk, without a further flush.
    const std::vector<std::string> frames = Frames(kLog, false);
    ASSERT_GE(frames.size(), 2u);
    // The last two frames are the mark's Point record followed by the total area.
    const std::string& point = frames[frames.size() - 2];
    EXPECT_EQ(static_cast<uint8_t>(point[2]), FLRT_POINT);
    EXPECT_EQ(point[4], LPK_MARK);
    EXPECT_STREQ(point.c_str() + 4 + 22, "M7");
    const std::string& area = frames.back();
    ASSERT_EQ(static_cast<uint8_t>(area[2]), FLRT_TOTAL_AREA);
    float logged = 0.0f;
    // The total area is a float right after the 4-byte head.
    std::memcpy(&logged, area.data() + 4, sizeof logged);
    EXPECT_EQ(logged, 12.5f);
}

// The marks list is emptied before each return to a mark while the count already logged stays:
// the marks stored after that are logged all the same.
TEST_F(SLoggingTest, MarksStoredAfterTheListWasEmptiedAreLogged)
{
    OpenWithStandingValues();
    // Marks 1 to 3, taken in by one check.
    for (int n : {1, 2, 3})
        g_Marks.AddMark(n, FixAt(n));
    g_Logging.CheckChanges();
    // Emptying the list must not stop the marks added after it from being logged.
    g_Marks.ClearList();
    const size_t from = Frames().size();
    g_Marks.AddMark(4, FixAt(4.0));
    g_Logging.CheckChanges();
    EXPECT_EQ(Points(from), (std::vector<LoggedPoint>{{LPK_MARK, "M4", FixAt(4.0).latitude}}));
    g_Marks.AddMark(5, FixAt(5.0));
    // A further mark writes its Point record followed by a total area.
    EXPECT_EQ(Check(), (std::vector<int>{FLRT_POINT, FLRT_TOTAL_AREA}));
}

TEST_F(SLoggingTest, EachChangeOfTheSprayToOffWritesOneTotalAreaOnTheDisk)
{
    OpenWithStandingValues();
    // The spray switch's per-fix update finds its fix already logged, so no position joins the
    // records.
    g_Logging.m_lastFixTime = FixAt(0.0).gpsTime;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        doc.SetSprayState(true);
        // The check with the spray on comes before the count, so only the change to off is
        // counted.
        g_Logging.CheckChanges();
        const size_t before = Frames().size();
        doc.SetSprayState(false);
        g_Logging.CheckChanges();
        // The second check adds nothing. Reading without a flush shows the total area is already
        // on the disk.
        g_Logging.CheckChanges();
        EXPECT_EQ(Types(Frames(kLog, false), before), std::vector<int>{FLRT_TOTAL_AREA}) << "flushed to the disk";
    }
}

TEST_F(SLoggingTest, ADueFixRunsTheGateCheckForTheGateKindsAndTheFlowCheckOtherwise)
{
    // A desired rate and a gate position that differ from the zeros set below, so whichever check
    // runs finds something to write.
    g_FlowControl.m_desiredRate = 50.0;
    GateStatus gate;
    gate.EPos = 12;
    g_FlowControl.SetGateStatus(gate);
    struct Case {
        int kind;
        int written;
        int notWritten;
    };
    const Case cases[] = {{FCK_RIVULON, FLRT_TARGET_RATE, FLRT_GATE_STATE},
                          {FCK_SLUICOR, FLRT_GATE_STATE, FLRT_TARGET_RATE},
                          {FCK_PWX2, FLRT_GATE_STATE, FLRT_TARGET_RATE},
                          {FCK_TRANSLAND, FLRT_GATE_STATE, FLRT_TARGET_RATE}};
    double t = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        g_FlowControl.m_ctrlKind = c.kind;
        // The remembered rate and gate value are cleared on each round, so each kind's first due
        // fix differs from them and writes its record.
        g_Logging.m_lastTargetRate1 = 0.0;
        g_Logging.m_lastGateValue = 0;
        StartOver();
        // Times keep rising across the kinds. StartOver resets the last fix time anyway.
        ASSERT_EQ(Step(t++), FLR_POSITION_STEP);
        const std::vector<int> types = Types(Frames());
        EXPECT_NE(std::find(types.begin(), types.end(), c.written), types.end());
        EXPECT_EQ(std::find(types.begin(), types.end(), c.notWritten), types.end());
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.back(), FLRT_POSITION);
    }
    // A laser that sends data: its height follows the position.
    CAltivexDev::RearmInstanceForTest();
    CAltivexDev* laser = CAltivexDev::Instance();
    ASSERT_NE(laser, nullptr);
    laser->SetAlive(1);
    const std::vector<int> due = Written([&] { Step(t); });
    ASSERT_GE(due.size(), 2u);
    EXPECT_EQ(std::vector<int>(due.end() - 2, due.end()), (std::vector<int>{FLRT_POSITION, FLRT_LASER_HEIGHT}));
}

// The serial flow cycle on the program's controller, a controller peer on its port: a flow
// change the cycle logged is followed by a position record of the cycle's fix, but only more
// than 0.045 s after the last one, and never for a fix the cycle did not take.
TEST_F(SLoggingTest, TheSerialCycleFollowsALoggedFlowChangeWithThePositionOfItsFix)
{
    peers::ControllerPeer controller;
    const int family = theApp.m_flowCtrlFamily.load();
    // The controller family the serial cycle is run with here. It is put back at the end.
    theApp.m_flowCtrlFamily = 2;
    ASSERT_EQ(g_FlowControl.OpenPort(CFlowControl::kHighBaud), SCOMM_OK);
    // Arms the no-data timer at its opening length, as after a port is opened.
    g_FlowControl.ArmTimer(CFlowControl::FT_NO_DATA, CFlowControl::kNoDataOpenMs);
    g_FlowControl.m_ctrlKind = FCK_RIVULON;
    // Variable rate without a map: the target rate whatever the spray switch.
    g_FlowControl.SetCtrlType(FCT_VARIABLE_RATE);
    OpenWithStandingValues();
    struct Case {
        const char* name;
        bool rateChanged;
        double sinceLastPosition;
        bool fixValid;
        bool positionLogged;
    };
    const Case cases[] = {
        {"a changed rate", true, 0.1, true, true},
        {"a changed rate 0.045 s after the last position", true, 0.045, true, false},
        {"a changed rate 0.05 s after it", true, 0.05, true, true},
        {"nothing changed", false, 0.1, true, false},
        {"a changed rate without a fix", true, 0.1, false, false},
    };
    // Each case uses its own second of fixes: t rises by 1.2 per case.
    double t = 1.0;
    double rate = g_FlowControl.TargetRate.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference fix, and a position logged where the case wants the last one.
        tick.Advance(50);
        Give(FixAt(t));
        // Sets the controller's last fix time 0.1 s before the fix given above.
        g_FlowControl.m_lastFixTime = t0 + t - 0.1;
        ASSERT_EQ(g_FlowControl.RunSerialCycle(), 0);
        t += 0.2;
        // Sets where the last position lies for this case. With 0.045 and t = 1.2, the last
        // position is at 1.155.
        ASSERT_EQ(g_Logging.LogPosition(FixAt(t - c.sinceLastPosition), 0.0, 0.0, true), 0);
        const std::vector<double> before = LoggedTimes();
        if (c.rateChanged)
            g_FlowControl.TargetRate = rate += 5.0;
        tick.Advance(200);  // the controller's next sentence is due
        Give(FixAt(t));
        // The validity only holds for this cycle and is restored right after it.
        fixGps->SetFixValid(c.fixValid);
        EXPECT_EQ(g_FlowControl.RunSerialCycle(), 0) << "the GPS status without a fix";
        fixGps->SetFixValid(true);
        std::vector<double> after = LoggedTimes();
        // A new position counts as this cycle's only if it carries the cycle's fix time t.
        const bool logged = after.size() > before.size() && std::fabs(after.back() - t) < 1e-3;
        EXPECT_EQ(logged, c.positionLogged);
        // At most one position is logged per cycle.
        EXPECT_EQ(after.size() - before.size(), c.positionLogged ? 1u : 0u);
        t += 1.0;
    }
    g_FlowControl.ClosePort();
    theApp.m_flowCtrlFamily = family;
}

// A cycle that nudged the valve ahead of a map zone writes its flow records but no position:
// the nudge held the cycle, and its fix is no longer the aircraft's.
TEST_F(SLoggingTest, TheSerialCycleWritesNoPositionAfterANudge)
{
    peers::ControllerPeer controller;
    const int family = theApp.m_flowCtrlFamily.load();
    theApp.m_flowCtrlFamily = 2;
    // The header and data files of a prescription map in the data folder. The doc's map is loaded
    // from the header.
    TempDrive::Write(Native("Q.PMH"), flowfield::MapFile(1));
    TempDrive::Write(Native("Q.PMD"), std::string(100, '\x01'));
    ASSERT_EQ(doc.GetPrescriptionMap()->LoadPMap(Windows("Q.PMH")), 0);
    ASSERT_EQ(g_FlowControl.OpenPort(CFlowControl::kHighBaud), SCOMM_OK);
    g_FlowControl.ArmTimer(CFlowControl::FT_NO_DATA, CFlowControl::kNoDataOpenMs);
    g_FlowControl.LoadSaveSettings(3);  // the response curve the nudge is timed by
    g_FlowControl.m_ctrlKind = FCK_SKIMWELL;
    g_FlowControl.TargetRate = 0.0;
    g_FlowControl.SetCtrlType(FCT_VARIABLE_RATE);
    const double lead = g_FlowControl.VrateLeadTime.load();
    // The boom snapshot and the lead time are saved here and restored at the end.
    const SSprayBoom boom = g_FlowControl.GetBoomSnapshot();
    g_FlowControl.SetVrateLeadTime(0.0);
    OpenWithStandingValues();
    // Heading south, 22 m short of the zone: a second ahead lies in it.
    SPosGps fix = flowfield::At(46.2052, -119.0985);
    fix.heading = 180.0f;
    double t = 1.0;
    // Each round differs only in m_nudged before the second cycle. With it already true no nudge
    // happens; with it false the cycle nudges.
    for (const bool nudge : {false, true}) {
        SCOPED_TRACE(nudge ? "nudged" : "not nudged");
        fix.gpsTime = t0 + t;
        tick.Advance(50);
        Give(fix);
        // The baseline cycle of each round, with m_nudged true so it does not nudge.
        g_FlowControl.m_lastFixTime = fix.gpsTime - 0.1;
        g_FlowControl.m_nudged = true;
        ASSERT_EQ(g_FlowControl.RunSerialCycle(), 0);
        // A new swath width lays the boom out anew: a flow change to log.
        g_FlowControl.SetSwathWidth(20.0 + t);
        g_FlowControl.m_mapMissCount = 20;
        g_FlowControl.m_nudgeEnabled = true;
        g_FlowControl.m_nudged = !nudge;
        g_FlowControl.m_approachRate = 0.0;
        g_FlowControl.m_lastPositiveMapRate = 0.0;
        fix.gpsTime += 0.2;
        tick.Advance(200);
        Give(fix);
        std::vector<int> written = Written([] { EXPECT_EQ(g_FlowControl.RunSerialCycle(), 0); });
        // m_nudged is true after the cycle in both rounds.
        EXPECT_EQ(g_FlowControl.m_nudged.load(), true);
        EXPECT_NE(std::find(written.begin(), written.end(), FLRT_BOOM_EXTENT), written.end());
        // The boom extent is logged in both rounds, but a position only in the round without a
        // nudge.
        EXPECT_EQ(std::find(written.begin(), written.end(), FLRT_POSITION) != written.end(), !nudge);
        t += 1.0;
    }
    const std::vector<std::string> sent = controller.Texts();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "$MO\r\n"), sent.end()) << "the valve was nudged open";
    g_FlowControl.ClosePort();
    // The map, the control type, the counters and the boom are put back for the tests that follow.
    doc.GetPrescriptionMap()->Reset();
    g_FlowControl.SetCtrlType(FCT_VARIABLE_RATE);
    g_FlowControl.m_mapMissCount = 0;
    g_FlowControl.m_boomOn = 0;
    g_FlowControl.SetVrateLeadTime(lead);
    g_FlowControl.SetBoomSnapshot(boom);
    g_FlowControl.m_swathChanged = false;
    theApp.m_flowCtrlFamily = family;
}

TEST_F(SLoggingTest, RecordOperationsRefuseWhileLoggingIsOffOrBlocked)
{
    OpenWithStandingValues();
    // Taken from a fix at t0, so LogPoint has a usable place and refuses only because of the
    // state.
    const tagLOC3 here = FixAt(0.0);
    const std::function<int()> operations[] = {
        [] { return g_Logging.LogCurrentPosition(); },
        [&] { return g_Logging.LogPosition(FixAt(9.0), 1.0, 2.0, true); },
        [] { return g_Logging.LogJobHeader(); },
        [] { return g_Logging.LogSettings(); },
        [] { return g_Logging.LogPattern(); },
        [] { return g_Logging.LogFlowSettings(); },
        [] { return g_Logging.LogDualFlowSettings(); },
        [] { return g_Logging.LogControllerType(); },
        [] { return g_Logging.LogGpsStatus(); },
        [] { return g_Logging.LogSwath(2); },
        [&] { return g_Logging.LogPoint(LPK_MARK, here, "M1"); },
        [] { return g_Logging.LogTotalArea(); },
        [] { return g_Logging.LogWeather(20.0, 101.0, 50.0); },
        [] { return g_Logging.LogWind(90.0, 3.0); },
        [&] { return g_Logging.LogJob(*doc.GetJob()); },
        [&] { return g_Logging.LogPrescriptionMap(*doc.GetPrescriptionMap()); },
        [] { return g_Logging.LogTargetRate(5.0, true); },
        [] { return g_Logging.LogActualFlow(5.0); },
        [] { return g_Logging.LogDualTargetRates(5.0, 6.0, true, false); },
        [] { return g_Logging.LogDualActualFlows(5.0, 6.0); },
        [] { return g_Logging.LogBoomExtent(SSprayBoom()); },
        [] { return g_Logging.LogGateState(9); },
        [] { return g_Logging.LogLaserHeight(3.0); },
        [] { return g_Logging.RewritePatternRecord(); },
    };
    struct State {
        const char* name;
        bool on;
        int status;
    };
    // Two states block every operation: logging switched off, and logging on but with the status
    // FLR_BLOCKED.
    for (const State& s : {State{"logging off", false, 0}, State{"blocked by the disk", true, FLR_BLOCKED}}) {
        SCOPED_TRACE(s.name);
        g_Logging.SetLoggingOn(s.on);
        g_Logging.SetError(s.status);
        const std::vector<int> written = Written([&] {
            for (const auto& operation : operations)
                EXPECT_EQ(operation(), FLR_LOGGING_OFF);
        });
        EXPECT_EQ(written, std::vector<int>{});
        // Opening refuses in both states too: OpenNewLog answers kNoNewLog and EnsureLogOpen
        // answers -1.
        EXPECT_EQ(g_Logging.OpenNewLog(), SLogging::kNoNewLog);
        EXPECT_EQ(g_Logging.EnsureLogOpen(), -1);
    }
    g_Logging.SetLoggingOn(true);
    g_Logging.SetError(0);
    // A default location is refused with FLR_POINT_NOT_USABLE even while logging works.
    tagLOC3 nowhere;
    EXPECT_EQ(g_Logging.LogPoint(LPK_MARK, nowhere, "M2"), FLR_POINT_NOT_USABLE);
    // With no document, LogGpsStatus answers -1.
    g_pDoc = nullptr;
    EXPECT_EQ(g_Logging.LogGpsStatus(), -1);
    g_pDoc = &doc;
}

TEST_F(SLoggingTest, WithoutAFixNoPositionIsReportedAsLogged)
{
    fixGps->SetFixValid(false);
    // A device whose fix is invalid gives GPSFIX_NO_DATA. No device at all gives GPSFIX_STALE.
    EXPECT_EQ(g_Logging.LogCurrentPosition(), GPSFIX_NO_DATA);
    theApp.g_pGps = nullptr;
    EXPECT_EQ(g_Logging.LogCurrentPosition(), GPSFIX_STALE);
}

// A position written between due fixes (the spray switch) finds no log and starts one itself.
TEST_F(SLoggingTest, ALogThatAPositionStartedIsTakenOverAtTheNextDueFix)
{
    // With no log open, logging the current position opens one itself: the opening records first,
    // then the position.
    ASSERT_EQ(g_Logging.LogCurrentPosition(), 0);
    ASSERT_TRUE(g_Logging.m_LogOut.IsOpen());
    EXPECT_EQ(Types(Frames()), (std::vector<int>{FLRT_PATTERN, FLRT_JOB_HEADER, FLRT_SETTINGS, FLRT_JOB, FLRT_POSITION}));
    const std::vector<int> due = Written([&] { EXPECT_EQ(Step(1.0), FLR_POSITION_STEP); });
    for (int type : {FLRT_FLOW_SETTINGS, FLRT_CONTROLLER_TYPE, FLRT_SWATH})
        EXPECT_NE(std::find(due.begin(), due.end(), type), due.end()) << type;
    // The job header came with the opening records, so the first due fix writes the other standing
    // records but not the header.
    EXPECT_EQ(std::count(due.begin(), due.end(), FLRT_JOB_HEADER), 0) << "the opening records carried it";
    // From the next due fix on, only positions are written.
    EXPECT_EQ(Written([&] { Step(2.0); }), std::vector<int>{FLRT_POSITION}) << "taken over once";
}

TEST_F(SLoggingTest, AfterEnsureLogOpenTheNextCommandLogEntryGoesBesideTheLog)
{
    // Before any log is open, the command log goes to FLOWCMDS.LST.
    g_FlowControl.LogCommand("before\r\n");
    ASSERT_EQ(g_Logging.EnsureLogOpen(), 0);
    // The log's name, which the command log now takes as well: the next entry goes to
    // 03050607.LST.
    EXPECT_EQ(g_Logging.GetLogName(), "03050607");
    g_FlowControl.LogCommand("after\r\n");
    g_FlowControl.CloseCommandLog();
    // The command logs are read as UTF-16LE bytes and turned into UTF-8 before searching.
    const std::string before = plat::Utf16LeBytesToUtf8(TempDrive::Read(Native("FLOWCMDS.LST")));
    const std::string after = plat::Utf16LeBytesToUtf8(TempDrive::Read(Native("03050607.LST")));
    EXPECT_NE(before.find("before"), std::string::npos);
    EXPECT_EQ(before.find("after"), std::string::npos);
    EXPECT_NE(after.find("after"), std::string::npos);
    // With the log already open, EnsureLogOpen returns 0 again.
    EXPECT_EQ(g_Logging.EnsureLogOpen(), 0) << "already open";
}

TEST_F(SLoggingTest, OpenLogNamedContinuesALog)
{
    ASSERT_EQ(g_Logging.OpenNewLog(), 0);
    ASSERT_EQ(g_Logging.CloseLog(), 0);
    // Once the log is closed, the name reads "<No Log>".
    EXPECT_EQ(g_Logging.GetLogName(), "<No Log>");
    const std::string first = TempDrive::Read(Native(kLog));
    ASSERT_EQ(g_Logging.OpenLogNamed("03050607", true), 0);
    EXPECT_EQ(g_Logging.GetLogName(), "03050607");
    EXPECT_EQ(g_Logging.LogSwath(4), 0);
    ASSERT_EQ(g_Logging.CloseLog(), 0);
    const std::string continued = TempDrive::Read(Native(kLog));
    // The continued file begins with every byte of the first one, and the swath record is added at
    // its end.
    EXPECT_EQ(continued.substr(0, first.size()), first);
    const std::vector<int> types = Types(Frames());
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.back(), FLRT_SWATH);

    // A log that cannot be opened is not the current one.
    doc.SetDataFolder("C:\\Corvane\\Missing\\");
    EXPECT_EQ(g_Logging.OpenLogNamed("03050607", true), FLR_NOT_OPEN);
    EXPECT_EQ(g_Logging.GetLogName(), "<No Log>");
}

// The box, the main window's notices and the tracking service need the screen.
class SLoggingUiTest : public SLoggingTest {
protected:
    LaterSteps later;
    RecordingWindow mainWindow;
    // Created here but never deleted by this fixture while its window exists, since the window's
    // end deletes the view.
    CVelmoraView* mapView = new CVelmoraView;  // a view deletes itself when its window goes

    void SetUp() override
    {
        // The UI starts before the base SetUp, which already builds the info panel.
        ASSERT_TRUE(plat::testing::StartUi());
        SLoggingTest::SetUp();
        ASSERT_TRUE(mapView->CreateEx(0, nullptr, "map", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0));
        mapView->FwdPrediction = view.FwdPrediction.load();
        // The map view becomes g_pView, so the fix is given again: the base SetUp gave it to the
        // view that stood before.
        g_pView = mapView;
        Give(FixAt(0.0));
        // The main window records messages with the ID_LOG identifier. LogNotices returns their
        // wParam values.
        mainWindow.watched = {ID_LOG};
        ASSERT_TRUE(mainWindow.MakePopup(0, 0, 10, 10, WS_POPUP));
        AfxSetMainWnd(&mainWindow);
        ASSERT_TRUE(later.Start());
    }

    void TearDown() override
    {
        later.Stop();
        // The map's draw thread reads the GPS device for its status pictures: it ends with the
        // window, before the device it reads is freed.
        if (mapView->m_hWnd)
            mapView->DestroyWindow();
        else
            delete mapView;
        g_pView = &view;
        SLoggingTest::TearDown();
        // The main window stays set until the base teardown has closed the log.
        AfxSetMainWnd(nullptr);
        mainWindow.DestroyWindow();
        // Pumps any message still pending once the windows are gone.
        plat::testing::Pump();
    }

    std::vector<WPARAM> LogNotices() const
    {
        std::vector<WPARAM> notices;
        for (const RecordingWindow::Entry& e : mainWindow.log)
            notices.push_back(e.wParam);
        return notices;
    }
};

TEST_F(SLoggingUiTest, DiskChecksAtADueFix)
{
    // The question text the confirm box must show in the case that opens it.
    const std::string full = g_MsgTable.Get(MSG_LOG, 5450);
    struct Case {
        const char* name;
        std::optional<uint64_t> freeBytes;  // none: the log folder is missing
        int result;
        bool loggingOn;
        int status;
        bool logOpen;
        bool box;
    };
    const Case cases[] = {
        {"below the minimum", 51'199, 1242, false, FLR_BLOCKED, false, true},
        {"no log folder", std::nullopt, 1243, false, 1243, false, false},
        {"below the warning size", 400'000, 1241, true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ten million free bytes while the log opens, so the first step opens it normally.
        plat::SetFreeSpaceSource([](const std::string&) { return std::optional<uint64_t>(10'000'000); });
        StartOver();
        g_Logging.SetLoggingOn(true);
        g_Logging.SetError(0);
        doc.SetDataFolder("C:\\Corvane\\Data\\");
        ASSERT_EQ(Step(0.0), FLR_POSITION_STEP);
        ASSERT_TRUE(g_Logging.m_LogOut.IsOpen());
        // Pumps the new log's notice, and clearing the list afterwards keeps it out of the checks
        // below.
        plat::testing::Pump();  // the posted notice of the new log
        mainWindow.log.clear();
        // With a free-byte count given, the disk answers that count. With none given, there is no
        // free-space source and the data folder does not exist.
        if (c.freeBytes) {
            const uint64_t bytes = *c.freeBytes;
            plat::SetFreeSpaceSource([bytes](const std::string&) { return std::optional<uint64_t>(bytes); });
        } else {
            plat::SetFreeSpaceSource(nullptr);
            doc.SetDataFolder("C:\\Corvane\\Missing\\");
        }
        std::string asked;
        if (c.box)
            later.Post([&] {
                if (DConfirm::Open() && g_Menus.m_pConfirm) {
                    asked = DConfirm::Open()->GetDlgItem(DConfirm::kQuestion)->GetWindowText();
                    g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_RIGHT));
                } else {
                    DConfirm::Open()->Close();
                }
                // The box's wait counts on the tick, which stands still until moved.
                tick.Advance(100);
            });
        // Advancing the tick by kDiskCheckMs makes the disk check due at the next fix.
        tick.Advance(SLogging::kDiskCheckMs);
        // Below the logging speed, so that a short disk shows in the result.
        EXPECT_EQ(Step(1.0, 10.0), c.result);
        // Only the last case leaves logging on and the log open. Below 51,200 bytes, logging stops
        // with FLR_BLOCKED. Without a folder, the result itself becomes the status.
        EXPECT_EQ(g_Logging.IsLoggingOn(), c.loggingOn);
        EXPECT_EQ(g_Logging.GetError(), c.status);
        EXPECT_EQ(g_Logging.m_LogOut.IsOpen(), c.logOpen);
        EXPECT_EQ(asked, c.box ? full : "");
        // A closed log leaves a single notice with wParam 2. A log that stays open leaves none.
        EXPECT_EQ(LogNotices(), c.logOpen ? std::vector<WPARAM>{} : std::vector<WPARAM>{2});
        if (c.logOpen) {
            // (400000 - 51200) bytes at 57.5 bytes a record, one record a second.
            EXPECT_EQ(g_Logging.GetMinutesLeft(), 101);
            EXPECT_EQ(Step(2.0), FLR_POSITION_STEP) << "logging goes on";
        } else {
            EXPECT_EQ(g_Logging.GetLogName(), "<No Log>");
        }
    }
    // Puts the free-space source and the data folder back for the tests that follow.
    plat::SetFreeSpaceSource(nullptr);
    doc.SetDataFolder("C:\\Corvane\\Data\\");
}

TEST_F(SLoggingUiTest, WithoutGpsTimeLoggingStaysOnAndTheNextDueFixOpensTheLog)
{
    fixGps->SetFixValid(false);
    // Without GPS time no log is opened, yet logging stays on and no file is made.
    EXPECT_EQ(Step(0.0), GPSFIX_NO_DATA);
    EXPECT_TRUE(g_Logging.IsLoggingOn());
    EXPECT_FALSE(g_Logging.m_LogOut.IsOpen());
    EXPECT_EQ(g_Logging.GetLogName(), "<No GPS Time>");
    EXPECT_FALSE(std::filesystem::exists(Native(kLog)));
    fixGps->SetFixValid(true);
    // The first due fix with a valid fix opens the log under its time-based name.
    EXPECT_EQ(Step(0.2), FLR_POSITION_STEP);
    EXPECT_TRUE(g_Logging.m_LogOut.IsOpen());
    EXPECT_EQ(g_Logging.GetLogName(), "03050607");
}

TEST_F(SLoggingUiTest, ClosingWithoutALogGives4301AndNoLog)
{
    theApp.g_pGps = nullptr;
    // Without a GPS device, opening answers FLR_NO_GPS_TIME and the name shows "<No GPS Time>".
    EXPECT_EQ(g_Logging.OpenNewLog(), FLR_NO_GPS_TIME);
    EXPECT_EQ(g_Logging.GetLogName(), "<No GPS Time>");
    // Closing with no log open answers LFR_NOT_OPEN, resets the name to "<No Log>" and sends no
    // notice.
    EXPECT_EQ(g_Logging.CloseLog(), LFR_NOT_OPEN);
    EXPECT_EQ(g_Logging.GetLogName(), "<No Log>");
    EXPECT_EQ(LogNotices(), std::vector<WPARAM>{}) << "nothing was closed";
    theApp.g_pGps = fixGps.get();
    ASSERT_EQ(g_Logging.OpenNewLog(), 0);
    EXPECT_EQ(g_Logging.CloseLog(), 0);
    EXPECT_EQ(LogNotices(), std::vector<WPARAM>{2}) << "sent: handled before CloseLog returned";
}

// The tracking settings of a loopback service, put back afterwards.
class LoopbackTracking {
public:
    // Saves the tracking settings, drops any telemetry manager, and points the settings at the
    // loopback server's port.
    explicit LoopbackTracking(const peers::TrackingServerPeer& server)
        : m_status(g_HqSettings.HQStatus.load()), m_connection(g_HqSettings.HQConnection.load()),
          m_address(g_HqSettings.m_serverAddress), m_port(g_HqSettings.m_serverPort)
    {
        DeleteTelemetryManager();
        g_HqSettings.HQStatus = 1;
        g_HqSettings.HQConnection = HQ_CONNECTION_CEL;
        g_HqSettings.m_serverAddress = "127.0.0.1";
        g_HqSettings.m_serverPort = server.PortText();
    }
    ~LoopbackTracking()
    {
        // The manager is dropped and the view's channel flag cleared before the saved settings
        // return, so the next channel is built afresh.
        DeleteTelemetryManager();
        if (g_pView)
            g_pView->m_tcpChannelCreated = false;
        g_HqSettings.HQStatus = m_status;
        g_HqSettings.HQConnection = m_connection;
        g_HqSettings.m_serverAddress = m_address;
        g_HqSettings.m_serverPort = m_port;
    }
    // Copying is deleted, since each copy's destructor would restore the settings again.
    LoopbackTracking(const LoopbackTracking&) = delete;
    LoopbackTracking& operator=(const LoopbackTracking&) = delete;

private:
    int m_status;
    int m_connection;
    std::string m_address;
    std::string m_port;
};

TEST_F(SLoggingUiTest, ANewLogSendsTheJobReportsOnceToTheTrackingServer)
{
    peers::TrackingServerPeer server;
    LoopbackTracking tracking(server);
    // Both job message rates in the HQ settings file are set to OFF before the channel is created.
    TempDrive::Write(drive.OnC("Corvane/Data/OrnwellHQ.ini"), "[HQ Data]\r\nJobMsgRate=OFF\r\nIPJobMsgRate=OFF\r\n");
    doc.CreateTelemetryChannel(nullptr);
    // Waits, with a limit of 10000, until the telemetry channel reports that it is connected.
    ASSERT_TRUE(plat::testing::RunUntil([] { return GetTelemetryManager()->IsChannelConnected(); }, 10000));
    // Addresses read before: the new log reads them again for its report.
    mapView->SetLocalAddressTexts("192.0.2.7", "unit");

    // The first due fix opens the log and sends the job report.
    ASSERT_EQ(Step(0.0), FLR_POSITION_STEP);
    EXPECT_TRUE(doc.m_jobReportSent);
    // 113 bytes for the job report, plus 129 more only when the IP job report was sent too.
    const size_t owed = 113 + (doc.m_ipJobReportSent ? 129 : 0);
    ASSERT_TRUE(server.WaitForBytes(owed));
    std::vector<uint8_t> received = server.Received();
    ASSERT_EQ(received.size(), owed);
    // Byte 38 of each report holds the value the test checks the report by: 0x13 here, 0x33 for
    // the IP report and 0x23 for the position report.
    EXPECT_EQ(received[38], 0x13) << "the job report";
    if (doc.m_ipJobReportSent)
        EXPECT_EQ(received[113 + 38], 0x33) << "the IP job report";
    // Further fixes owe nothing: the next report to arrive is the spray change's.
    Step(1.0);
    // These fixes add nothing to what the server receives.
    Step(2.0);
    doc.SetSprayState(true);
    // Switching the spray on adds 70 bytes, and switching it off adds another 70.
    ASSERT_TRUE(server.WaitForBytes(owed + 70));
    received = server.Received();
    EXPECT_EQ(received.size(), owed + 70);
    EXPECT_EQ(received[owed + 38], 0x23) << "the aerial position report";
    doc.SetSprayState(false);
    ASSERT_TRUE(server.WaitForBytes(owed + 140));
}

// The file's bytes after the header are whole frames end to end; their types.
std::optional<std::vector<int>> WholeFrames(const std::string& bytes)
{
    // The header runs up to the first NUL byte. A file with none gives no result.
    const size_t start = bytes.find('\0');
    if (start == std::string::npos)
        return std::nullopt;
    std::vector<int> types;
    // An empty tail after the header gives an empty list.
    for (size_t at = start + 1; at < bytes.size();) {
        const auto* frame = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        // Each frame needs at least 5 bytes left, the sync byte first, a length of at least 5 that
        // stays inside the file, and IsGoodFrame's approval. One bad frame fails the whole file.
        if (bytes.size() - at < 5 || frame[0] != FlightLogRecord::kSync || frame[1] < 5 ||
            at + frame[1] > bytes.size() || !FlightLogRecord::IsGoodFrame(frame))
            return std::nullopt;
        types.push_back(frame[2]);
        // The second byte is the frame's whole length, so it steps straight to the next frame.
        at += frame[1];
    }
    return types;
}

TEST_F(SLoggingTest, FlowRecordsOnTheTimerThreadInterleaveWithThePerFixStepAsWholeFrames)
{
    ASSERT_EQ(g_Logging.OpenNewLog(), 0);
    // 400 rounds of six records each on the other thread.
    constexpr int kRounds = 400;
    std::atomic<bool> done{false};
    // A second thread writes flow records and positions while this thread runs the per-fix step
    // against the same log.
    std::thread timer([&] {
        for (int i = 1; i <= kRounds; ++i) {
            g_Logging.LogTargetRate(i, true);
            g_Logging.LogDualTargetRates(i + 0.5, i + 0.25, true, false);
            g_Logging.LogActualFlow(i);
            SSprayBoom boom;
            // A one-segment boom from −i/100 to i/100, which is −4 to 4 in the last round.
            boom.SetSegmentCount(1);
            *boom.GetSegment(0) = SSprayBoomSegment(-i / 100.0, i / 100.0, true);
            g_Logging.LogBoomExtent(boom);
            g_Logging.LogGateState(i);
            // Older than the per-fix step's fixes: each of those stays due.
            g_Logging.LogPosition(FixAt(-1000.0 - i), 0.5, 1.0, true);
        }
        done = true;
    });
    // Steps at least 20 fixes and keeps stepping for as long as the writer thread runs.
    for (int k = 0; !done || k < 20; ++k)
        Step(k);
    timer.join();
    g_Logging.m_LogOut.FlushFile();
    const std::string bytes = TempDrive::Read(Native(kLog));
    // Any frame broken up by the other thread's writes makes WholeFrames fail.
    const std::optional<std::vector<int>> types = WholeFrames(bytes);
    ASSERT_TRUE(types.has_value()) << "a torn or mixed frame";

    // What each operation remembers is the value of the last record of its kind.
    std::optional<float> rate1, rate2, boomRight;
    // Walks the frames in file order, so each variable ends with the last record of its kind.
    for (const std::string& f : Frames()) {
        const auto* data = reinterpret_cast<const uint8_t*>(f.data() + 4);
        // Frames of 4 bytes or fewer have no payload to read.
        const size_t length = f.size() > 4 ? f.size() - 4 : 0;  // after the 4-byte head
        // Only what the frame holds is read: a gate-state frame is shorter than two rates.
        float a = 0.0f, b = 0.0f;
        if (length >= 4)
            std::memcpy(&a, data, 4);
        if (length >= 8)
            std::memcpy(&b, data + 4, 4);
        switch (static_cast<uint8_t>(f[2])) {
        case FLRT_TARGET_RATE:
            rate1 = a;
            break;
        case FLRT_DUAL_TARGET_RATES:
            rate1 = a;
            rate2 = b;
            break;
        case FLRT_BOOM_EXTENT: {
            int16_t right = 0;
            ASSERT_GE(length, 5u) << "a boom-extent frame";
            // The boom's right edge is a 16-bit value in hundredths at payload bytes 3 to 4. A
            // right edge of 4 is stored as 400.
            std::memcpy(&right, data + 3, 2);
            boomRight = right / 100.0f;
            break;
        }
        default:
            break;
        }
    }
    ASSERT_TRUE(rate1 && rate2 && boomRight);
    // The remembered rates must equal the values of the last such records in the file.
    EXPECT_EQ(*rate1, static_cast<float>(g_Logging.m_lastTargetRate1.load()));
    EXPECT_EQ(*rate2, static_cast<float>(g_Logging.m_lastTargetRate2.load()));
    double left = 0.0, right = 0.0;
    // The right edge is compared within 0.006, which covers storing it in hundredths.
    g_Logging.GetLastBoom().GetActiveExtent(left, right);
    EXPECT_NEAR(*boomRight, right, 0.006);
}

}  // namespace
