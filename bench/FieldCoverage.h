#pragma once
// Coverage strips on a grid, replayed into the document as a flight log paints them: the most
// coverage the map draws (strips 600 m apart), and a field flown swath by swath. Each strip starts
// anew, as after the spray was switched off at a turn: none is joined to the one before.
#include <cmath>

#include "app/CVelmoraDoc.h"
#include "guidance/SPattern.h"

// strips of pairs pairStep metres apart northwards, 100 to a row eastStep apart, rows northStep
// apart.
inline void PaintStripGrid(CVelmoraDoc& doc, int strips, int pairs, double lat0, double lon0, double eastStep,
                           double northStep, double pairStep)
{
    for (int s = 0; s < strips; ++s) {
        doc.BeginReplayStrip();
        const double east = (s % 100) * eastStep;
        const double north = (s / 100) * northStep;
        for (int p = 0; p < pairs; ++p) {
            tagLOC3 at;
            at.latitude = lat0 + (north + p * pairStep) * kPatternDegreesPerMetre;
            at.longitude = lon0 + east * kPatternDegreesPerMetre / std::cos(lat0 * M_PI / 180.0);
            doc.SetLastFixPosition(at);
            doc.PaintCoverage(true);
        }
    }
}

// Pairs 10 m apart, each strip 600 m from the last.
inline void PaintSpreadStrips(CVelmoraDoc& doc, int strips, int pairs, double lat0, double lon0)
{
    PaintStripGrid(doc, strips, pairs, lat0, lon0, 600.0, 600.0, 10.0);
}

// A field flown swath by swath: pairs 2 m apart, strips side by side 20 m apart (a swath), rows
// one strip long; 10,000 strips of 49 pairs cover 2 km by 9.8 km, all on the map at 1:100,000.
inline void PaintFieldStrips(CVelmoraDoc& doc, int strips, int pairs, double lat0, double lon0)
{
    PaintStripGrid(doc, strips, pairs, lat0, lon0, 20.0, pairs * 2.0, 2.0);
}
