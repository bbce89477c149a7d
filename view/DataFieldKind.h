#pragma once
// What a data field or a lightbar text window shows: the kinds the pilot picks from, stored in
// the settings by name.

enum DataFieldKind : int {
    DFK_XTRACK = 0,
    DFK_SWNUM = 1,
    DFK_ACRES = 7,
    DFK_DIST2AB = 10,
    DFK_DIST2A = 11,
    DFK_DIST2B = 12,
    DFK_DIST2SPRAY = 13,
    DFK_VOLSPRAYED = 14,
    DFK_FLOWRATE = 18,
    DFK_SPRAYTIME = 29,
    DFK_LOGTIMELEFT = 31,
    DFK_NULL = 49,
};
constexpr int kDataFieldKindCount = 50;

// The centre windows of the four-window lightbar have their own, shorter list.
enum LightbarFieldKind : int {
    LFK_DIST2AB = 8,
    LFK_DIST2A = 9,
    LFK_DIST2B = 10,
    LFK_DIST2SPRAY = 11,
    LFK_NULL = 37,
};
constexpr int kLightbarFieldKindCount = 38;

// The stored names, in kind order, each list ending with a null.
extern const char* const DataFieldKindNames[kDataFieldKindCount + 1];
extern const char* const LightbarFieldKindNames[kLightbarFieldKindCount + 1];
