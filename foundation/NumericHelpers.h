#pragma once
// Small numeric tools: decimal rounding for rates and calibration values, finiteness tests for
// values read back from logs, and the hours/minutes/seconds split of the data fields.

// x to n decimals, halves away from zero; a negative n rounds to tens, hundreds, ...
double RoundToDecimals(double x, int n);
float RoundFloatToDecimals(float x, int n);

// True when every exponent bit is set: infinity or NaN.
bool IsNotFiniteFloat(const float* value);
bool IsNotFiniteDouble(const double* value);

// Whole hours, minutes and seconds of abs(seconds).
void SplitHms(double seconds, int* hours, int* minutes, int* secs);

void SortIntsAscending(int* values, int count);
