/*
 * Rounds by scaling with a power of ten, tests finiteness on the raw IEEE exponent bits, splits a
 * duration into whole hours, minutes and seconds, and sorts ints in place.
 */
#include "foundation/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

double RoundToDecimals(double x, int n)
{
    const double s = std::pow(10.0, n);
    if (x == 0.0 || std::isnan(x))
        return x;
    // Halves go away from zero: for n = 1, 1.25 scales to 12.5 and floor(13.0) gives 1.3, while
    // -1.25 takes ceil(-13.0) and gives -1.3.
    if (x > 0.0)
        return std::floor(x * s + 0.5) / s;
    return std::ceil(x * s - 0.5) / s;
}

float RoundFloatToDecimals(float x, int n)
{
    const float s = std::pow(10.0f, static_cast<float>(n));
    if (x == 0.0f || std::isnan(x))
        return x;
    if (x > 0.0f)
        return std::floor(x * s + 0.5f) / s;
    return std::ceil(x * s - 0.5f) / s;
}

bool IsNotFiniteFloat(const float* value)
{
    uint32_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return (bits & 0x7F800000u) == 0x7F800000u;
}

bool IsNotFiniteDouble(const double* value)
{
    uint64_t bits;
    std::memcpy(&bits, value, sizeof bits);
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

void SplitHms(double seconds, int* hours, int* minutes, int* secs)
{
    // 3725 s gives h = 1, a = 125, m = 2 and secs = 5.
    double a = std::fabs(seconds);
    const double h = std::floor(a / 3600.0);
    a -= 3600.0 * h;
    const double m = std::floor(a / 60.0);
    *hours = static_cast<int>(h);
    *minutes = static_cast<int>(m);
    *secs = static_cast<int>(std::floor(a - 60.0 * m));
}

void SortIntsAscending(int* values, int count)
{
    if (values && count > 1)
        std::sort(values, values + count);
}
