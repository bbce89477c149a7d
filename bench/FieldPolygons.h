#pragma once
// Ragged field outlines about 1.5 km across, one per 2 km cell of a grid 25 cells wide whose
// south-west corner is at (lat0, lon0): the largest jobs hold 500 of them with 1000 corners.
#include <cmath>
#include <memory>

#include "guidance/SPolygon.h"

inline std::unique_ptr<SPolygon> MakeFieldPolygon(int f, int corners, double lat0, double lon0)
{
    const double cellLat = lat0 + (f / 25) * 0.018;
    const double cellLon = lon0 + (f % 25) * 0.025;
    auto p = std::make_unique<SPolygon>();
    p->SetId(f + 1);
    PolygonCorner* c = p->AllocCorners(corners);
    for (int i = 0; i < corners; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / corners;
        const double r = 0.006 * (1.0 + 0.15 * std::sin(7.0 * a + f) + 0.05 * std::sin(53.0 * a));
        c[i].latitude = cellLat + r * std::sin(a);
        c[i].longitude = cellLon + r * 1.4 * std::cos(a);
    }
    p->SetCornerCount(corners);
    p->UpdateGeometry();
    return p;
}
