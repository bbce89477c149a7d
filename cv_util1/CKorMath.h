#pragma once
// Short-range navigation math on latitude/longitude in degrees: flat-earth distances, bearings,
// angle normalisation, polygon area, point-in-quadrilateral and the lightbar's LED response curve.
// Stateless; any number of threads may share an instance. The program binds the constructor,
// destructor, dLBCurve, dNormalizeDegrees and dRelativeBearing at load time.
#include "cv_util1/CvUtil1Api.h"

// A point: latitude then longitude, degrees, north and east positive.
struct CV_UTIL1_API _LATLON {
    double latitude;
    double longitude;
};

class CV_UTIL1_API CKorMath {
public:
    CKorMath();
    CKorMath(const CKorMath&) = default;
    ~CKorMath();
    CKorMath& operator=(const CKorMath& other);

    // Flat-earth distance of point 1 from point 2: degrees, metres (111119.77 per degree) and
    // nautical miles (60 per degree).
    double dCalcDistDeg(double lat1, double lon1, double lat2, double lon2);
    double dCalcDistDeg(_LATLON* p1, _LATLON* p2);
    double dCalcDistM(double lat1, double lon1, double lat2, double lon2);
    double dCalcDistM(_LATLON* p1, _LATLON* p2);
    double dCalcDistNM(double lat1, double lon1, double lat2, double lon2);
    double dCalcDistNM(_LATLON* p1, _LATLON* p2);

    // Bearing of point 1 as seen from point 2, degrees clockwise from north in [0, 360]. Equal
    // points give 270. NaN when an argument makes the bearing undefined.
    double dRelativeBearing(double lat1, double lon1, double lat2, double lon2);
    double dRelativeBearing(_LATLON* p1, _LATLON* p2);

    // The angle brought into [0, 360]: 360 stays 360, 720 gives 360, -360 gives 0. NaN for NaN
    // and for infinite angles.
    double dNormalizeDegrees(double angle);

    // Degrees, minutes and seconds, each carrying the sign of the value.
    void LatLonParse(double value, int* degrees, int* minutes, double* seconds);

    // Area in square metres of the polygon of count points (first point not repeated).
    double dPolyArea(_LATLON* points, int count);

    // 1 when edge a-b crosses the meridian through q at or north of q (western end included,
    // eastern end excluded), else 0.
    int bVerticalLineCrosses(_LATLON* a, _LATLON* b, _LATLON* q);
    // 1 when q lies inside the quadrilateral c1-c2-c3-c4, else 0.
    int bInRectangle(_LATLON* c1, _LATLON* c2, _LATLON* c3, _LATLON* c4, _LATLON* q);

    // Computes nothing and leaves the result point unchanged.
    void IntersectionPt(_LATLON* a1, _LATLON* a2, _LATLON* b1, _LATLON* b2, _LATLON* result);

    // Lightbar response for the normalised input x: a straight line blended with a seventh-power
    // tail beyond the knee (k - 1) / k, p the tail's weight in percent.
    double dLBCurve(double x, double k, double p);
};
