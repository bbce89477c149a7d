/*
 * Tests the flight-log writer SLogOut in three ways. It compares the golden bytes of each record
 * type, written alone into a header-less file. It reads a whole flight back through
 * SCorvaneLogFile. It checks the lock, disk space, GPS time, notices, the pattern rewrite and
 * flushing. Each test runs in SLogOutTest, which saves the flow-controller, pattern and unit
 * globals after the base SetUp and puts them back before the base TearDown, since most cases
 * change them to shape the records. Files opened with OpenFile alone have no header, so FramesIn
 * puts one in front before reading, while logs from StartNewLog are named from the GPS minute and
 * read directly.
 */
#include "app/AppMessages.h"  // first: this file's copy of ID_LOG

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "LogBytes.h"
#include "LogWriterFixture.h"
#include "app/UnitSettings.h"
#include "guidance/CJob.h"
#include "guidance/PatternFactory.h"
#include "guidance/PatternType.h"
#include "guidance/SPMap.h"
#include "guidance/SSprayBoom.h"
#include "logging/FlightLogRecord.h"
#include "logging/SCorvaneLogFile.h"
#include "logging/SLogging.h"
#include "platform/ui/CWnd.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/InjectedTick.h"
#include "ui/TimedMessage.h"

namespace {

using logbytes::FramesOf;

// Turns raw bytes into upper-case hex, two digits per byte with the high nibble first, so 0xA5
// becomes "A5" and whole records can be compared as text.
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps bytes above 0x7F from shifting in as negative values and
    // indexing outside the digit table.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Builds an STime through Set, with fractional seconds, so 8.5 gives a time half a second past
// second 8.
STime MakeTime(int year, int month, int day, int hour, int minute, double seconds)
{
    STime t;
    t.Set(year, month, day, hour, minute, seconds);
    return t;
}

// Builds a GPS fix with only position, altitude, speed and heading set; every other field keeps
// its SPosGps default.
SPosGps Fix(double lat, double lon, float alt, float speed, float heading)
{
    SPosGps fix;
    fix.latitude = lat;
    fix.longitude = lon;
    fix.altitude = alt;
    fix.speed = speed;
    fix.heading = heading;
    return fix;
}

// Counts hits of needle; the search resumes one byte past each hit, so overlapping matches count
// too. Used to count header signatures in a log.
int Count(const std::string& haystack, const std::string& needle)
{
    int n = 0;
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// Sets the global controller's type and mode with fixed calibrations and rates, so flow-settings
// records written afterwards carry known values, such as valve 13, meter 125 and desired rate
// 46.75 in the read-back test.
void SetFlowController(int ctrlType, int ctrlMode)
{
    g_FlowControl.CtrlType = ctrlType;
    g_FlowControl.CtrlMode = ctrlMode;
    g_FlowControl.ValveCal = 13;
    g_FlowControl.MeterCal = 125.0;
    g_FlowControl.DualMeterCal = 3015.0;
    g_FlowControl.TargetRate = 46.75;
    g_FlowControl.m_desiredRate = 46.75;
}

// The writer's tests set the controller, the pattern and the units its records carry: each test
// leaves them as it found them, so a later suite in the same process sees its own world.
class SLogOutTest : public LogWriterFixture {
protected:
    // Captures each global the tests change, after the base SetUp, so the saved values are the
    // ones the base fixture leaves.
    void SetUp() override
    {
        LogWriterFixture::SetUp();
        m_saved.family = theApp.m_flowCtrlFamily.load();
        m_saved.kind = g_FlowControl.m_ctrlKind.load();
        m_saved.ctrlType = g_FlowControl.CtrlType.load();
        m_saved.ctrlMode = g_FlowControl.CtrlMode.load();
        m_saved.valveCal = g_FlowControl.ValveCal.load();
        m_saved.meterCal = g_FlowControl.MeterCal.load();
        m_saved.dualMeterCal = g_FlowControl.DualMeterCal.load();
        m_saved.targetRate = g_FlowControl.TargetRate.load();
        m_saved.desiredRate = g_FlowControl.m_desiredRate.load();
        m_saved.vrateLeadTime = g_FlowControl.VrateLeadTime.load();
        m_saved.statusValue = g_FlowControl.m_statusValue.load();
        m_saved.dualStatusValue = g_FlowControl.m_dualStatusValue.load();
        m_saved.swathChanged = g_FlowControl.m_swathChanged.load();
        // Gate, boom and pattern state come through getters rather than atomic loads, and TearDown
        // restores them through the matching setters.
        m_saved.gate = g_FlowControl.GetGateStatus();
        m_saved.boom = g_FlowControl.GetBoomSnapshot();
        m_saved.patternType = g_Swathing.GetPatternType();
        m_saved.direction = g_Swathing.GetDirection();
        m_saved.swathWidth = g_Swathing.GetStoredSwathWidth();
        m_saved.appliedWidth = g_Swathing.GetSwathWidth();
        m_saved.areaUnits = g_Units.Area.load();
    }

    // Writes every saved value back before the base TearDown runs, so the base fixture tears down
    // the world it set up.
    void TearDown() override
    {
        theApp.m_flowCtrlFamily = m_saved.family;
        g_FlowControl.m_ctrlKind = m_saved.kind;
        g_FlowControl.CtrlType = m_saved.ctrlType;
        g_FlowControl.CtrlMode = m_saved.ctrlMode;
        g_FlowControl.ValveCal = m_saved.valveCal;
        g_FlowControl.MeterCal = m_saved.meterCal;
        g_FlowControl.DualMeterCal = m_saved.dualMeterCal;
        g_FlowControl.TargetRate = m_saved.targetRate;
        g_FlowControl.m_desiredRate = m_saved.desiredRate;
        g_FlowControl.VrateLeadTime = m_saved.vrateLeadTime;
        g_FlowControl.m_statusValue = m_saved.statusValue;
        g_FlowControl.m_dualStatusValue = m_saved.dualStatusValue;
        g_FlowControl.SetGateStatus(m_saved.gate);
        // A pattern of the type and direction found, its width applied again, then the
        // controller's boom and width flag as they were.
        g_Swathing.SetStoredSwathWidth(m_saved.swathWidth);
        g_Swathing.SetTypeAndDirection(m_saved.patternType, m_saved.direction);
        g_Swathing.ApplySwathWidth(m_saved.appliedWidth);
        g_FlowControl.SetBoomSnapshot(m_saved.boom);
        g_FlowControl.m_swathChanged = m_saved.swathChanged;
        g_Units.Area = m_saved.areaUnits;
        LogWriterFixture::TearDown();
    }

    // The frames of a file written without a header (opened by OpenFile alone), read through a
    // copy that has one.
    std::vector<std::string> FramesIn(const std::string& fileName)
    {
        // Writes a second file made of the standard header plus the original bytes, so the file
        // under test stays as written while the reader's Open finds a header at the start.
        TempDrive::Write(Native("with-header.log"), logbytes::Header() + TempDrive::Read(Native(fileName)));
        SCorvaneLogFile reader;
        EXPECT_EQ(reader.Open(Windows("with-header.log")), LFR_OK);
        // Returns the reader's frames as raw byte strings: type at byte 2, payload from byte 4.
        return FramesOf(reader);
    }

    // The GPS device one minute on, at 06:08.
    void NextMinute() { StartGps(2010, 3, 5, 13, 8, 8, 437); }

private:
    // Holds the values SetUp captures and TearDown writes back; gate and boom are whole copies
    // taken through the controller's getters.
    struct Saved {
        int family = 0;
        int kind = 0;
        int ctrlType = 0;
        int ctrlMode = 0;
        int valveCal = 0;
        double meterCal = 0.0;
        double dualMeterCal = 0.0;
        double targetRate = 0.0;
        double desiredRate = 0.0;
        double vrateLeadTime = 0.0;
        int32_t statusValue = 0;
        int32_t dualStatusValue = 0;
        bool swathChanged = false;
        GateStatus gate;
        SSprayBoom boom;
        int patternType = 0;
        int direction = 0;
        double swathWidth = 0.0;
        double appliedWidth = 0.0;
        int areaUnits = 0;
    } m_saved;
};

// Writes each record type alone into a fresh header-less file and compares the whole file, in hex,
// with its golden bytes, so a change to any layout, scaling or clamping shows here.
TEST_F(SLogOutTest, EveryWrittenRecordTypeHasItsGoldenBytes)
{
    // A case names a record and writes it through a lambda, which may first set the globals or
    // document fields that record reads. It also gives the expected file bytes.
    struct Case {
        std::string name;
        std::function<int(SLogOut&)> write;
        std::string hex;
    };
    const Case cases[] = {
        {"position",
         [](SLogOut& out) {
             // A differential age of 300 s does not fit its byte: 255.
             return out.WritePosition(MakeTime(2010, 3, 5, 6, 7, 8.5), Fix(46.5, -119.25, 150.0f, 60.0f, 90.0f), -2.5,
                                      300.0, true);
         },
         "A52B01D91332E4302500000000004047400000000000D05DC000001643000070420000B442000020C0FF02"},
        {"total area",
         [this](SLogOut& out) {
             // The total-area record takes its value from the document, not from an argument, so
             // the lambda captures this to reach doc.
             doc.m_totalAreaSprayed = 12.5;
             return out.WriteTotalArea();
         },
         "A53005990000484100000000000000000000000000000000000000000000000000000000000000000000000000000000"},
        // 16 satellites do not fit four bits: the byte is 0x10.
        {"gps status", [](SLogOut& out) { return out.WriteGpsStatus(1.5, 16, 16, 0); }, "A50B0A4B0000C03F100000"},
        {"swath 0", [](SLogOut& out) { return out.WriteSwath(0); }, "A50614B60100"},
        {"swath -3", [](SLogOut& out) { return out.WriteSwath(-3); }, "A50614B4FCFF"},
        {"actual flow",
         [](SLogOut& out) {
             g_FlowControl.m_statusValue = 0x10190;  // only the low 16 bits are logged
             return out.WriteActualFlow(18.75);
         },
         "A50A1EF7000096419001"},
        {"dual actual flows",
         [](SLogOut& out) {
             // Dual flows carry both status values; the second is negative here, so a signed
             // status is exercised as well.
             g_FlowControl.m_statusValue = 400;
             g_FlowControl.m_dualStatusValue = -2;
             return out.WriteDualActualFlows(18.75, 3.5);
         },
         "A5101FCD00009641000060409001FEFF"},
        {"target rate", [](SLogOut& out) { return out.WriteTargetRate(10.0, true); }, "A50920EC0000204101"},
        {"dual target rates", [](SLogOut& out) { return out.WriteDualTargetRates(10.0, 5.0, true, false); },
         "A50E210A000020410000A0400100"},
        {"boom extent",
         [](SLogOut& out) {
             SSprayBoom boom;
             // Three segments, the left one off and two on; the ends -10.505 and 10.509 exercise
             // how fractional metres become record values.
             boom.SetSegmentCount(3);
             *boom.GetSegment(0) = {-10.505, -3.5, false};
             *boom.GetSegment(1) = {-3.5, 3.5, true};
             *boom.GetSegment(2) = {3.5, 10.509, true};
             return out.WriteBoomExtent(boom);
         },
         "A50923CC01A2FE1A04"},
        {"gate state",
         [](SLogOut& out) {
             GateStatus g;
             g.M = 3;
             g.U = '?';
             g.R = 1;  // without its configuration the gate's unit letter follows R
             g.Ls = 2;
             g.TKgMin = 50.0f;
             g.AKgHa = 112.5f;
             g.AKgMin = 49.75f;
             g.GL = 96;
             g.EPos = 400;
             g.TEPos = 410;
             g.GT = 12;
             g.MT = 7;
             g_FlowControl.SetGateStatus(g);
             // The writer updates the stored gate status itself: after the write the unit letter
             // reads 'M', not the '?' set above.
             const int r = out.WriteGateState();
             EXPECT_EQ(g_FlowControl.GetGateStatus().U, 'M');
             return r;
         },
         "A51E251E034D0102000048420000E14200004742600090019A010C000700"},
        {"laser height", [](SLogOut& out) { return out.WriteLaserHeight(4.25); }, "A5082A4F00008840"},
        {"controller type",
         [](SLogOut& out) {
             // The text written depends on both kind and family; RV2 with family 3 is one of the
             // pairs ControllerTypeTextsByKindAndFamily lists.
             g_FlowControl.m_ctrlKind = FCK_RV2;
             theApp.m_flowCtrlFamily = 3;
             return out.WriteControllerType();
         },
         "A5192E905256324455414C20434F4E54524C00000000000000"},
        {"wind", [](SLogOut& out) { return out.WriteWind(269.6, 3.0); }, "A50A32920E0100004040"},
        {"point",
         [](SLogOut& out) {
             // Coordinates are given in degrees; the short name "M7" goes into the point's text
             // field.
             tagLOC3 at;
             at.latitude = 46.25;
             at.longitude = -119.5;
             at.altitude = 130.0f;
             return out.WritePoint(1, at, "M7");
         },
         "A51D3CE70100000000002047400000000000E05DC000000243034D3700"},
        {"job header", [](SLogOut& out) { return out.WriteJobHeader(); },
         "A52B64781332E430254A2E204F727465676100004E34303241540000000000050000A041075CFE00000000"},
        {"settings", [](SLogOut& out) { return out.WriteSettings(0.3, 0.5, 0.1, 0.2); },
         "A51466CF0000003F9A99993ECDCCCC3DCDCC4C3E"},
        {"weather", [](SLogOut& out) { return out.WriteWeather(25.0, 1013.0, 44.6); }, "A5116E070000C8412D00407D4400000000"},
        {"pattern",
         [](SLogOut& out) {
             // The pattern record reads the swathing globals, so width, type and direction are set
             // just before it; TearDown restores the saved pattern.
             g_Swathing.SetSwathWidth(21.0);
             g_Swathing.SetPatternType(PT_QUICKTRACK_X);
             g_Swathing.SetDirection(PD_RIGHT);
             return out.WritePattern();
         },
         "A515780C4E6F72746820343000000014520000A841"},
        {"flow settings",
         [this](SLogOut& out) {
             // A variable-rate dry controller, plus the previous spray volume the record takes
             // from the document.
             SetFlowController(FCT_VARIABLE_RATE, FCM_DRY);
             doc.m_previousSprayVolume = 200.0;
             return out.WriteFlowSettings();
         },
         "A5178C38C1000048430D000000FA4200003B4200000000"},
        {"prescription map",
         [](SLogOut& out) {
             SPMap map;
             map.SetLoaded("Smith N", "Wheat 2023 spring blend heavy", 10.0);
             return out.WritePrescriptionMap(map);
         },
         "A5258D722057686561742C203230323320737072696E672C20626C656E6420686561767900"},
        {"prescription map by area",
         [](SLogOut& out) {
             SPMap map;
             map.SetLoaded("Smith N", "", 10.0);
             // With an empty second text the record comes out different from the case above, and
             // the area units are set because that text depends on them; TearDown puts the saved
             // units back.
             g_Units.Area = UNITS_US;
             return out.WritePrescriptionMap(map);
         },
         "A51E8D4719536D697468204E2C202C2032342E3731303520416372657300"},
        {"text", [](SLogOut& out) { return out.WriteText("hello"); }, "A50B8D470668656C6C6F00"},
        {"dual flow settings",
         [this](SLogOut& out) {
             // Dual controller in liquid mode, with both previous volumes from the document, and a
             // desired rate of 40 replacing the 46.75 SetFlowController set.
             SetFlowController(FCT_DUAL_VARIABLE_RATE, FCM_LIQUID);
             g_FlowControl.m_desiredRate = 40.0;
             doc.m_previousSprayVolume = 200.0;
             doc.m_dualPreviousSprayVolume = 50.0;
             return out.WriteDualFlowSettings();
         },
         "A5258FC561000048430000FA4200003B42000000000000484200703C450000204200000000"},
        {"job",
         [](SLogOut& out) {
             // A job numbered 42 with three inclusion polygons and two racetrack patterns with ids
             // 1 and 2, so the job record has content beyond its number and name.
             CJob job;
             job.SetNumber(42);
             job.SetName("North 40");
             for (int id = 1; id <= 3; ++id)
                 job.CreatePolygon(id, POLY_INCLUSION, nullptr, 0, "", 0.0, PBK_NONE, false);
             for (int id = 1; id <= 2; ++id) {
                 std::unique_ptr<SPattern> pattern = CreatePattern(PT_RACETRACK);
                 pattern->SetId(id);
                 job.AddPattern(std::move(pattern));
             }
             return out.WriteJob(job);
         },
         "A52C975E2A0000004E6F72746820343000000000000000000000000000000000000000000000030002000000"},
    };
    // n gives each case its own file, golden0, golden1 and so on, so no case appends to an earlier
    // case's bytes.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SLogOut out;
        const std::string name = "golden" + std::to_string(n++);
        // OpenFile with false writes no header, so the file holds only the one record under test.
        ASSERT_EQ(out.OpenFile(name, false), 0);
        EXPECT_EQ(c.write(out), 0);
        EXPECT_EQ(out.CloseFile(), 0);
        // Read after CloseFile, so the comparison covers everything the writer put in the file.
        EXPECT_EQ(Hex(TempDrive::Read(Native(name + ".log"))), c.hex);
    }
}

// Writes two flights into one log, the second after a StartNewLog in the same GPS minute, and
// reads every record back in order through SCorvaneLogFile, checking values and their scaling.
TEST_F(SLogOutTest, AWrittenFlightReadsBackEqualIncludingASameMinuteAppend)
{
    SLogOut out;
    SetFlowController(FCT_CONSTANT_RATE, FCM_LIQUID);
    g_Swathing.SetSwathWidth(21.0);
    g_Swathing.SetPatternType(PT_RACETRACK);
    g_Swathing.SetDirection(PD_LEFT);
    // Each entry is the reader's result for one written record plus an optional check of its
    // values; the vector's order must match the write order exactly.
    struct Expect {
        int result;
        std::function<void(const SCorvaneLogFile::Values&)> check;
    };
    std::vector<Expect> expected;
    // Queues the four records StartNewLog writes at the top of each log, in the order it writes
    // them.
    auto opening = [&] {
        expected.push_back({LRR_PATTERN, [](const SCorvaneLogFile::Values& v) {
                                 EXPECT_EQ(v.jobName, "North 40");
                                 EXPECT_EQ(v.patternCode, PT_RACETRACK);
                                 EXPECT_EQ(v.direction, 'L');
                                 EXPECT_DOUBLE_EQ(v.swathWidth, 21.0);
                             }});
        expected.push_back({LRR_JOB_HEADER, [](const SCorvaneLogFile::Values& v) {
                                 EXPECT_EQ(v.pilotName, "J. Ortega");
                                 EXPECT_EQ(v.aircraftName, "N402AT");
                                 EXPECT_EQ(v.jobTime.m_day, 5);
                                 EXPECT_EQ(v.jobTime.m_hour, 6);
                                 EXPECT_DOUBLE_EQ(v.loggingInterval, 0.5);
                                 EXPECT_TRUE(v.gmtNegative);
                                 EXPECT_EQ(v.gmtHours, 7);
                             }});
        expected.push_back({LRR_SETTINGS, [](const SCorvaneLogFile::Values& v) { EXPECT_FLOAT_EQ(v.leadTime, 0.5f); }});
        expected.push_back({LRR_UNKNOWN, nullptr});  // the job record, which the reader skips
    };
    // Set before StartNewLog, since the settings record it writes carries the lead time that reads
    // back as 0.5.
    g_FlowControl.VrateLeadTime = 0.5;
    ASSERT_EQ(out.StartNewLog(), 0);
    opening();
    // The name packs month, day, hour and minute: 03050607 is March 5 at 06:07, the GPS device's
    // minute; the document's file name adds .log.
    EXPECT_EQ(out.GetLogName(), "03050607");
    EXPECT_EQ(doc.GetCurrentLogFileName(), "03050607.log");
    // Writes 25 positions 0.1 s apart from firstSecond: 10.0 to 12.4 in the first flight and 40.0
    // to 42.4 in the second, all inside minute 7.
    auto flying = [&](double firstSecond) {
        for (int i = 0; i < 25; ++i) {
            const double s = firstSecond + i * 0.1;
            const STime t = MakeTime(2010, 3, 5, 6, 7, s);
            const double lat = 46.2 + i * 1e-5;
            const double lon = -119.1 - i * 2e-5;
            const float heading = 270.0f + static_cast<float>(i);
            // Every fourth position (i = 0, 4, 8 and so on) is written as not spraying; the reader
            // reports spraying as state 2 and not spraying as 0.
            const bool spraying = i % 4 != 0;
            ASSERT_EQ(out.WritePosition(t, Fix(lat, lon, 120.0f + i, 55.5f, heading), -0.25 * i, 2.7, spraying), 0);
            expected.push_back({LRR_POSITION, [=](const SCorvaneLogFile::Values& v) {
                                     EXPECT_EQ(v.time.m_minute, 7);
                                     // Seconds are compared after rounding to hundredths, so 10.3
                                     // is checked as 1030 on both sides.
                                     EXPECT_EQ(std::lround(v.time.m_seconds * 100.0), std::lround(s * 100.0)) << s;
                                     // The reader gives latitude, longitude and heading in
                                     // radians: degrees times pi/180.
                                     EXPECT_NEAR(v.latitude, lat * 0.017453292519943295, 1e-15);
                                     EXPECT_NEAR(v.longitude, lon * 0.017453292519943295, 1e-15);
                                     EXPECT_FLOAT_EQ(v.altitude, 120.0f + i);
                                     EXPECT_FLOAT_EQ(v.speed, 55.5f);
                                     EXPECT_FLOAT_EQ(v.heading, static_cast<float>(heading * 0.017453292519943295));
                                     EXPECT_FLOAT_EQ(v.crossTrack, static_cast<float>(-0.25 * i));
                                     // A differential age of 2.7 reads back as the whole number 2.
                                     EXPECT_EQ(v.differentialAge, 2);
                                     EXPECT_EQ(v.sprayState, spraying ? 2 : 0);
                                 }});
            // At i = 1, 7, 13 and 19 an actual flow and a target rate follow the position: eight
            // extra records per flight.
            if (i % 6 == 1) {
                ASSERT_EQ(out.WriteActualFlow(18.25 + i), 0);
                expected.push_back({LRR_FLOW, [=](const SCorvaneLogFile::Values& v) {
                                         EXPECT_FLOAT_EQ(v.actualFlow, static_cast<float>(18.25 + i));
                                     }});
                // A target rate reads as a flow record that keeps nothing.
                ASSERT_EQ(out.WriteTargetRate(40.0, spraying), 0);
                expected.push_back({LRR_FLOW, [=](const SCorvaneLogFile::Values& v) {
                                         EXPECT_FLOAT_EQ(v.actualFlow, static_cast<float>(18.25 + i));
                                     }});
            }
        }
        // Two adjacent sprayed segments read back as a single extent, in hundredths of a metre:
        // -9.75 gives -975 and 9.75 gives 975.
        SSprayBoom boom;
        boom.SetSegmentCount(2);
        *boom.GetSegment(0) = {-9.75, 0.0, true};
        *boom.GetSegment(1) = {0.0, 9.75, true};
        ASSERT_EQ(out.WriteBoomExtent(boom), 0);
        expected.push_back({LRR_BOOM_EXTENT, [](const SCorvaneLogFile::Values& v) {
                                 EXPECT_EQ(v.boomExtentCount, 1);
                                 EXPECT_EQ(v.boomLeft[0], -975);
                                 EXPECT_EQ(v.boomRight[0], 975);
                             }});
        tagLOC3 at;
        at.latitude = 46.21;
        at.longitude = -119.11;
        at.altitude = 125.0f;
        ASSERT_EQ(out.WritePoint(5, at, "A"), 0);
        expected.push_back({LRR_POINT, [](const SCorvaneLogFile::Values& v) {
                                 EXPECT_EQ(v.pointKind, 5);
                                 EXPECT_EQ(v.pointName, "A");
                                 EXPECT_DOUBLE_EQ(v.pointLatitude, 46.21 * 0.017453292519943295);
                             }});
        // Direction 181.4 reads back as 181.
        ASSERT_EQ(out.WriteWind(181.4, 4.5), 0);
        expected.push_back({LRR_WIND, [](const SCorvaneLogFile::Values& v) {
                                 EXPECT_EQ(v.windDirection, 181);
                                 EXPECT_FLOAT_EQ(v.windSpeed, 4.5f);
                             }});
        // 30 degrees reads back as 86 Fahrenheit (30 × 9/5 + 32), and humidity 20.2 as 20.
        ASSERT_EQ(out.WriteWeather(30.0, 1001.5, 20.2), 0);
        expected.push_back({LRR_WEATHER, [](const SCorvaneLogFile::Values& v) {
                                 EXPECT_EQ(v.temperatureF, 86);
                                 EXPECT_EQ(v.humidity, 20);
                                 EXPECT_FLOAT_EQ(v.pressure, 1001.5f);
                             }});
        ASSERT_EQ(out.WriteGpsStatus(0.9, 11, 11, 0), 0);
        expected.push_back({LRR_GPS_STATUS, [](const SCorvaneLogFile::Values& v) {
                                 EXPECT_FLOAT_EQ(v.dop, 0.9f);
                                 EXPECT_EQ(v.satellitesHigh, 11);
                                 EXPECT_EQ(v.satellitesLow, 11);
                             }});
        // The reader reports -3 for a swath written as -2; elsewhere a positive swath n is stored
        // as n + 1, for example 2 as {3, 0}.
        ASSERT_EQ(out.WriteSwath(-2), 0);
        expected.push_back({LRR_SWATH, [](const SCorvaneLogFile::Values& v) { EXPECT_EQ(v.swathNumber, -3); }});
        // With the constant-rate liquid controller set at the top, the flags byte is 0x01, the
        // same as that pair's case in FlowSettingsFlagsFollowTheControlType.
        ASSERT_EQ(out.WriteFlowSettings(), 0);
        expected.push_back({LRR_FLOW_SETTINGS, [](const SCorvaneLogFile::Values& v) {
                                 EXPECT_EQ(v.flowFlags, 0x01);
                                 EXPECT_EQ(v.valveCal, 13);
                                 EXPECT_FLOAT_EQ(v.meterCal, 125.0f);
                                 EXPECT_FLOAT_EQ(v.desiredRate, 46.75f);
                             }});
        // Each flight gets its own total area, 13.25 then 43.25, so the two area records can be
        // told apart.
        doc.m_totalAreaSprayed = 3.25 + firstSecond;
        ASSERT_EQ(out.WriteTotalArea(), 0);
        expected.push_back({LRR_TOTAL_AREA, [=](const SCorvaneLogFile::Values& v) {
                                 EXPECT_FLOAT_EQ(v.areas[0], static_cast<float>(3.25 + firstSecond));
                             }});
    };
    flying(10.0);
    // A new log within the same minute continues the same file behind a second header.
    ASSERT_EQ(out.StartNewLog(), 0);
    opening();
    flying(40.0);
    ASSERT_EQ(out.CloseFile(), 0);
    // After CloseFile the name text shows that no log is open.
    EXPECT_EQ(out.GetLogName(), "<No Log>");

    const std::string bytes = TempDrive::Read(Native("03050607.log"));
    // The 19-byte header signature, its NUL included, appears twice: once for each StartNewLog.
    EXPECT_EQ(Count(bytes, std::string("KW4.01/VLK 1.0.0.0\0", 19)), 2);
    // rfind from position 0 checks only whether the file begins with the signature.
    EXPECT_EQ(bytes.rfind("KW", 0), 0u);
    // A single file in the data folder shows that the second log went into the same file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drive.OnC("Corvane/Data")), {}), 1);

    SCorvaneLogFile reader;
    ASSERT_EQ(reader.Open(Windows("03050607.log")), LFR_OK);
    // ASSERT stops at the first mismatched result, since every later record would then be
    // misaligned.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        ASSERT_EQ(reader.ReadNext(), expected[i].result);
        if (expected[i].check)
            expected[i].check(reader.GetValues());
    }
    // Nothing follows the second flight's total-area record.
    EXPECT_EQ(reader.ReadNext(), LRR_END);
}

