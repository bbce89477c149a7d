// The data fields: every kind's text from a fixture of live values in the three unit systems,
// the placeholders of missing sources, the flow controller's single, dual and gate forms, the
// swath number's capture and multi-field forms, and the storing of the texts under the field
// semaphore, with the draw thread stopped and with both threads formatting at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/SWeather.h"
#include "flow/CFlowControl.h"
#include "guidance/CJob.h"
#include "platform/kernel/CSemaphore.h"
#include "platform/kernel/Format.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/guidance/SwathingFixture.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/InjectedTick.h"
#include "view/CInfoView.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"
#include "view/DataFieldKind.h"

namespace {

// Joined after the heading, wind and temperature numbers in the expected texts, so those strings
// are built at run time instead of being literals.
constexpr const char* kDeg = "\xC2\xB0";

// A weather probe whose wind the test declares valid.
class TestWeather : public SWeather {
public:
    // Stores 1 or 0 in the probe's wind flag; the out-of-range test sets it to false to get the
    // wind placeholder.
    void SetWindValid(bool valid) { m_windValid = valid ? 1 : 0; }
};

// Every unit setting to one system.
void UseUnits(int system)
{
    // Each unit category is set, not only the overall system, so a category left at an earlier
    // test's value cannot leak into a column.
    g_Units.UnitSystem = system;
    g_Units.Distance = system;
    g_Units.Speed = system;
    g_Units.Volume = system;
    g_Units.Area = system;
    g_Units.Altitude = system;
    g_Units.XTrack = system;
    g_Units.Temperature = system;
}

// The flow controller's values the fields read, put back after each test.
struct SavedFlow {
    // These initialisers read the globals when the fixture object is built, which is before SetUp
    // changes them, so the destructor puts back the values from before the test.
    int type = g_FlowControl.CtrlType;
    int mode = g_FlowControl.CtrlMode;
    int kind = g_FlowControl.m_ctrlKind;
    double target = g_FlowControl.TargetRate;
    ~SavedFlow()
    {
        g_FlowControl.CtrlType = type;
        g_FlowControl.CtrlMode = mode;
        g_FlowControl.m_ctrlKind = kind;
        g_FlowControl.TargetRate = target;
        // The live readings are not saved; they go to zero, which is what the tests that set them
        // expect to find when they start.
        g_FlowControl.m_actualFlow = 0.0;
        g_FlowControl.m_actualRate = 0.0;
        g_FlowControl.m_dualActualFlow = 0.0;
        g_FlowControl.m_dualActualRate = 0.0;
        g_FlowControl.m_desiredRate = 0.0;
        g_FlowControl.m_statusValue = 0;
        g_FlowControl.m_dualStatusValue = 0;
        g_FlowControl.m_detecting = false;
    }
};

// The swathing world with live values for every field: a pattern flown due north, the aircraft
// on its way, a liquid flow controller, a weather probe, a job, a log and modem counts.
class DataFields : public SwathingFixture {
protected:
    // Declared before the weather probe and destroyed after TearDown, so the flow controller is
    // restored last.
    SavedFlow savedFlow;
    TestWeather weather;

