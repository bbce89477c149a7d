/*
 * Tests the spray boom's active extent and width, which come from the segments switched on. It
 * also checks that comparing and copying booms look only at segments inside the segment count. The
 * profile tests write the layout to the profile file's SprayBoom section, read it back, and check
 * the fallbacks for bad offsets and counts. Each profile test points the platform profile at a
 * file on a temporary drive C: and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/SIniFile.h"
#include "guidance/SSprayBoom.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/TempDrive.h"

namespace {

// The count is set before the segments are filled, because GetSegment returns nullptr for an index
// past the count.
SSprayBoom Boom(const std::vector<SSprayBoomSegment>& segments)
{
    SSprayBoom boom;
    boom.SetSegmentCount(static_cast<int>(segments.size()));
    for (size_t i = 0; i < segments.size(); ++i)
        *boom.GetSegment(static_cast<int>(i)) = segments[i];
    return boom;
}

TEST(SSprayBoom, ActiveExtentAndWidth)
{
    const struct {
        const char* name;
        std::vector<SSprayBoomSegment> segments;
        bool any;
        double left;
        double right;
        double width;
    } cases[] = {
        {"no segment", {}, false, 0.0, 0.0, 0.0},
        {"none on", {{-10.0, 0.0, false}, {0.0, 10.0, false}}, false, 0.0, 0.0, 0.0},
        {"all on", {{-10.0, -3.5, true}, {-3.5, 3.5, true}, {3.5, 10.0, true}}, true, -10.0, 10.0, 20.0},
        {"middle off", {{-10.0, -3.5, true}, {-3.5, 3.5, false}, {3.5, 10.0, true}}, true, -10.0, 10.0, 13.0},
        {"right half", {{-9.75, 0.0, false}, {0.0, 9.75, true}}, true, 0.0, 9.75, 9.75},
    };
    for (const auto& c : cases) {
        const SSprayBoom boom = Boom(c.segments);
        // Both start at 1.0, not 0, so the cases that expect 0.0 show that GetActiveExtent writes
        // zero when no segment is on.
        double left = 1.0;
        double right = 1.0;
        EXPECT_EQ(boom.GetActiveExtent(left, right), c.any) << c.name;
        EXPECT_EQ(left, c.left) << c.name;
        EXPECT_EQ(right, c.right) << c.name;
        // The width adds up only the segments that are on. With the middle off, the extent still
        // runs from -10 to 10, but the width is 6.5 + 6.5 = 13.
        EXPECT_DOUBLE_EQ(boom.GetActiveWidth(), c.width) << c.name;
    }
}

TEST(SSprayBoom, SameCopyAndSegmentsInUseOnly)
{
    SSprayBoom a = Boom({{-10.0, 0.0, true}, {0.0, 10.0, true}});
    SSprayBoom b;
    EXPECT_TRUE(a.IsDifferent(b));
    b.CopyFrom(a);
    EXPECT_TRUE(a.IsSame(b));
    b.SetSegmentOn(1, false);
    EXPECT_TRUE(a.IsDifferent(b));
    b.SetSegmentOn(1, true);
    // Moving one edge by 0.000001 m is already enough to make the two booms differ.
    b.GetSegment(0)->left = -10.000001;
    EXPECT_TRUE(a.IsDifferent(b));
    // Segments beyond the count do not take part.
    b.CopyFrom(a);
    b.SetSegmentOn(1, false);
    // With both counts cut to 1, b's switched-off second segment is ignored, so the booms compare
    // the same.
    a.SetSegmentCount(1);
    b.SetSegmentCount(1);
    EXPECT_TRUE(a.IsSame(b));
    EXPECT_EQ(b.GetSegment(1), nullptr);
    // A request for 12 segments is clamped to kMaxSegments.
    b.SetSegmentCount(12);
    EXPECT_EQ(b.GetSegmentCount(), SSprayBoom::kMaxSegments);
}

class SprayBoomProfile : public ::testing::Test {
protected:
    static constexpr const char* kProfile = "C:\\Corvane\\Data\\Ornwell.ini";
    TempDrive drive;
    SIniFile ini;

    void SetUp() override
    {
        // Writing the empty .keep file creates the Corvane/Data folder, so the profile file can be
        // written there.
        TempDrive::Write(drive.OnC("Corvane/Data/.keep"), "");
        plat::SetProfileFile(kProfile);
    }
    // Clearing the profile file stops later tests from reading this temporary drive's file.
    void TearDown() override { plat::SetProfileFile(""); }
    void Store(const std::string& text) const { TempDrive::Write(drive.OnC("Corvane/Data/Ornwell.ini"), text); }
};

TEST_F(SprayBoomProfile, LayoutIsWrittenAndReadBack)
{
    SSprayBoom boom = Boom({{-10.505, -3.5, false}, {-3.5, 3.5, true}, {3.5, 10.509, true}});
    // Mode 1 writes the layout and mode 0 reads it back. Edges are written with five decimals.
    boom.LoadSave(ini, 1);
    EXPECT_EQ(GetPrivateProfileString("SprayBoom", "NumSegs", "", kProfile), "3");
    EXPECT_EQ(GetPrivateProfileString("SprayBoom", "Seg00L", "", kProfile), "-10.50500");
    EXPECT_EQ(GetPrivateProfileString("SprayBoom", "Seg02R", "", kProfile), "10.50900");
    EXPECT_EQ(GetPrivateProfileString("SprayBoom", "Seg00On", "", kProfile), "0");
    EXPECT_EQ(GetPrivateProfileString("SprayBoom", "Seg01On", "", kProfile), "1");

    SSprayBoom read;
    read.LoadSave(ini, 0);
    EXPECT_TRUE(read.IsSame(boom));
}

// An offset is taken only when it is not zero and fits the controllers' centimetre words; the
// left edges lie left of the centre line, so their offsets are negative.
TEST_F(SprayBoomProfile, OffsetsOutsideTheirRangeKeepTheSegmentsOwn)
{
    const struct {
        const char* stored;
        double left;
    } cases[] = {
        {"0", -1.0}, {"3276.8", -1.0}, {"-3276.8", -1.0}, {"abc", -1.0}, {"", -1.0},
        {"-5.25", -5.25}, {"3276.7", 3276.7}, {"0.001", 0.001},
    };
    for (const auto& c : cases) {
        // Only the count and segment 0's edges are stored. The boom starts at left -1, so a
        // rejected offset shows up as -1.
        Store(std::string("[SprayBoom]\r\nNumSegs=1\r\nSeg00L=") + c.stored + "\r\nSeg00R=4\r\n");
        SSprayBoom boom = Boom({{-1.0, 1.0, false}});
        boom.LoadSave(ini, 0);
        ASSERT_EQ(boom.GetSegmentCount(), 1);
        EXPECT_EQ(boom.GetSegment(0)->left, c.left) << c.stored;
        EXPECT_EQ(boom.GetSegment(0)->right, 4.0) << c.stored;
        EXPECT_TRUE(boom.GetSegment(0)->on) << c.stored;  // a missing on key reads as on
    }
}

TEST_F(SprayBoomProfile, SegmentCountFallsBackToOne)
{
    // A stored count of 0, 11 or text does not clamp the way SetSegmentCount(12) does. It gives
    // one segment, and that segment is still read from the Seg00 keys.
    for (const char* count : {"0", "11", "x"}) {
        Store(std::string("[SprayBoom]\r\nNumSegs=") + count + "\r\nSeg00L=-6\r\nSeg00R=6\r\nSeg00On=0\r\n");
        SSprayBoom boom;
        boom.LoadSave(ini, 0);
        EXPECT_EQ(boom.GetSegmentCount(), 1) << count;
        EXPECT_EQ(boom.GetSegment(0)->left, -6.0) << count;
        EXPECT_FALSE(boom.GetSegment(0)->on) << count;
    }
}

}  // namespace
