// Fixed-width numbers, distances, cross-track offsets, byte counts and coordinates: the budget,
// the units by the pilot's choice and the overflow marks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "app/UnitSettings.h"
#include "tests/support/EnglishTexts.h"
#include "view/CVelmoraView.h"
#include "view/NumberFormat.h"
#include "view/ViewSettings.h"

namespace {

// The unit settings and the coordinate format as they were, put back after each test.
class Formatting : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseEnglishTexts();
        m_distance = g_Units.Distance;
        m_xtrack = g_Units.XTrack;
        m_coordinates = CoordinatesFormat;
    }
    void TearDown() override
    {
        g_Units.Distance = m_distance;
        g_Units.XTrack = m_xtrack;
        CoordinatesFormat = m_coordinates;
    }

private:
    int m_distance = 0;
    int m_xtrack = 0;
    int32_t m_coordinates = 0;
};

// Each row gives width, decimals, value and the expected text. Seven digits of 1234567 fill a
// width of 7, so ".0" is dropped. Eight digits, or a minus sign plus seven, overflow to the
// sixteen-star mark. A negative width pads with zeros instead: -3 turns 7 into "007".
TEST(FormatFixedWidth, KeepsTheBudget)
{
    const struct {
        int width;
        int decimals;
        double value;
        const char* text;
    } cases[] = {
        {7, 1, 12345678.0, "****************"},  // eight digits do not fit in seven
        {7, 1, 1234567.0, "1234567"},            // seven digits fit; the decimals are cut
        {7, 1, -1234567.0, "****************"},  // the sign takes one of the seven
        {7, 1, -123456.0, "-123456"},
        {-3, 0, 7.0, "007"},
        {-4, 1, -2.5, "-2.5"},
        {7, 2, 1.25, "1.25"},
        {6, 2, 0.0, "0.00"},
    };
    // Streaming width, decimals and value into the failure message names the failing row, since
    // every row shares this one line.
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixedWidth(c.width, c.decimals, c.value), c.text) << c.width << "/" << c.decimals << "/" << c.value;
}