    void SetUp() override
    {
        SwathingFixture::SetUp();
        // Both app-wide values are kept before SetUp replaces them, and TearDown puts them back.
        m_weather = theApp.m_weatherDevice;
        m_modemTotal = theApp.m_modemByteTotal;
        // A back-to-back line captured due north gives the swath heading field its "000.0 / 180.0"
        // form in the tables below.
        CaptureLine(PT_BACK_TO_BACK);
        g_Lightbar.SetPatternState(LBPS_IDLE);
        // The values the fields read; the GPS device's differential age reads 0 without one.
        theApp.g_pGps = nullptr;
        // A cross-track of -3 m reads "L" with 3 m metric or 10 ft (9.84 ft rounded) in US and
        // nautical units.
        view.m_crossTrack = -3.0;
        // 10.2 m/s expects 23 MPH (22.8), 20 Kts (19.8) and 37 KPH (36.7).
        view.m_groundSpeed = 10.2f;
        view.m_course = 0.4f;
        view.DIST2AB = 25.0;
        view.DIST2A = 1610.0;
        view.DIST2B = -1.0;
        view.DIST2SPRAY = 500.0;
        doc.m_fieldArea = 12.5;
        doc.m_totalAreaSprayed = 40.0;
        // An edge 150 m ahead, reached in 2.54 s, gives "Edge 492.1 ft" and "Edge   2.5 sec".
        doc.SetEdgeAheadForTest(150.0, 2.54);
        doc.m_quantityApplied = 100.0;
        doc.m_dualQuantityApplied = 40.0;
        doc.m_sprayVolume = 1000.0;
        doc.m_dualSprayVolume = 500.0;
        doc.m_swathQuantity = 10.0;
        doc.m_dualSwathQuantity = 4.0;
        doc.m_gpsTimeKnown = true;
        doc.m_polygonFlag = true;
        doc.m_polygonId = 7;
        doc.m_currentJob = 12;
        // 3725 s is 1 h 2 min 5 s, hence "Spray 01:02:05".
        doc.m_sprayTime = 3725.0f;
        doc.m_hdop = 1.2;
        doc.m_satellitesShown = 9;
        doc.m_currentRoute = 2;
        doc.m_currentWpt = 3;
        // 1500 bytes in the current count read " 1.5 KB"; the 2500000 total reads "2.50 MB".
        doc.AddModemBytes(1500.0);
        theApp.m_modemByteTotal = 2500000;
        // Three boundary points give "Bnd Pts 3"; they lie close together, and the polygon area
        // expects 0.0.
        for (int i = 0; i < 3; ++i)
            doc.GetJob()->AddBoundaryPoint(kLat + i * 0.001, kLon + (i == 1 ? 0.001 : 0.0));
        // A constant-rate liquid controller with spray off: the quantity fields show volumes and
        // the flow rate field falls back to the field area.
        g_FlowControl.CtrlType = FCT_CONSTANT_RATE;
        g_FlowControl.CtrlMode = FCM_LIQUID;
        g_FlowControl.m_ctrlKind = FCK_RIVULON;
        g_FlowControl.m_desiredRate = 50.0;
        g_FlowControl.m_statusValue = 123;
        // Wind 10 m/s expects 22 MPH, 19 Kts and 36 KPH; 25 degrees C reads 077 F; 101.3 kPa reads
        // 30 in Hg.
        weather.SetWindValid(true);
        weather.SetWindDirection(200.0f);
        weather.SetWindSpeed(10.0f);
        weather.SetTemperature(25.0f);
        weather.SetPressure(101.3f);
        weather.SetHumidity(45.0f);
        theApp.m_weatherDevice = &weather;
    }
    // Puts back the saved device and modem total, and clears the boundary points before the base
    // fixture tears down.
    void TearDown() override
    {
        theApp.m_weatherDevice = m_weather;
        theApp.m_modemByteTotal = m_modemTotal;
        doc.GetJob()->ClearBoundaryPoints();
        g_Lightbar.SetPatternState(LBPS_IDLE);
        // US units are left in force for whatever runs next, whatever column a test ended on.
        UseUnits(UNITS_US);
        SwathingFixture::TearDown();
    }

private:
    SWeather* m_weather = nullptr;
    int m_modemTotal = 0;
};

// Each row gives a kind's text in US, nautical and metric units from the SetUp values; a kind with
// the same text in all three does not depend on the unit setting for these inputs.
TEST_F(DataFields, EveryKindShowsItsValueInEachUnitSystem)
{
    const std::string d = kDeg;
    const struct {
        int kind;
        std::string us, nautical, metric;
    } cases[] = {
        {DFK_XTRACK, "XTrk  L  10", "XTrk  L  10", "XTrk  L   3"},
        {DFK_SWNUM, "R001", "R001", "R001"},
        {DFK_SWWIDTH, "  65.6 f", "  20.0 m", "  20.0 m"},
        {DFK_SPEED, " 23 MPH", " 20 Kts", " 37 KPH"},
        {DFK_PATDIR, "RBK-BK", "RBK-BK", "RBK-BK"},
        {DFK_HDG, "Hdg 001", "Hdg 001", "Hdg 001"},
        {DFK_FLDAREA, "30.9 A", "12.5 H", "12.5 H"},
        {DFK_ACRES, "98.8 A", "40.0 H", "40.0 H"},
        {DFK_EDGEDIST, "Edge 492.1 ft", "Edge 492.1 ft", "Edge 150.0 m"},
        {DFK_EDGETIME, "Edge   2.5 sec", "Edge   2.5 sec", "Edge   2.5 sec"},
        {DFK_DIST2AB, "To AB  82.0 ft", "To AB  82.0 ft", "To AB  25.0 m"},
        {DFK_DIST2A, "To A   1.0 mi", "To A 5282 ft", "To A   1.6 km"},
        {DFK_DIST2B, "To B ---- ", "To B ---- ", "To B ---- "},
        {DFK_DIST2SPRAY, "To Sp.On 1640 ft", "To Sp.On 1640 ft", "To Sp.On 500.0 m"},
        {DFK_VOLSPRAYED, "      26 Gal", "     100 L", "     100 L"},
        {DFK_VOLLEFT, "     264 Gal", "    1000 L", "    1000 L"},
        {DFK_AMT_SWTH, "2.6 Gal", "10.0 L", "10.0 L"},
        {DFK_AMT_MIN, "NA", "NA", "NA"},  // the spray is off
        {DFK_FLOWRATE, "30.89 A", "12.50 H", "12.50 H"},  // spray off: the field area
        {DFK_DESIREDFLOW, "5.35 Gal/Ac", "5.35 Gal/Ac", "50.00 L/Ha"},
        {DFK_CTRL_SENSOR, "Flow Sensor 123", "Flow Sensor 123", "Flow Sensor 123"},
        {DFK_TIME, "--/--/-- --:--:--", "--/--/-- --:--:--", "--/--/-- --:--:--"},  // no GPS device
        {DFK_ELEV, "Elev NA", "Elev NA", "Elev NA"},
        {DFK_LASER_ALTIMETER, "Laser NA", "Laser NA", "Laser NA"},
        {DFK_POLYENTRY, "Bnd Pts 3", "Bnd Pts 3", "Bnd Pts 3"},
        {DFK_POLYAREA, "Poly 0.0 A", "Poly 0.0 A", "Poly 0.0 H"},
        {DFK_INPOLY, "In Poly", "In Poly", "In Poly"},
        {DFK_POLYID, "Poly 7", "Poly 7", "Poly 7"},
        {DFK_JOBID, "Job 12", "Job 12", "Job 12"},
        {DFK_SPRAYTIME, "Spray 01:02:05", "Spray 01:02:05", "Spray 01:02:05"},
        {DFK_SWTHHDG, "000.0" + d + " / 180.0" + d, "000.0" + d + " / 180.0" + d, "000.0" + d + " / 180.0" + d},
        {DFK_LOGTIMELEFT, "Log Left 00:00", "Log Left 00:00", "Log Left 00:00"},
        {DFK_LOGNAME, "Log <No Log>", "Log <No Log>", "Log <No Log>"},
        {DFK_WIND, "Wind 200" + d + "  22 MPH", "Wind 200" + d + "  19 Kts", "Wind 200" + d + "  36 KPH"},
        {DFK_TEMP, "Temp 077" + d + "F", "Temp 077" + d + "F", "Temp 025" + d + "C"},
        {DFK_BARPRESS, "Baro 30 In Hg", "Baro 30 In Hg", "Baro 101 Kpsc"},
        {DFK_HUMIDITY, "RH 45%", "RH 45%", "RH 45%"},
        {DFK_DOP_DF, "DOP/DF 1.2/0.0", "DOP/DF 1.2/0.0", "DOP/DF 1.2/0.0"},
        {DFK_SV_DF, "SV/DF 9/0.0", "SV/DF 9/0.0", "SV/DF 9/0.0"},
        {DFK_SWATH_DF, "SW/DF 1/0.0", "SW/DF 1/0.0", "SW/DF 1/0.0"},
        {DFK_ARRIVALTIME, "ETA --:--:--", "ETA --:--:--", "ETA --:--:--"},  // no target
        {DFK_RT_WPT, "Rt/Wpt 2/3", "Rt/Wpt 2/3", "Rt/Wpt 2/3"},
        {DFK_RADIUSCL, "---- ", "---- ", "---- "},
        {DFK_DISTMARKWPT, "Dist ---- ", "Dist ---- ", "Dist ---- "},
        {DFK_BEARING, "----", "----", "----"},
        {DFK_ALT, "Alt  1312", "Alt  1312", "Alt 400.0"},
        {DFK_CURRMODEM, " 1.5 KB", " 1.5 KB", " 1.5 KB"},
        {DFK_TOTMODEM, "2.50 MB", "2.50 MB", "2.50 MB"},
        {DFK_BLANK, "", "", ""},
        {DFK_NULL, "", "", ""},
    };
    // Together with the order check below, each kind from zero up to the count has exactly one
    // row.
    static_assert(sizeof(cases) / sizeof(cases[0]) == kDataFieldKindCount, "a row for every kind");
    int row = 0;
    for (const auto& c : cases) {
        // ASSERT stops at the first misplaced row, so the kind-name messages after it cannot point
        // at the wrong kind.
        ASSERT_EQ(c.kind, row++) << "the rows go in kind order";
        UseUnits(UNITS_US);
        // The units change before each call, so each column is formatted on its own, with nothing
        // kept from the column before.
        EXPECT_EQ(view.DataFieldText(c.kind), c.us) << DataFieldKindNames[c.kind];
        UseUnits(UNITS_NAUTICAL);
        EXPECT_EQ(view.DataFieldText(c.kind), c.nautical) << DataFieldKindNames[c.kind];
        UseUnits(UNITS_METRIC);
        EXPECT_EQ(view.DataFieldText(c.kind), c.metric) << DataFieldKindNames[c.kind];
    }
    // Both -1 and 50 lie outside the kinds and give an empty text, not a placeholder.
    EXPECT_EQ(view.DataFieldText(-1), "");
    EXPECT_EQ(view.DataFieldText(50), "");
}

// Each case changes one input and then checks one kind; the changes are not undone, so later cases
// run on top of earlier ones.
TEST_F(DataFields, EdgeValuesOfHeadingSpeedEdgeTimeSwathHeadingAndIds)
{
    const std::string d = kDeg;
    struct Case {
        const char* what;
        std::function<void()> set;
        int kind;
        std::string text;
    };
    // The heading expects 001 for 0.4 and 359 for 359.9. Edge time keeps one decimal at 2.54 s and
    // whole seconds at 3.4 s, and a zero or negative edge shows dashes.
    const Case cases[] = {
        {"heading 0.4", [&] { view.m_course = 0.4f; }, DFK_HDG, "Hdg 001"},
        {"heading 359.9", [&] { view.m_course = 359.9f; }, DFK_HDG, "Hdg 359"},
        {"10.2 m/s", [&] { view.m_groundSpeed = 10.2f; }, DFK_SPEED, " 23 MPH"},
        {"edge in 2.54 s", [&] { doc.SetEdgeAheadForTest(150.0, 2.54); }, DFK_EDGETIME, "Edge   2.5 sec"},
        {"edge in 3.4 s", [&] { doc.SetEdgeAheadForTest(150.0, 3.4); }, DFK_EDGETIME, "Edge    3 sec"},
        {"edge now", [&] { doc.SetEdgeAheadForTest(0.0, 0.0); }, DFK_EDGETIME, "Edge ---- sec"},
        {"no edge", [&] { doc.SetEdgeAheadForTest(-1.0, -1.0); }, DFK_EDGETIME, "Edge ---- sec"},
        {"no edge distance", [&] { doc.SetEdgeAheadForTest(-1.0, -1.0); }, DFK_EDGEDIST, "Edge ---- "},
        {"swath heading 200",
         [&] {
             // The swath heading case needs a GPS device to press A and B; the second point lies
             // 500 m away at 200 degrees, so the field reads 200.0 and the reverse, 020.0.
             theApp.g_pGps = gps.get();
             g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
             g_Swathing.ResetPattern();
             PressAB(At(0.0, 0.0));
             PressAB(At(500.0 * std::cos(200.0 * M_PI / 180.0), 500.0 * std::sin(200.0 * M_PI / 180.0)));
         },
         DFK_SWTHHDG, "200.0" + d + " / 020.0" + d},
        {"job 1000", [&] { doc.m_currentJob = 1000; }, DFK_JOBID, "No Job"},
        {"no job", [&] { doc.m_currentJob = -1; }, DFK_JOBID, "No Job"},
        {"job 0", [&] { doc.m_currentJob = 0; }, DFK_JOBID, "Job 0"},
        {"the buffer polygon", [&] { doc.m_polygonId = 2147483637; }, DFK_POLYID, "Poly Buffer"},
        {"no polygon", [&] { doc.m_polygonId = -1; }, DFK_POLYID, "No Poly"},
        {"outside", [&] { doc.m_polygonFlag = false; }, DFK_INPOLY, "Out Poly"},
    };
    // Every case is checked in US units; only the distance-based texts would differ in other
    // systems.
    UseUnits(UNITS_US);
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(view.DataFieldText(c.kind), c.text) << c.what;
    }
}

