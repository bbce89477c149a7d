/*
 * Turns doubles into short strings that fit a character budget. FormatCount builds on
 * FormatBoundedNumber, and FormatCrossTrack converts metres into the unit set in g_Units before
 * choosing between a whole small unit and a decimal large unit.
 */
#include "view/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"

namespace {

// Conversion factors: feet per metre, the reciprocals of the statute and nautical mile in feet,
// and those miles in feet.
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMilesPerFoot = 0.0001893939393939394;
constexpr double kNauticalMilesPerFoot = 0.00016457883357315844;
constexpr double kFeetPerMile = 5280.0;
constexpr double kFeetPerNauticalMile = 6076.11549;

}  // namespace

std::string FormatFixedWidth(int width, int decimals, double value)
{
    const bool pad = width < 0;
    const size_t w = static_cast<size_t>(std::abs(width));
    // A negative value spends one character on its sign, so its whole part gets one fewer. At
    // width 3, 1000 overflows, and so does -100.
    const size_t limit = value < 0 ? (w > 0 ? w - 1 : 0) : w;
    if (std::pow(10.0, static_cast<double>(limit)) <= std::fabs(value))
        return std::string(16, '*');
    std::string text = plat::Format("%.*f", decimals, std::fabs(value));
    // Example: width -6 with one decimal turns -3.5 into "3.5", pads it to "003.5", then gives
    // "-003.5". Width 4 with two decimals cuts "12.50" to "12.5".
    if (pad && text.size() < limit)
        text.insert(0, limit - text.size(), '0');
    if (value < 0)
        text.insert(0, 1, '-');
    if (text.size() > w)
        text.resize(w);
    return text;
}

std::string FormatBoundedNumber(int width, int decimals, double value)
{
    if (std::pow(10.0, static_cast<double>(width + 1)) <= value)
        return "*****";
    std::string text = plat::Format("%*.*f", width, decimals, value);
    const size_t w = static_cast<size_t>(std::max(width, 0));
    if (text.size() > w) {
        // Example: FormatCount at 5e9 asks for three decimals of 5.0. "5.000" has no leading
        // blank, so its tail is cut to "5.00".
        const size_t first = text.find_first_not_of(' ');
        text.erase(0, first == std::string::npos ? text.size() : first);
        if (text.size() > w)
            text.resize(w);
    }
    return text;
}

int FormatShortNumber(std::string& text, double value, bool decimals)
{
    if (value >= 0.0) {
        // One decimal is kept only when asked and within 999.9 (or down to -99.9). With decimals,
        // 1234.4 becomes "1234" and -50 becomes "-50.0".
        if (value <= 999.9 && decimals) {
            text = plat::Format("%5.1f", value);
            return 0;
        }
        if (value <= 9999.0) {
            text = plat::Format("%4.0f", value);
            return 0;
        }
    } else {
        if (value >= -99.9 && decimals) {
            text = plat::Format("%5.1f", value);
            return 0;
        }
        if (value >= -999.0) {
            text = plat::Format("%4.0f", value);
            return 0;
        }
    }
    // Also NaN, which compares with nothing.
    text = "----";
    return 1;
}

std::string FormatCrossTrack(double metres, int width)
{
    double v = std::fabs(metres);
    bool large = false;
    // Each branch converts to the small unit and switches to the large one past a kilometre, a
    // nautical mile (6076.11549 ft) or a mile (5280 ft). Below one small unit the offset prints as
    // "-00-".
    switch (g_Units.XTrack.load()) {
    case UNITS_METRIC:
        if (v > 1000.0) {
            v *= 0.001;
            large = true;
        } else if (v < 1.0) {
            return "-00-";
        }
        break;
    case UNITS_NAUTICAL:
        v *= kFeetPerMetre;
        if (v > kFeetPerNauticalMile) {
            v *= kNauticalMilesPerFoot;
            large = true;
        } else if (v < 1.0) {
            return "-00-";
        }
        break;
    default:
        v *= kFeetPerMetre;
        if (v > kFeetPerMile) {
            v *= kMilesPerFoot;
            large = true;
        } else if (v < 1.0) {
            return "-00-";
        }
        break;
    }
    std::string number;
    size_t budget = static_cast<size_t>(std::max(width, 1));
    if (!large) {
        number = plat::Format("%*.0lf", width - 1, v);
    } else {
        if (v <= 99.9) {
            number = plat::Format("%*.*lf", width, 1, v);
            if (number.size() > static_cast<size_t>(std::max(width, 0)))
                number.erase(0, number.size() - static_cast<size_t>(std::max(width, 0)));
        } else {
            number = "--.-";
        }
        // A large value gets one more character. Metric 2500 m at width 4 prints " 2.5" after its
        // side text.
        ++budget;
    }
    std::string text = g_MsgTable.Get(MSG_MAIN, metres >= 0.0 ? 1511 : 1512) + number;
    // Cutting from the front drops the side text first when the number comes out wider than
    // planned.
    if (text.size() > budget)
        text.erase(0, text.size() - budget);
    return text;
}

std::string FormatCount(double value, int& scale, std::string& suffix)
{
    double scaled = value;
    if (value >= 1e9) {
        scaled = value / 1e9;
        suffix = g_MsgTable.Get(MSG_MAIN, 1402);
        scale = 3;
    } else if (value >= 1e6) {
        scaled = value / 1e6;
        suffix = g_MsgTable.Get(MSG_MAIN, 1401);
        scale = 2;
    } else if (value >= 1000.0) {
        scaled = value / 1000.0;
        suffix = g_MsgTable.Get(MSG_MAIN, 1400);
        scale = 1;
    } else {
        suffix = g_MsgTable.Get(MSG_MAIN, 1403);
        scale = 0;
    }
    // The scale doubles as the number of decimals. Example: 2500 gives " 2.5", message 1400's text
    // and scale 1.
    return FormatBoundedNumber(4, scale, scaled);
}
