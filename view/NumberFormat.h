#pragma once
// The fixed-width numbers of the data fields, the lightbar's text windows and the setup pages:
// a number kept within a character budget, with a fixed overflow mark when it does not fit.
// Every formatter returns its text; none keeps a buffer, so any thread may call them.
#include <string>

// `value` with `decimals` decimals in at most |width| characters; a negative width pads with
// leading zeros. A value whose whole part does not fit (a negative one keeps a character for its
// sign) gives 16 stars; decimals that do not fit are cut.
std::string FormatFixedWidth(int width, int decimals, double value);

// `value` right-aligned in `width` characters with `decimals` decimals; five stars from
// 10^(width + 1) on. A text that comes out longer loses its leading blanks, then its tail.
std::string FormatBoundedNumber(int width, int decimals, double value);

// A distance or area in at most five characters: one decimal while it fits (down to -99.9, up
// to 999.9) and decimals are wanted, else whole (-999 to 9999), else "----". 1 when the
// overflow mark was written, else 0.
int FormatShortNumber(std::string& text, double value, bool decimals);

// A signed cross-track offset (metres) in the [Units] XTrack Unit: the side letter (right for
// 0 and above, left below) and the whole feet or metres right-aligned in width - 1 characters;
// beyond a mile (nautical mile, kilometre) the large unit with one decimal in width characters,
// "--.-" above 99.9. Below one foot (metre) "-00-" without a side letter.
std::string FormatCrossTrack(double metres, int width);

// A byte count scaled to thousands, millions or billions (1, 2, 3 decimals) in four characters
// with the scale (0 to 3) and its unit text.
std::string FormatCount(double value, int& scale, std::string& suffix);
