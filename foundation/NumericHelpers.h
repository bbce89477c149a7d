#pragma once
// Small numeric tools: decimal rounding for rates and calibration values, finiteness tests for
// values read back from logs, the hours/minutes/seconds split of the data fields, and numbers
// from outside put into fixed-width fields.
#include <algorithm>
#include <cmath>
#include <limits>

// x to n decimals, halves away from zero; a negative n rounds to tens, hundreds, ...
double RoundToDecimals(double x, int n);
float RoundFloatToDecimals(float x, int n);

// True when every exponent bit is set: infinity or NaN.
bool IsNotFiniteFloat(const float* value);
bool IsNotFiniteDouble(const double* value);

// Whole hours, minutes and seconds of abs(seconds).
void SplitHms(double seconds, int* hours, int* minutes, int* secs);

void SortIntsAscending(int* values, int count);

// Numbers from outside (a probe, the settings) go into fixed-width fields and protocol numbers:
// out-of-range values are held at the type's limits instead of wrapping or being undefined, and
// NaN becomes 0.
template <typename T>
T Clamped(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<T>(std::clamp(value, static_cast<double>(std::numeric_limits<T>::min()),
                                     static_cast<double>(std::numeric_limits<T>::max())));
}
