// The lightbar output of every fix: the edge warning and its on-screen flash, the two bars
// (swath guidance, target navigation, or boundary recording), the steering arrows and spray
// LEDs, and the texts of the displays: capture prompts, the last-pass and trim alerts, or the
// fields the pilot chose, each fitted to the display's four (or the Z3 centre's three) cells.
// User-interface thread: the run-time loop calls it after each new fix and from its watchdog.
#include "view/CVelmoraView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SGps.h"
#include "devices/SWeather.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/NumericHelpers.h"
#include "foundation/SMsg.h"
#include "foundation/STime.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/SPattern.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "view/CLightbar.h"
#include "view/DVirtualLightbar.h"
#include "view/DataFieldKind.h"
#include "view/EdgeWarningSettings.h"
#include "view/NumberFormat.h"
#include "view/ViewSettings.h"

namespace {

constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kAcresPerHectare = 2.471053814671653;
constexpr double kMphPerMs = 2.236936296;
constexpr double kKnotsPerMs = 1.9438097810218977;
constexpr double kInHgPerKilopascal = 0.29530031526763667;
// A polygon id equal to this value is shown as "000" instead of its number.
constexpr int kBufferPolygonId = 2147483637;
// The on-screen flash toggles at most once per this period while the edge warning lasts.
constexpr int kFlashMs = 100;
// The arrows and spray LEDs are sent again after this long even when nothing has changed.
constexpr int kArrowRefreshMs = 2000;
constexpr int kBlinkMs = 750;
// The trim alert lasts 700 ms in phases of 350 ms, and the text shows for the first 250 ms of each
// phase. At 400 ms elapsed, 400 % 350 = 50 and the text is shown; at 300 ms it is hidden.
constexpr int kTrimAlertMs = 700;
constexpr int kTrimPhaseMs = 350;
constexpr int kTrimShownMs = 250;
// Heading error toward a target is clamped to ±89 degrees before it reaches the bar.
constexpr double kMaxHeadingError = 89.0;
// Ostra displays 0 (left) and 3 (right); Z3 windows 0 (left), 1 and 2 (centre), 3 (right).
constexpr int kLeft = 0;
constexpr int kLeftCentre = 1;
constexpr int kRightCentre = 2;
constexpr int kRight = 3;
// The trim alert is never raised while the flow-control family equals this value.
constexpr int kSerialFamily = 2;
// For this controller kind, the swath quantity adds the second channel's amount.
constexpr int kDualRivulon = 6;

// The lightbar's three-letter names of the pattern types.
struct PatternAbbreviation {
    int type;
    const char* text;
};
constexpr PatternAbbreviation kPatternAbbreviations[] = {
    {0, "B2B"}, {1, "RTK"}, {2, "SQZ"}, {3, "QRT"}, {4, "RRT"}, {5, "EXP"},
    {11, "MBB"}, {12, "BBS"}, {13, "QTX"}, {14, "NPT"},
};

// Searches the table linearly. A type not in the table gives an empty string, so the pattern field
// then shows only the side text.
std::string PatternAbbreviationOf(int type)
{
    for (const PatternAbbreviation& a : kPatternAbbreviations)
        if (a.type == type)
            return a.text;
    return {};
}

// Every entry is two characters, padded with a space, so the wind field is always the sector
// followed by a two-wide speed.
constexpr const char* kCompassPoints[8] = {"N ", "NE", "E ", "SE", "S ", "SW", "W ", "NW"};

// Cells a text takes: on a four-character display a decimal point lights beside its digit,
// in a Z3 centre window it takes a cell of its own.
int Cells(const std::string& text, bool pointTakesCell)
{
    // Example: "12.5" takes 3 cells on a four-character display and 4 cells in a centre window.
    if (pointTakesCell)
        return static_cast<int>(text.size());
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return c != '.'; }));
}

// A number that does not fit would be cut by the lightbar into a wrong one: its decimals go
// first, and one still too big shows the dashes of "not available". A word is cut to the cells.
std::string Fit(std::string text, int cells, bool pointTakesCell)
{
    // Examples on four cells: "123.45" is 5 cells and becomes "123". "12345.6" rounds to "12346",
    // which is still 5 cells and gives "----". "TRIMMED" does not parse as a number and is cut to
    // "TRIM".
    if (Cells(text, pointTakesCell) <= cells)
        return text;
    // Padding goes before anything that counts.
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    if (Cells(text, pointTakesCell) <= cells)
        return text;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Trailing characters such as a unit or percent sign make the text count as a word, so it is
    // cut rather than rounded.
    if (end == text.c_str() || *end != '\0' || !std::isfinite(value))
        return text.substr(0, static_cast<size_t>(cells));
    // Rounds to no decimals, so -9.6 becomes "-10".
    const std::string whole = plat::Format("%.0lf", value);
    if (Cells(whole, pointTakesCell) <= cells)
        return whole;
    // The dashes are as many as the cells: "----" on a display, "---" in a centre window.
    return std::string(static_cast<size_t>(cells), '-');
}

