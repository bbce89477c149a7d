// The view's number formatting: distances in the pilot's distance unit, the swath number with
// its side or the A/B capture step, and latitudes and longitudes in the chosen coordinate
// format. Each returns its text; the draw thread and the user-interface thread call them at once.
#include "view/CVelmoraView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/UnitSettings.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPattern.h"
#include "guidance/SPatternMultiB2B.h"
#include "platform/kernel/Format.h"
#include "view/CLightbar.h"
#include "view/NumberFormat.h"
#include "view/ViewSettings.h"

namespace {

constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMilesPerMetre = 0.0006213711922373339;
constexpr double kNauticalMilesPerMetre = 0.0005399579113607253;
constexpr const char* kDegreeSign = "\xC2\xB0";

}  // namespace

std::string CVelmoraView::FormatDistance(double metres, bool decimals, std::string& unit)
{
    std::string text;
    if (metres < 0.0) {
        unit.clear();
        return "----";
    }
    double value = metres;
    switch (g_Units.Distance.load()) {
    case UNITS_METRIC:
        if (metres > 1000.0) {
            value = metres * 0.001;
            unit = g_MsgTable.Get(MSG_MAIN, 1104);
        } else {
            unit = g_MsgTable.Get(MSG_MAIN, 1101);
        }
        break;
    case UNITS_NAUTICAL:
        if (metres > 1851.9962) {
            value = metres * kNauticalMilesPerMetre;
            unit = g_MsgTable.Get(MSG_MAIN, 1075);
        } else {
            value = metres * kFeetPerMetre;
            unit = g_MsgTable.Get(MSG_MAIN, 1071);
        }
        break;
    default:
        if (metres > 1609.344) {
            value = metres * kMilesPerMetre;
            unit = g_MsgTable.Get(MSG_MAIN, 1074);
        } else {
            value = metres * kFeetPerMetre;
            unit = g_MsgTable.Get(MSG_MAIN, 1071);
        }
        break;
    }
    FormatShortNumber(text, value, decimals);
    return text;
}

bool CVelmoraView::CaptureSwathOffset(int& swaths, double& offset) const
{
    // The user-interface thread may replace the pattern meanwhile.
    ModelLockGuard lock(GetModelLock());
    const SPattern* pattern = g_Swathing.GetCurrentPattern();
    if (!pattern)
        return false;
    int line = g_Swathing.GetCaptureLineIndex();
    if (line < 0)
        line = std::max(pattern->GetABLinesUsed() - 1, 0);
    const double width = pattern->GetSwathWidth();
    const double across = pattern->GetCrossTrack(line, 0, GetAircraftPosition());
    const double n = width > 0.0 ? std::floor(across / width + 0.5) : 0.0;
    swaths = std::isfinite(n) ? static_cast<int>(std::clamp(n, -999.0, 999.0)) : 0;
    offset = std::isfinite(across) ? across - swaths * width : 0.0;
    return true;
}

std::string CVelmoraView::FormatCaptureSwath(bool field) const
{
    int n = 0;
    double offset = 0.0;
    if (!CaptureSwathOffset(n, offset))
        return "----";
    const int shown = std::abs(n) + 1;
    if (field)
        return plat::Format("%s:%03d", g_MsgTable.Get(MSG_VIEW, 2043), shown);
    return plat::Format("C%03d", shown);
}

std::string CVelmoraView::FormatSwathNumber(int n, bool field) const
{
    switch (g_Lightbar.GetPatternState()) {
    case LBPS_START:
        return field ? g_MsgTable.Get(MSG_VIEW, 2041) : std::string("---A");
    case LBPS_POINT:
        return field ? g_MsgTable.Get(MSG_VIEW, 2042) : std::string("---B");
    case LBPS_DONE:
        return FormatCaptureSwath(field);
    default:
        break;
    }
    const int direction = g_Swathing.GetDirection();
    // A swath already flown shows "_" in place of its side.
    const bool flown = g_Swathing.GetPassCount(direction, g_Swathing.GetPatternSwathNumber()) > 0;
    const bool right = n > 0 || (n == 0 && direction == PD_RIGHT);
    const std::string prefix = flown   ? std::string(1, '_')
                               : right ? g_MsgTable.Get(MSG_MAIN, 1511)
                                       : g_MsgTable.Get(MSG_MAIN, 1512);
    // |INT_MIN| does not exist; no pattern reaches it, the text stays sane all the same.
    const long long shown = std::llabs(static_cast<long long>(n)) + 1;
    if (field && g_Swathing.GetPatternType() == PT_MULTI_BACK_TO_BACK)
        return plat::Format("%d : %s%03lld", CurrentField.load() + 1, prefix, shown);
    return plat::Format("%s%03lld", prefix, shown);
}

std::string CVelmoraView::FormatCoordinate(double degrees, bool symbols)
{
    const char sign = degrees < 0.0 ? '-' : ' ';
    const double a = std::fabs(degrees);
    switch (CoordinatesFormat) {
    case 1: {
        // Rounded once to the shown 1/10000 minute, so 59.99999 minutes carry into the degree
        // instead of showing as 60.0000.
        const long long units = std::llround(a * 600000.0);
        const double d = static_cast<double>(units / 600000);
        const double m = static_cast<double>(units % 600000) / 10000.0;
        if (symbols)
            return plat::Format("%c%03.0lf%s %07.4lf'", sign, d, kDegreeSign, m);
        return plat::Format("%c%03.0lf%07.4lf", sign, d, m);
    }
    case 2: {
        // Likewise to the shown 1/100 second: seconds carry into minutes, minutes into degrees.
        const long long units = std::llround(a * 360000.0);
        const double d = static_cast<double>(units / 360000);
        const long long rest = units % 360000;
        const double m = static_cast<double>(rest / 6000);
        const double s = static_cast<double>(rest % 6000) / 100.0;
        if (symbols)
            return plat::Format("%c%03.0lf%s %02.0lf' %05.2lf\"", sign, d, kDegreeSign, m, s);
        return plat::Format("%c%03.0lf%02.0lf%05.2lf", sign, d, m, s);
    }
    default:
        if (symbols)
            return plat::Format("%c%010.6lf%s", sign, a, kDegreeSign);
        return plat::Format("%c%010.6lf", sign, a);
    }
}
