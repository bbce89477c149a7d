/*
 * Turns angles, rounds coordinates to pixels and maps latitude and longitude to screen pixels.
 * Build must run before Project: a default projection has a zero matrix and puts every point at
 * the pixel centre.
 */
#include "cv_util1/FlatProjection.h"

#include <cmath>
#include <limits>

namespace cvutil {

double DegToRad(double degrees)
{
    // Two multiplications: 180 times the first factor gives 0.5, then times the second gives about
    // 3.14159.
    return degrees * 0.002777777777777778 * 6.283185307179586;
}

double RadToDeg(double radians)
{
    return radians * 0.15915494309189535 * 360.0;
}

int32_t ToPixel(double value)
{
    // Half values round up, so 2.5 gives 3 and -2.5 gives -2.
    const double v = std::trunc(value + 0.5);
    if (std::isnan(v))
        return 0;
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

double ScaleFromArgument(double logPixelsY, double d)
{
    return logPixelsY * (4374792.0 / d);
}

void FlatProjection::Build(double rotationDeg, double scale, double lat0, double aspect)
{
    const double r = DegToRad(rotationDeg);
    // The cosine shrinks longitude differences to match latitude at lat0. For example, lat0 of 60
    // halves them when aspect is 1.
    eastFactor = std::cos(DegToRad(lat0)) * aspect;
    matrix[0] = std::cos(r) * scale;
    matrix[1] = std::sin(r) * scale;
    matrix[2] = -std::sin(r) * scale;
    matrix[3] = std::cos(r) * scale;
}

void FlatProjection::Project(double lat, double lon, double lat0, double lon0, double cx, double cy,
                             int32_t* x, int32_t* y) const
{
    const double east = (lon - lon0) * eastFactor;
    const double north = lat - lat0;
    *x = ToPixel(cx + (matrix[0] * east + matrix[1] * north));
    *y = ToPixel(cy - (matrix[3] * north + matrix[2] * east));
}

}  // namespace cvutil
