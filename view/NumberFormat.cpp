#include "view/NumberFormat.h"

#include <cmath>
#include <cstdlib>

#include "platform/kernel/Format.h"

std::string FormatFixedWidth(int width, int decimals, double value)
{
    const bool pad = width < 0;
    const size_t w = static_cast<size_t>(std::abs(width));
    const size_t limit = value < 0 ? (w > 0 ? w - 1 : 0) : w;
    if (std::pow(10.0, static_cast<double>(limit)) <= std::fabs(value))
        return std::string(16, '*');
    std::string text = plat::Format("%.*f", decimals, std::fabs(value));
    if (pad && text.size() < limit)
        text.insert(0, limit - text.size(), '0');
    if (value < 0)
        text.insert(0, 1, '-');
    if (text.size() > w)
        text.resize(w);
    return text;
}
