#pragma once
// The most coverage the map draws: strips of pairs 10 m apart, each 600 m from the last so that
// it starts anew, 100 to a row, replayed into the document as a flight log paints them.
#include <cmath>

#include "app/CVelmoraDoc.h"
#include "guidance/SPattern.h"

inline void PaintSpreadStrips(CVelmoraDoc& doc, int strips, int pairs, double lat0, double lon0)
{
    for (int s = 0; s < strips; ++s) {
        const double east = (s % 100) * 600.0;
        const double north = (s / 100) * 600.0;
        for (int p = 0; p < pairs; ++p) {
            tagLOC3 at;
            at.latitude = lat0 + (north + p * 10.0) * kPatternDegreesPerMetre;
            at.longitude = lon0 + east * kPatternDegreesPerMetre / std::cos(lat0 * M_PI / 180.0);
            doc.SetLastFixPosition(at);
            doc.PaintCoverage(true);
        }
    }
}

// The worst case for one frame: every strip on the map at once, strips of pairs 2 m apart side
// by side 6 m apart, 100 to a row, rows 3 m apart.
inline void PaintDenseStrips(CVelmoraDoc& doc, int strips, int pairs, double lat0, double lon0)
{
    for (int s = 0; s < strips; ++s) {
        const double east = (s % 100) * 6.0;
        const double north = (s / 100) * 3.0;
        for (int p = 0; p < pairs; ++p) {
            tagLOC3 at;
            at.latitude = lat0 + (north + p * 2.0) * kPatternDegreesPerMetre;
            at.longitude = lon0 + east * kPatternDegreesPerMetre / std::cos(lat0 * M_PI / 180.0);
            doc.SetLastFixPosition(at);
            doc.PaintCoverage(true);
        }
    }
}