// The lock counts holds per owning thread. The owner may take it again. Other threads can neither
// take it nor free it, and Unlock(true) drops every hold at once.
TEST_F(SLogOutTest, TheLockIsRecursiveOwnedByItsThreadAndTimed)
{
    SLogOut out;
    ASSERT_EQ(out.OpenFile("locked", false), 0);
    // Each step runs on a new thread that is joined at once, so the calls come from a thread that
    // is not the owner.
    auto onOtherThread = [&](const std::function<void()>& step) { std::thread(step).join(); };

    // Lock(0) does not wait; the owner's second call adds a second hold.
    ASSERT_TRUE(out.Lock(0));
    ASSERT_TRUE(out.Lock(0));
    onOtherThread([&] {
        EXPECT_FALSE(out.Lock(0));
        // Not the owner: nothing is freed.
        EXPECT_FALSE(out.Unlock(false));
        EXPECT_FALSE(out.Unlock(true));
        EXPECT_FALSE(out.Lock(0));
        // A writer that cannot have the lock within its wait gives up without writing.
        EXPECT_EQ(out.WriteSwath(1), -1);
        // WriteRecord reports the refusal with its own code, where WriteSwath above gives -1.
        EXPECT_EQ(out.WriteRecord(FLRT_SWATH, reinterpret_cast<const uint8_t*>("\1\0"), 2), FLR_LOCK_NOT_FREE);
    });
    // Frees one of the owner's two holds.
    EXPECT_TRUE(out.Unlock(false));
    onOtherThread([&] { EXPECT_FALSE(out.Lock(0)) << "still held once"; });
    // The holder's own writes nest inside its hold.
    EXPECT_EQ(out.WriteSwath(2), 0);
    EXPECT_TRUE(out.Unlock(false));
    // With no hold left, a further Unlock(false) returns false.
    EXPECT_FALSE(out.Unlock(false));
    // Another thread takes three holds and frees them all with one forced Unlock before it ends.
    onOtherThread([&] {
        EXPECT_TRUE(out.Lock(0));
        EXPECT_TRUE(out.Lock(0));
        EXPECT_TRUE(out.Lock(0));
        EXPECT_TRUE(out.Unlock(true));
    });
    EXPECT_TRUE(out.Lock(0)) << "a forced release frees every hold";
    EXPECT_TRUE(out.Unlock(false));
    out.CloseFile();
    // Only the owner's swath 2 reached the file, stored as {3, 0}; the other thread's swath 1 was
    // refused.
    EXPECT_EQ(FramesIn("locked.log"), (std::vector<std::string>{logbytes::Frame(FLRT_SWATH, {3, 0})}));
}

