/*
 * Trims block text and reads numbers with std::from_chars, which ignores the locale; blanks and a
 * leading plus are skipped first because from_chars rejects both.
 */
#include "guidance/BlockText.h"

#include <algorithm>
#include <charconv>
#include <climits>

bool IsBlockBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string TrimBlockTextLeft(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && IsBlockBlank(text[i]))
        ++i;
    return text.substr(i);
}

std::string TrimBlockText(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlockBlank(text[begin]))
        ++begin;
    // The second loop stops at begin, so all-blank text gives an empty string rather than crossing
    // the two ends.
    while (end > begin && IsBlockBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

int ParseBlockInt(const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsBlockBlank(*p))
        ++p;
    if (p < end && *p == '+')
        ++p;
    long long value = 0;
    const auto r = std::from_chars(p, end, value);
    // Too many digits even for long long: the sign picks the bound, so "-99999999999999999999"
    // gives INT_MIN.
    if (r.ec == std::errc::result_out_of_range)
        return (p < end && *p == '-') ? INT_MIN : INT_MAX;
    // No number after the blanks and sign, as in "" or "abc", gives 0, as atoi does.
    if (r.ec != std::errc())
        return 0;
    // A value that fits long long but not int is clamped: 5000000000 becomes INT_MAX.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

const char* ParseBlockDouble(const char* text, const char* end, double& value)
{
    while (text < end && IsBlockBlank(*text))
        ++text;
    if (text < end && *text == '+')
        ++text;
    const auto r = std::from_chars(text, end, value, std::chars_format::general);
    return r.ec == std::errc() ? r.ptr : nullptr;
}
