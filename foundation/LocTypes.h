#pragma once
// The plain location records that geometry, polygons and bounds work on. Degrees, north and
// east positive, WGS-84 as the receiver reports it.

struct tagLOC2 {
    double latitude = 0.0;
    double longitude = 0.0;
};

struct tagLOC3 : tagLOC2 {
    float altitude = 0.0f;  // metres
};

// A latitude/longitude rectangle for bounds and clipping; edges belong to it.
struct LOCRECT {
    double west = 0.0;   // smallest longitude
    double north = 0.0;  // largest latitude
    double east = 0.0;   // largest longitude
    double south = 0.0;  // smallest latitude
};