// Two threads each write 3000 records of their own type at once. The file must frame cleanly, and
// each type must hold exactly the values its thread was told were written.
TEST_F(SLogOutTest, TwoThreadsWritingAtOnceGiveWholeSeparateFrames)
{
    SLogOut out;
    ASSERT_EQ(out.StartNewLog(), 0);
    constexpr int kRecords = 3000;
    std::vector<int> flowResults(kRecords), rateResults(kRecords);
    std::thread timer([&] {
        for (int i = 0; i < kRecords; ++i)
            flowResults[i] = out.WriteActualFlow(i);
    });
    std::thread ui([&] {
        for (int i = 0; i < kRecords; ++i)
            rateResults[i] = out.WriteTargetRate(i, true);
    });
    timer.join();
    ui.join();
    ASSERT_EQ(out.CloseFile(), 0);

    // A writer may give up when the other holds the lock too long; what it gave up is absent,
    // and everything written is whole, in its thread's order.
    std::vector<float> wantFlows, wantRates;
    for (int i = 0; i < kRecords; ++i) {
        // Every write either succeeds with 0 or gives up on the lock with -1; any other result
        // fails the test.
        ASSERT_TRUE(flowResults[i] == 0 || flowResults[i] == -1);
        ASSERT_TRUE(rateResults[i] == 0 || rateResults[i] == -1);
        if (flowResults[i] == 0)
            wantFlows.push_back(static_cast<float>(i));
        if (rateResults[i] == 0)
            wantRates.push_back(static_cast<float>(i));
    }
    const std::string bytes = TempDrive::Read(Native("03050607.log"));
    SCorvaneLogFile reader;
    ASSERT_EQ(reader.Open(Windows("03050607.log")), LFR_OK);
    std::vector<float> flows, rates;
    // Starts the byte count after the header and adds each frame's size; a torn or interleaved
    // frame would leave bytes the reader cannot frame, and the total would fall short.
    size_t framed = logbytes::Header().size();
    for (const std::string& frame : FramesOf(reader)) {
        framed += frame.size();
        // Byte 2 is the record type; the float value starts at byte 4.
        if (frame[2] == FLRT_ACTUAL_FLOW)
            flows.push_back(FlightLogRecord::GetFloat(reinterpret_cast<const uint8_t*>(frame.data()), 4));
        if (frame[2] == FLRT_TARGET_RATE)
            rates.push_back(FlightLogRecord::GetFloat(reinterpret_cast<const uint8_t*>(frame.data()), 4));
    }
    EXPECT_EQ(framed, bytes.size()) << "every byte after the header belongs to a good frame";
    // Equal vectors mean no value was lost, duplicated or reordered within its thread.
    EXPECT_EQ(flows, wantFlows);
    EXPECT_EQ(rates, wantRates);
}