std::string Short(double value)
{
    std::string text;
    FormatShortNumber(text, value, true);
    return text;
}

// Metric, and any other setting, leaves the value in metres per second.
double SpeedForLightbar(double metresPerSecond)
{
    switch (g_Units.Speed.load()) {
    case UNITS_US: return metresPerSecond * kMphPerMs;
    case UNITS_NAUTICAL: return metresPerSecond * kKnotsPerMs;
    default: return metresPerSecond;
    }
}

// Every area setting other than metric converts to acres.
double AreaForLightbar(double hectares)
{
    return g_Units.Area.load() == UNITS_METRIC ? hectares : hectares * kAcresPerHectare;
}

// A total by the display rule: modulo 10000 (1000 when both channels' totals are negative).
double Wrapped(double value, bool bothNegative, int cells)
{
    // A centre window (cells 3) also wraps at 1000. Example: 12345 gives 2345 on four cells and
    // 345 on three. fmod keeps the sign, so -12345 gives -2345.
    const double modulus = bothNegative || cells < 4 ? 1000.0 : 10000.0;
    return std::fmod(value, modulus);
}

bool NoFlowData()
{
    // Flow readings count as missing while the controller kind is unknown or has no data, and
    // while detection is running.
    const int kind = g_FlowControl.GetControllerKind();
    return kind == FCK_UNKNOWN || kind == FCK_NODATA || g_FlowControl.m_detecting.load();
}

double DifferentialAge()
{
    // Without a GPS the age reads 0.
    SGps* gps = theApp.g_pGps.load();
    return gps ? gps->GetDifferentialAge() : 0.0;
}

// Shows hours and minutes once any hour is counted, otherwise minutes and seconds, each two
// digits.
std::string Minutes(double seconds, bool hoursOver)
{
    int h = 0, m = 0, s = 0;
    SplitHms(seconds, &h, &m, &s);
    if (hoursOver || h > 0)
        return plat::Format("%02d%02d", h, m);
    return plat::Format("%02d%02d", m, s);
}

DVirtualLightbar* OnScreenLightbar()
{
    // Returns null when LB_VBL is off or the main window is not a CMainFrame.
    auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    return LB_VBL && frame ? frame->GetVirtualLightbar() : nullptr;
}

// Heading error folded so that flying the line either way counts as aligned: -90..90.
double FoldHeadingError(double d)
{
    // Examples: 170 becomes -10, 300 becomes -60, and 45 stays 45. Flying the line in the reverse
    // direction thus reads as a small error.
    d = WrapDegrees360(d);
    if (d >= 90.0 && d < 270.0)
        return d - 180.0;
    return d >= 270.0 ? d - 360.0 : d;
}

}  // namespace

// A non-finite direction shows "--".
std::string CVelmoraView::WindCompassText(double direction)
{
    if (!std::isfinite(direction))
        return "--";
    // A probe may report -10 or 370: the sector is taken of the direction brought into 0..360.
    double d = std::fmod(direction, 360.0);
    if (d < 0.0)
        d += 360.0;
    // Sectors are 45 degrees, centred on each point. Example: -10 becomes 350, then floor(372.5 /
    // 45) = 8, and 8 % 8 = 0 gives "N ". 100 gives floor(122.5 / 45) = 2, which is "E ".
    const int sector = static_cast<int>(std::floor((d + 22.5) / 45.0)) % 8;
    return kCompassPoints[sector];
}

