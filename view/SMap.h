#pragma once
// The older map object: a latitude/longitude-to-screen transform with a store of sprayed
// positions. The map view draws with SViewTransform; the prescription map clears this one's
// spray trace when it is reset and places its box on the screen through it.
#include "foundation/LocTypes.h"

class SMap {
public:
    SMap();
    SMap(const SMap&) = delete;
    SMap& operator=(const SMap&) = delete;
    virtual ~SMap();

    // The write position back to the start, no record stored.
    void ClearSprayTrace();
    // The screen point of a position; the rotation is not applied.
    void LatLonToScreen(const tagLOC2& point, int& x, int& y) const;

private:
    double m_centreLatitude = 33.535;
    double m_centreLongitude = -111.926;
    double m_screenX = 100.0;
    double m_screenY = 100.0;
    double m_pixelsPerDegree = 0.0;
    double m_cosLatitude = 1.0;
    int m_traceWrite = 0;
    int m_traceCount = 0;
};

extern SMap g_Map;
