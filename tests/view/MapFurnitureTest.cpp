// The map's furniture: the grid spacing and its first lines, the scale bar's round values, the
// distance labels, the aircraft's two shapes, the tracking link's ages, the weather line's
// one-time marks, and whole frames by day and by night saved and looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/UnitSettings.h"
#include "devices/SWeather.h"
#include "foundation/SMsg.h"
#include "logging/SLogOut.h"
#include "platform/ui/CDC.h"
#include "platform/ui/CRect.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/WaitFor.h"
#include "tests/view/CameraFixture.h"
#include "view/DayNight.h"

namespace {

constexpr double kDegreesPerMetre = 8.999298684653504e-6;

// Each expected spacing is 8 degrees divided by a power of two, and the diagonal is in metres. For
// a 100 m diagonal a third is 33.3 m; 8 / 2^15 degrees is about 27.1 m, and the next step, 54.2 m,
// is too long. At 1e8 m the result is still 8 degrees, so the spacing does not go past 8. Both 5 m
// and 29.9 m give 8 / 2^17, the finest step.
TEST(MapGrid, SpacingIsThePowerOfTwoStepBelowAThirdOfTheDiagonalAndNotBelowTenMetres)
{
    const struct {
        double diagonal;
        double spacing;
    } cases[] = {
        {5.0, 8.0 / (1 << 17)},     {29.9, 8.0 / (1 << 17)},  {100.0, 8.0 / (1 << 15)},
        {1000.0, 8.0 / (1 << 12)},  {20000.0, 8.0 / (1 << 8)}, {1.0e6, 2.0},
        {1.0e8, 8.0},
    };
    // The diagonal is streamed into the message so that a failure names its case.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CVelmoraView::ComputeGridSpacing(c.diagonal), c.spacing) << c.diagonal;
    // Under 30 m of diagonal: the first step not above 10 m, the one above it is 13.6 m.
    const double finest = CVelmoraView::ComputeGridSpacing(20.0) / kDegreesPerMetre;
    EXPECT_LE(finest, 10.0);
    // Doubling 6.78 m gives 13.56 m. That is above the 10 m floor, so 6.78 m is the largest step
    // that stays under it.
    EXPECT_NEAR(2.0 * finest, 13.56, 0.01);
}

// The first line is the smallest multiple of the spacing that is not below the edge, which rounds
// towards zero on negative edges. For -111.93 / 0.0625 = -1790.88 this gives -1790, and -1790 ×
// 0.0625 = -111.875. An edge of -0.0001 with spacing 0.25 gives 0.0.
TEST(MapGrid, FirstLinesAreAtOrAboveTheSouthAndWestEdgesOnBothSidesOfZero)
{
    const struct {
        double edge;
        double spacing;
        double first;
    } cases[] = {
        {1.3, 0.5, 1.5},   {-1.3, 0.5, -1.0}, {2.0, 0.5, 2.0},       {-2.0, 0.5, -2.0},
        {-0.0001, 0.25, 0.0}, {0.0001, 0.25, 0.25}, {-111.93, 0.0625, -111.875},
    };
    for (const auto& c : cases) {
        const double first = CVelmoraView::FirstGridLine(c.edge, c.spacing);
        EXPECT_DOUBLE_EQ(first, c.first) << c.edge;
        // These two checks bound each answer for every case: it lies at or after the edge, and one
        // spacing back lies before it.
        EXPECT_GE(first, c.edge);
        EXPECT_LT(first - c.spacing, c.edge);
    }
}

// In the US system, 100 m is 328 ft, so the bar shows 300 ft. 2000 m is 1.24 mi, which rounds down
// to 1 mi. In the nautical system, 2000 m is 6562 ft and shows as 6000. A value of 0 means no bar,
// as for 4.9 m in metric.
TEST(MapScaleBar, ValuesAreRoundInEachUnitSystem)
{
    const struct {
        int system;
        double metres;
        int value;
        int unitText;
    } cases[] = {
        {UNITS_METRIC, 4.9, 0, 0},      {UNITS_METRIC, 5.0, 5, 1081},     {UNITS_METRIC, 73.0, 50, 1081},
        {UNITS_METRIC, 999.0, 500, 1081}, {UNITS_METRIC, 1500.0, 1, 1084}, {UNITS_METRIC, 37000.0, 30, 1085},
        {UNITS_US, 100.0, 300, 1051},   {UNITS_US, 1828.0, 5000, 1051},   {UNITS_US, 2000.0, 1, 1054},
        {UNITS_US, 9000.0, 5, 1055},    {UNITS_NAUTICAL, 2000.0, 6000, 1051}, {UNITS_NAUTICAL, 5000.0, 2, 1059},
        {UNITS_NAUTICAL, 3000.0, 1, 1058},
    };
    for (const auto& c : cases) {
        const auto bar = CVelmoraView::ComputeScaleBar(c.metres, c.system);
        EXPECT_EQ(bar.value, c.value) << c.system << " " << c.metres;
        // When no bar is drawn its unit text is not checked.
        if (c.value)
            EXPECT_EQ(bar.unitText, c.unitText) << c.system << " " << c.metres;
    }
    // Across every scale: a whole multiple of one of the steps, never longer than the ground.
    for (int system : {UNITS_US, UNITS_NAUTICAL, UNITS_METRIC}) {
        // The sweep grows the ground length by 7% per step, from 5 m to 2,000 km, in each system.
        for (double metres = 5.0; metres < 2.0e6; metres *= 1.07) {
            const auto bar = CVelmoraView::ComputeScaleBar(metres, system);
            ASSERT_GT(bar.value, 0) << metres;
            // bar.factor turns metres into the bar's unit. The bar must never be longer than the
            // ground it stands for; the 1e-9 absorbs rounding.
            EXPECT_LE(bar.value, metres * bar.factor + 1e-9) << system << " " << metres;
            const bool round = bar.value % 1000 == 0 || bar.value % 500 == 0 || bar.value % 100 == 0 ||
                               bar.value % 50 == 0 || bar.value % 10 == 0 || bar.value % 5 == 0 || bar.value < 5;
            EXPECT_TRUE(round) << bar.value;
            // The step is taken from the size of the value: 500 for 500 to 999, 50 for 50 to 99,
            // and so on.
            const int step = bar.value >= 1000 ? 1000 : bar.value >= 500 ? 500 : bar.value >= 100 ? 100
                           : bar.value >= 50 ? 50 : bar.value >= 10 ? 10 : bar.value >= 5 ? 5 : 1;
            // The bar must be within two steps of the ground length, so a much shorter round value
            // does not pass. For example, 999 m gives 500 with step 500, and 999 is below 1500.
            EXPECT_LT(metres * bar.factor, bar.value + 2.0 * step) << "the largest multiple " << metres;
        }
    }
}

class MapLabels : public ::testing::Test {
protected:
    // The labels below are compared as English text, so the English table is loaded before each
    // test.
    void SetUp() override { UseEnglishTexts(); }
};

// The number is right-aligned in four characters: " 600" and " 4.5" have a leading space, while
// "3281" has none. Nautical distances under a mile are shown in feet, as 1000 m gives 3281 ft.
// Lengths under a metre give an empty label.
TEST_F(MapLabels, DistanceLabelsByUnit)
{
    const struct {
        int unit;
        double metres;
        const char* text;
    } cases[] = {
        {UNITS_METRIC, 600.0, " 600 m"},  {UNITS_METRIC, 4500.0, " 4.5 km"}, {UNITS_US, 300.0, " 984 ft"},
        {UNITS_US, 5000.0, " 3.1 mi"},    {UNITS_NAUTICAL, 3000.0, " 1.6 nm"}, {UNITS_NAUTICAL, 1000.0, "3281 ft"},
        {UNITS_METRIC, 0.7, ""},          {UNITS_US, 0.2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVelmoraView::DistanceLabelText(c.metres, c.unit), c.text) << c.metres;
}

// The top strip of the map as wide as a 640 x 480, a 1024 x 768 and a 1280 x 800 screen leave it
// beside the 160-pixel information panel, with and without the touch layout: none of its items
// covers another, whichever flow status and control type it shows. The fields show a rate as
// the rate field does; a boundary being recorded shows its prompt in their place.
TEST_F(MapLabels, NoTopStripItemCoversAnotherAtAnyWidth)
{
    // The UI is started before the view, its fonts and the device context are made; the test stops
    // if it cannot start.
    ASSERT_TRUE(plat::testing::StartUi());
    std::vector<std::string> statuses;
    // Every flow-status text is measured, so the widest one sets the limit.
    for (int id : {2370, 2375, 2380, 2381, 2382})
        statuses.push_back(g_MsgTable.Get(MSG_VIEW, id));
    std::vector<std::string> controlTypes;
    for (int id : {6800, 6801, 6803, 6805, 6808, 6810, 6812, 6814})
        controlTypes.push_back(g_MsgTable.Get(MSG_FLOW, id));
    const std::string field = " 12.50 Gal/Ac";
    // These are 640, 1024 and 1280 minus the 160-pixel panel.
    for (const int width : {480, 864, 1120}) {
        for (const bool touchLayout : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (touchLayout ? " pixels, touch layout" : " pixels"));
            CVelmoraView view;
            ASSERT_TRUE(view.MakeOffscreenBufferForTest(width, 400));
            // The layout is set before the places are read, so the places follow it.
            view.m_touchLayout = touchLayout;
            const CVelmoraView::TopStripPlaces places = view.GetTopStripPlaces();
            CDC dc;
            ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
            // The font is selected only for the measurement and the old one is put back. The box
            // runs from the given top-left corner over the text's extent.
            const auto textBox = [&](CFont& font, POINT at, const std::string& text) {
                CFont* old = dc.SelectObject(&font);
                const CSize size = dc.GetTextExtent(text);
                dc.SelectObject(old);
                return CRect(at.x, at.y, at.x + size.cx, at.y + size.cy);
            };
            struct Item {
                std::string name;
                CRect box;
                int group;  // items of one group are shown one at a time
            };
            enum Group { kFirstField, kSecondField, kBoundary, kDrive, kModem, kControlType, kFlowStatus };
            const std::string prompt = g_MsgTable.Get(MSG_PROMPT, 31004);
            const CRect line(places.fieldLine);
            // The prompt is measured at the origin only to learn its size.
            const CRect prompted = textBox(view.InformationFont(), POINT{0, 0}, prompt);
            // The prompt is centred in the field line. For a line from x 100 to 300 and a prompt
            // 80 wide, it starts at x 160.
            const POINT promptAt{line.CenterPoint().x - prompted.Width() / 2,
                                 line.top + (line.Height() - prompted.Height()) / 2};
            std::vector<Item> items = {
                {"the first field", textBox(view.InformationFont(), places.fields[0], field), kFirstField},
                {"the second field", textBox(view.InformationFont(), places.fields[1], field), kSecondField},
                {"the boundary prompt", textBox(view.InformationFont(), promptAt, prompt), kBoundary},
                {"the drive picture", CRect(places.drive), kDrive},
                {"the modem picture", CRect(places.modem), kModem},
            };
            // Each control type is an item of its own in one group, so two control types are never
            // tested against each other.
            for (const std::string& text : controlTypes)
                items.push_back({"control type \"" + text + "\"", textBox(view.m_statusFont, places.controlType, text),
                                 kControlType});
            for (const std::string& text : statuses)
                items.push_back({"flow status \"" + text + "\"", textBox(view.m_statusFont, places.flowStatus, text),
                                 kFlowStatus});
            // The prompt stands in for the two fields.
            const auto together = [](const Item& a, const Item& b) {
                const auto field = [](const Item& i) { return i.group == kFirstField || i.group == kSecondField; };
                // Two items are compared only if they can show at once. Items in the same group
                // cannot, and neither can a field and the boundary prompt.
                return a.group != b.group && !(field(a) && b.group == kBoundary) && !(field(b) && a.group == kBoundary);
            };
            for (size_t i = 0; i < items.size(); ++i) {
                // Every item must also fit across the strip's width.
                EXPECT_GE(items[i].box.left, 0) << items[i].name;
                EXPECT_LE(items[i].box.right, width) << items[i].name;
                // Starting j after i tests each pair once.
                for (size_t j = i + 1; j < items.size(); ++j) {
                    CRect both;
                    // IntersectRect is nonzero when the two boxes overlap.
                    if (together(items[i], items[j]))
                        EXPECT_FALSE(both.IntersectRect(items[i].box, items[j].box))
                            << items[i].name << " covers " << items[j].name;
                }
            }
        }
    }
}

// An eighth per cent of a 2000 scale is 2.5, so a swath of 2.49 shows the arrowhead and 2.5 does
// not. At 16001 the threshold is 20.001, so a swath of 20 shows it. A scale of 0 never does.
TEST(MapAircraft, TheArrowheadStandsInBelowAnEighthPerCentOfTheScale)
{
    const struct {
        double swath;
        double scale;
        bool arrowhead;
    } cases[] = {
        {2.5, 2000.0, false}, {2.49, 2000.0, true}, {20.0, 2000.0, false}, {20.0, 16001.0, true}, {20.0, 0.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVelmoraView::UsesArrowhead(c.swath, c.scale), c.arrowhead) << c.swath << " " << c.scale;
}

TEST(MapLink, TheLinkPictureFollowsTheTimeSinceTheModemsLastData)
{
    const struct {
        uint32_t ms;
        CVelmoraView::LinkState state;
    } cases[] = {
        {0, CVelmoraView::LINK_GOOD},         {299999, CVelmoraView::LINK_GOOD}, {300000, CVelmoraView::LINK_WAITING},
        {899999, CVelmoraView::LINK_WAITING}, {900000, CVelmoraView::LINK_LOST}, {0xFFFFFFFFu, CVelmoraView::LINK_LOST},
    };
    // Ages under 300000 ms are good, under 900000 ms are waiting, and anything above is lost, up
    // to the largest 32-bit age.
    for (const auto& c : cases)
        EXPECT_EQ(CVelmoraView::LinkStateForAge(c.ms), c.state) << c.ms;
}

// The weather source, with the wind flag the probe would set.
class GivenWeather : public SWeather {
public:
    // The flag is written directly, so a test can choose it without a probe.
    void SetWindValid(bool valid) { m_windValid = valid ? 1 : 0; }
};

class WeatherLine : public MapLabels {
protected:
    void SetUp() override
    {
        MapLabels::SetUp();
        // The test's weather is swapped in, and the previous device is kept for TearDown.
        m_source = theApp.m_weatherDevice.exchange(&weather);
        m_speedUnit = g_Units.Speed.load();
    }
    void TearDown() override
    {
        theApp.m_weatherDevice = m_source;
        g_Units.Speed = m_speedUnit.load();
        // The logger flags are cleared so the next test starts with no marks pending.
        SLogOut::s_weatherLogged = false;
        SLogOut::s_windLogged = false;
    }
    GivenWeather weather;
    CVelmoraView view;

private:
    SWeather* m_source = nullptr;
    std::atomic<int> m_speedUnit{0};
};

TEST_F(WeatherLine, TheWindOrTheMissingDataAndTheLoggersMarksOnce)
{
    // The wind speed is in metres per second: 5 m/s is 18 KPH, 11.2 MPH and 9.7 Kts, which shows
    // as 10. A direction of 269.6 rounds to 270.
    weather.SetWindSpeed(5.0f);
    weather.SetWindDirection(269.6f);
    const struct {
        bool wind;
        int speedUnit;
        float temperature;
        bool weatherLogged;
        bool windLogged;
        const char* text;
        const char* next;  // the next frame's line, without the marks
        int entry;
    } cases[] = {
        {true, UNITS_METRIC, 20.0f, false, false, "Wind 18 KPH from 270 deg", "Wind 18 KPH from 270 deg", 33},
        {true, UNITS_US, 20.0f, false, false, "Wind 11 MPH from 270 deg", "Wind 11 MPH from 270 deg", 33},
        {true, UNITS_NAUTICAL, 20.0f, true, true, "Wind 10 Kts from 270 deg E W", "Wind 10 Kts from 270 deg", 33},
        {false, UNITS_US, 20.0f, false, true, "No Wind Data W", "No Wind Data", 9},
        {false, UNITS_US, -120.0f, true, false, "No Weather Data E", "No Weather Data", 9},
    };
    for (const auto& c : cases) {
        weather.SetWindValid(c.wind);
        weather.SetTemperature(c.temperature);
        g_Units.Speed = c.speedUnit;
        // A set flag adds its mark to this frame's line, E for the weather flag and W for the wind
        // flag. The second call shows no mark, so each mark is shown once.
        SLogOut::s_weatherLogged = c.weatherLogged;
        SLogOut::s_windLogged = c.windLogged;
        // The entry is reset for each case and checked after the first call only.
        int entry = 0;
        EXPECT_EQ(view.WeatherLineText(entry), c.text);
        EXPECT_EQ(entry, c.entry);
        EXPECT_EQ(view.WeatherLineText(entry), c.next);
    }
}

// Whole frames drawn by the draw thread into the view, saved and looked at.
class MapFrames : public CameraFixture {
protected:
    bool RunsDrawThread() const override { return true; }

    void SetUp() override
    {
        CameraFixture::SetUp();
        // The real weather device and unit system are saved here and restored in TearDown.
        m_source = theApp.m_weatherDevice.exchange(&weather);
        m_units = g_Units.UnitSystem.load();
    }
    void TearDown() override
    {
        // The draw thread is stopped before the shared settings go back, so no frame is drawn
        // while they change.
        if (map && map->IsDrawThreadRunning())
            map->StopDrawThread();
        theApp.m_weatherDevice = m_source;
        g_Units.UnitSystem = m_units.load();
        // The tests switch the display mode, so it is put back to 0.
        doc.DisplayMode = 0;
        CameraFixture::TearDown();
    }

    // A complete frame drawn and copied to the window.
    bool NextFrame() { return NextShownFrame(); }

    GivenWeather weather;

private:
    SWeather* m_source = nullptr;
    std::atomic<int> m_units{0};
};

TEST_F(MapFrames, DayAndNightFramesShowTheFurniture)
{
    weather.SetWindValid(true);
    weather.SetWindSpeed(6.0f);
    weather.SetWindDirection(225.0f);
    g_Units.UnitSystem = UNITS_METRIC;
    map->m_course = 30.0f;
    map->SetMapScale(4000.0);
    doc.SetLastFixPosition(map->GetAircraftPosition());
    const struct {
        int mode;
        const char* name;
    } cases[] = {{0, "map_frame_day"}, {1, "map_frame_night"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.DisplayMode = c.mode;
        // The first frame shown after the switch may have been started before it.
        ASSERT_TRUE(NextFrame());
        ASSERT_TRUE(NextFrame()) << "a frame drawn wholly in this scheme";
        SavedWindow shot(map->m_hWnd, c.name);
        ASSERT_TRUE(shot.ok());
        const RECT mapRect = map->GetMapRect();
        // Every colour is picked for the mode now shown, so the same checks serve day and night.
        const COLORREF ground = PickDayNightEntry(MapPalette, 2);
        // Below the swath-information box, which covers the top 46 pixels.
        EXPECT_EQ(shot.At(mapRect.right - 5, 46 + 5), ground);
        // The compass's north arrow at its anchor, the grid, the scale bar and the aircraft.
        const RECT compass{mapRect.left + 5, mapRect.top + 15, mapRect.left + 55, mapRect.top + 65};
        EXPECT_GT(shot.Count(compass, PickDayNightEntry(MapPalette, 31)), 20);
        EXPECT_GT(shot.Count(compass, PickDayNightEntry(MapPalette, 33)), 5) << "the wind arrow";
        EXPECT_GT(shot.Count(mapRect, PickDayNightEntry(MapPalette, 12)), 20) << "grid marks";
        const RECT bar{mapRect.left + 25, mapRect.bottom - 40, mapRect.right, mapRect.bottom - 10};
        EXPECT_GT(shot.Count(bar, PickDayNightEntry(MapPalette, 35)), 40) << "the scale bar";
        const POINT aircraft = Screen(map->GetAircraftPosition());
        const RECT around{aircraft.x - 15, aircraft.y - 15, aircraft.x + 15, aircraft.y + 15};
        EXPECT_GT(shot.Count(around, PickDayNightEntry(MapPalette, 20)), 20) << "the aircraft";
        // The status pictures: the fix picture beside the differential one.
        const RECT status{mapRect.right - 95, mapRect.bottom - 90, mapRect.right - 35, mapRect.bottom - 50};
        // Fewer ground pixels than the area holds means something is drawn in the status corner.
        EXPECT_LT(shot.Count(status, ground), (status.right - status.left) * (status.bottom - status.top));
    }
}

// A prescription map out of sight: the compass's arrow points towards it with its distance
// beside, in the arrow's own red, which the frame without the map does not show there.
TEST_F(MapFrames, APrescriptionMapOutOfSightIsPointedToFromTheCompass)
{
    g_Units.UnitSystem = UNITS_METRIC;
    map->m_course = 30.0f;
    map->SetMapScale(4000.0);
    doc.SetLastFixPosition(map->GetAircraftPosition());
    const RECT mapRect = map->GetMapRect();
    // The compass, its arrows and the label beside them.
    const RECT compass{mapRect.left, mapRect.top, mapRect.left + 200, mapRect.top + 90};
    const COLORREF arrow = PickDayNightEntry(MapPalette, 32);
    ASSERT_TRUE(NextFrame());
    ASSERT_TRUE(NextFrame());
    // The block ends the first shot before the prescription map is written and loaded.
    int without = 0;
    {
        SavedWindow shot(map->m_hWnd, "map_frame_no_pmap");
        ASSERT_TRUE(shot.ok());
        without = shot.Count(compass, arrow);
    }

    // One zone about 2.5 km north-east of the aircraft: a header with its grid in the data folder.
    drive.Write(drive.OnC("Corvane/Data/east.PMH"),
                "East block\r\n46.22\r\n-119.08\r\n0.001\r\n0.001\r\n10\r\n10\r\n3\r\n1\r\nWater\r\n"
                "10 5 20\r\nC:\\maps\r\n1\r\n.POL 0001 12.5\r\n INC\r\n 46.22 -119.08\r\n 46.23 -119.08\r\n"
                " 46.23 -119.07\r\n 46.22 -119.07\r\n.END\r\n");
    // The grid file is 100 bytes, matching the two 10s in the header, all filled with one value.
    drive.Write(drive.OnC("Corvane/Data/east.PMD"), std::string(100, '\x01'));
    SPMap& pmap = *doc.GetPrescriptionMap();
    ASSERT_EQ(pmap.LoadPMap("C:\\Corvane\\Data\\east.PMH"), 0);
    ASSERT_TRUE(pmap.IsLoaded());
    // The aircraft must be outside the map's bounds, or the compass would have nothing to point
    // to.
    ASSERT_FALSE(CVelmoraView::IsInsideBox(map->GetAircraftPosition(), pmap.GetBounds()));
    ASSERT_TRUE(NextFrame());
    ASSERT_TRUE(NextFrame()) << "a frame drawn wholly with the map loaded";
    SavedWindow shot(map->m_hWnd, "map_frame_pmap_arrow");
    ASSERT_TRUE(shot.ok());
    // At least 40 more arrow-red pixels must appear than in the frame without the map.
    EXPECT_GT(shot.Count(compass, arrow), without + 40) << "the arrow and its distance label";
    // The map is reset so it does not stay loaded in the shared document.
    pmap.Reset();
}

}  // namespace
