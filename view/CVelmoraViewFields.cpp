// The five data fields: what each of the 50 kinds shows, in the pilot's units, from the live
// state of the document, the swathing and flow controllers, the logger and the devices. The
// draw thread formats fields 0 and 1 every map frame, the user-interface thread fields 2 to 4 at
// every redraw request; the field semaphore keeps them apart for at most 200 ms.
#include "view/CVelmoraView.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/SGps.h"
#include "devices/SWeather.h"
#include "flow/CFlowControl.h"
#include "foundation/ModelLock.h"
#include "foundation/NumericHelpers.h"
#include "foundation/SMsg.h"
#include "foundation/STime.h"
#include "guidance/ABLINE.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPMap.h"
#include "guidance/SPattern.h"
#include "logging/SLogging.h"
#include "platform/kernel/CSemaphore.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "view/CInfoView.h"
#include "view/DataFieldKind.h"
#include "view/NumberFormat.h"

namespace {

// Each factor turns a metric value into its US or nautical unit: 12 m times kFeetPerMetre gives
// about 39.4 ft, and 20 m/s times kKnotsPerMs gives about 38.9 knots.
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMilesPerMetre = 0.0006213711922373339;
constexpr double kAcresPerHectare = 2.471053814671653;
constexpr double kGallonsPerLitre = 0.26417205;
constexpr double kPoundsPerKilogram = 2.2046226218487757;
constexpr double kInHgPerKilopascal = 0.29530031526763667;
constexpr double kMphPerMs = 2.236936296;
constexpr double kKnotsPerMs = 1.9438097810218977;
constexpr double kKphPerMs = 3.6;
// The polygon id the flow cycle reports for the boundary buffer.
constexpr int kBufferPolygonId = 2147483637;
// How long FormatDataField waits for the field semaphore before it formats without it.
constexpr int kFieldWaitMs = 200;
constexpr const char* kDegreeSign = "\xC2\xB0";

// Unit texts in the area and swath-width fields are cut to this one character. An empty text gives
// a space, so the format still has a character to print.
char FirstLetter(const std::string& text)
{
    return text.empty() ? ' ' : text[0];
}

// Hectares by the Area Unit: acres in US units, else hectares.
double AreaByUnit(double hectares, std::string& unit)
{
    // Any Area Unit other than US falls through to hectares. For example, 10 ha in US units
    // returns about 24.71, with message 1111 placed in unit.
    if (g_Units.Area.load() == UNITS_US) {
        unit = g_MsgTable.Get(MSG_MAIN, 1111);
        return hectares * kAcresPerHectare;
    }
    unit = g_MsgTable.Get(MSG_MAIN, 1114);
    return hectares;
}

// Litres or kilograms by CtrlMode and the Volume Unit.
double QuantityByMode(double quantity, std::string& unit)
{
    // Dry control converts kilograms to pounds; any other mode is treated as liquid and converts
    // litres to gallons. For example, 100 L in US units returns about 26.42.
    const bool us = g_Units.Volume.load() == UNITS_US;
    if (g_FlowControl.CtrlMode.load() == FCM_DRY) {
        unit = us ? g_MsgTable.Get(MSG_MAIN, 1313) : g_MsgTable.Get(MSG_MAIN, 1333);
        return us ? quantity * kPoundsPerKilogram : quantity;
    }
    unit = us ? g_MsgTable.Get(MSG_MAIN, 1311) : g_MsgTable.Get(MSG_MAIN, 1331);
    return us ? quantity * kGallonsPerLitre : quantity;
}

// Metres per second by the Speed Unit.
double SpeedByUnit(double metresPerSecond, std::string& unit)
{
    // Metric and any unrecognised Speed Unit give kilometres per hour. 10 m/s returns 36 in that
    // case, about 22.37 in US units, or about 19.44 in nautical units.
    switch (g_Units.Speed.load()) {
    case UNITS_US:
        unit = g_MsgTable.Get(MSG_MAIN, 1261);
        return metresPerSecond * kMphPerMs;
    case UNITS_NAUTICAL:
        unit = g_MsgTable.Get(MSG_MAIN, 1271);
        return metresPerSecond * kKnotsPerMs;
    default:
        unit = g_MsgTable.Get(MSG_MAIN, 1281);
        return metresPerSecond * kKphPerMs;
    }
}

// A radius or target distance by the XTrack Unit: miles above 1609 m, else feet (US); kilometres
// above 1000 m, else metres.
double RadiusByUnit(double metres, std::string& unit)
{
    // The switch comes at about one statute mile in US units and one kilometre otherwise. For
    // example, 2000 m in US units returns about 1.243 with message 1074, while 500 m in metric
    // returns 500 with message 1101.
    if (g_Units.XTrack.load() == UNITS_US) {
        if (metres > 1609.0) {
            unit = g_MsgTable.Get(MSG_MAIN, 1074);
            return metres * kMilesPerMetre;
        }
        unit = g_MsgTable.Get(MSG_MAIN, 1071);
        return metres * kFeetPerMetre;
    }
    if (metres > 1000.0) {
        unit = g_MsgTable.Get(MSG_MAIN, 1104);
        return metres * 0.001;
    }
    unit = g_MsgTable.Get(MSG_MAIN, 1101);
    return metres;
}

// The one text a field shows when its source has nothing to give.
std::string NotAvailable()
{
    return g_MsgTable.Get(MSG_MAIN, 1600);
}

// No flow data: the kind is still being queried or the controller is silent, or a detection
// probe is on its way.
bool NoFlowData()
{
    // If any of these three holds, the flow fields show NotAvailable rather than a value read in
    // the middle of a query.
    const int kind = g_FlowControl.GetControllerKind();
    return kind == FCK_UNKNOWN || kind == FCK_NODATA || g_FlowControl.m_detecting.load();
}

bool IsDual()
{
    // Only this controller kind has the second channel that the dual fields print after a slash.
    return g_FlowControl.GetControllerKind() == FCK_DUAL_RIVULON;
}

// A rate in display units, five characters with two decimals above 1, else six.
std::string RateText(double rate, std::string& unit)
{
    // ToDisplayRate both converts the rate and fills unit. A shown 12.34 gets width 5 and a shown
    // 0.75 gets width 6, each with two decimals.
    const double shown = g_FlowControl.ToDisplayRate(rate, &unit);
    return FormatFixedWidth(shown > 1.0 ? 5 : 6, 2, shown);
}

double DifferentialAge()
{
    // The pointer is loaded once, so the null test and the call use the same device. With no GPS
    // the age reads 0.0.
    SGps* gps = theApp.g_pGps.load();
    return gps ? gps->GetDifferentialAge() : 0.0;
}

// The computer's clock as the platform's two 8-character texts, "MM/DD/YY HH:MM:SS".
std::string ComputerClockText()
{
    // Used while the document has no GPS time. The year is printed modulo 100 to keep it to two
    // digits.
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    return plat::Format("%02d/%02d/%02d %02d:%02d:%02d", now.wMonth, now.wDay, now.wYear % 100, now.wHour,
                        now.wMinute, now.wSecond);
}

}  // namespace