// Each kind whose source is missing shows its own placeholder.
TEST_F(DataFields, MissingSourcesShowTheirPlaceholders)
{
    // Metric units make the wind placeholder read "---" with no unit and the altitude fall under
    // metric rules.
    UseUnits(UNITS_METRIC);
    const std::string d = kDeg;
    // No controller data, the type OFF, no weather probe, no GPS time, no target, no pattern.
    g_FlowControl.m_ctrlKind = FCK_NODATA;
    theApp.m_weatherDevice = nullptr;
    // The GPS time counts as known while no GPS device is set, so the time field takes the dashed
    // form rather than the computer clock.
    doc.m_gpsTimeKnown = true;
    view.DIST2AB = -1.0;
    // With the pattern reset, the swath heading expects the same "000.0 / 180.0" text as with the
    // captured line.
    g_Swathing.ResetPattern();
    const struct {
        int kind;
        std::string text;
    } noData[] = {
        {DFK_AMT_MIN, "NA"},
        {DFK_FLOWRATE, "NA"},
        {DFK_DIST2AB, "To AB ---- "},
        {DFK_TIME, "--/--/-- --:--:--"},
        {DFK_LASER_ALTIMETER, "Laser NA"},
        {DFK_WIND, "Wind ---" + d + " ---"},
        {DFK_TEMP, "Temp ----"},
        {DFK_BARPRESS, "Baro ----"},
        {DFK_HUMIDITY, "RH ----%"},
        {DFK_ARRIVALTIME, "ETA --:--:--"},
        {DFK_RADIUSCL, "---- "},
        {DFK_DISTMARKWPT, "Dist ---- "},
        {DFK_BEARING, "----"},
        {DFK_SWTHHDG, "000.0" + d + " / 180.0" + d},
    };
    // Each row has its own placeholder, so a wrong one is reported under the kind's name.
    for (const auto& c : noData)
        EXPECT_EQ(view.DataFieldText(c.kind), c.text) << DataFieldKindNames[c.kind];

    // A detection probe on its way counts as no data too.
    g_FlowControl.m_ctrlKind = FCK_RIVULON;
    // The controller kind is valid again here, so only the detecting flag turns the flow rate into
    // "NA".
    g_FlowControl.m_detecting = true;
    EXPECT_EQ(view.DataFieldText(DFK_FLOWRATE), "NA");
    g_FlowControl.m_detecting = false;

    // With the control type OFF the quantities show only the not-available text.
    g_FlowControl.CtrlType = FCT_OFF;
    // With the type OFF, the volumes, swath amount and desired flow all read "NA", however much
    // liquid the document holds.
    for (int kind : {DFK_VOLSPRAYED, DFK_VOLLEFT, DFK_AMT_SWTH, DFK_DESIREDFLOW})
        EXPECT_EQ(view.DataFieldText(kind), "NA") << DataFieldKindNames[kind];

    // The weather outside its valid ranges, a negative sensor reading, no route.
    theApp.m_weatherDevice = &weather;
    // The probe is back, but every reading is outside its accepted range, so each weather field
    // keeps the same placeholder it shows with no probe.
    weather.SetWindValid(false);
    weather.SetTemperature(-100.0f);
    weather.SetPressure(0.0f);
    weather.SetHumidity(0.0f);
    // A negative sensor value gives "Sensor: N/A", and route 0 gives "Rt/Wpt --/--".
    g_FlowControl.m_statusValue = -4;
    doc.m_currentRoute = 0;
    const struct {
        int kind;
        std::string text;
    } outOfRange[] = {
        {DFK_WIND, "Wind ---" + d + " ---"},
        {DFK_TEMP, "Temp ----"},
        {DFK_BARPRESS, "Baro ----"},
        {DFK_HUMIDITY, "RH ----%"},
        {DFK_CTRL_SENSOR, "Sensor: N/A"},
        {DFK_RT_WPT, "Rt/Wpt --/--"},
    };
    for (const auto& c : outOfRange)
        EXPECT_EQ(view.DataFieldText(c.kind), c.text) << DataFieldKindNames[c.kind];

    // Without a document there is nothing to show.
    g_pDoc = nullptr;
    // With no document every kind, even those that read only the view or the probe, gives an empty
    // text.
    for (int kind = 0; kind < kDataFieldKindCount; ++kind)
        EXPECT_EQ(view.DataFieldText(kind), "") << DataFieldKindNames[kind];
}

