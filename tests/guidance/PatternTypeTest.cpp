/*
 * Checks the pattern-type lookups against a table of expected rows, in both directions: index to
 * long name, short name and numeric code, and each of those back to the index. Indexes outside the
 * table give placeholder names and code 0, and unknown codes give PT_NONE. Name lookups trim
 * blanks, ignore case and accept older whole-text spellings. Direction names fall back to "INIT".
 */
#include <gtest/gtest.h>

#include <string>

#include "guidance/PatternType.h"

namespace {

// One expected row: the type's index, its two names and the numeric code stored for it.
struct TypeRow {
    int index;
    const char* longName;
    const char* shortName;
    int code;
};

// The indexes run from 0 to 13 without gaps, but the last code is 20. Because the code is not
// always the index, both directions of the code mapping are checked.
const TypeRow kRows[] = {
    {0, "BACK_TO_BACK", "BK-BK", 0},       {1, "RACETRACK", "RCTRK", 1},
    {2, "SQUEEZE", "SQUEZ", 2},            {3, "QUICK_RACETRACK", "QKRTK", 3},
    {4, "REV_RACETRACK", "RVTRK", 4},      {5, "EXPAND", "EXPND", 5},
    {6, "AUTOLOCK", "AUTLK", 6},           {7, "BK-TO-BK-1", "B2BK1", 7},
    {8, "CONTOUR", "CONTR", 8},            {9, "CONTOUR_HEADLAND", "CONHD", 9},
    {10, "AREA_MEASURE", "AREAM", 10},     {11, "MULTI-BACK-TO-BACK", "MB2BK", 11},
    {12, "BACK-TO-BACK-SKIP", "BKBKS", 12}, {13, "QUICKTRACK_X", "QKRTX", 20},
};

TEST(PatternType, EveryRowRoundTripsThroughNamesAndCodes)
{
    for (const TypeRow& r : kRows) {
        EXPECT_EQ(PatternLongName(r.index), r.longName);
        EXPECT_EQ(PatternShortName(r.index), r.shortName);
        // The name streamed after the check appears in the failure message, which identifies the
        // row that failed.
        EXPECT_EQ(PatternIndexFromLongName(r.longName), r.index) << r.longName;
        EXPECT_EQ(PatternIndexFromShortName(r.shortName), r.index) << r.shortName;
        EXPECT_EQ(PatternCodeFromIndex(r.index), r.code);
        EXPECT_EQ(PatternIndexFromCode(r.code), r.index);
    }
}

TEST(PatternType, OutsideTheTableGivesTheNoTypeRow)
{
    // -1 and 14 sit just outside the 14 rows, and 1000 is far out.
    for (const int index : {-1, 14, 15, 1000}) {
        EXPECT_EQ(PatternLongName(index), "??????") << index;
        EXPECT_EQ(PatternShortName(index), "?????") << index;
        // Index 0 also has code 0, so a code of 0 alone cannot tell an out-of-range index from
        // BACK_TO_BACK.
        EXPECT_EQ(PatternCodeFromIndex(index), 0) << index;
    }
    // 13 to 19 fall in the gap between codes 12 and 20, and 21 lies just past the last code.
    for (const int code : {13, 14, 19, 21, -1})
        EXPECT_EQ(PatternIndexFromCode(code), PT_NONE) << code;
}

TEST(PatternType, NameLookupsTrimIgnoreCaseAndTakeTheOlderSpellings)
{
    struct Case {
        const char* text;
        int fromLong;
        int fromShort;
    };
    // Each text is tried as a long name and as a short name. A long name never matches as a short
    // one, and the reverse holds too, as "bk-bk" shows.
    const Case cases[] = {
        {"  racetrack\t", PT_RACETRACK, PT_NONE},
        {"BACK-TO-BACK", PT_BACK_TO_BACK, PT_NONE},
        {" QUICK ", PT_QUICK_RACETRACK, PT_NONE},
        {"REVERSE_RACETRACK", PT_REV_RACETRACK, PT_NONE},
        // The older spellings are whole texts: the longer names that contain them stay intact.
        {"MULTI-BACK-TO-BACK", PT_MULTI_BACK_TO_BACK, PT_NONE},
        {"QUICKTRACK_X", PT_QUICKTRACK_X, PT_NONE},
        {"QUICKLY", PT_NONE, PT_NONE},
        {" bk-bk ", PT_NONE, PT_BACK_TO_BACK},
        {"qkrtx", PT_NONE, PT_QUICKTRACK_X},
        {"??????", PT_NONE, PT_NONE},
        {"?????", PT_NONE, PT_NONE},
        {"", PT_NONE, PT_NONE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PatternIndexFromLongName(c.text), c.fromLong) << '"' << c.text << '"';
        EXPECT_EQ(PatternIndexFromShortName(c.text), c.fromShort) << '"' << c.text << '"';
    }
}

TEST(PatternType, DirectionNames)
{
    EXPECT_EQ(PatternDirectionName(PD_INIT), "INIT");
    EXPECT_EQ(PatternDirectionName(PD_LEFT), "LEFT");
    EXPECT_EQ(PatternDirectionName(PD_RIGHT), "RIGHT");
    // 7 is no direction and gives "INIT", the same as PD_INIT.
    EXPECT_EQ(PatternDirectionName(7), "INIT");
}

}  // namespace