// Four cells (`cells` 4) or a Z3 centre window's three (`cells` 3).
static std::string FieldText(const CVelmoraView& view, int kind, int cells)
{
    // Without a document every field is empty.
    const CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return {};
    const bool centre = cells == 3;
    const std::string dashes(static_cast<size_t>(cells), '-');
    // Picks the four-cell or the three-cell format for the same value.
    const auto number = [&](const char* four, const char* three, double value) {
        return plat::Format(centre ? three : four, value);
    };
    // FormatDistance and FormatCount write their unit here; only FormatCount's first character is
    // ever shown.
    std::string unit;
    switch (kind) {
    case DFK_XTRACK:
        return FormatCrossTrack(view.m_crossTrack.load(), 4);
    case DFK_SWNUM:
        return view.FormatSwathNumber(g_Swathing.GetManualSwathNumber(), false);
    case DFK_SWWIDTH: {
        double width = g_Swathing.GetSwathWidth();
        if (g_Units.XTrack.load() == UNITS_US)
            width *= kFeetPerMetre;
        return number("%03.0lf", "%3.0lf", width);
    }
    case DFK_SPEED:
        // Rounded to the nearest whole number first: 12.6 shows as "0013" on four cells and " 13"
        // in the centre.
        return number("%04.0lf", "%3.0lf", std::floor(SpeedForLightbar(view.m_groundSpeed.load()) + 0.5));
    case DFK_PATDIR: {
        const std::string abbreviation = PatternAbbreviationOf(g_Swathing.GetPatternType());
        if (centre)
            return abbreviation;
        // Outside the centre, a side word from the message table goes before the abbreviation; the
        // centre shows only the abbreviation.
        const std::string side = g_Swathing.GetDirection() == PD_RIGHT ? g_MsgTable.Get(MSG_MAIN, 1511)
                                                                        : g_MsgTable.Get(MSG_MAIN, 1512);
        return side + abbreviation;
    }
    case DFK_HDG:
        // The course is truncated toward zero by the int cast, not rounded.
        return plat::Format(centre ? "%03d" : "%04d", static_cast<int>(view.m_course.load()));
    case DFK_FLDAREA:
    case DFK_ACRES:
    case DFK_POLYAREA: {
        double hectares = 0.0;
        if (kind == DFK_FLDAREA) {
            hectares = doc->m_fieldArea.load();
        } else if (kind == DFK_ACRES) {
            hectares = doc->m_totalAreaSprayed.load();
        } else {
            // The polygon's area is read from the job under the model lock; with no job it stays
            // 0.
            ModelLockGuard lock(GetModelLock());
            if (const CJob* job = doc->GetJob())
                hectares = job->GetArea();
        }
        const double area = AreaForLightbar(hectares);
        // The four-cell branch uses Short, so the empty four-cell format string is never used.
        return centre ? number("", "%3.0lf", area) : Short(area);
    }
    case DFK_EDGEDIST:
    case DFK_DIST2AB:
    case DFK_DIST2A:
    case DFK_DIST2B:
    case DFK_DIST2SPRAY: {
        const double metres = kind == DFK_EDGEDIST   ? doc->GetDistanceAhead()
                              : kind == DFK_DIST2AB  ? view.DIST2AB.load()
                              : kind == DFK_DIST2A   ? view.DIST2A.load()
                              : kind == DFK_DIST2B   ? view.DIST2B.load()
                                                     : view.DIST2SPRAY.load();
        const std::string text = CVelmoraView::FormatDistance(metres, !centre, unit);
        // A negative distance shows dashes, even though its text has already been formatted.
        return metres < 0.0 ? dashes : text;
    }
    case DFK_EDGETIME: {
        const double t = doc->GetTimeAhead();
        if (t < 0.0)
            return dashes;
        // Under 3 s the time shows one decimal ("2.4"); from 3 s on it is rounded whole, so 7.6
        // shows "8".
        return t >= 3.0 ? plat::Format("%.0lf", std::floor(t + 0.5)) : plat::Format("%.1lf", t);
    }
    case DFK_VOLSPRAYED:
    case DFK_VOLLEFT:
    case DFK_AMT_SWTH: {
        if (g_FlowControl.CtrlType.load() == FCT_OFF)
            return g_MsgTable.Get(MSG_MAIN, 1600);
        // The wrap rule looks at both applied totals whichever field is shown.
        const bool bothNegative = doc->m_quantityApplied.load() < 0.0 && doc->m_dualQuantityApplied.load() < 0.0;
        // A display channel of 0 selects the dual channel's values.
        const bool second = doc->m_displayChannel.load() == 0;
        double value = 0.0;
        if (kind == DFK_VOLSPRAYED) {
            value = second ? doc->m_dualQuantityApplied.load() : doc->m_quantityApplied.load();
        } else if (kind == DFK_VOLLEFT) {
            value = second ? doc->m_dualSprayVolume.load() : doc->m_sprayVolume.load();
        } else {
            value = doc->m_swathQuantity.load();
            if (g_FlowControl.GetControllerKind() == kDualRivulon)
                value += doc->m_dualSwathQuantity.load();
        }
        // The value is converted to display units and then wrapped. Volume left on four cells goes
        // through Short instead of the fixed four-digit format.
        value = Wrapped(g_FlowControl.ToDisplayQuantity(value), bothNegative, cells);
        if (kind == DFK_VOLLEFT && !centre)
            return Short(value);
        return number("%04.0lf", "%3.0lf", value);
    }
    case DFK_AMT_MIN:
    case DFK_FLOWRATE:
    case DFK_DESIREDFLOW: {
        const std::string notAvailable = g_MsgTable.Get(MSG_VIEW, 2344);
        const bool spraying = doc->IsSprayOn();
        double value = 0.0;
        if (kind == DFK_AMT_MIN) {
            // The per-minute amount needs both flow data and spraying.
            if (NoFlowData() || !spraying)
                return notAvailable;
            value = g_FlowControl.ToDisplayQuantity(g_FlowControl.GetActualFlow());
        } else if (kind == DFK_FLOWRATE || (IsGateKind(g_FlowControl.GetControllerKind()) && !spraying)) {
            if (NoFlowData())
                return notAvailable;
            value = spraying ? g_FlowControl.ToDisplayRate(g_FlowControl.GetActualRate())
                             : AreaForLightbar(doc->m_fieldArea.load());
        } else {
            if (g_FlowControl.CtrlType.load() == FCT_OFF)
                return notAvailable;
            value = g_FlowControl.ToDisplayRate(g_FlowControl.GetDesiredRate());
        }
        return Short(value);
    }
    case DFK_CTRL_SENSOR: {
        const int32_t reading = g_FlowControl.m_statusValue.load();
        // A zero reading shows "-00-". Any other reading is printed as an unsigned number and then
        // fitted.
        return reading != 0 ? plat::Format("%u", static_cast<uint32_t>(reading)) : std::string("-00-");
    }
    case DFK_TIME: {
        STime local;
        // Clock time needs GPS time to be known and the local conversion to succeed.
        if (!doc->m_gpsTimeKnown.load() || !doc->GetLocalTime(local))
            return dashes;
        return plat::Format("%02d%02d", local.m_hour, local.m_minute);
    }
    case DFK_ELEV:
        // Elevation always shows dashes.
        return dashes;
    case DFK_LASER_ALTIMETER:
    case DFK_ALT: {
        double altitude = 0.0;
        if (kind == DFK_LASER_ALTIMETER) {
            const CAltivexDev* laser = view.m_attachedLaser.load();
            // The laser altitude needs an attached laser that reports alive; otherwise it shows
            // dashes.
            if (!laser || !laser->IsAlive())
                return dashes;
            altitude = laser->GetAltitude();
        } else {
            altitude = view.GetAircraftPosition().altitude;
        }
        // Metric shows metres with one decimal; other settings show whole feet.
        if (g_Units.Altitude.load() == UNITS_METRIC)
            return plat::Format("%.1lf", altitude);
        return plat::Format("%.0lf", altitude * kFeetPerMetre);
    }
    case DFK_POLYENTRY: {
        ModelLockGuard lock(GetModelLock());
        const CJob* job = doc->GetJob();
        // With no job the point count reads "0".
        return plat::Format("%d", job ? job->GetBoundaryPointCount() : 0);
    }
    case DFK_INPOLY:
        return doc->m_polygonFlag.load() ? g_MsgTable.Get(MSG_VIEW, 2310) : g_MsgTable.Get(MSG_VIEW, 2311);
    case DFK_POLYID: {
        const int id = doc->m_polygonId.load();
        // A negative id means there is no polygon.
        if (id < 0)
            return dashes;
        if (id == kBufferPolygonId)
            return "000";
        return plat::Format("%ld", id);
    }
    case DFK_JOBID: {
        const int job = doc->m_currentJob.load();
        // Jobs 0 to 999 show as "J" plus a three-wide number, so job 7 shows "J  7"; any other
        // value shows dashes.
        return job >= 0 && job <= 999 ? plat::Format("J%3d", job) : dashes;
    }
    case DFK_SPRAYTIME:
        return Minutes(doc->m_sprayTime.load(), false);
    case DFK_ARRIVALTIME: {
        const double speed = view.m_groundSpeed.load();
        // The negated test also catches a NaN speed.
        if (doc->GetNavMode() == NAV_NONE || !(speed > 0.0))
            return dashes;
        // The arrival time is the distance to the target divided by ground speed.
        return Minutes(doc->GetDistanceToTarget() / speed, false);
    }
    case DFK_SWTHHDG:
        return number("%04.0lf", "%3.0lf", view.GetSwathHeading());
    case DFK_LOGTIMELEFT: {
        // Negative minutes count as 0. Under 100 hours the display is hhmm, so 125 minutes shows
        // "0205". 6000 minutes is 100 hours and shows " 100".
        const int minutes = std::max(g_Logging.GetMinutesLeft(), 0);
        if (minutes / 60 < 100)
            return plat::Format("%02d%02d", minutes / 60, minutes % 60);
        return plat::Format("%4d", std::min(minutes / 60, 9999));
    }
    case DFK_LOGNAME: {
        const std::string name = g_Logging.GetLogName();
        // Only a name of at least four characters whose second character is a digit shows, by its
        // last four characters.
        if (name.size() >= 4 && std::isdigit(static_cast<unsigned char>(name[1])))
            return name.substr(name.size() - 4);
        return dashes;
    }
    case DFK_WIND: {
        // There is no wind in a centre window.
        if (centre)
            return {};
        const SWeather* weather = theApp.m_weatherDevice.load();
        if (!weather || !weather->IsWindValid())
            return dashes;
        double speed = SpeedForLightbar(weather->GetWindSpeed());
        // The speed is capped before the two-wide format is applied.
        speed = std::min(speed, 99.9);
        return plat::Format("%s%2.0lf", CVelmoraView::WindCompassText(weather->GetWindDirection()), speed);
    }
    case DFK_TEMP: {
        const SWeather* weather = theApp.m_weatherDevice.load();
        // With no device, -1000 fails the test below and shows dashes, as does a NaN temperature.
        const double t = weather ? weather->GetTemperature() : -1000.0;
        if (!(t > -100.0))
            return dashes;
        return number("%.0lf", "%3.0lf", g_Units.Temperature.load() == UNITS_METRIC ? t : t * 1.8 + 32.0);
    }
    case DFK_BARPRESS: {
        const SWeather* weather = theApp.m_weatherDevice.load();
        const double p = weather ? weather->GetPressure() : 0.0;
        if (!(p > 0.0))
            return dashes;
        // Pressure follows the overall unit system, not a per-field setting, and is converted to
        // inHg when that system is not metric.
        return number("%.0lf", "%3.0lf", g_Units.UnitSystem.load() == UNITS_METRIC ? p : p * kInHgPerKilopascal);
    }
    case DFK_HUMIDITY: {
        const SWeather* weather = theApp.m_weatherDevice.load();
        const double h = weather ? weather->GetHumidity() : 0.0;
        if (!(h > 0.0))
            return dashes;
        // "%%" prints a literal percent sign, so 55 shows "55%".
        return number("%.0lf%%", "%3.0lf%%", h);
    }
    case DFK_DOP_DF:
        // Two two-wide parts are joined. HDOP 1.2 with an age of 5 gives "1.2 5", which takes four
        // cells because the point lights beside its digit.
        return plat::Format("%2.1lf%2.0lf", doc->m_hdop.load(), DifferentialAge());
    case DFK_SV_DF:
        return plat::Format("%2d%2.0lf", doc->m_satellitesShown.load(), DifferentialAge());
    case DFK_SWATH_DF: {
        // The swath number is clamped to ±99, its sign is dropped, and it is shown one-based:
        // swath -3 shows " 4".
        const int swath = std::min(std::abs(std::clamp(g_Swathing.GetManualSwathNumber(), -99, 99)), 99);
        return plat::Format("%2d%2.0lf", swath + 1, DifferentialAge());
    }
    case DFK_RT_WPT: {
        const int route = doc->m_currentRoute.load();
        // Route and waypoint show only for a route number of 1 or more.
        return route >= 1 ? plat::Format("%2d%2d", route, doc->m_currentWpt.load()) : dashes;
    }
    case DFK_RADIUSCL:
        if (doc->GetNavMode() == NAV_NONE)
            return dashes;
        return CVelmoraView::FormatDistance(doc->m_wptRadius.load(), !centre, unit);
    case DFK_DISTMARKWPT: {
        const double d = doc->GetDistanceToTarget();
        return d > 0.0 ? CVelmoraView::FormatDistance(d, !centre, unit) : dashes;
    }
    case DFK_BEARING: {
        const int mode = doc->GetNavMode();
        // Bearing shows only in single-target or route navigation.
        if (mode != NAV_SINGLE_TARGET && mode != NAV_ROUTE)
            return dashes;
        return number("%03.0lf", "%3.1lf", doc->GetBearingToTarget());
    }
    case DFK_CURRMODEM:
    case DFK_TOTMODEM: {
        int scale = 0;
        const double bytes = kind == DFK_CURRMODEM ? doc->GetModemBytes() : CVelmoraDoc::GetTotalModemBytes();
        const std::string count = FormatCount(bytes, scale, unit);
        // The count is followed by its unit's first character, or by a space when FormatCount
        // gives no unit.
        return plat::Format("%s%c", count, unit.empty() ? ' ' : unit[0]);
    }
    default:
        // BLANK, NULL and any other value.
        return {};
    }
}