TEST_F(DataFields, TheTimeFieldShowsTheComputerClockUntilTheGpsTimeIsKnown)
{
    // With the GPS time unknown, the field shows the computer's clock, so only the shape of the
    // text is checked.
    doc.m_gpsTimeKnown = false;
    const std::regex clock(R"(\d\d/\d\d/\d\d \d\d:\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(view.DataFieldText(DFK_TIME), clock)) << view.DataFieldText(DFK_TIME);
    // With the GPS time the date takes '/' as its separator.
    doc.m_gpsTimeKnown = true;
    // Setting the GPS device switches the source, and the regex pins the '/' separators of the
    // date.
    theApp.g_pGps = gps.get();
    EXPECT_TRUE(std::regex_match(view.DataFieldText(DFK_TIME), clock)) << view.DataFieldText(DFK_TIME);
}

TEST_F(DataFields, TargetNavigationShowsArrivalRadiusDistanceAndBearing)
{
    const std::string d = kDeg;
    // Single-target navigation 2000 m away at bearing 45 feeds all four target fields.
    doc.SetNavMode(NAV_SINGLE_TARGET);
    doc.SetTargetDistanceForTest(2000.0, 45.0);
    const struct {
        int units;
        int kind;
        std::string text;
    } cases[] = {
        {UNITS_US, DFK_ARRIVALTIME, "ETA 00:03:16"},  // 2000 m at 10.2 m/s
        {UNITS_US, DFK_RADIUSCL, "1320. ft"},         // 402.3 m: 1320.0 ft cut to five
        {UNITS_METRIC, DFK_RADIUSCL, "402.3 m"},
        {UNITS_US, DFK_DISTMARKWPT, "Dist 1.2 mi"},
        {UNITS_NAUTICAL, DFK_DISTMARKWPT, "Dist 2.0 km"},
        {UNITS_METRIC, DFK_DISTMARKWPT, "Dist 2.0 km"},
        {UNITS_US, DFK_BEARING, "Brg 045" + d},
    };
    // 2000 m at 10.2 m/s takes 196 s, which reads 00:03:16; 2000 m is 1.24 mi in US units, and
    // nautical units show km here.
    for (const auto& c : cases) {
        UseUnits(c.units);
        EXPECT_EQ(view.DataFieldText(c.kind), c.text) << DataFieldKindNames[c.kind] << " " << c.units;
    }
    // A pattern start shows the unit but no value.
    doc.SetNavMode(NAV_PATTERN_START);
    UseUnits(UNITS_METRIC);
    // The pattern start keeps the unit but drops the number, so two spaces sit between "Dist" and
    // "km".
    EXPECT_EQ(view.DataFieldText(DFK_DISTMARKWPT), "Dist  km");
    EXPECT_EQ(view.DataFieldText(DFK_BEARING), "----");
    doc.SetNavMode(NAV_NONE);
}

TEST_F(DataFields, DualChannelControllerShowsBothChannels)
{
    // With a dual kind and spray on, each quantity shows the main channel before the slash and the
    // second after it.
    g_FlowControl.m_ctrlKind = FCK_DUAL_RIVULON;
    g_FlowControl.m_actualFlow = 10.0;
    g_FlowControl.m_dualActualFlow = 5.0;
    g_FlowControl.m_actualRate = 50.0;
    g_FlowControl.m_dualActualRate = 20.0;
    g_FlowControl.TargetRate = 60.0;
    g_FlowControl.m_dualStatusValue = 45;
    // The spray must be on, or the rate fields fall back to the field area as in the
    // single-channel table.
    doc.SetSprayState(true);
    ASSERT_TRUE(doc.IsSprayOn());
    // US volumes expect 26 and 11 Gal for 100 and 40 L; the swath amount expects the sum 10 + 4 =
    // 14.0 L. The desired flow shows the target rate 60 before the desired rate 50.
    const struct {
        int units;
        int kind;
        const char* text;
    } cases[] = {
        {UNITS_METRIC, DFK_VOLSPRAYED, "     100 /       40 L"},
        {UNITS_US, DFK_VOLSPRAYED, "      26 /       11 Gal"},
        {UNITS_METRIC, DFK_VOLLEFT, "    1000 /      500 L"},
        {UNITS_METRIC, DFK_AMT_SWTH, "14.0 L"},
        {UNITS_METRIC, DFK_AMT_MIN, "10.00 / 5.00 LPM"},
        {UNITS_US, DFK_AMT_MIN, "2.64 / 1.32 GPM"},
        {UNITS_METRIC, DFK_FLOWRATE, "50.00 / 20.00 L/Ha"},
        {UNITS_METRIC, DFK_DESIREDFLOW, "60.00 / 50.00 L/Ha"},
        {UNITS_METRIC, DFK_CTRL_SENSOR, "Flow Sensor 123/45"},
    };
    for (const auto& c : cases) {
        UseUnits(c.units);
        EXPECT_EQ(view.DataFieldText(c.kind), c.text) << DataFieldKindNames[c.kind] << " " << c.units;
    }
    doc.SetSprayState(false);
}

TEST_F(DataFields, GateControllerShowsTheGateOpeningInInchesWithoutAMap)
{
    // A dry gate controller reads the desired rate as sixteenths of an inch.
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    g_FlowControl.CtrlMode = FCM_DRY;
    doc.SetSprayState(true);
    ASSERT_TRUE(doc.IsSprayOn());
    // 37 sixteenths split into 2 whole inches and 5/16; a zero remainder drops the fraction, and
    // zero inches with a remainder show only the fraction.
    const struct {
        double sixteenths;
        const char* text;
    } cases[] = {
        {37.0, "2\" 5/16\""},
        {32.0, "2\""},
        {5.0, "5/16\""},
        {0.0, "0\""},
    };
    for (const auto& c : cases) {
        // Only the desired rate changes between rows; the spray stays on throughout.
        g_FlowControl.m_desiredRate = c.sixteenths;
        EXPECT_EQ(view.DataFieldText(DFK_DESIREDFLOW), c.text) << c.sixteenths;
    }
    // Spray off: the gate's field shows the field area, as the flow rate does.
    doc.SetSprayState(false);
    // With spray off the gate field falls back to the field area in hectares, as the flow rate
    // field does.
    UseUnits(UNITS_METRIC);
    EXPECT_EQ(view.DataFieldText(DFK_DESIREDFLOW), "12.50 H");
    // A negative gate reading shows the same "Sensor: N/A" as a flow sensor's does.
    g_FlowControl.m_statusValue = -1;  // the gate's reading may be negative
    EXPECT_EQ(view.DataFieldText(DFK_CTRL_SENSOR), "Sensor: N/A");
    g_FlowControl.m_statusValue = 3;
    EXPECT_EQ(view.DataFieldText(DFK_CTRL_SENSOR), "Gate Sensor 3");
}

TEST_F(DataFields, SwathNumberShowsItsSideTheFlownMarkAndTheCaptureSteps)
{
    // Index 0 reads swath 001, so the number shown is the index plus one, with the right side's R.
    EXPECT_EQ(view.FormatSwathNumber(0, false), "R001");
    EXPECT_EQ(view.FormatSwathNumber(3, false), "R004");
    // A negative index with the second argument true expects the left letter with the magnitude
    // plus one: -2 reads L003.
    EXPECT_EQ(view.FormatSwathNumber(-2, true), "L003");
    // Once swath 0 is sprayed, the flown mark "_" takes the place of its side letter.
    Spray(0);
    EXPECT_EQ(view.FormatSwathNumber(0, false), "_001");
    theApp.g_pGps = gps.get();
    // A pattern to the left, nothing flown: swath 0 takes the left letter.
    CaptureLine(PT_BACK_TO_BACK, PD_LEFT);
    g_Lightbar.SetPatternState(LBPS_IDLE);
    // In a pattern to the left, swath 0 takes L while nothing is flown.
    EXPECT_EQ(view.FormatSwathNumber(0, false), "L001");

    // The capture steps, as the lightbar shows them and as a field does.
    const struct {
        int state;
        const char* lightbar;
        const char* field;
    } steps[] = {
        {LBPS_START, "---A", "Pt A"},
        {LBPS_POINT, "---B", "Pt B"},
    };
    // While points are being captured, the swath number is replaced by the step, in the lightbar's
    // four-character form or the field's longer form.
    for (const auto& s : steps) {
        g_Lightbar.SetPatternState(s.state);
        EXPECT_EQ(view.FormatSwathNumber(5, false), s.lightbar);
        EXPECT_EQ(view.FormatSwathNumber(5, true), s.field);
    }
    // The last point taken: the swath the aircraft lies in, counted from the line being
    // captured, 2.4 widths beside it.
    FlyTo(At(100.0, 2.4 * kWidth));
    // The aircraft fix must be read before the done state can count swaths from the captured line:
    // 2.4 widths beside it gives 003.
    ASSERT_TRUE(view.ReadAircraftFix());
    g_Lightbar.SetPatternState(LBPS_DONE);
    EXPECT_EQ(view.FormatSwathNumber(0, false), "C003");
    EXPECT_EQ(view.FormatSwathNumber(0, true), "Pt C:003");
    // With no pattern left, the done state has no line to count from and shows dashes.
    g_Swathing.SetTypeAndDirection(PT_NONE, PD_RIGHT);
    g_Swathing.ResetPattern();
    g_Lightbar.SetPatternState(LBPS_DONE);
    ASSERT_EQ(g_Swathing.GetCurrentPattern(), nullptr);
    EXPECT_EQ(view.FormatSwathNumber(0, false), "----");
    g_Lightbar.SetPatternState(LBPS_IDLE);

    // The multi-field pattern names its field in the data fields only.
    CaptureLine(PT_MULTI_BACK_TO_BACK);
    g_Lightbar.SetPatternState(LBPS_IDLE);
    // The data field puts the current field, counted from one, before the swath number; the
    // lightbar form leaves it out.
    EXPECT_EQ(view.FormatSwathNumber(0, true), plat::Format("%d : R001", CurrentField.load() + 1));
    EXPECT_EQ(view.FormatSwathNumber(0, false), "R001");
}

TEST_F(DataFields, KindNamesComeFromTheirMessagesAndLookBack)
{
    // The kind names come from lookups, and both the out-of-range and NULL kinds give empty text.
    EXPECT_EQ(CVelmoraView::GetFieldKindText(DFK_XTRACK), "Cross Track");
    EXPECT_EQ(CVelmoraView::GetFieldKindText(DFK_DISTMARKWPT), "Distance to Target");
    EXPECT_EQ(CVelmoraView::GetFieldKindText(DFK_NULL), "");
    EXPECT_EQ(CVelmoraView::GetLightbarFieldText(LFK_SWWIDTH), "Swath Width");
    EXPECT_EQ(CVelmoraView::GetLightbarFieldText(LFK_DISTMRKWPT), "Distance to Target");
    EXPECT_EQ(CVelmoraView::GetLightbarFieldText(LFK_GPS_ALT), "GPS Altitude");
    EXPECT_EQ(CVelmoraView::GetLightbarFieldText(LFK_NULL), "");
    // Every name leads back to its kind; an unknown text to NULL.
    for (int kind = 0; kind < DFK_NULL; ++kind)
        EXPECT_EQ(CVelmoraView::FieldKindFromText(CVelmoraView::GetFieldKindText(kind)), kind);
    // Each lightbar kind's name maps back to its index, so no two lightbar kinds share a name.
    for (int index = 0; index < LFK_NULL; ++index)
        EXPECT_EQ(CVelmoraView::LightbarFieldKindFromText(CVelmoraView::GetLightbarFieldText(index)), index);
    EXPECT_EQ(CVelmoraView::FieldKindFromText("no such field"), DFK_NULL);
    EXPECT_EQ(CVelmoraView::LightbarFieldKindFromText("no such field"), LFK_NULL);
    // The centre windows' kinds are the data fields' quantities under their own stored names.
    for (int index = 0; index < kLightbarFieldKindCount; ++index) {
        // Each lightbar kind shares its stored name with the data kind it shows; only DISTMRKWPT
        // and "GPS ALT" differ, from DISTMARKWPT and ALT.
        const std::string name = LightbarFieldKindNames[index];
        const std::string dataName = DataFieldKindNames[LightbarFieldDataKinds[index]];
        if (name == "DISTMRKWPT" || name == "GPS ALT")
            EXPECT_EQ(dataName, name == "GPS ALT" ? "ALT" : "DISTMARKWPT");
        else
            EXPECT_EQ(dataName, name);
    }
    // Kind 50 and lightbar index -1 lie outside their lists and give empty names.
    EXPECT_EQ(CVelmoraView::GetFieldKindText(50), "");
    EXPECT_EQ(CVelmoraView::GetLightbarFieldText(-1), "");
}

// The status step moves the flow since the previous step off the tank and onto the totals.
TEST_F(DataFields, VolumesFollowTheFlowOfEachStatusStep)
{
    // The tick is injected, so each accumulation sees exactly the milliseconds the test advances.
    InjectedTick tick;
    // At 12 and 6 litres a minute, one simulated minute moves 12 L and 6 L.
    g_FlowControl.m_actualFlow = 12.0;  // litres a minute
    g_FlowControl.m_dualActualFlow = 6.0;
    // Spray off still takes the flow off the tank and onto the applied total, but the swath amount
    // stays at 10. A single-channel kind leaves the second channel's values untouched.
    const struct {
        int kind;
        bool spraying;
        double left, applied, swath, dualLeft, dualApplied, dualSwath;
    } cases[] = {
        {FCK_RIVULON, true, 988.0, 112.0, 22.0, 500.0, 40.0, 4.0},
        {FCK_RIVULON, false, 988.0, 112.0, 10.0, 500.0, 40.0, 4.0},
        {FCK_DUAL_RIVULON, true, 988.0, 112.0, 22.0, 494.0, 46.0, 10.0},
    };
    for (const auto& c : cases) {
        g_FlowControl.m_ctrlKind = c.kind;
        doc.m_sprayVolume = 1000.0;
        doc.m_quantityApplied = 100.0;
        doc.m_swathQuantity = 10.0;
        doc.m_dualSprayVolume = 500.0;
        doc.m_dualQuantityApplied = 40.0;
        doc.m_dualSwathQuantity = 4.0;
        doc.SetSprayState(c.spraying);
        // The first call has no previous tick, so it only records one.
        view.AccumulateVolumes(tick.Get());  // the first step only stamps the tick
        // A simulated minute of 500 ms steps.
        for (int i = 0; i < 120; ++i) {
            // 120 steps of 500 ms make 60 s: 1000 - 12 = 988 left and 100 + 12 = 112 applied.
            tick.Advance(500);
            view.AccumulateVolumes(tick.Get());
        }
        // A paused clock adds nothing.
        tick.Advance(1500);
        // After the 1500 ms gap, the totals still match exactly one minute, so a step this long
        // adds no flow.
        view.AccumulateVolumes(tick.Get());
        EXPECT_NEAR(doc.m_sprayVolume, c.left, 1e-9) << c.kind << c.spraying;
        EXPECT_NEAR(doc.m_quantityApplied, c.applied, 1e-9) << c.kind << c.spraying;
        EXPECT_NEAR(doc.m_swathQuantity, c.swath, 1e-9) << c.kind << c.spraying;
        EXPECT_NEAR(doc.m_dualSprayVolume, c.dualLeft, 1e-9) << c.kind << c.spraying;
        EXPECT_NEAR(doc.m_dualQuantityApplied, c.dualApplied, 1e-9) << c.kind << c.spraying;
        EXPECT_NEAR(doc.m_dualSwathQuantity, c.dualSwath, 1e-9) << c.kind << c.spraying;
    }
    // A tick that went back adds nothing either.
    const double left = doc.m_sprayVolume;
    // Setting the tick 400 ms back adds nothing, and the tank stays where it was.
    tick.Set(tick.Get() - 400);
    view.AccumulateVolumes(tick.Get());
    EXPECT_EQ(doc.m_sprayVolume, left);
    doc.SetSprayState(false);
}

TEST_F(DataFields, WithTheDrawThreadStoppedTheTextsAreDroppedAndTheSemaphoreStaysFree)
{
    // This view never made its window: its draw thread does not run.
    ASSERT_FALSE(view.IsDrawThreadRunning());
    // Fields 0 and 2 are given a kind, so any formatting that happened would overwrite "old".
    view.Disp_Field[0] = DFK_JOBID;
    view.Disp_Field[2] = DFK_JOBID;
    view.SetDataFieldText(0, "old");
    panel.SetDataField(1, "old");
    // Without a draw thread, neither call stores a text, and the semaphore can still be taken at
    // once afterwards.
    view.FormatMapFields();
    view.RequestRedraw();
    EXPECT_EQ(view.GetDataFieldText(0), "old");
    EXPECT_EQ(panel.GetDataField(1), "old");
    // Locked and at once unlocked to show that neither call left the semaphore held.
    ASSERT_TRUE(FieldSemaphore().Lock(0));
    FieldSemaphore().Unlock();
    // A semaphore held by another formatter past 200 ms does not stop the formatting.
    ASSERT_TRUE(FieldSemaphore().Lock(0));
    // The test holds the semaphore, so this call formats anyway once its wait runs out.
    view.FormatDataField(2);
    // If the late formatter had released a count it never took, this lock would succeed; failing
    // shows the test's own count is still held.
    EXPECT_FALSE(FieldSemaphore().Lock(0)) << "the late formatter released a count it never took";
    FieldSemaphore().Unlock();
}

TEST_F(DataFields, SetDataFieldTextRoutesEachFieldToItsPlace)
{
    for (int n = 0; n < 5; ++n)
        view.SetDataFieldText(n, plat::Format("field %d", n));
    // Field 5 and field -1 match no place, so both texts are dropped without touching the view or
    // the panel.
    view.SetDataFieldText(5, "nowhere");
    view.SetDataFieldText(-1, "nowhere");
    // Fields 0 and 1 stay on the view.
    EXPECT_EQ(view.GetDataFieldText(0), "field 0");
    EXPECT_EQ(view.GetDataFieldText(1), "field 1");
    // Fields 2 to 4 go to panel displays 1 to 3, one place lower.
    EXPECT_EQ(panel.GetDataField(1), "field 2");
    EXPECT_EQ(panel.GetDataField(2), "field 3");
    EXPECT_EQ(panel.GetDataField(3), "field 4");
    // Panel displays 0 and 4 receive nothing and stay empty.
    EXPECT_EQ(panel.GetDataField(0), "");
    EXPECT_EQ(panel.GetDataField(4), "");
}

}  // namespace
