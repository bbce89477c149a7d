#pragma once
// The fixed-width numbers of the data fields and setup pages: a number kept within a character
// budget, with a fixed overflow mark when it does not fit.
#include <string>

// `value` with `decimals` decimals in at most |width| characters; a negative width pads with
// leading zeros. A value whose whole part does not fit (a negative one keeps a character for its
// sign) gives 16 stars; decimals that do not fit are cut.
std::string FormatFixedWidth(int width, int decimals, double value);