// A function-local static built once on first use. It has one permit out of one, so it works as a
// single lock that the draw thread and the user-interface thread share over all five fields.
CSemaphore& FieldSemaphore()
{
    static CSemaphore semaphore(1, 1);
    return semaphore;
}

double CVelmoraView::GetSwathHeading() const
{
    // Pattern and A-B line are read under the model lock. Without a current pattern, or without a
    // line for the current field, the heading reads 0.0.
    ModelLockGuard lock(GetModelLock());
    const SPattern* pattern = g_Swathing.GetCurrentPattern();
    const ABLINE* line = pattern ? pattern->GetABLine(g_Swathing.GetCurrentFieldIndex()) : nullptr;
    return line ? line->heading : 0.0;
}

// Builds the text for one field kind from live values on every call. With no document, every kind
// gives an empty string. unit is an output: the converters fill it before it is printed.
std::string CVelmoraView::DataFieldText(int kind) const
{
    const CVelmoraDoc* doc = g_pDoc;
    if (!doc)
        return std::string();
    std::string unit;
    std::string value;
    switch (kind) {
    case DFK_XTRACK:
        return plat::Format("%s  %s", g_MsgTable.Get(MSG_VIEW, 2101), FormatCrossTrack(m_crossTrack.load(), 5));
    case DFK_SWNUM:
        return FormatSwathNumber(g_Swathing.GetManualSwathNumber(), true);
    case DFK_SWWIDTH: {
        const double width = g_Swathing.GetSwathWidth();
        if (g_Units.XTrack.load() == UNITS_US)
            return plat::Format("%6.1lf %c", width * kFeetPerMetre, FirstLetter(g_MsgTable.Get(MSG_MAIN, 1071)));
        return plat::Format("%6.1lf %c", width, FirstLetter(g_MsgTable.Get(MSG_MAIN, 1101)));
    }
    case DFK_SPEED: {
        // Rounds to the nearest whole unit and pads to two digits, so 7.6 prints as 08 followed by
        // the unit.
        const double speed = SpeedByUnit(m_groundSpeed.load(), unit);
        return plat::Format(" %02d %s", static_cast<int>(speed + 0.5), unit);
    }
    case DFK_PATDIR: {
        const std::string side = g_Swathing.GetDirection() == PD_RIGHT ? g_MsgTable.Get(MSG_MAIN, 1511)
                                                                        : g_MsgTable.Get(MSG_MAIN, 1512);
        return side + PatternShortName(g_Swathing.GetPatternType());
    }
    case DFK_HDG: {
        // The course is truncated, not rounded, so 0.7 becomes 0 and is shown as 001. A heading of
        // zero is never printed.
        int heading = static_cast<int>(m_course.load());
        if (heading == 0)
            heading = 1;
        return plat::Format("%s %03d", g_MsgTable.Get(MSG_VIEW, 2104), heading);
    }
    case DFK_FLDAREA:
    case DFK_ACRES: {
        // Both kinds go through AreaByUnit, and only the first letter of its unit text is shown.
        const double area = AreaByUnit(kind == DFK_FLDAREA ? doc->m_fieldArea.load() : doc->m_totalAreaSprayed.load(), unit);
        return plat::Format("%s %c", FormatFixedWidth(7, 1, area), FirstLetter(unit));
    }
    case DFK_EDGEDIST:
        value = FormatDistance(doc->GetDistanceAhead(), true, unit);
        return plat::Format("Edge %s %s", value, unit);
    case DFK_EDGETIME: {
        // Times of three seconds or more are rounded to whole numbers, shorter positive times keep
        // their decimals, and zero or a negative time shows four dashes.
        const double t = doc->GetTimeAhead();
        if (t >= 3.0)
            FormatShortNumber(value, std::floor(t + 0.5), false);
        else if (t > 0.0)
            FormatShortNumber(value, t, true);
        else
            value = "----";
        return plat::Format("%s %s %s", g_MsgTable.Get(MSG_VIEW, 2110), value, g_MsgTable.Get(MSG_MAIN, 1551));
    }
    case DFK_DIST2AB:
        value = FormatDistance(DIST2AB.load(), true, unit);
        return plat::Format("To AB %s %s", value, unit);
    case DFK_DIST2A:
        value = FormatDistance(DIST2A.load(), true, unit);
        return plat::Format("To A %s %s", value, unit);
    case DFK_DIST2B:
        value = FormatDistance(DIST2B.load(), true, unit);
        return plat::Format("To B %s %s", value, unit);
    case DFK_DIST2SPRAY:
        value = FormatDistance(DIST2SPRAY.load(), true, unit);
        return plat::Format("To Sp.On %s %s", value, unit);
    case DFK_VOLSPRAYED:
    case DFK_VOLLEFT: {
        // With flow control off, this field shows NotAvailable whatever the document holds.
        if (g_FlowControl.CtrlType.load() == FCT_OFF)
            return NotAvailable();
        const bool sprayed = kind == DFK_VOLSPRAYED;
        const double first = QuantityByMode(sprayed ? doc->m_quantityApplied.load() : doc->m_sprayVolume.load(), unit);
        if (!IsDual())
            return plat::Format("%8.0lf %s", first, unit);
        double second = sprayed ? doc->m_dualQuantityApplied.load() : doc->m_dualSprayVolume.load();
        // The second channel is always liquid.
        if (g_Units.Volume.load() == UNITS_US)
            second *= kGallonsPerLitre;
        // Both channels are printed with the first channel's unit text.
        return plat::Format("%8.0lf / %8.0lf %s", first, second, unit);
    }
    case DFK_AMT_SWTH: {
        if (g_FlowControl.CtrlType.load() == FCT_OFF)
            return NotAvailable();
        // Both channels are summed before conversion, so the dual amount gets the same factor and
        // unit as the first channel.
        double amount = doc->m_swathQuantity.load();
        if (IsDual())
            amount += doc->m_dualSwathQuantity.load();
        const double shown = QuantityByMode(amount, unit);
        return plat::Format("%s %s", FormatFixedWidth(8, 1, shown), unit);
    }
    case DFK_AMT_MIN: {
        // Flow per minute is shown only while spraying with a controller that reports data. For
        // example, 10 per minute in US units prints about 2.64.
        if (NoFlowData() || !doc->IsSprayOn())
            return NotAvailable();
        const bool us = g_Units.Volume.load() == UNITS_US;
        const double factor = us ? kGallonsPerLitre : 1.0;
        unit = us ? g_MsgTable.Get(MSG_MAIN, 1351) : g_MsgTable.Get(MSG_MAIN, 1371);
        const std::string first = FormatFixedWidth(6, 2, g_FlowControl.GetActualFlow() * factor);
        if (!IsDual())
            return plat::Format("%s %s", first, unit);
        return plat::Format("%s / %s %s", first, FormatFixedWidth(6, 2, g_FlowControl.GetDualActualFlow() * factor), unit);
    }
    case DFK_FLOWRATE: {
        if (NoFlowData())
            return NotAvailable();
        // While not spraying, this field shows the field area to two decimals instead of a rate.
        if (!doc->IsSprayOn()) {
            const double area = AreaByUnit(doc->m_fieldArea.load(), unit);
            return plat::Format("%s %c", FormatFixedWidth(6, 2, area), FirstLetter(unit));
        }
        const std::string first = RateText(g_FlowControl.GetActualRate(), unit);
        if (!IsDual())
            return plat::Format("%s %s", first, unit);
        const double second = g_FlowControl.ToDisplayRate(g_FlowControl.GetDualActualRate());
        return plat::Format("%s / %s %s", first, FormatFixedWidth(6, 2, second), unit);
    }
    case DFK_DESIREDFLOW: {
        if (g_FlowControl.CtrlType.load() == FCT_OFF)
            return NotAvailable();
        // A gate controller that is not spraying shows whatever DFK_FLOWRATE shows, which with
        // spray off is the field area.
        if (IsGateKind(g_FlowControl.GetControllerKind())) {
            if (!doc->IsSprayOn())
                return DataFieldText(DFK_FLOWRATE);
            bool mapLoaded = false;
            {
                ModelLockGuard lock(GetModelLock());
                const SPMap* map = doc->GetPrescriptionMap();
                // Map presence is read under the model lock, and the lock is released before any
                // formatting.
                mapLoaded = map && map->IsLoaded();
            }
            if (mapLoaded) {
                const double rate = g_FlowControl.ToDisplayRate(g_FlowControl.GetDesiredRate(), &unit);
                return plat::Format("%s %s", FormatFixedWidth(6, 2, rate), unit);
            }
            // The gate opening in sixteenths of an inch.
            const double desired = g_FlowControl.GetDesiredRate();
            // For example, 37 gives whole 2 and remainder 5, printed as 2" followed by
            // SixteenthText(5) and an inch mark. 32 prints 2". Zero, negative values and values of
            // 1e9 or more count as 0 and print only SixteenthText(0) with the mark.
            const int n = desired > 0.0 && desired < 1e9 ? static_cast<int>(desired) : 0;
            const int whole = n / 16;
            const std::string fraction = SixteenthText(static_cast<unsigned>(n % 16));
            if (whole != 0 && n % 16 != 0)
                return plat::Format("%d%c %s%c", whole, '"', fraction, '"');
            if (whole != 0)
                return plat::Format("%d%c", whole, '"');
            return plat::Format("%s%c", fraction, '"');
        }
        // For a dual controller, the first number is the target rate and the second is the desired
        // rate. Both use the unit filled by the first conversion.
        if (IsDual()) {
            std::string second;
            const std::string first = FormatFixedWidth(6, 2, g_FlowControl.ToDisplayRate(g_FlowControl.GetTargetRate(), &unit));
            second = FormatFixedWidth(6, 2, g_FlowControl.ToDisplayRate(g_FlowControl.GetDesiredRate()));
            return plat::Format("%s / %s %s", first, second, unit);
        }
        return plat::Format("%s %s", RateText(g_FlowControl.GetDesiredRate(), unit), unit);
    }
    case DFK_CTRL_SENSOR: {
        std::string label;
        // If the mode is neither liquid nor dry, the label stays empty.
        if (g_FlowControl.CtrlMode.load() == FCM_LIQUID)
            label = g_MsgTable.Get(MSG_VIEW, 2170);
        else if (g_FlowControl.CtrlMode.load() == FCM_DRY)
            label = g_MsgTable.Get(MSG_VIEW, 2171);
        const int32_t first = g_FlowControl.m_statusValue.load();
        // A negative status value means there is no reading and shows the fixed N/A text.
        // Otherwise the values print as unsigned.
        if (first < 0)
            return "Sensor: N/A";
        if (IsDual())
            return plat::Format("%s %u/%u", label, static_cast<uint32_t>(first),
                                static_cast<uint32_t>(g_FlowControl.m_dualStatusValue.load()));
        return plat::Format("%s %u", label, static_cast<uint32_t>(first));
    }
    case DFK_TIME: {
        // Until GPS time is known, the computer's clock is shown. After that, a failed local-time
        // conversion shows a dashed placeholder of the same shape.
        if (!doc->m_gpsTimeKnown.load())
            return ComputerClockText();
        STime local;
        if (!doc->GetLocalTime(local))
            return "--/--/-- --:--:--";
        local.SetDateSeparator('/');
        return local.Format(1);
    }
    case DFK_ELEV:
        // This kind never shows a value, only the label and NotAvailable.
        return plat::Format("%s %s", g_MsgTable.Get(MSG_VIEW, 2112), NotAvailable());
    case DFK_LASER_ALTIMETER: {
        const CAltivexDev* laser = m_attachedLaser.load();
        // A laser that is attached but not alive shows NotAvailable. In metric the altitude has
        // one decimal; otherwise it is shown as whole feet.
        if (laser && laser->IsAlive()) {
            const double altitude = laser->GetAltitude();
            if (g_Units.Altitude.load() == UNITS_METRIC)
                value = plat::Format("%.1f %s", altitude, g_MsgTable.Get(MSG_MAIN, 1101));
            else
                value = plat::Format("%.0f %s", altitude * kFeetPerMetre, g_MsgTable.Get(MSG_MAIN, 1071));
        } else {
            value = NotAvailable();
        }
        return plat::Format("%s %s", g_MsgTable.Get(MSG_VIEW, 2114), value);
    }
    case DFK_POLYENTRY:
    case DFK_POLYAREA: {
        int points = 0;
        double hectares = 0.0;
        {
            // The user-interface thread records the boundary under the model lock.
            ModelLockGuard lock(GetModelLock());
            if (const CJob* job = doc->GetJob()) {
                points = job->GetBoundaryPointCount();
                hectares = job->GetArea();
            }
        }
        // Points and area were copied out under the lock, so the formatting below runs without
        // holding it.
        if (kind == DFK_POLYENTRY)
            return plat::Format("%s %d", g_MsgTable.Get(MSG_VIEW, 2116), points);
        double area = hectares;
        // Unlike AreaByUnit, this test is for metric, so any Area Unit other than metric is shown
        // in acres here.
        if (g_Units.Area.load() == UNITS_METRIC) {
            unit = g_MsgTable.Get(MSG_MAIN, 1114);
        } else {
            unit = g_MsgTable.Get(MSG_MAIN, 1111);
            area *= kAcresPerHectare;
        }
        return plat::Format("%s %s %c", g_MsgTable.Get(MSG_VIEW, 2118), FormatFixedWidth(7, 1, area), FirstLetter(unit));
    }
    case DFK_INPOLY:
        return doc->m_polygonFlag.load() ? g_MsgTable.Get(MSG_VIEW, 2310) : g_MsgTable.Get(MSG_VIEW, 2311);
    case DFK_POLYID: {
        // Negative ids and the boundary-buffer id each have their own message. Any other id prints
        // after message 2118.
        const int id = doc->m_polygonId.load();
        if (id < 0)
            return g_MsgTable.Get(MSG_VIEW, 2119);
        if (id == kBufferPolygonId)
            return g_MsgTable.Get(MSG_VIEW, 2120);
        return plat::Format("%s %ld", g_MsgTable.Get(MSG_VIEW, 2118), id);
    }
    case DFK_JOBID: {
        const int job = doc->m_currentJob.load();
        // Job numbers from 0 to 999 are printed; any other value shows message 2440 instead.
        if (job >= 0 && job <= 999)
            return plat::Format("%s %ld", g_MsgTable.Get(MSG_VIEW, 2122), job);
        return g_MsgTable.Get(MSG_VIEW, 2440);
    }
    case DFK_SPRAYTIME: {
        int h = 0, m = 0, s = 0;
        SplitHms(doc->m_sprayTime.load(), &h, &m, &s);
        return plat::Format("%s %02d:%02d:%02d", g_MsgTable.Get(MSG_VIEW, 2124), h, m, s);
    }
    case DFK_SWTHHDG: {
        const double h = GetSwathHeading();
        // The reciprocal heading: 270.0 gives 450.0, which is brought back to 90.0, so the field
        // prints 270.0 / 090.0 with degree signs.
        double r = h + 180.0;
        while (r >= 360.0)
            r -= 360.0;
        return plat::Format("%05.1lf%s / %05.1lf%s", h, kDegreeSign, r, kDegreeSign);
    }
    case DFK_LOGTIMELEFT: {
        int h = 0, m = 0, s = 0;
        // Minutes are turned into seconds for SplitHms, and the seconds are left out of the text,
        // so 90.5 minutes prints 01:30.
        SplitHms(g_Logging.GetMinutesLeft() * 60.0, &h, &m, &s);
        return plat::Format("%s %02d:%02d", g_MsgTable.Get(MSG_VIEW, 2128), h, m);
    }
    case DFK_LOGNAME:
        return plat::Format("%s %s", g_MsgTable.Get(MSG_VIEW, 2130), g_Logging.GetLogName());
    case DFK_WIND:
    case DFK_TEMP:
    case DFK_BARPRESS:
    case DFK_HUMIDITY: {
        const SWeather* weather = theApp.m_weatherDevice.load();
        if (kind == DFK_WIND) {
            // Wind speed is capped at 999.9 in the display unit. Invalid wind, or no weather
            // device, shows dashes for both direction and speed.
            if (weather && weather->IsWindValid()) {
                const double speed = std::min(SpeedByUnit(weather->GetWindSpeed(), unit), 999.9);
                return plat::Format("%s %03.0lf%s %3.0lf %s", g_MsgTable.Get(MSG_VIEW, 2140),
                                    static_cast<double>(weather->GetWindDirection()), kDegreeSign, speed, unit);
            }
            return plat::Format("%s ---%s ---", g_MsgTable.Get(MSG_VIEW, 2140), kDegreeSign);
        }
        if (kind == DFK_TEMP) {
            // With no weather device the temperature is taken as -1000, and any reading at -100 or
            // below shows dashes. Fahrenheit is C times 1.8 plus 32, so 20 C shows 068F.
            const double t = weather ? weather->GetTemperature() : -1000.0;
            if (t <= -100.0)
                return plat::Format("%s ----", g_MsgTable.Get(MSG_VIEW, 2141));
            if (g_Units.Temperature.load() != UNITS_METRIC)
                return plat::Format("%s %03.0lf%sF", g_MsgTable.Get(MSG_VIEW, 2141), t * 1.8 + 32.0, kDegreeSign);
            return plat::Format("%s %03.0lf%sC", g_MsgTable.Get(MSG_VIEW, 2141), t, kDegreeSign);
        }
        if (kind == DFK_BARPRESS) {
            // A missing device, zero, a negative value or NaN all fail the p > 0 test and show
            // dashes. Units follow UnitSystem: 101 kPa shows 101, or 30 in inches of mercury.
            const double p = weather ? weather->GetPressure() : 0.0;
            if (!(p > 0.0))
                return plat::Format("%s ----", g_MsgTable.Get(MSG_VIEW, 2143));
            if (g_Units.UnitSystem.load() != UNITS_METRIC)
                return plat::Format("%s %.0lf %s", g_MsgTable.Get(MSG_VIEW, 2143), p * kInHgPerKilopascal, "In Hg");
            return plat::Format("%s %.0lf %s", g_MsgTable.Get(MSG_VIEW, 2143), p, "Kpsc");
        }
        // Humidity follows the same rule: anything that is not a positive reading shows dashes.
        const double h = weather ? weather->GetHumidity() : 0.0;
        if (!(h > 0.0))
            return plat::Format("%s ----%%", g_MsgTable.Get(MSG_VIEW, 2145));
        return plat::Format("%s %.0lf%%", g_MsgTable.Get(MSG_VIEW, 2145), h);
    }
    case DFK_DOP_DF:
        return plat::Format("%s %.1lf/%.1lf", g_MsgTable.Get(MSG_VIEW, 2150), doc->m_hdop.load(), DifferentialAge());
    case DFK_SV_DF:
        return plat::Format("%s %d/%.1lf", g_MsgTable.Get(MSG_VIEW, 2151), doc->m_satellitesShown.load(), DifferentialAge());
    case DFK_SWATH_DF: {
        // The manual swath number's magnitude plus one, so -3 and 3 both show 4.
        const long long swath = std::llabs(static_cast<long long>(g_Swathing.GetManualSwathNumber())) + 1;
        return plat::Format("%s %d/%.1lf", g_MsgTable.Get(MSG_VIEW, 2152), swath, DifferentialAge());
    }
    case DFK_ARRIVALTIME: {
        const double speed = m_groundSpeed.load();
        // Arrival time is distance over ground speed, in seconds. For example, 1200 at 40 per
        // second gives 00:00:30. With no navigation, or a speed that is not positive, dashes are
        // shown and no division is made.
        if (doc->GetNavMode() != NAV_NONE && speed > 0.0) {
            int h = 0, m = 0, s = 0;
            SplitHms(doc->GetDistanceToTarget() / speed, &h, &m, &s);
            value = plat::Format("%02d:%02d:%02d", h, m, s);
        } else {
            value = "--:--:--";
        }
        return plat::Format("%s %s", g_MsgTable.Get(MSG_VIEW, 2160), value);
    }
    case DFK_RT_WPT: {
        const int route = doc->m_currentRoute.load();
        if (route > 0)
            return plat::Format("%s %d/%d", g_MsgTable.Get(MSG_VIEW, 2162), route, doc->m_currentWpt.load());
        return plat::Format("%s --/--", g_MsgTable.Get(MSG_VIEW, 2162));
    }
    case DFK_RADIUSCL:
        // Without navigation, unit stays empty, so only the dashes are printed after the value.
        if (doc->GetNavMode() == NAV_NONE)
            value = "----";
        else
            value = FormatFixedWidth(5, 1, RadiusByUnit(doc->m_wptRadius.load(), unit));
        return plat::Format("%s %s", value, unit);
    case DFK_DISTMARKWPT: {
        const double d = doc->GetDistanceToTarget();
        const int mode = doc->GetNavMode();
        // A zero or negative distance, or no navigation at all, shows dashes.
        if (d <= 0.0 || mode == NAV_NONE) {
            value = "----";
        } else {
            const double shown = RadiusByUnit(d, unit);
            if (mode == NAV_SINGLE_TARGET || mode == NAV_ROUTE)
                value = FormatFixedWidth(5, 1, shown);
        }
        return plat::Format("%s %s %s", g_MsgTable.Get(MSG_VIEW, 2106), value, unit);
    }
    case DFK_BEARING: {
        const int mode = doc->GetNavMode();
        // A bearing is shown only for single-target or route navigation; every other mode shows
        // dashes.
        if (mode == NAV_SINGLE_TARGET || mode == NAV_ROUTE)
            return plat::Format("%s %03.0lf%s", g_MsgTable.Get(MSG_VIEW, 2105), doc->GetBearingToTarget(), kDegreeSign);
        return "----";
    }
    case DFK_ALT: {
        const double altitude = GetAircraftPosition().altitude;
        if (g_Units.Altitude.load() == UNITS_METRIC)
            value = plat::Format("%5.1f", altitude);
        else
            value = plat::Format("%5.0f", altitude * kFeetPerMetre);
        return plat::Format("%s %s", g_MsgTable.Get(MSG_VIEW, 2108), value);
    }
    case DFK_CURRMODEM:
    case DFK_TOTMODEM: {
        int scale = 0;
        // FormatCount chooses both the number text and its unit. scale is an output that this
        // field does not use.
        const double bytes = kind == DFK_CURRMODEM ? doc->GetModemBytes() : CVelmoraDoc::GetTotalModemBytes();
        value = FormatCount(bytes, scale, unit);
        return plat::Format("%s %s", value, unit);
    }
    default:
        // BLANK, NULL and any other value.
        return std::string();
    }
}