// Each record is handed to the system as it is written, so a full disk shows at the first
// record that does not fit: the new log's header, or a record of the log that is open.
TEST_F(SLogOutTest, AFullDiskBlocksLoggingAndClosesTheFile)
{
    // The failure comes either at a first log's header or at the header of the next minute's log,
    // after a log already opened on a working disk.
    enum class When { Starting, NextMinute };
    struct Case {
        const char* name;
        When when;
    };
    const Case cases[] = {
        {"the first log's header", When::Starting},
        {"the next minute's log, after a first on a good disk", When::NextMinute},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InjectedTick tick;
        // Free space is reported as 10,000,000 bytes, well above the low-space limits, so only the
        // write itself fails.
        plat::SetFreeSpaceSource([](const std::string&) { return std::optional<uint64_t>(10'000'000); });
        // GPS at 13:07, the minute that names the first log 03050607.
        StartGps(2010, 3, 5, 13, 7, 8, 437);
        SLogOut out;
        if (c.when == When::NextMinute) {
            // A first log opens and takes a record normally before the GPS moves on to 06:08.
            ASSERT_EQ(out.StartNewLog(), 0);
            ASSERT_EQ(out.WriteSwath(1), 0);
            NextMinute();
        }
        // The log's path becomes a link to /dev/full, where every write fails for lack of space.
        // With a log open the next name is 03050608, otherwise 03050607.
        ASSERT_EQ(symlink("/dev/full", Native(out.IsOpen() ? "03050608.log" : "03050607.log").c_str()), 0);
        // The failed start closes the file and leaves the status blocked, so later writes are
        // refused as not open.
        const int result = out.StartNewLog();
        EXPECT_EQ(result, FLR_BLOCKED);
        EXPECT_EQ(out.GetStatus(), FLR_BLOCKED);
        EXPECT_FALSE(out.IsOpen());
        EXPECT_EQ(out.GetLogName(), "<No Log>");
        EXPECT_EQ(out.WriteSwath(3), FLR_NOT_OPEN);
        // Both paths are removed so the next case can create its link again.
        std::filesystem::remove(Native("03050607.log"));
        std::filesystem::remove(Native("03050608.log"));
    }
}