// Here the width cuts the text rather than limiting the value: 999.999 at one decimal becomes
// "1000.0" and keeps its first four characters. 99999 is cut to "9999", while 100000 and above
// gives five stars, one wider than the width.
TEST(FormatBoundedNumber, RightAlignsAndCutsToTheWidth)
{
    const struct {
        int width;
        int decimals;
        double value;
        const char* text;
    } cases[] = {
        {4, 0, 999.0, " 999"},
        {4, 1, 1.5, " 1.5"},
        {4, 3, 1.0, "1.00"},       // "1.000" loses its tail
        {4, 1, 999.999, "1000"},   // "1000.0" likewise
        {4, 0, 99999.0, "9999"},   // below 10^5 still a number, cut to four
        {4, 0, 100000.0, "*****"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatBoundedNumber(c.width, c.decimals, c.value), c.text) << c.value;
}

// The result is 0 when digits were written and 1 for the dash mark "----". One decimal is kept
// from -99.9 up to 999.9. Past that, whole numbers are written up to 9999, or down to -999 when
// decimals is false. Larger values and NaN give the mark. Without decimals, 12.34 is right-aligned
// to "  12".
TEST(FormatShortNumber, GivesOneDecimalWhileItFitsThenWholeThenTheMark)
{
    const struct {
        double value;
        bool decimals;
        const char* text;
        int result;
    } cases[] = {
        {-150.0, true, "-150", 0},  // below -99.9 the decimal goes
        {-1000.0, true, "----", 1},
        {-99.9, true, "-99.9", 0},
        {-999.0, false, "-999", 0},
        {999.9, true, "999.9", 0},
        {1000.0, true, "1000", 0},
        {12.34, false, "  12", 0},
        {9999.0, true, "9999", 0},
        {10000.0, true, "----", 1},
        {std::numeric_limits<double>::quiet_NaN(), true, "----", 1},
    };
    for (const auto& c : cases) {
        // A new empty string for each row keeps the previous row's text from passing by accident.
        std::string text;
        EXPECT_EQ(FormatShortNumber(text, c.value, c.decimals), c.result) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
}

// The large unit takes over only past one of it: 1609.344 m is exactly a mile yet shows "5280" ft,
// while 1610 m shows "  1.0" mi. A negative distance gives the mark with an empty unit name.
TEST_F(Formatting, DistancesTakeThePilotsUnitAndTheLargeUnitBeyondOneOfIt)
{
    const struct {
        int units;
        double metres;
        const char* text;
        const char* unit;
    } cases[] = {
        {UNITS_US, 1609.344, "5280", "ft"},  // still feet, too long for a decimal
        {UNITS_US, 1610.0, "  1.0", "mi"},
        {UNITS_US, 20000.0, " 12.4", "mi"},
        {UNITS_US, 2000000.0, "1243", "mi"},
        {UNITS_US, 20000000.0, "----", "mi"},
        {UNITS_US, 25.0, " 82.0", "ft"},
        {UNITS_US, -1.0, "----", ""},
        {UNITS_NAUTICAL, 1852.0, "  1.0", "nm"},
        {UNITS_NAUTICAL, 100.0, "328.1", "ft"},
        {UNITS_METRIC, 999.0, "999.0", "m"},
        {UNITS_METRIC, 1500.0, "  1.5", "km"},
    };
    for (const auto& c : cases) {
        g_Units.Distance = c.units;
        // Starting from "stale" shows that every row of the table writes the unit name, the empty
        // one included.
        std::string unit = "stale";
        EXPECT_EQ(CVelmoraView::FormatDistance(c.metres, true, unit), c.text) << c.units << " " << c.metres;
        EXPECT_EQ(unit, c.unit) << c.units << " " << c.metres;
    }
}

// Offsets under one unit, such as 0.2 m (0.66 ft) or -0.99 m, show "-00-" with no side. Larger
// ones show L or R. Beyond one large unit the text grows one character past the width, as "R  1.5"
// does at width 5, and 150 km overflows to "R--.-".
TEST_F(Formatting, CrossTrackShowsTheSideAndKeepsItsBudget)
{
    const struct {
        int units;
        double metres;
        int width;
        const char* text;
    } cases[] = {
        {UNITS_US, 0.2, 5, "-00-"},         // 0.66 ft: on the line, no side
        {UNITS_US, -3.0, 5, "L  10"},       // 9.8 ft left, in four characters
        {UNITS_US, 2000.0, 4, "R 1.2"},     // beyond a mile: one character wider
        {UNITS_NAUTICAL, 2000.0, 5, "R  1.1"},
        {UNITS_NAUTICAL, 1500.0, 5, "R4921"},
        {UNITS_METRIC, 1500.0, 5, "R  1.5"},  // kilometres, six characters in all
        {UNITS_METRIC, 150000.0, 5, "R--.-"},
        {UNITS_METRIC, -0.99, 5, "-00-"},
        {UNITS_METRIC, 50.0, 4, "R 50"},
        {UNITS_METRIC, -999.0, 4, "L999"},
    };
    for (const auto& c : cases) {
        g_Units.XTrack = c.units;
        EXPECT_EQ(FormatCrossTrack(c.metres, c.width), c.text) << c.units << " " << c.metres << "/" << c.width;
    }
}

TEST_F(Formatting, CountsScaleToThousandsMillionsAndBillions)
{
    const struct {
        double value;
        const char* text;
        int scale;
        const char* suffix;
    } cases[] = {
        {999.0, " 999", 0, "Bytes"},
        {1000.0, " 1.0", 1, "KB"},
        {999999.0, "1000", 1, "KB"},
        {1e6, "1.00", 2, "MB"},
        {2.5e6, "2.50", 2, "MB"},
        {1e9, "1.00", 3, "GB"},
    };
    for (const auto& c : cases) {
        // Presetting scale to -1 proves each row sets it. 999999 stays in KB as "1000", because
        // 999.999 rounds up within that scale and does not move to MB.
        int scale = -1;
        std::string suffix;
        EXPECT_EQ(FormatCount(c.value, scale, suffix), c.text) << c.value;
        EXPECT_EQ(scale, c.scale) << c.value;
        EXPECT_EQ(suffix, c.suffix) << c.value;
    }
}

TEST_F(Formatting, CoordinatesInEachFormatWithAndWithoutMarks)
{
    const struct {
        int format;
        double degrees;
        const char* withMarks;
        const char* plain;
    } cases[] = {
        {0, -45.5, "-045.500000\xC2\xB0", "-045.500000"},
        {0, 12.25, " 012.250000\xC2\xB0", " 012.250000"},
        {1, -45.5, "-045\xC2\xB0 30.0000'", "-04530.0000"},
        {1, 7.0, " 007\xC2\xB0 00.0000'", " 00700.0000"},
        {2, -45.5, "-045\xC2\xB0 30' 00.00\"", "-0453000.00"},
        {2, 10.508333333333333, " 010\xC2\xB0 30' 30.00\"", " 0103030.00"},
        // Minutes or seconds that round up to 60 carry into the next unit.
        {1, 45.99999999, " 046\xC2\xB0 00.0000'", " 04600.0000"},
        {1, -119.999999999, "-120\xC2\xB0 00.0000'", "-12000.0000"},
        {2, 45.9999999, " 046\xC2\xB0 00' 00.00\"", " 0460000.00"},
        {2, 10.5166666, " 010\xC2\xB0 31' 00.00\"", " 0103100.00"},  // 59.99976 s
    };
    // Each row checks both forms of the same degrees under one format setting, which TearDown
    // restores.
    for (const auto& c : cases) {
        CoordinatesFormat = c.format;
        EXPECT_EQ(CVelmoraView::FormatCoordinate(c.degrees, true), c.withMarks) << c.format << " " << c.degrees;
        EXPECT_EQ(CVelmoraView::FormatCoordinate(c.degrees, false), c.plain) << c.format << " " << c.degrees;
    }
}

}  // namespace