std::string CVelmoraView::LightbarFieldText(int kind) const
{
    // Takes a data-field kind directly and fits it to four cells, with decimal points not taking a
    // cell.
    return Fit(FieldText(*this, kind, 4), 4, false);
}

std::string CVelmoraView::Z3CentreFieldText(int kind) const
{
    // Takes a lightbar field kind and maps it through LightbarFieldDataKinds. Out-of-range, blank
    // and null kinds give an empty window.
    if (kind < 0 || kind >= kLightbarFieldKindCount || kind == LFK_BLANK || kind == LFK_NULL)
        return {};
    return Fit(FieldText(*this, LightbarFieldDataKinds[kind], 3), 3, true);
}

void CVelmoraView::FormatLightbarField(int display, int kind)
{
    g_Lightbar.ShowText(display, LightbarFieldText(kind));
}

void CVelmoraView::FormatZ3CentreField(int window, int kind)
{
    // With arrows on and the pattern idle, the centre windows hold the arrows. Otherwise only
    // speed and heading may show there, and any other field is blanked.
    if (Display_Arrows) {
        if (g_Lightbar.GetPatternState() == LBPS_IDLE) {
            // The arrows stand in the centre windows, which stay blank.
            g_Lightbar.SetArrowsFlag(1);
            g_Lightbar.ShowText(window, std::string());
            return;
        }
        g_Lightbar.SetArrowsFlag(0);
        if (kind != LFK_SPEED && kind != LFK_HDG)
            kind = LFK_BLANK;
    } else {
        // Without the arrows the centre windows show the pilot's fields.
        g_Lightbar.SetArrowsFlag(0);
    }
    g_Lightbar.ShowText(window, Z3CentreFieldText(kind));
}

