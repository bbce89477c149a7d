#pragma once
// Ragged field outlines about 1.5 km across, one per 2 km cell of a grid 25 cells wide whose
// south-west corner is at (lat0, lon0): the largest jobs hold 500 of them with 1000 corners.
#include <algorithm>
#include <cmath>
#include <memory>

#include "guidance/CJob.h"
#include "guidance/SPolygon.h"

// The grid's cells, degrees of latitude and longitude.
constexpr double kFieldCellLat = 0.018;
constexpr double kFieldCellLon = 0.025;
constexpr int kFieldsPerRow = 25;

template <typename Polygon = SPolygon>
inline std::unique_ptr<Polygon> MakeFieldPolygon(int f, int corners, double lat0, double lon0)
{
    const double cellLat = lat0 + (f / kFieldsPerRow) * kFieldCellLat;
    const double cellLon = lon0 + (f % kFieldsPerRow) * kFieldCellLon;
    auto p = std::make_unique<Polygon>();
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

// count fields of the grid in the job, in use as inclusion polygons, as a job file brings them.
inline void AddFieldPolygons(CJob& job, int count, int corners, double lat0, double lon0)
{
    for (int f = 0; f < count; ++f) {
        auto p = MakeFieldPolygon(f, corners, lat0, lon0);
        p->SetType(POLY_INCLUSION);
        p->SetInUse(true);
        job.AddPolygon(std::move(p));
    }
}

// The rectangle the first count fields of the grid lie in (their outlines reach at most 0.0072
// degrees of latitude and 0.0101 of longitude from their cell's corner).
struct FieldGridExtent {
    double south, west, north, east;
};
inline FieldGridExtent FieldExtent(int count, double lat0, double lon0)
{
    const int rows = (count + kFieldsPerRow - 1) / kFieldsPerRow;
    const int columns = std::min(count, kFieldsPerRow);
    return {lat0 - 0.0072, lon0 - 0.0101, lat0 + (rows - 1) * kFieldCellLat + 0.0072,
            lon0 + (columns - 1) * kFieldCellLon + 0.0101};
}
