#pragma once
// Projects an array of positions into a parallel array of window pixels for a moving map, on a
// local flat projection around a centre, at a map scale and rotation. Copies share the two arrays
// (the last copy frees them); indexes at or beyond the capacity are refused.
#include <cstdint>
#include <memory>

#include "cv_util1/CvUtil1Api.h"
#include "cv_util1/SLoc.h"
#include "platform/kernel/WinDef.h"
#include "platform/ui/WinGdi.h"

class CV_UTIL1_API CLocXY {
public:
    CLocXY();
    explicit CLocXY(uint32_t count);
    CLocXY(const CLocXY&) = default;
    ~CLocXY();
    CLocXY& operator=(const CLocXY& other);

    // The arrays, or entry i; an entry at or beyond the capacity reads as zero.
    SLoc* GetLoc();
    SLoc GetLoc(uint32_t i);
    POINT* GetXY();
    POINT GetXY(uint32_t i);
    // Store into entry 0 or entry i; an index at or beyond the capacity stores nothing.
    void PutLoc(SLoc loc);
    void PutLoc(SLoc loc, uint32_t i);
    void PutXY(POINT pt);
    void PutXY(POINT pt, uint32_t i);

    // Entries projected by CalcXY; a count above the capacity changes nothing.
    void PutNumPts(uint32_t count);
    void SetXYCenter(uint32_t x, uint32_t y);
    // The pixel aspect of the device the points are for; a context that reports no resolution
    // changes nothing.
    void SetAspectRatio(HDC dc);

    // Projects the first count positions: d the map-scale argument, rotation in degrees (360 -
    // course puts the course up), (lat0, lon0) the centre.
    void CalcXY(double d, double rotation, double lat0, double lon0);

private:
    void SetMemberDefaults(uint32_t count);

    double m_dAspect = 1.0;
    uint32_t m_uLogPixelsY = 96;
    uint32_t m_uLogPixelsX = 96;
    uint32_t m_uCenterY = 100;
    uint32_t m_uCenterX = 100;
    uint32_t m_uCapacity = 0;
    uint32_t m_uCount = 0;
    std::shared_ptr<SLoc[]> m_pLocs;
    std::shared_ptr<POINT[]> m_pPoints;
};
