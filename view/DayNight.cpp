/*
 * Holds the colour tables that PickDayNightEntry reads. Each row pairs a day colour with a night
 * colour, and the look-up returns the night one only while the document's DisplayMode is 1. The
 * array sizes here must match the extern declarations, because the look-up takes its bound from
 * the declared array type. Rows are looked up by index, so a row's meaning is its position, and
 * inserting a row shifts every later one.
 */
#include "view/DayNight.h"

// Rows whose two columns are equal (7, 16, 25, 27 and others) look the same in both modes. An
// index below 0, or of 44 or more, gives COLORREF 0, which is RGB(0, 0, 0).
const DayNight<COLORREF> MapPalette[44] = {
    {RGB(0, 0, 128), RGB(0, 0, 0)},           // 0
    {RGB(255, 255, 255), RGB(128, 128, 0)},   // 1
    {RGB(255, 255, 255), RGB(0, 0, 0)},       // 2
    {RGB(0, 0, 0), RGB(128, 128, 0)},         // 3
    {RGB(128, 128, 128), RGB(128, 128, 0)},   // 4  panel text
    {RGB(128, 128, 128), RGB(0, 128, 0)},     // 5  panel text, disabled
    {RGB(0, 0, 128), RGB(255, 0, 0)},         // 6
    {RGB(0, 128, 0), RGB(0, 128, 0)},         // 7
    {RGB(128, 0, 0), RGB(255, 0, 0)},         // 8
    {RGB(128, 0, 0), RGB(255, 0, 0)},         // 9
    {RGB(192, 192, 192), RGB(64, 64, 64)},    // 10
    {RGB(0, 0, 0), RGB(128, 128, 0)},         // 11
    {RGB(128, 128, 128), RGB(255, 0, 0)},     // 12
    {RGB(128, 0, 0), RGB(255, 0, 0)},         // 13
    {RGB(0, 80, 0), RGB(0, 128, 0)},          // 14
    {RGB(0, 80, 0), RGB(0, 128, 0)},          // 15
    {RGB(128, 0, 128), RGB(128, 0, 128)},     // 16
    {RGB(128, 128, 128), RGB(192, 192, 192)}, // 17
    {RGB(0, 0, 255), RGB(0, 0, 128)},         // 18
    {RGB(0, 0, 0), RGB(128, 128, 0)},         // 19
    {RGB(0, 0, 0), RGB(64, 64, 64)},          // 20
    {RGB(0, 0, 255), RGB(0, 0, 128)},         // 21
    {RGB(0, 255, 100), RGB(0, 128, 0)},       // 22
    {RGB(0, 255, 100), RGB(0, 64, 0)},        // 23
    {RGB(0, 0, 0), RGB(255, 0, 0)},           // 24
    {RGB(255, 0, 0), RGB(255, 0, 0)},         // 25
    {RGB(128, 128, 0), RGB(255, 0, 0)},       // 26
    {RGB(255, 0, 0), RGB(255, 0, 0)},         // 27
    {RGB(255, 255, 255), RGB(128, 128, 0)},   // 28
    {RGB(128, 0, 0), RGB(255, 0, 0)},         // 29
    {RGB(0, 128, 0), RGB(0, 128, 0)},         // 30
    {RGB(128, 128, 128), RGB(255, 0, 0)},     // 31
    {RGB(128, 0, 0), RGB(255, 0, 0)},         // 32
    {RGB(0, 0, 255), RGB(0, 0, 128)},         // 33
    {RGB(0, 0, 128), RGB(0, 0, 128)},         // 34
    {RGB(0, 0, 0), RGB(128, 128, 0)},         // 35
    {RGB(128, 0, 0), RGB(255, 0, 0)},         // 36
    {RGB(128, 0, 0), RGB(255, 0, 0)},         // 37
    {RGB(0, 0, 0), RGB(128, 128, 128)},       // 38
    {RGB(0, 0, 0), RGB(128, 128, 128)},       // 39
    {RGB(128, 128, 128), RGB(128, 128, 128)}, // 40
    {RGB(0, 0, 255), RGB(0, 0, 128)},         // 41
    {RGB(255, 0, 0), RGB(255, 0, 0)},         // 42
    {RGB(128, 128, 128), RGB(128, 128, 128)}, // 43
};

// Example: row 4 gives RGB(128, 0, 0) by day and RGB(255, 0, 0) when DisplayMode is 1. With no
// document the day value is returned.
const DayNight<COLORREF> MessageColours[10] = {
    {RGB(255, 255, 255), RGB(0, 0, 0)},  // 0
    {RGB(128, 128, 128), RGB(0, 0, 0)},  // 1
    {RGB(255, 255, 0), RGB(128, 128, 0)},  // 2  notice text
    {RGB(0, 0, 0), RGB(0, 0, 0)},        // 3  notice background
    {RGB(128, 0, 0), RGB(255, 0, 0)},    // 4  warning text
    {RGB(0, 0, 0), RGB(0, 0, 0)},        // 5  warning background
    {RGB(0, 0, 128), RGB(0, 0, 128)},    // 6
    {RGB(255, 255, 0), RGB(128, 128, 0)},  // 7
    {RGB(0, 255, 0), RGB(0, 128, 0)},    // 8  confirmation text
    {RGB(0, 0, 0), RGB(0, 0, 0)},        // 9  confirmation background
};

// With only two rows, index 2 and up returns black instead of reading past the array.
const DayNight<COLORREF> CaptionColours[2] = {
    {RGB(0, 0, 128), RGB(0, 0, 0)},        // 0  background
    {RGB(255, 255, 255), RGB(128, 128, 0)},  // 1  text
};

// Rows 0 and 4 keep one colour in both modes. Rows 1 to 3 and 5 switch from black or full blue by
// day to grey or dark blue at night.
const DayNight<COLORREF> GuideLineColours[6] = {
    {RGB(128, 128, 0), RGB(128, 128, 0)},  // 0  line to the target
    {RGB(0, 0, 0), RGB(128, 128, 128)},    // 1  track projection
    {RGB(0, 0, 0), RGB(128, 128, 128)},    // 2  recorded boundaries
    {RGB(0, 0, 255), RGB(0, 0, 128)},      // 3  two-point guidance
    {RGB(0, 0, 128), RGB(0, 0, 128)},      // 4  waypoint circle, route triangles
    {RGB(0, 0, 255), RGB(0, 0, 128)},      // 5  leg guidance, recorded tracks
};