void CVelmoraView::ApplyDimmingOverride(bool on)
{
    theApp.m_dimmerOverride = on ? 1 : 0;
    // Turning the override off sends Control(5, 20) and leaves Z3_Intensity as it was.
    if (!on) {
        g_Lightbar.Control(5, 20);
        return;
    }
    int level = Z3_Intensity;
    // A level below 1 becomes 20 and one above 100 becomes 100. Level 50 sends 51 then 50; level
    // 100 sends 99 then 100.
    if (level < 1)
        level = 20;
    level = std::min(level, 100);
    // One step beside the level first: the lightbar takes a repeated level as no change.
    g_Lightbar.Control(1, level == 100 ? 99 : level + 1);
    g_Lightbar.Control(1, level);
    // The clamped level is written back so later calls start from it.
    Z3_Intensity = level;
}

void CVelmoraView::UpdateLightbar()
{
    CVelmoraDoc* doc = g_pDoc;
    // Nothing is output while the lightbar is disabled or there is no document.
    if (!m_lightbarEnabled || !doc)
        return;
    LightbarOutputState& s = m_lightbarOutput;
    DVirtualLightbar* onScreen = OnScreenLightbar();

    // The previous warning state lets the on-screen centre be darkened once when the warning ends.
    const bool wasWarning = s.edgeWarning;
    if (g_EdgeWarning.Test(doc->GetTimeAhead(), doc->GetDistanceAhead())) {
        s.edgeWarning = true;
        if (onScreen) {
            onScreen->SetWarning(true);
            if (s.flashTimer.IsExpired()) {
                s.flash = !s.flash;
                s.flashTimer.Set(kFlashMs);
            }
        }
        // armedOn and armedOff alternate, so each start and end of a warning sends its command
        // once rather than on every fix.
        if (s.armedOn) {
            g_Lightbar.SetEdgeWarningOn();
            s.armedOn = false;
            s.armedOff = true;
        }
    } else {
        s.edgeWarning = false;
        if (onScreen) {
            onScreen->SetWarning(false);
            s.flash = false;
            s.flashTimer.Set(-1);
        }
        if (s.armedOff) {
            g_Lightbar.SetEdgeWarningOff();
            s.armedOff = false;
            s.armedOn = true;
        }
    }
    // The centre is the flash's while the warning lasts, and dark once as it ends; at other
    // times it belongs to the index and the capture blink.
    if (onScreen && (s.edgeWarning || wasWarning))
        onScreen->SetFlash(s.flash);

    // While recording a boundary, the bar is centred and both arrows are off. The left display
    // shows the point count, the right shows the area with two decimals, and the call returns
    // before the arrows, LEDs and field texts are refreshed.
    if (g_Swathing.IsBoundaryRecording()) {
        g_Lightbar.ShowGuidance(0.0, 0.0, false);
        g_Lightbar.ShowArrow(0, false, true);
        g_Lightbar.ShowArrow(1, false, true);
        int points = 0;
        double hectares = 0.0;
        {
            ModelLockGuard lock(GetModelLock());
            if (const CJob* job = doc->GetJob()) {
                points = job->GetBoundaryPointCount();
                hectares = job->GetBoundaryArea();
            }
        }
        // Here only the US area setting converts to acres, unlike AreaForLightbar, which converts
        // for every non-metric setting.
        const double area = g_Units.Area.load() == UNITS_US ? hectares * kAcresPerHectare : hectares;
        g_Lightbar.ShowText(kLeft, plat::Format("%d", points));
        g_Lightbar.ShowText(kRight, plat::Format("%.2lf", area));
        return;
    }

    double d = 0.0;
    int arrowCode = 0;
    if (doc->GetNavMode() == NAV_NONE) {
        bool lineInUse = false;
        {
            ModelLockGuard lock(GetModelLock());
            const SPattern* pattern = g_Swathing.GetCurrentPattern();
            // Heading error is only used when the current pattern has AB lines in use. Otherwise
            // the stored cross-track is zeroed, and other readers see 0 too.
            lineInUse = pattern && pattern->GetABLinesUsed() > 0;
        }
        if (lineInUse)
            d = FoldHeadingError(GetSwathHeading() - m_course.load());
        else
            m_crossTrack = 0.0;
        const double crossTrack = m_crossTrack.load();
        g_Lightbar.ShowGuidance(crossTrack, d, false);
        // There is a dead band of ±1: below -1 lights arrow code 1, above 1 lights code 2, and in
        // between lights none.
        arrowCode = crossTrack < -1.0 ? 1 : crossTrack > 1.0 ? 2 : 0;
    } else {
        const double bearing = LocBearing(GetAircraftPosition(), doc->GetTarget());
        // Course minus bearing is brought into -180..180 and clamped to ±89. Example: course 10
        // and bearing 30 give -20, which is arrow code 2.
        d = WrapDegrees360(m_course.load() - bearing);
        if (d > 180.0)
            d -= 360.0;
        d = std::clamp(d, -kMaxHeadingError, kMaxHeadingError);
        g_Lightbar.ShowHeadingOnly(d);
        arrowCode = d < -0.5 ? 2 : d > 0.5 ? 1 : 0;
    }
    // The signed error is kept on the view after the bar is drawn.
    m_lightbarHeadingError = d;
    UpdateLightbarTexts();

    const bool spray = doc->IsSprayOn();
    // Arrows and LEDs are resent only when the arrow code or spray state changes, or when the 2 s
    // refresh timer has run out.
    if (arrowCode == s.arrowCode && spray == s.spray && !s.arrowTimer.IsExpired())
        return;
    const bool z3 = theApp.IsZ3Lightbar();
    // On a Z3, lighting one arrow does not send the other arrow off.
    switch (arrowCode) {
    case 1:
        g_Lightbar.ShowArrow(0, true, true);
        if (!z3)
            g_Lightbar.ShowArrow(1, false, true);
        break;
    case 2:
        if (!z3)
            g_Lightbar.ShowArrow(0, false, true);
        g_Lightbar.ShowArrow(1, true, true);
        break;
    default:
        g_Lightbar.ShowArrow(0, false, true);
        g_Lightbar.ShowArrow(1, false, true);
        break;
    }
    // A Z3 drives status LEDs 1 and 4 only; other lightbars drive 1 through 4.
    if (z3) {
        g_Lightbar.SetStatusLed(1, spray, true);
        g_Lightbar.SetStatusLed(4, spray, true);
    } else {
        for (int led = 1; led <= 4; ++led)
            g_Lightbar.SetStatusLed(led, spray, true);
    }
    if (onScreen)
        onScreen->SetSprayState(spray);
    // These are remembered for the comparison on the next fix.
    s.arrowCode = arrowCode;
    s.spray = spray;
    s.arrowTimer.Set(kArrowRefreshMs);
}