// Formats field n, from 0 to 4, from the kind currently configured for it, and hands the text to
// SetDataFieldText. Any n outside that range does nothing.
void CVelmoraView::FormatDataField(int n)
{
    if (n < 0 || n > 4)
        return;
    CSemaphore& semaphore = FieldSemaphore();
    // A wait that runs out formats all the same: a field late by 200 ms beats a frozen one.
    const bool held = semaphore.Lock(kFieldWaitMs);
    // A setup page may choose another kind meanwhile: the kind is read whole.
    const int kind = std::atomic_ref<int32_t>(Disp_Field[n]).load(std::memory_order_relaxed);
    // The text is built while the semaphore is held, if the wait succeeded.
    const std::string text = DataFieldText(kind);
    // The text is published only while m_drawRun is set; otherwise the formatted text is
    // discarded.
    if (m_drawRun)
        SetDataFieldText(n, text);
    // Unlocks only a permit this call actually took, so a timed-out wait never releases another
    // thread's permit.
    if (held)
        semaphore.Unlock();
}

void CVelmoraView::SetDataFieldText(int n, const std::string& text)
{
    // Fields 0 and 1 are stored here under m_fieldTextLock for the map frames to read. Fields 2 to
    // 4 go to the info panel as its fields 1 to 3. Any other n is dropped.
    if (n == 0 || n == 1) {
        std::lock_guard<std::mutex> lock(m_fieldTextLock);
        m_fieldText[n] = text;
    } else if (n >= 2 && n <= 4) {
        // The panel pointer is read once, and the text is skipped while it is null.
        if (CInfoView* panel = g_pInfoView)
            panel->SetDataField(n - 1, text);
    }
}

