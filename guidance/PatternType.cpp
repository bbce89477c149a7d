/*
 * Converts between pattern-type indices, their long and short names, and flight-log codes, all
 * from one table of rows 0 to 13 plus a fallback row. Lookups by name or code scan only rows 0 to
 * 13, so the fallback texts and its code -1 are never matched and such input gives PT_NONE.
 */
#include "guidance/PatternType.h"

#include <strings.h>

#include "guidance/BlockText.h"

namespace {

struct PatternTypeRow {
    const char* longName;
    const char* shortName;
    int logCode;
};

// Indexed by PatternType; the last row answers for anything outside 0..13.
constexpr PatternTypeRow kPatternTypes[] = {
    {"BACK_TO_BACK", "BK-BK", 0},
    {"RACETRACK", "RCTRK", 1},
    {"SQUEEZE", "SQUEZ", 2},
    {"QUICK_RACETRACK", "QKRTK", 3},
    {"REV_RACETRACK", "RVTRK", 4},
    {"EXPAND", "EXPND", 5},
    {"AUTOLOCK", "AUTLK", 6},
    {"BK-TO-BK-1", "B2BK1", 7},
    {"CONTOUR", "CONTR", 8},
    {"CONTOUR_HEADLAND", "CONHD", 9},
    {"AREA_MEASURE", "AREAM", 10},
    {"MULTI-BACK-TO-BACK", "MB2BK", 11},
    {"BACK-TO-BACK-SKIP", "BKBKS", 12},
    {"QUICKTRACK_X", "QKRTX", 20},
    {"??????", "?????", -1},
};
// Keeps the table length tied to PT_NONE, so adding a type without a row fails to compile.
static_assert(sizeof(kPatternTypes) / sizeof(kPatternTypes[0]) == PT_NONE + 1);

const PatternTypeRow& Row(int index)
{
    // Negative and too-large indices both land on the fallback row, so the name functions never
    // read past the table.
    return (index >= 0 && index < PT_NONE) ? kPatternTypes[index] : kPatternTypes[PT_NONE];
}

}  // namespace

std::string PatternShortName(int index)
{
    return Row(index).shortName;
}

std::string PatternLongName(int index)
{
    return Row(index).longName;
}

int PatternIndexFromShortName(const std::string& text)
{
    const std::string name = TrimBlockText(text);
    for (int i = 0; i < PT_NONE; ++i) {
        if (strcasecmp(name.c_str(), kPatternTypes[i].shortName) == 0)
            return i;
    }
    return PT_NONE;
}

int PatternIndexFromLongName(const std::string& text)
{
    std::string name = TrimBlockText(text);
    // Whole-text replacements only: "MULTI-BACK-TO-BACK" and "QUICKTRACK_X" must stay as they are.
    if (name == "BACK-TO-BACK")
        name = "BACK_TO_BACK";
    else if (name == "QUICK")
        name = "QUICK_RACETRACK";
    else if (name == "REVERSE_RACETRACK")
        name = "REV_RACETRACK";
    for (int i = 0; i < PT_NONE; ++i) {
        if (strcasecmp(name.c_str(), kPatternTypes[i].longName) == 0)
            return i;
    }
    return PT_NONE;
}

int PatternIndexFromCode(int code)
{
    // Code 20 finds row 13 (QUICKTRACK_X). Codes 13 to 19 find nothing and give PT_NONE.
    for (int i = 0; i < PT_NONE; ++i) {
        if (kPatternTypes[i].logCode == code)
            return i;
    }
    return PT_NONE;
}

int PatternCodeFromIndex(int index)
{
    // Out of range gives 0, which PatternIndexFromCode reads back as PT_BACK_TO_BACK.
    return (index >= 0 && index < PT_NONE) ? kPatternTypes[index].logCode : 0;
}

std::string PatternDirectionName(int direction)
{
    switch (direction) {
    case PD_LEFT:
        return "LEFT";
    case PD_RIGHT:
        return "RIGHT";
    default:
        return "INIT";
    }
}