// StartNewLog checks free space before opening anything. When space is short it creates no file,
// shows a five-second notice and puts the reason in the name text.
TEST_F(SLogOutTest, ADiskShortOfSpaceStartsNoLog)
{
    struct Case {
        std::optional<uint64_t> freeBytes;
        bool loggingOn;
        int result;
        std::string notice;
        std::string nameText;
    };
    // 400,000 bytes counts as low and 51,199 as full; the notice's ending depends on whether
    // logging was on.
    const Case cases[] = {
        {400'000, true, FLR_BLOCKED, "Disk space low: logging stopped", "C:\\Corvane\\Data\\<Low Disk Space>"},
        {400'000, false, FLR_BLOCKED, "Disk space low: no log can be started", "C:\\Corvane\\Data\\<Low Disk Space>"},
        {51'199, true, FLR_BLOCKED, "Disk full: logging stopped", "C:\\Corvane\\Data\\<Low Disk Space>"},
        {51'199, false, FLR_BLOCKED, "Disk full: no log can be started", "C:\\Corvane\\Data\\<Low Disk Space>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        const std::optional<uint64_t> freeBytes = c.freeBytes;
        plat::SetFreeSpaceSource([freeBytes](const std::string&) { return freeBytes; });
        // Clears any earlier notice so each case sees only its own.
        view.ShowStatusMessage("", 0);
        SLogOut out;
        out.SetLoggingOn(c.loggingOn);
        EXPECT_EQ(out.StartNewLog(), c.result);
        EXPECT_EQ(out.GetStatus(), FLR_BLOCKED);
        EXPECT_FALSE(out.IsOpen());
        EXPECT_EQ(view.GetStatusMessage(), c.notice);
        EXPECT_EQ(view.GetStatusMessageMs(), 5000);
        EXPECT_EQ(out.GetLogName(), c.nameText);
        // Nothing is created in the data folder when space is short.
        EXPECT_TRUE(std::filesystem::is_empty(drive.OnC("Corvane/Data")));
    }

    // A missing log folder: its own status, no notice.
    plat::SetFreeSpaceSource(nullptr);
    doc.SetDataFolder("C:\\Corvane\\Missing\\");
    view.ShowStatusMessage("", 0);
    SLogOut out;
    // 1243 is the missing-folder status; the name text shows the folder that was asked for.
    EXPECT_EQ(out.StartNewLog(), 1243);
    EXPECT_EQ(out.GetStatus(), 1243);
    EXPECT_EQ(view.GetStatusMessage(), "");
    EXPECT_EQ(out.GetLogName(), "C:\\Corvane\\Missing\\<No Log Folder>");
}

// No log starts without a GPS object, nor with a fix marked invalid. GetStatus stays 0, because
// the missing time is returned but not kept as the status.
TEST_F(SLogOutTest, WithoutGpsTimeNoLogIsStarted)
{
    theApp.g_pGps = nullptr;
    SLogOut out;
    EXPECT_EQ(out.StartNewLog(), FLR_NO_GPS_TIME);
    EXPECT_EQ(out.GetLogName(), "<No GPS Time>");
    EXPECT_EQ(out.GetStatus(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(drive.OnC("Corvane/Data")));
    gps->SetFixValid(false);
    theApp.g_pGps = gps.get();
    EXPECT_EQ(out.StartNewLog(), FLR_NO_GPS_TIME);
    // Even a position, which otherwise starts a log, is refused while the fix is invalid.
    EXPECT_EQ(out.WritePosition(MakeTime(2010, 3, 5, 6, 7, 9.0), Fix(46.2, -119.1, 120.0f, 55.0f, 270.0f), 0.0, 1.0, true),
              FLR_NO_GPS_TIME);
    EXPECT_TRUE(std::filesystem::is_empty(drive.OnC("Corvane/Data")));
}

// The main frame as far as the log's notices go.
class LogNoticeWindow : public CWnd {
public:
    // Parameters of each ID_LOG message, in arrival order.
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    // The thread that handled the latest ID_LOG message, compared with the test's own thread.
    std::thread::id handledOn;

    // Keeps ID_LOG messages and passes every other message to CWnd's handler, so the window still
    // behaves normally.
    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == ID_LOG) {
            notices.emplace_back(wParam, lParam);
            handledOn = std::this_thread::get_id();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Starts a log from a worker thread. The main window must get one ID_LOG notice with parameters
// (1, 0), handled on the thread that created it.
TEST_F(SLogOutTest, ALogStartedOnTheTimerThreadIsAnnouncedOnTheMainWindowsThread)
{
    ASSERT_TRUE(plat::testing::StartUi());
    LogNoticeWindow main;
    // The window is created and set as main before the log starts, so the notice has a window to
    // reach.
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP | WS_VISIBLE, 0, 0, 320, 200, nullptr, 0));
    AfxSetMainWnd(&main);
    SLogOut out;
    int result = -1;
    std::thread timer([&] { result = out.StartNewLog(); });
    timer.join();
    EXPECT_EQ(result, 0);
    // The notice is handled only as this thread processes its messages; RunUntil returns true once
    // it has arrived.
    EXPECT_TRUE(plat::testing::RunUntil([&] { return !main.notices.empty(); }));
    EXPECT_EQ(main.notices, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 0}}));
    EXPECT_EQ(main.handledOn, std::this_thread::get_id());
    // Unset before the local window is destroyed, so the global main-window pointer never refers
    // to a dead window.
    AfxSetMainWnd(nullptr);
    main.DestroyWindow();
}

// With no log open, records other than a position are refused; a position opens a log and is
// written after its opening records.
TEST_F(SLogOutTest, RecordsWithoutAnOpenLogAreRefusedButAPositionStartsOne)
{
    SLogOut out;
    EXPECT_EQ(out.WriteSwath(1), FLR_NOT_OPEN);
    // A job header gets its own refusal code rather than the not-open one.
    EXPECT_EQ(out.WriteJobHeader(), FLR_NO_JOB_HEADER);
    EXPECT_TRUE(std::filesystem::is_empty(drive.OnC("Corvane/Data")));
    const SPosGps fix = Fix(46.2, -119.1, 120.0f, 55.0f, 270.0f);
    EXPECT_EQ(out.WritePosition(MakeTime(2010, 3, 5, 6, 7, 9.0), fix, 0.0, 1.0, true), 0);
    EXPECT_TRUE(out.IsOpen());
    // Starting the log clears the view's no-log flag.
    EXPECT_FALSE(view.m_noLogYet);
    EXPECT_DOUBLE_EQ(out.GetLastLoggedFix().latitude, 46.2);
    // The opening time is 06:07:08.5 in GPS seconds plus 0.0001, not the position's own time at
    // second 9.0.
    EXPECT_DOUBLE_EQ(out.GetOpenedAt(), MakeTime(2010, 3, 5, 6, 7, 8.5).GetGpsSeconds() + 0.0001);
    out.CloseFile();
    SCorvaneLogFile reader;
    ASSERT_EQ(reader.Open(Windows("03050607.log")), LFR_OK);
    std::vector<int> results;
    for (int r = reader.ReadNext(); r != LRR_END; r = reader.ReadNext())
        results.push_back(r);
    // The position follows the four opening records.
    EXPECT_EQ(results, (std::vector<int>{LRR_PATTERN, LRR_JOB_HEADER, LRR_SETTINGS, LRR_UNKNOWN, LRR_POSITION}));
}

TEST_F(SLogOutTest, OpeningRecordsFollowTheDocument)
{
    // A loaded prescription map adds its text record; a job number outside 0..999 leaves the job
    // record out.
    doc.GetPrescriptionMap()->SetLoaded("Smith N", "Wheat", 4.0);
    doc.m_currentJob = 1000;
    SLogOut out;
    ASSERT_EQ(out.StartNewLog(), 0);
    out.CloseFile();
    SCorvaneLogFile reader;
    ASSERT_EQ(reader.Open(Windows("03050607.log")), LFR_OK);
    std::vector<int> types;
    for (const std::string& frame : FramesOf(reader))
        types.push_back(static_cast<uint8_t>(frame[2]));
    // The loaded map's text record follows the settings, and job 1000 gets no job record.
    EXPECT_EQ(types, (std::vector<int>{FLRT_PATTERN, FLRT_JOB_HEADER, FLRT_SETTINGS, FLRT_TEXT}));
}

// RewritePatternRecord writes the pattern record again in the bytes of the old one, at the same
// length, after the document's job name has changed.
TEST_F(SLogOutTest, RewritingThePatternRecordChangesItInPlace)
{
    SLogOut out;
    std::vector<uint32_t> notices;
    // Replaces the timed notice's wait with a capture of its duration, so there is no real delay;
    // the earlier wait is put back right after.
    auto before = SetTimedMessageWait([&](uint32_t ms) { notices.push_back(ms); });
    EXPECT_EQ(out.RewritePatternRecord(), -1) << "no file";
    SetTimedMessageWait(std::move(before));
    // A failed rewrite with no file shows a 4000 ms notice.
    EXPECT_EQ(notices, std::vector<uint32_t>{4000}) << "the pilot is told that no log is open";
    // A text record that carries the start of a pattern frame inside it comes first: only a
    // whole pattern frame is written over.
    ASSERT_EQ(out.OpenFile("rewrite", false), 0);
    // U+00A5 is the sync byte in code page 1252; then a length of 21 and the pattern type.
    ASSERT_EQ(out.WriteText("\u00A5\x15xxyz"), 0);
    // A -1 for a missing pattern record leaves the file open.
    EXPECT_EQ(out.RewritePatternRecord(), -1) << "no pattern record yet";
    EXPECT_TRUE(out.IsOpen());
    ASSERT_EQ(out.WritePattern(), 0);
    ASSERT_EQ(out.WriteSwath(4), 0);
    doc.SetJobName("South 80");
    // The rewrite succeeds, and the swath written after it still appends at the end of the file.
    EXPECT_EQ(out.RewritePatternRecord(), 0);
    EXPECT_TRUE(out.IsOpen());
    ASSERT_EQ(out.WriteSwath(5), 0);
    out.CloseFile();
    // 12 bytes of text frame, 21 of pattern and two 6-byte swaths: the rewritten record took the
    // old one's place without changing the file size.
    EXPECT_EQ(TempDrive::Read(Native("rewrite.log")).size(), 12u + 21u + 6u + 6u) << "the length is kept";
    const std::vector<std::string> frames = FramesIn("rewrite.log");
    ASSERT_EQ(frames.size(), 4u);
    // The text's bytes from offset 5 are unchanged, so the look-alike pattern start inside it was
    // not written over.
    EXPECT_EQ(frames[0].substr(5, 6), "\xA5\x15xxyz");
    // The pattern record's text field at offset 4 now holds the new job name.
    EXPECT_EQ(FlightLogRecord::GetText(reinterpret_cast<const uint8_t*>(frames[1].data()), 4, 10), "South 80");
    EXPECT_EQ(frames[2], logbytes::Frame(FLRT_SWATH, {5, 0}));
    EXPECT_EQ(frames[3], logbytes::Frame(FLRT_SWATH, {6, 0}));

    // In a started log the pattern record is the first after the header.
    SLogOut started;
    // A log from StartNewLog, where the pattern record is found right after the header.
    ASSERT_EQ(started.StartNewLog(), 0);
    ASSERT_EQ(started.WriteSwath(1), 0);
    doc.SetJobName("East 12");
    EXPECT_EQ(started.RewritePatternRecord(), 0);
    started.CloseFile();
    SCorvaneLogFile reader;
    ASSERT_EQ(reader.Open(Windows("03050607.log")), LFR_OK);
    EXPECT_EQ(reader.ReadNext(), LRR_PATTERN);
    EXPECT_EQ(reader.GetValues().jobName, "East 12");
}

// While another thread holds the lock, RewritePatternRecord must still succeed and leave the same
// log open, so that thread's next position goes into it instead of starting a new log.
TEST_F(SLogOutTest, APositionWrittenWhileARewriteWaitsForTheLockStaysInTheSameLog)
{
    SLogOut out;
    ASSERT_EQ(out.StartNewLog(), 0);
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    int positionResult = -100;
    // The flow cycle holds the lock while the page asks for the rewrite; its next position
    // record must find the log still open.
    std::thread timer([&] {
        // Lock(0) does not wait; failure is recorded but held is still set, so the main thread
        // never spins forever.
        const bool got = out.Lock(0);
        held = true;
        if (!got) {
            ADD_FAILURE() << "the lock was not free";
            return;
        }
        // Waits up to about 500 ms and leaves early if the log closes, so the position write below
        // would see a file that the rewrite had closed.
        for (int i = 0; i < 500 && out.IsOpen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        positionResult =
            out.WritePosition(MakeTime(2010, 3, 5, 6, 7, 9.0), Fix(46.2, -119.1, 120.0f, 55.0f, 270.0f), 0.0, 1.0, true);
        // Unlock returns true only for a hold this thread owns.
        release = out.Unlock(false);
    });
    // The rewrite is asked for only once the timer thread holds the lock.
    while (!held)
        std::this_thread::yield();
    doc.SetJobName("South 80");
    EXPECT_EQ(out.RewritePatternRecord(), 0);
    timer.join();
    EXPECT_TRUE(release);
    EXPECT_EQ(positionResult, 0);
    EXPECT_TRUE(out.IsOpen());
    out.CloseFile();

    const std::string bytes = TempDrive::Read(Native("03050607.log"));
    // A single header signature means the position did not open a second log.
    EXPECT_EQ(Count(bytes, std::string("KW4.01/VLK 1.0.0.0\0", 19)), 1) << "no second log was started";
    SCorvaneLogFile reader;
    ASSERT_EQ(reader.Open(Windows("03050607.log")), LFR_OK);
    std::vector<int> results;
    for (int r = reader.ReadNext(); r != LRR_END; r = reader.ReadNext())
        results.push_back(r);
    EXPECT_EQ(results, (std::vector<int>{LRR_PATTERN, LRR_JOB_HEADER, LRR_SETTINGS, LRR_UNKNOWN, LRR_POSITION}));
}

// A crash or a power cut between flushes loses nothing the program wrote: each record is in the
// file (the operating system's, seen by any reader) as soon as it is written; the 30 s flush
// and FlushFile put it on the disk.
TEST_F(SLogOutTest, EachRecordReachesTheFileAsItIsWritten)
{
    InjectedTick tick;
    SLogOut out;
    ASSERT_EQ(out.StartNewLog(), 0);
    const std::string native = Native("03050607.log");
    // The size is taken after the opening records; each swath must add its 6 bytes at once,
    // whether or not a flush is due.
    uintmax_t size = std::filesystem::file_size(native);
    for (int swath = 1; swath <= 4; ++swath) {
        SCOPED_TRACE(swath);
        tick.Advance(swath == 3 ? 30000 : 1000);  // the third falls on the disk flush
        ASSERT_EQ(out.WriteSwath(swath), 0);
        EXPECT_EQ(std::filesystem::file_size(native), size + 6);
        size += 6;
    }
    SCorvaneLogFile reader;
    ASSERT_EQ(reader.Open(Windows("03050607.log")), LFR_OK);
    // Four opening records and four swaths.
    EXPECT_EQ(FramesOf(reader).size(), 4u + 4u);
    for (const bool ready : {false, true}) {
        // FlushFile adds nothing, whether storage is ready or not, because every byte is already
        // in the file.
        theApp.m_storageReady = ready;
        out.FlushFile();
        EXPECT_EQ(std::filesystem::file_size(native), size);
    }
}

// The ring keeps up to 100 names. The 101st empties it and starts again from itself, so none of
// the first hundred count as recent afterwards.
TEST_F(SLogOutTest, TheRecentNameRingRestartsAfterAHundredNames)
{
    SLogOut out;
    for (int i = 0; i < 100; ++i)
        out.RememberLogName("0305" + std::to_string(1000 + i));
    EXPECT_EQ(out.GetRecentNameCount(), 100);
    EXPECT_TRUE(out.IsRecentLogName("03051000"));
    EXPECT_TRUE(out.IsRecentLogName("03051099"));
    out.RememberLogName("03060000");
    EXPECT_EQ(out.GetRecentNameCount(), 1);
    EXPECT_TRUE(out.IsRecentLogName("03060000"));
    EXPECT_FALSE(out.IsRecentLogName("03051000"));
    EXPECT_FALSE(out.IsRecentLogName("03051050"));
    // Each started log is remembered.
    SLogOut started;
    ASSERT_EQ(started.StartNewLog(), 0);
    // StartNewLog remembers its own log's name.
    EXPECT_TRUE(started.IsRecentLogName("03050607"));
}

// At 1 s, 34,500 bytes above 51,200 give 10 minutes, and one byte fewer gives 9. At 0.5 s a minute
// takes 6,900 bytes, giving 5, and at 0.1 s 34,500, giving 1. Under 51,200 gives 0 and unknown
// space gives -1. The last case checks a million minutes without overflow.
TEST_F(SLogOutTest, MinutesLeftFromTheFreeSpaceAndTheInterval)
{
    struct Case {
        std::optional<uint64_t> freeBytes;
        double interval;
        int minutes;
    };
    // One minute of records at 1 s takes 57.5 x 60 = 3450 bytes.
    const Case cases[] = {
        {51200 + 34500, 1.0, 10},  {51200 + 34499, 1.0, 9}, {51200 + 34500, 0.5, 5},
        {51200 + 34500, 0.1, 1},   {40000, 1.0, 0},         {std::nullopt, 1.0, -1},
        {51200 + 3450ull * 1000000, 1.0, 1000000},
    };
    // The logging interval is global, so it is saved here and set back after the cases.
    const double saved = g_Logging.GetInterval();
    SLogOut out;
    for (const Case& c : cases) {
        const std::optional<uint64_t> freeBytes = c.freeBytes;
        plat::SetFreeSpaceSource([freeBytes](const std::string&) { return freeBytes; });
        g_Logging.SetInterval(c.interval);
        EXPECT_EQ(out.GetMinutesLeft(), c.minutes) << c.interval;
    }
    g_Logging.SetInterval(saved);
}

// A status code gives the folder path plus the log name on success, or the path plus a bracketed
// reason. Codes 3, 5 and 9 share one text, and 13, 1241 and 1242 share the low-space one. 12504
// gives the no-GPS-time text alone, and an unlisted code such as 87 shows its number.
TEST_F(SLogOutTest, StatusAndDiskTexts)
{
    SLogOut out;
    struct Status {
        int code;
        std::string text;
    };
    for (const Status& s : {Status{0, "C:\\Corvane\\Data\\03050607"}, Status{3, "C:\\Corvane\\Data\\<Folder Not Accessible>"},
                            Status{5, "C:\\Corvane\\Data\\<Folder Not Accessible>"},
                            Status{9, "C:\\Corvane\\Data\\<Folder Not Accessible>"}, Status{11, "C:\\Corvane\\Data\\<Folder Error>"},
                            Status{13, "C:\\Corvane\\Data\\<Low Disk Space>"}, Status{1241, "C:\\Corvane\\Data\\<Low Disk Space>"},
                            Status{1242, "C:\\Corvane\\Data\\<Low Disk Space>"}, Status{1243, "C:\\Corvane\\Data\\<No Log Folder>"},
                            Status{12504, "<No GPS Time>"}, Status{87, "<Log Error 87>"}})
        EXPECT_EQ(out.GetStatusText(s.code, "03050607"), s.text) << s.code;

    struct Disk {
        int code;
        bool loggingOn;
        std::string text;
    };
    // For 1112 and 1243 the message is the same whether logging is on; for 1241 and 1242 its
    // ending follows the logging flag; an unlisted code gives a generic message with its number.
    for (const Disk& d : {Disk{1112, true, "Log folder missing: no log can be started"},
                          Disk{1243, false, "Log folder missing: no log can be started"},
                          Disk{1241, true, "Disk space low: logging stopped"},
                          Disk{1241, false, "Disk space low: no log can be started"},
                          Disk{1242, true, "Disk full: logging stopped"}, Disk{1242, false, "Disk full: no log can be started"},
                          Disk{21, true, "Log disk error 21: no log can be started"}}) {
        out.SetLoggingOn(d.loggingOn);
        EXPECT_EQ(out.GetDiskMessage(d.code), d.text) << d.code;
    }
}

// Each kind maps to a fixed text. For FCK_RV2 the family picks the text: families 0, 1 and 3 have
// their own, while family 2, family -1 and the unlisted kind 42 fall to the unknown text.
TEST_F(SLogOutTest, ControllerTypeTextsByKindAndFamily)
{
    struct Case {
        int kind;
        int family;
        const char* text;
    };
    const Case cases[] = {
        {FCK_UNKNOWN, 2, "UNKNOWN CONTRL"},  {FCK_NODATA, 2, "UNKNOWN CONTRL"},      {FCK_CORVANE, 2, "RAVEN CONTRL"},
        {FCK_SKIMWELL, 2, "SW CONTRL"},      {FCK_PELLAM, 2, "PELLAM CONTRL"},       {FCK_RIVULON, 2, "RV CONTRL"},
        {FCK_DUAL_RIVULON, 2, "UNKNOWN CONTRL"}, {FCK_SLUICOR, 2, "PWX CONTRL"},     {FCK_SPRAY_OFF, 2, "UNKNOWN CONTRL"},
        {FCK_PWX2, 2, "QM-DOSA CONTRL"},     {FCK_TRANSLAND, 2, "TRANSLAND CONTRL"}, {FCK_RV2, 0, "RV2WET CONTRL"},
        {FCK_RV2, 1, "RV2DRY CONTRL"},       {FCK_RV2, 2, "UNKNOWN CONTRL"},         {FCK_RV2, 3, "RV2DUAL CONTRL"},
        {FCK_RV2, -1, "UNKNOWN CONTRL"},     {42, 0, "UNKNOWN CONTRL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SLogOut::ControllerTypeText(c.kind, c.family), c.text) << c.kind << "/" << c.family;
}

// Byte 4 of each flow-settings frame is its flags byte. All cases go into one file in order,
// because a type a record does not list keeps the previous record's flags: FCT_SPRAY_OFF_ONLY
// written as dual after the dual dry case repeats 0x61.
TEST_F(SLogOutTest, FlowSettingsFlagsFollowTheControlType)
{
    struct Case {
        int ctrlType;
        int ctrlMode;
        bool dual;
        int flags;
    };
    // In order: a type a record does not list repeats the flags of the record before.
    const Case cases[] = {
        {FCT_SPRAY_OFF_ONLY, FCM_LIQUID, false, 0x00}, {FCT_OFF, FCM_DRY, false, 0x80},
        {FCT_MONITOR_ONLY, FCM_LIQUID, false, 0x02},   {FCT_CONSTANT_RATE, FCM_LIQUID, false, 0x01},
        {FCT_CONSTANT_RATE_POLY, FCM_DRY, false, 0x81}, {FCT_VARIABLE_RATE, FCM_LIQUID, false, 0x41},
        {FCT_DUAL_VARIABLE_RATE, FCM_LIQUID, false, 0x41}, {FCT_DUAL_VARIABLE_RATE, FCM_DRY, true, 0x61},
        {FCT_SPRAY_OFF_ONLY, FCM_LIQUID, true, 0x61},  {FCT_VARIABLE_RATE, FCM_DRY, true, 0x41},
    };
    SLogOut out;
    // One header-less file holds all ten records, in case order, so frame i belongs to case i.
    ASSERT_EQ(out.OpenFile("flags", false), 0);
    for (const Case& c : cases) {
        SetFlowController(c.ctrlType, c.ctrlMode);
        ASSERT_EQ(c.dual ? out.WriteDualFlowSettings() : out.WriteFlowSettings(), 0);
    }
    out.CloseFile();
    const std::vector<std::string> frames = FramesIn("flags.log");
    ASSERT_EQ(frames.size(), std::size(cases));
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(static_cast<uint8_t>(frames[i][4]), cases[i].flags) << i;
}

// Over-long texts are cut to fit their frames. A 300-character point name keeps 228 characters and
// a null name is written empty. A 260-character text keeps 249, and an unloaded map writes nothing
// though the call returns 0.
TEST_F(SLogOutTest, LongTextsAreCutToTheirFields)
{
    SLogOut out;
    ASSERT_EQ(out.OpenFile("texts", false), 0);
    tagLOC3 at;
    ASSERT_EQ(out.WritePoint(1, at, std::string(300, 'p').c_str()), 0);
    ASSERT_EQ(out.WritePoint(7, at, nullptr), 0);
    ASSERT_EQ(out.WriteText(std::string(260, 't')), 0);
    SPMap none;
    EXPECT_EQ(out.WritePrescriptionMap(none), 0);
    out.CloseFile();
    const std::vector<std::string> frames = FramesIn("texts.log");
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_EQ(frames[0].size(), 4u + 23u + 228u);
    // The byte before the point name holds its length including the NUL: 228 + 1.
    EXPECT_EQ(static_cast<uint8_t>(frames[0][4 + 21]), 229);
    EXPECT_EQ(frames[0].substr(4 + 22), std::string(228, 'p') + '\0');
    ASSERT_EQ(frames[1].size(), 4u + 23u);
    EXPECT_EQ(static_cast<uint8_t>(frames[1][4 + 21]), 1);
    // 255 bytes in all: 4 of framing, the length byte, 249 characters and the NUL.
    EXPECT_EQ(frames[2].size(), 255u);
    EXPECT_EQ(static_cast<uint8_t>(frames[2][4]), 250);
    EXPECT_EQ(frames[2].substr(5), std::string(249, 't') + '\0');
}

}  // namespace