// Returns a copy taken under the same lock that SetDataFieldText uses, so a reader never sees a
// half-written string. Any n other than 0 or 1 gives an empty string.
std::string CVelmoraView::GetDataFieldText(int n) const
{
    if (n != 0 && n != 1)
        return std::string();
    std::lock_guard<std::mutex> lock(m_fieldTextLock);
    return m_fieldText[n];
}

// Only the two map fields are formatted here; fields 2 to 4 are formatted at redraw requests.
void CVelmoraView::FormatMapFields()
{
    FormatDataField(0);
    FormatDataField(1);
}

std::string CVelmoraView::GetFieldKindText(int kind)
{
    // Kinds out of range give empty text. All other kinds are looked up in the packed message
    // table through DataFieldKindTextKeys.
    if (kind < 0 || kind >= kDataFieldKindCount)
        return std::string();
    return g_MsgTable.GetPacked(DataFieldKindTextKeys[kind]);
}

// A lightbar index maps to a data-field kind and reuses that kind's text.
std::string CVelmoraView::GetLightbarFieldText(int index)
{
    if (index < 0 || index >= kLightbarFieldKindCount)
        return std::string();
    return GetFieldKindText(LightbarFieldDataKinds[index]);
}

// Reverse lookup by exact text match over every kind. The first kind whose text matches wins, and
// no match gives DFK_NULL. Each step reads the message table again.
int CVelmoraView::FieldKindFromText(const std::string& text)
{
    for (int kind = 0; kind < kDataFieldKindCount; ++kind)
        if (GetFieldKindText(kind) == text)
            return kind;
    return DFK_NULL;
}

