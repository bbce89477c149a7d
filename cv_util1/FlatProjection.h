#pragma once
// Angle, pixel and flat-projection helpers shared inside the utility library (not exported).
#include <cstdint>

namespace cvutil {

// Degrees to radians and back by the library's own constants, so that every class of it turns
// angles the same way to the last bit.
double DegToRad(double degrees);
double RadToDeg(double radians);

// A pixel coordinate: add 0.5, then truncate toward zero (so -3.7 becomes -3). Values beyond the
// 32-bit range saturate and NaN gives 0, where a plain conversion would be undefined.
int32_t ToPixel(double value);

// Pixels per degree of latitude for the map-scale argument d on a device of logPixelsY dots per
// inch.
double ScaleFromArgument(double logPixelsY, double d);

// The local flat projection of the moving maps: east offsets shrink by cos(lat0) and the pixel
// aspect, then rotate by r and scale by s around the pixel centre; screen y grows downward.
struct FlatProjection {
    double eastFactor = 0.0;                 // cos(lat0) * aspect
    double matrix[4] = {0.0, 0.0, 0.0, 0.0};  // cos r * s, sin r * s, -sin r * s, cos r * s

    void Build(double rotationDeg, double scale, double lat0, double aspect);
    void Project(double lat, double lon, double lat0, double lon0, double cx, double cy, int32_t* x,
                 int32_t* y) const;
};

}  // namespace cvutil
