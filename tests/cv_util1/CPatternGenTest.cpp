/*
 * Checks CPatternGen, which maps a pass number n to a signed swath number from a pattern type and
 * a swath count M whose sign selects the side. Table tests list the swaths for the first passes of
 * each pattern at M = 6, M = -6 and M = 5. The remaining tests cover passes outside the block, M =
 * 0 and passes at or below zero, the Expand pattern that ignores M, unknown types that answer 0,
 * copies and setters, and calls at the ends of the int range. For every type but BackToBack, the M
 * = -6 table is the M = 6 table negated.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "cv_util1/CPatternGen.h"

namespace {

// Collects the swaths of passes firstPass through lastPass inclusive, so Swaths(g, 1, 14) holds 14
// entries.
std::vector<int> Swaths(CPatternGen& g, int firstPass, int lastPass)
{
    std::vector<int> swaths;
    for (int n = firstPass; n <= lastPass; ++n)
        swaths.push_back(g.iGetSwathNo(n));
    return swaths;
}

// Takes its vector by value and returns a negated copy; it builds the expectations for the minus
// side.
std::vector<int> Negated(std::vector<int> v)
{
    for (int& x : v)
        x = -x;
    return v;
}

TEST(CPatternGen, PassesOneToFourteenForSixSwathsOnEachSide)
{
    struct Case {
        int type;
        std::vector<int> plusSix;
        std::vector<int> minusSix;
    };
    // Racetrack at M = 6 starts on swath 6 and then pairs each low swath with one about half the
    // block above it: 1 with 4, 2 with 5, then 3. From pass 7 on, pass n lands on swath n.
    const std::vector<int> raceTrack{6, 1, 4, 2, 5, 3, 7, 8, 9, 10, 11, 12, 13, 14};
    // Squeeze closes in from both ends after swath 6: 1, 5, 2, 4, 3.
    const std::vector<int> squeeze{6, 1, 5, 2, 4, 3, 7, 8, 9, 10, 11, 12, 13, 14};
    // Quick racetrack pairs swath k with swath k + 6 (1 with 7, 2 with 8, and so on) up to pass
    // 10, so its block runs longer than the other two.
    const std::vector<int> quick{6, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11, 12, 13, 14};
    // BackToBack takes swath n on both sides. Reverse racetrack crosses between the sides at every
    // pass: 6 with -1, 5 with -2, down to 1 with -6, and then 7 with -7.
    const Case cases[] = {
        {CPatternGen::BackToBack, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {CPatternGen::RaceTrack, raceTrack, Negated(raceTrack)},
        {CPatternGen::Squeeze, squeeze, Negated(squeeze)},
        {CPatternGen::QuickRaceTrack, quick, Negated(quick)},
        {CPatternGen::ReverseRaceTrack, {6, -1, 5, -2, 4, -3, 3, -4, 2, -5, 1, -6, 7, -7},
         {-6, 1, -5, 2, -4, 3, -3, 4, -2, 5, -1, 6, -7, 7}},
    };
    for (const auto& c : cases) {
        CPatternGen plus(6, c.type);
        EXPECT_EQ(Swaths(plus, 1, 14), c.plusSix) << "type " << c.type << " M=6";
        CPatternGen minus(-6, c.type);
        EXPECT_EQ(Swaths(minus, 1, 14), c.minusSix) << "type " << c.type << " M=-6";
    }
}

// An odd count shows how the halves split: racetrack at M = 5 pairs 1 with 3 and 2 with 4, and
// quick racetrack pairs k with k + 5 up to pass 9.
TEST(CPatternGen, FiveSwathBlocks)
{
    struct Case {
        int type;
        std::vector<int> swaths;
    };
    const Case cases[] = {
        {CPatternGen::RaceTrack, {5, 1, 3, 2, 4, 6, 7}},
        {CPatternGen::Squeeze, {5, 1, 4, 2, 3, 6, 7}},
        {CPatternGen::QuickRaceTrack, {5, 1, 6, 2, 7, 3, 8, 4, 9, 10, 11}},
        {CPatternGen::ReverseRaceTrack, {5, -1, 4, -2, 3, -3, 2, -4, 1, -5, 6, -6, 7, -7}},
    };
    for (const auto& c : cases) {
        CPatternGen g(5, c.type);
        EXPECT_EQ(Swaths(g, 1, static_cast<int>(c.swaths.size())), c.swaths) << "type " << c.type;
    }
}

TEST(CPatternGen, ExpandAlternatesOutwardAndIgnoresTheSwathCount)
{
    // Expand gives odd pass n the swath (n + 1) / 2 and even pass n the swath -n / 2. A negative
    // pass gets the negation of its positive twin, so -2 gives 1 because 2 gives -1.
    for (int m : {0, 6, -6}) {
        CPatternGen g(m, CPatternGen::Expand);
        EXPECT_EQ(Swaths(g, 0, 6), (std::vector<int>{0, 1, -1, 2, -2, 3, -3})) << m;
        EXPECT_EQ(g.iGetSwathNo(-1), -1);
        EXPECT_EQ(g.iGetSwathNo(-2), 1);
        EXPECT_EQ(g.iGetSwathNo(-3), -2);
        EXPECT_EQ(g.iGetSwathNo(-4), 2);
    }
}

TEST(CPatternGen, PassesOutsideTheBlockAndZeroSwaths)
{
    struct Case {
        int type, m, n, swath;
    };
    // Each row is pattern type, M, pass n and the swath expected for that pass.
    const Case cases[] = {
        // Racetrack and squeeze with M = 0: -n for every pass, 0 for pass 0.
        {CPatternGen::RaceTrack, 0, 0, 0},
        {CPatternGen::RaceTrack, 0, 1, -1},
        {CPatternGen::RaceTrack, 0, 5, -5},
        {CPatternGen::Squeeze, 0, 0, 0},
        {CPatternGen::Squeeze, 0, 3, -3},
        {CPatternGen::Squeeze, 0, -3, 3},
        // Racetrack: passes below 1 follow the side's sign.
        {CPatternGen::RaceTrack, 6, 0, 0},
        {CPatternGen::RaceTrack, 6, -2, -2},
        {CPatternGen::RaceTrack, -6, -2, 2},
        // Squeeze inside the block for n <= 0.
        {CPatternGen::Squeeze, 6, -4, -4},
        {CPatternGen::Squeeze, -6, -4, 4},
        {CPatternGen::Squeeze, 6, -7, -7},
        // Quick racetrack: pass 2|M| is already outside.
        {CPatternGen::QuickRaceTrack, 6, 11, 11},
        {CPatternGen::QuickRaceTrack, 6, 12, 12},
        {CPatternGen::QuickRaceTrack, -6, 12, -12},
        {CPatternGen::QuickRaceTrack, 6, -3, -3},
        {CPatternGen::QuickRaceTrack, -6, -3, 3},
        {CPatternGen::QuickRaceTrack, 0, 0, 0},
        // Reverse racetrack: pass 2|M| is inside, passes at or below 0 by their own rules.
        {CPatternGen::ReverseRaceTrack, 6, 12, -6},
        {CPatternGen::ReverseRaceTrack, 6, 0, 0},
        {CPatternGen::ReverseRaceTrack, 6, -1, -6},
        {CPatternGen::ReverseRaceTrack, 6, -2, 1},
        {CPatternGen::ReverseRaceTrack, -6, -1, 6},
        {CPatternGen::ReverseRaceTrack, -6, -2, -1},
        {CPatternGen::ReverseRaceTrack, 6, -13, -7},
        {CPatternGen::ReverseRaceTrack, 6, -14, 7},
        {CPatternGen::ReverseRaceTrack, -6, -13, 7},
        {CPatternGen::ReverseRaceTrack, 0, 1, -1},
        {CPatternGen::ReverseRaceTrack, 0, 2, 1},
    };
    // A fresh generator for every row, so no state can carry from one row to the next.
    for (const auto& c : cases) {
        CPatternGen g(c.m, c.type);
        EXPECT_EQ(g.iGetSwathNo(c.n), c.swath) << "type " << c.type << " M=" << c.m << " n=" << c.n;
    }
}

TEST(CPatternGen, UnknownTypesMeanNoPattern)
{
    // A default-constructed generator answers 0 for every pass, negative ones included.
    CPatternGen none;
    EXPECT_EQ(Swaths(none, -2, 3), (std::vector<int>(6, 0)));
    // None of these values is among the types 0 to 5 used elsewhere; they are tested both through
    // SetPatternType after a valid type and through the constructor.
    for (int type : {-1, 6, 7, 100}) {
        CPatternGen g(6, CPatternGen::RaceTrack);
        g.SetPatternType(type);
        EXPECT_EQ(Swaths(g, 1, 4), (std::vector<int>(4, 0))) << type;
        CPatternGen built(6, type);
        EXPECT_EQ(built.iGetSwathNo(3), 0) << type;
    }
}

// SetMaxSwaths on g after the copies are made changes only g. The copies keep M = 6, where squeeze
// pass 3 is swath 5, while g with M = 5 gives swath 4.
TEST(CPatternGen, CopiesAndSettersCarryTypeAndCount)
{
    CPatternGen g;
    g.SetPatternType(CPatternGen::Squeeze);
    g.SetMaxSwaths(6);
    CPatternGen copy(g);
    CPatternGen assigned;
    assigned = g;
    g.SetMaxSwaths(5);
    EXPECT_EQ(copy.iGetSwathNo(3), 5);
    EXPECT_EQ(assigned.iGetSwathNo(3), 5);
    EXPECT_EQ(g.iGetSwathNo(3), 4);
}

TEST(CPatternGen, ExtremePassNumbersStayDefined)
{
    // Nothing overflows at the ends of the int range (the sanitizers would say so).
    for (int type = 0; type <= 5; ++type)
        for (int m : {INT_MIN, -6, 0, 6, INT_MAX})
            for (int n : {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX}) {
                // The results are discarded; the point is only that every combination returns
                // without signed overflow.
                CPatternGen g(m, type);
                g.iGetSwathNo(n);
            }
    CPatternGen expand(0, CPatternGen::Expand);
    // Odd pass INT_MAX expands to (INT_MAX + 1) / 2, which is INT_MAX / 2 + 1, and the call must
    // reach it without computing n + 1 in int.
    EXPECT_EQ(expand.iGetSwathNo(INT_MAX), INT_MAX / 2 + 1);
    CPatternGen race(-6, CPatternGen::RaceTrack);
    // On the minus side a pass below 1 gives -n (pass -2 gives 2 in the table above), and -INT_MIN
    // has no int value.
    EXPECT_EQ(race.iGetSwathNo(INT_MIN), INT_MAX);  // -n saturates
}

}  // namespace