// The same search over lightbar indexes. It returns the lightbar index, not the data kind, or
// LFK_NULL when nothing matches.
int CVelmoraView::LightbarFieldKindFromText(const std::string& text)
{
    for (int index = 0; index < kLightbarFieldKindCount; ++index)
        if (GetLightbarFieldText(index) == text)
            return index;
    return LFK_NULL;
}

// For each channel, moves the flow since the last call from the volume left into the quantity
// applied, and also into the swath quantity while spraying.
void CVelmoraView::AccumulateVolumes(uint32_t now)
{
    // The unsigned tick difference is read as signed, so a clock that stepped back gives a
    // negative value. For example, going from 4500 to 5000 gives a dt of 0.5 s.
    const int32_t elapsed = static_cast<int32_t>(now - m_lastStatusTick);
    m_lastStatusTick = now;
    double dt = elapsed / 1000.0;
    // A paused clock, the first step or a tick that went back adds nothing.
    if (dt < 0.0 || dt > 1.0)
        dt = 0.0;
    CVelmoraDoc* doc = g_pDoc;
    if (!doc || dt == 0.0)
        return;
    // Spray state is read once, so both channels use the same state for this step.
    const bool spraying = doc->GetSprayOn();
    auto move = [&](double flowPerMinute, std::atomic<double>& left, std::atomic<double>& applied,
                    std::atomic<double>& sprayed) {
        // Flow is per minute, so 0.5 s at 12 per minute moves 0.1 from left to applied.
        const double m = dt / 60.0 * flowPerMinute;
        left = left.load() - m;
        applied = applied.load() + m;
        if (spraying)
            sprayed = sprayed.load() + m;
    };
    move(g_FlowControl.GetActualFlow(), doc->m_sprayVolume, doc->m_quantityApplied, doc->m_swathQuantity);
    // The second channel is moved, with its own three totals, only for the dual controller.
    if (g_FlowControl.GetControllerKind() == FCK_DUAL_RIVULON)
        move(g_FlowControl.GetDualActualFlow(), doc->m_dualSprayVolume, doc->m_dualQuantityApplied,
             doc->m_dualSwathQuantity);
}
