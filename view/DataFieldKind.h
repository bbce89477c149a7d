#pragma once
// What a data field or a lightbar text window shows: the kinds the pilot picks from, stored in
// the settings by name, with the message texts that name them in the setup lists.
#include <cstdint>

enum DataFieldKind : int {
    DFK_XTRACK = 0,
    DFK_SWNUM = 1,
    DFK_SWWIDTH = 2,
    DFK_SPEED = 3,
    DFK_PATDIR = 4,
    DFK_HDG = 5,
    DFK_FLDAREA = 6,
    DFK_ACRES = 7,
    DFK_EDGEDIST = 8,
    DFK_EDGETIME = 9,
    DFK_DIST2AB = 10,
    DFK_DIST2A = 11,
    DFK_DIST2B = 12,
    DFK_DIST2SPRAY = 13,
    DFK_VOLSPRAYED = 14,
    DFK_VOLLEFT = 15,
    DFK_AMT_SWTH = 16,
    DFK_AMT_MIN = 17,
    DFK_FLOWRATE = 18,
    DFK_DESIREDFLOW = 19,
    DFK_CTRL_SENSOR = 20,
    DFK_TIME = 21,
    DFK_ELEV = 22,
    DFK_LASER_ALTIMETER = 23,
    DFK_POLYENTRY = 24,
    DFK_POLYAREA = 25,
    DFK_INPOLY = 26,
    DFK_POLYID = 27,
    DFK_JOBID = 28,
    DFK_SPRAYTIME = 29,
    DFK_SWTHHDG = 30,
    DFK_LOGTIMELEFT = 31,
    DFK_LOGNAME = 32,
    DFK_WIND = 33,
    DFK_TEMP = 34,
    DFK_BARPRESS = 35,
    DFK_HUMIDITY = 36,
    DFK_DOP_DF = 37,
    DFK_SV_DF = 38,
    DFK_SWATH_DF = 39,
    DFK_ARRIVALTIME = 40,
    DFK_RT_WPT = 41,
    DFK_RADIUSCL = 42,
    DFK_DISTMARKWPT = 43,
    DFK_BEARING = 44,
    DFK_ALT = 45,
    DFK_CURRMODEM = 46,
    DFK_TOTMODEM = 47,
    DFK_BLANK = 48,
    DFK_NULL = 49,
};
constexpr int kDataFieldKindCount = 50;

// The centre windows of the four-window lightbar have their own, shorter list.
enum LightbarFieldKind : int {
    LFK_SWWIDTH = 0,
    LFK_SPEED = 1,
    LFK_PATDIR = 2,
    LFK_HDG = 3,
    LFK_FLDAREA = 4,
    LFK_ACRES = 5,
    LFK_EDGEDIST = 6,
    LFK_EDGETIME = 7,
    LFK_DIST2AB = 8,
    LFK_DIST2A = 9,
    LFK_DIST2B = 10,
    LFK_DIST2SPRAY = 11,
    LFK_VOLSPRAYED = 12,
    LFK_VOLLEFT = 13,
    LFK_AMT_SWTH = 14,
    LFK_AMT_MIN = 15,
    LFK_FLOWRATE = 16,
    LFK_DESIREDFLOW = 17,
    LFK_POLYENTRY = 18,
    LFK_POLYAREA = 19,
    LFK_INPOLY = 20,
    LFK_POLYID = 21,
    LFK_SPRAYTIME = 22,
    LFK_SWTHHDG = 23,
    LFK_WIND = 24,
    LFK_TEMP = 25,
    LFK_BARPRESS = 26,
    LFK_HUMIDITY = 27,
    LFK_DOP_DF = 28,
    LFK_SV_DF = 29,
    LFK_SWATH_DF = 30,
    LFK_RT_WPT = 31,
    LFK_RADIUSCL = 32,
    LFK_DISTMRKWPT = 33,
    LFK_BEARING = 34,
    LFK_GPS_ALT = 35,
    LFK_BLANK = 36,
    LFK_NULL = 37,
};
constexpr int kLightbarFieldKindCount = 38;

// The stored names, in kind order, each list ending with a null.
extern const char* const DataFieldKindNames[kDataFieldKindCount + 1];
extern const char* const LightbarFieldKindNames[kLightbarFieldKindCount + 1];

// The packed message keys of the names the setup lists show, in kind order; NULL has the
// empty text 0/1.
extern const uint32_t DataFieldKindTextKeys[kDataFieldKindCount];
// The data-field kind of each centre-window kind: the same quantity, and the same name.
extern const int LightbarFieldDataKinds[kLightbarFieldKindCount];
