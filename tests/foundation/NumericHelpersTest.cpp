/*
 * Checks the numeric helpers: rounding to a count of decimals, tests for infinities and NaNs,
 * splitting seconds into hours, minutes and seconds, the HistoryBuffer view over a caller's array,
 * and an integer sort.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/HistoryBuffer.h"
#include "foundation/NumericHelpers.h"

namespace {

TEST(RoundToDecimals, HalvesGoAwayFromZero)
{
    struct Case {
        double x;
        int n;
        double expected;
    };
    // Halves round away from zero in either sign. A negative count rounds to tens or hundreds, so
    // 1250 at −2 is 12.5 hundreds, giving 1300.
    const Case cases[] = {
        {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {-1.25, 1, -1.3}, {1234.5, -2, 1200}, {0, 3, 0},
        {1250, -2, 1300}, {-1250, -2, -1300}, {2.5, 0, 3},      {-2.5, 0, -3},    {402.3359999, 5, 402.336},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.x, c.n), c.expected) << c.x << " to " << c.n;
    EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
}

TEST(RoundFloatToDecimals, SinglePrecision)
{
    EXPECT_FLOAT_EQ(RoundFloatToDecimals(0.125f, 2), 0.13f);
    EXPECT_FLOAT_EQ(RoundFloatToDecimals(-1.25f, 1), -1.3f);
    EXPECT_FLOAT_EQ(RoundFloatToDecimals(1234.5f, -2), 1200.0f);
    EXPECT_EQ(RoundFloatToDecimals(0.0f, 4), 0.0f);
}

TEST(NotFinite, ExponentBitsAllSet)
{
    const double big = std::numeric_limits<double>::max();
    const double inf = std::numeric_limits<double>::infinity();
    const double qnan = std::numeric_limits<double>::quiet_NaN();
    const double snan = std::numeric_limits<double>::signaling_NaN();
    const double negNan = -qnan;
    // Only the exponent bits decide, so the largest finite value passes while infinities and NaNs
    // of either sign or kind are flagged.
    EXPECT_FALSE(IsNotFiniteDouble(&big));
    EXPECT_TRUE(IsNotFiniteDouble(&inf));
    EXPECT_TRUE(IsNotFiniteDouble(&qnan));
    EXPECT_TRUE(IsNotFiniteDouble(&snan));
    EXPECT_TRUE(IsNotFiniteDouble(&negNan));
    const float fbig = std::numeric_limits<float>::max();
    const float finf = -std::numeric_limits<float>::infinity();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(IsNotFiniteFloat(&fbig));
    EXPECT_TRUE(IsNotFiniteFloat(&finf));
    EXPECT_TRUE(IsNotFiniteFloat(&fnan));
}

TEST(SplitHms, DropsTheSign)
{
    int h = -1, m = -1, s = -1;
    // The sign is dropped and the fraction cut: 3725 s is 1 h 2 min 5 s.
    SplitHms(-3725.9, &h, &m, &s);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 5);
    SplitHms(59.99, &h, &m, &s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 59);
    SplitHms(36000, &h, &m, &s);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(m, 0);
}

TEST(HistoryBuffer, PushAndMeans)
{
    double values[3] = {1, 2, 3};
    HistoryBuffer b;
    // An unattached buffer still reports a length of 1.
    EXPECT_EQ(b.GetLength(), 1);
    // Works on the caller's array in place. Push shifts each value one slot toward the front and
    // writes the new one last.
    b.Attach(values, 3);
    b.Push(4);
    EXPECT_EQ(values[0], 2);
    EXPECT_EQ(values[1], 3);
    EXPECT_EQ(values[2], 4);
    EXPECT_DOUBLE_EQ(b.MeanOfLast(2), 3.5);
    // A count of 0, or one above the length, averages the whole array: (2 + 3 + 4) / 3 = 3.
    EXPECT_DOUBLE_EQ(b.MeanOfLast(0), 3);
    EXPECT_DOUBLE_EQ(b.MeanOfLast(7), 3);
    EXPECT_EQ(b.At(10), 4);
    EXPECT_EQ(b.At(-1), 2);  // clamped, never read before the array
    EXPECT_EQ(b.Last(), 4);
    b.Fill(9);
    EXPECT_DOUBLE_EQ(b.MeanOfLast(3), 9);
}

TEST(HistoryBuffer, UnattachedIsHarmless)
{
    HistoryBuffer b;
    // Without an attached array, Push and Fill do nothing and the reads give 0.
    b.Push(1);
    b.Fill(2);
    EXPECT_EQ(b.Last(), 0);
    EXPECT_EQ(b.MeanOfLast(1), 0);
}

TEST(SortIntsAscending, Sorts)
{
    int v[] = {5, -1, 3, 3, 0};
    SortIntsAscending(v, 5);
    EXPECT_EQ(v[0], -1);
    EXPECT_EQ(v[4], 5);
    // A null array must return without touching memory.
    SortIntsAscending(nullptr, 3);
}

}  // namespace
