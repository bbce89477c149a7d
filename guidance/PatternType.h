#pragma once
// The swath-pattern types the pilot can fly, with the names stored in job files and settings and
// the codes written to the flight log, and the side of the A/B line a pattern works towards.
#include <string>

// Index of a pattern type. Types 6 to 10 exist only as names; 14 means no pattern type.
enum PatternType : int {
    PT_BACK_TO_BACK = 0,
    PT_RACETRACK = 1,
    PT_SQUEEZE = 2,
    PT_QUICK_RACETRACK = 3,
    PT_REV_RACETRACK = 4,
    PT_EXPAND = 5,
    PT_AUTOLOCK = 6,
    PT_BK_TO_BK_1 = 7,
    PT_CONTOUR = 8,
    PT_CONTOUR_HEADLAND = 9,
    PT_AREA_MEASURE = 10,
    PT_MULTI_BACK_TO_BACK = 11,
    PT_BACK_TO_BACK_SKIP = 12,
    PT_QUICKTRACK_X = 13,
    PT_NONE = 14,
};

// Side of the A/B line (looking from A to B) on which the swaths lie.
enum PatternDirection : int {
    PD_INIT = 0,
    PD_LEFT = 1,
    PD_RIGHT = 2,
};

// Long names go into ".PAT" blocks, short names into the "Pattern" setting and the lists.
// Outside 0..13 both give the no-type text.
std::string PatternShortName(int index);
std::string PatternLongName(int index);

// Trimmed, without regard to case; PT_NONE when nothing matches.
int PatternIndexFromShortName(const std::string& text);
// As above, and also takes the older spellings "BACK-TO-BACK", "QUICK" and "REVERSE_RACETRACK".
int PatternIndexFromLongName(const std::string& text);

// Flight-log codes equal the index except QUICKTRACK_X, which logs as 20.
int PatternIndexFromCode(int code);
int PatternCodeFromIndex(int index);

// "INIT", "LEFT" or "RIGHT"; anything else reads "INIT".
std::string PatternDirectionName(int direction);
