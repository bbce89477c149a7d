/*
 * Checks how SPatternMultiB2B turns passes into swaths and fields, and when the global
 * CurrentField moves. It also checks that ClonePattern keeps rotation, field count and AB lines,
 * and how SetABPoint point numbers map to A and B of each line. The tests share the globals
 * RotateMode, TotalFields and CurrentField. The copy test puts RotateMode and TotalFields back at
 * its end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "guidance/PatternFactory.h"
#include "guidance/SPatternMultiB2B.h"

namespace {

tagLOC3 Loc(double lat, double lon)
{
    tagLOC3 p;
    p.latitude = lat;
    p.longitude = lon;
    return p;
}

// Three fields side by side, each with a line running north.
void CaptureFields(SPatternMultiB2B& p, int fields)
{
    for (int f = 0; f < fields; ++f) {
        // Point 2f is A of line f and point 2f+1 is its B. A sits at latitude 45.0 and B at 45.01
        // on the same longitude, so each line runs north, and the fields lie 0.1 degree of
        // longitude apart.
        ASSERT_EQ(p.SetABPoint(2 * f, Loc(45.0, 7.0 + 0.1 * f)), 0);
        ASSERT_EQ(p.SetABPoint(2 * f + 1, Loc(45.01, 7.0 + 0.1 * f)), 0);
    }
}

TEST(SPatternMultiB2B, NegativePassesCountBackFromTheLastField)
{
    SPatternMultiB2B p;
    p.SetRotation(ROTATE_FULL);
    CaptureFields(p, 3);
    // With three fields and full rotation, passes -1, -2 and -3 give swath -1 in fields 2, 1 and
    // 0. Pass -4 wraps back to field 2 at swath -2.
    const std::pair<int, int> expected[] = {{-1, -1}, {-2, -1}, {-3, -1}, {-4, -2}};
    const int fields[] = {2, 1, 0, 2};
    for (int i = 0; i < 4; ++i) {
        const int pass = expected[i].first;
        EXPECT_EQ(p.SwathForPass(pass), expected[i].second) << pass;
        EXPECT_EQ(p.FieldOfPass(pass), fields[i]) << pass;
    }
}

TEST(SPatternMultiB2B, ScansLeaveTheCurrentFieldToTheCurrentPass)
{
    SPatternMultiB2B p;
    p.SetRotation(ROTATE_HALF);
    CaptureFields(p, 3);
    // Under half rotation, pass 4 falls in field 1, pass 6 in field 0 and pass 8 in field 2, as
    // the later checks show.
    p.SetPatternSwathNumber(4);
    EXPECT_EQ(CurrentField, 1);

    // What the unsprayed-swath list, a swath look-up and the map do between two fixes.
    EXPECT_EQ(p.PassOfSwath(2), 6);
    // The results are dropped; only the unchanged CurrentField afterwards is checked.
    for (int pass = -20; pass < 40; ++pass) {
        p.SwathForPass(pass);
        p.IsValidPass(pass);
        p.IsLastPass(pass);
    }
    int low = 0;
    int high = 0;
    p.SwathRange(low, high);
    EXPECT_EQ(CurrentField, 1);

    p.SetPatternSwathNumber(6);
    EXPECT_EQ(CurrentField, 0);
    p.SetPatternSwathNumber(8);
    EXPECT_EQ(CurrentField, 2);
}

TEST(SPatternMultiB2B, CopyCarriesRotationAndFieldsAndFollowsItsPass)
{
    // A new pattern takes its rotation and field count from these globals, as the next two checks
    // show.
    RotateMode = ROTATE_FULL;
    TotalFields = 4;
    SPatternMultiB2B source;
    EXPECT_EQ(source.GetRotation(), ROTATE_FULL);
    EXPECT_EQ(source.GetTotalFields(), 4);
    source.SetRotation(ROTATE_HALF);
    source.SetTotalFields(3);
    CaptureFields(source, 3);
    source.SetPatternSwathNumber(5);
    EXPECT_EQ(CurrentField, 0);

    // The copy must set CurrentField from its own pass 5, so the value 2 set here must not
    // survive.
    CurrentField = 2;
    std::unique_ptr<SPattern> copy = ClonePattern(&source);
    auto* multi = dynamic_cast<SPatternMultiB2B*>(copy.get());
    ASSERT_TRUE(multi);
    EXPECT_EQ(multi->GetRotation(), ROTATE_HALF);
    EXPECT_EQ(multi->GetTotalFields(), 3);
    EXPECT_EQ(multi->GetABLinesUsed(), 3);
    // Capacity stays 10 even though only three lines are in use.
    EXPECT_EQ(multi->GetABLineCapacity(), 10);
    EXPECT_EQ(CurrentField, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(multi->GetABLine(i)->A.longitude, 7.0 + 0.1 * i);
    RotateMode = ROTATE_FULL;
    TotalFields = 1;
}

TEST(SPatternMultiB2B, PointNumbersAddressLinesPairwise)
{
    SPatternMultiB2B p;
    // B of line 2 before anything else: three lines in use, no heading without A.
    EXPECT_EQ(p.SetABPoint(5, Loc(45.01, 7.2)), 0);
    EXPECT_EQ(p.GetABLinesUsed(), 3);
    EXPECT_TRUE(p.GetABLine(2)->isBSet);
    EXPECT_DOUBLE_EQ(p.GetABLine(2)->heading, 0.0);

    // Setting A again clears the B that was already there.
    EXPECT_EQ(p.SetABPoint(4, Loc(45.0, 7.21)), 0);
    EXPECT_TRUE(p.GetABLine(2)->isASet);
    EXPECT_FALSE(p.GetABLine(2)->isBSet);
    EXPECT_EQ(p.SetABPoint(5, Loc(45.0, 7.23)), 0);
    // A at 7.21 and B at 7.23 share a latitude, so the line heads due east.
    EXPECT_NEAR(p.GetABLine(2)->heading, 90.0, 1e-9);
    // Neither the captured points nor the width are touched, and the line is not shifted.
    EXPECT_DOUBLE_EQ(p.GetABLine(2)->A.longitude, 7.21);
    EXPECT_DOUBLE_EQ(p.GetABLine(2)->A0.longitude, 0.0);
    EXPECT_DOUBLE_EQ(p.GetABLine(2)->extent.west, 7.21);

    // Point numbers below -1, and from 20 up, return -1.
    for (const int k : {-2, -3, 20, 21, 1000})
        EXPECT_EQ(p.SetABPoint(k, Loc(45.0, 7.0)), -1) << k;
    // -1 addresses line 0 but names no point.
    EXPECT_EQ(p.SetABPoint(-1, Loc(45.0, 7.0)), 0);
    // -1 returns 0 but sets neither flag and adds no line.
    EXPECT_FALSE(p.GetABLine(0)->isASet);
    EXPECT_FALSE(p.GetABLine(0)->isBSet);
    EXPECT_EQ(p.GetABLinesUsed(), 3);
}

}  // namespace
