#pragma once
// The text of guidance blocks in job and marks files: trimming, and numbers read as atoi and
// strtod read them, but the same in every locale (the screen toolkit sets the user's) and
// without overflow.
#include <string>

bool IsBlockBlank(char c);
std::string TrimBlockText(const std::string& text);
std::string TrimBlockTextLeft(const std::string& text);
// Leading blanks, a sign and digits; 0 when there are none; clamped to the int range.
int ParseBlockInt(const std::string& text);
// Leading blanks, a sign and a number; the end of the number, or null when there is none.
const char* ParseBlockDouble(const char* text, const char* end, double& value);
