#pragma once
// One A/B line of a swath pattern: the reference line the pilot captured from point A to point B,
// the optional point C that marks how far the pattern reaches sideways, and what the map needs
// to clip the line's swaths.
#include <cstdint>

#include "foundation/LocTypes.h"

struct ABLINE {
    tagLOC3 A;
    tagLOC3 B;
    tagLOC3 C;
    // A and B where they were captured, before the sideways offset shift moved A and B.
    tagLOC3 A0;
    tagLOC3 B0;
    uint8_t isASet = 0;
    uint8_t isBSet = 0;
    uint8_t isCSet = 0;
    double swathWidth = 0.0;  // metres
    double heading = 0.0;     // degrees, from A to B
    LOCRECT extent;           // what this line's swaths cover, for clipping on the map
};