void CVelmoraView::UpdateLightbarTexts()
{
    CVelmoraDoc* doc = g_pDoc;
    // No texts are sent while the lightbar's self-test runs.
    if (!doc || g_Lightbar.IsSelfTestRunning())
        return;
    LightbarOutputState& s = m_lightbarOutput;
    const bool z3 = theApp.IsZ3Lightbar();

    if (m_guidanceMode.load() == 4) {
        // The distance is floored to whole hundreds and converted to feet when Units is 0.
        double distance = std::floor(m_mode4Distance.load() / 100.0) * 100.0;
        if (Units == 0)
            distance *= kFeetPerMetre;
        const double fixAltitude = GetAircraftPosition().altitude;
        // This works out to floor((target - fix + 0.5 m) × feet per metre). Target 100 m and fix
        // 80 m give floor(67.26) = 67, shown as "u067". A non-finite result shows 0, and the value
        // is clamped to ±999.
        const double h = std::floor((m_mode4Altitude.load() - fixAltitude + 0.5) / 10.0 * kFeetPerMetre * 10.0);
        const int feet = std::isfinite(h) ? static_cast<int>(std::clamp(h, -999.0, 999.0)) : 0;
        g_Lightbar.ShowText(kLeft, feet >= 0 ? plat::Format("u%03d", feet) : plat::Format("d%03d", -feet));
        // Example: 12345 m floors to 12300, which is five digits, so Fit shows "----".
        g_Lightbar.ShowText(kRight, Fit(plat::Format("%04.0lf", distance), 4, false));
        return;
    }
    // Target navigation shows the bearing on the left and the distance on the right, skipping the
    // pattern and alert logic.
    if (doc->GetNavMode() != NAV_NONE) {
        const double bearing = LocBearing(GetAircraftPosition(), doc->GetTarget());
        g_Lightbar.ShowText(kLeft, plat::Format("%03.0f", bearing));
        FormatLightbarField(kRight, DFK_DISTMARKWPT);
        return;
    }

    const int state = g_Lightbar.GetPatternState();
    // The pattern-state command goes to the lightbar only when the state differs from the last one
    // sent.
    if (state != s.patternState) {
        switch (state) {
        case LBPS_IDLE: g_Lightbar.SetPatternStateIdle(); break;
        case LBPS_START: g_Lightbar.SetPatternStateStart(); break;
        case LBPS_POINT: g_Lightbar.SetPatternStatePoint(); break;
        case LBPS_DONE: g_Lightbar.SetPatternStateDone(); break;
        default: break;
        }
        s.patternState = state;
    }
    const auto centreSpeedAndHeading = [&] {
        if (z3) {
            FormatZ3CentreField(kLeftCentre, LFK_SPEED);
            FormatZ3CentreField(kRightCentre, LFK_HDG);
        }
    };
    // Each capture state shows its own prompt and returns before the alerts and the pilot's
    // fields.
    switch (state) {
    case LBPS_START:
        g_Lightbar.ShowText(kLeft, "---A");
        centreSpeedAndHeading();
        g_Lightbar.ShowText(kRight, FormatCrossTrack(0.0, 4));
        g_Lightbar.SetBarSpecial(5, false, true);
        return;
    case LBPS_POINT:
        g_Lightbar.ShowText(kLeft, "---B");
        centreSpeedAndHeading();
        if (z3)
            g_Lightbar.ShowText(kRight, Z3CentreFieldText(LFK_HDG));
        else
            FormatLightbarField(kRight, DFK_HDG);
        return;
    case LBPS_DONE: {
        int swaths = 0;
        double offset = 0.0;
        const bool pattern = CaptureSwathOffset(swaths, offset);
        // Shows the swath count one-based with a "C" prefix, so -2 shows "C003"; when no pattern
        // is found it shows "----".
        g_Lightbar.ShowText(kLeft, pattern ? plat::Format("C%03d", std::abs(swaths) + 1) : std::string("----"));
        centreSpeedAndHeading();
        g_Lightbar.ShowText(kRight, FormatCrossTrack(offset, 4));
        return;
    }
    default:
        break;
    }

    if (g_Swathing.IsLastPass(g_Swathing.GetPatternSwathNumber())) {
        // On reaching the last pass, blinking starts and the hold timer is set. The blink flips
        // every 750 ms until the hold expires, then stays off until a different pass resets the
        // state.
        if (!s.lastPass) {
            s.lastPass = true;
            s.holdTimer.Set(g_LightbarHoldMs);
            s.blinkTimer.Set(kBlinkMs);
            s.blink = true;
        } else if (s.holdTimer.IsExpired()) {
            s.blink = false;
        } else if (s.blinkTimer.IsExpired()) {
            s.blink = !s.blink;
            s.blinkTimer.Set(kBlinkMs);
        }
    } else {
        s.lastPass = false;
        s.blink = false;
        s.holdTimer.Set(-1);
        s.blinkTimer.Set(-1);
    }

    const bool trimAtLimit = g_FlowControl.m_trimOutOfRange.load() && theApp.m_flowCtrlFamily.load() != kSerialFamily;
    // The trim alert latches on its rising edge. While the trim stays at its limit it shows only
    // once, and it can return only after the limit clears.
    if (trimAtLimit && !m_trimAlert) {
        m_trimAlert = true;
        s.trimTimer.Set(kTrimAlertMs);
    } else if (!trimAtLimit) {
        m_trimAlert = false;
    }

    // During on-phases of the blink, the last-pass texts replace everything. Off-phases fall
    // through to the trim alert or the fields.
    if (s.blink) {
        g_Lightbar.ShowText(kLeft, g_MsgTable.Get(MSG_VIEW, 2341));
        g_Lightbar.ShowText(kRight, g_MsgTable.Get(MSG_VIEW, 2342));
        return;
    }
    if (m_trimAlert && !s.trimTimer.IsExpired()) {
        // The elapsed time is taken modulo the phase to decide whether the text is shown in the
        // current phase.
        const int t = static_cast<int>(kTrimAlertMs - s.trimTimer.Remaining()) % kTrimPhaseMs;
        const bool shown = t < kTrimShownMs;
        g_Lightbar.ShowText(kLeft, shown ? "TRIM" : "");
        if (z3) {
            g_Lightbar.ShowText(kLeftCentre, "");
            g_Lightbar.ShowText(kRightCentre, "");
        }
        g_Lightbar.ShowText(kRight, shown ? "MAX" : "");
        return;
    }
    // Normally the pilot's chosen fields fill the left and right displays and, on a Z3, the centre
    // windows.
    FormatLightbarField(kLeft, LbLeft);
    if (z3) {
        FormatZ3CentreField(kLeftCentre, LbZ3LeftCenter);
        FormatZ3CentreField(kRightCentre, LbZ3RightCenter);
    }
    FormatLightbarField(kRight, LbRight);
}
