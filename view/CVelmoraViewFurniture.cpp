// The map's furniture: the layers that need no field data. The latitude/longitude grid marks,
// the compass group (north, prescription-map and wind arrows), the scale bar, the aircraft,
// the point mark, and the status pictures and lines at the map's edges. Each layer selects its
// own pens, brushes and fonts and puts the previous ones back. Draw thread.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/AppMessages.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "app/UnitSettings.h"
#include "devices/CAltivexDev.h"
#include "devices/CDeviceRegistry.h"
#include "devices/CSatModemDev.h"
#include "devices/SGps.h"
#include "devices/SWeather.h"
#include "flow/CFlowControl.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "guidance/SPMap.h"
#include "guidance/SPattern.h"
#include "logging/SLogOut.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CBrush.h"
#include "platform/ui/CPen.h"
#include "platform/ui/CWnd.h"
#include "telemetry/CIridiumModem.h"
#include "telemetry/CTelemetryManager.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/SViewTransform.h"

namespace {

// The pattern code's metres-to-degrees factor is used here, so grid spacing, aircraft size and
// scale-bar length convert metres to degrees the same way the pattern geometry does.
constexpr double kDegreesPerMetre = kPatternDegreesPerMetre;
// The grid's finest spacing stands for 10 m.
constexpr double kMinGridStep = 0.00008999298684653505;
// ComputeGridSpacing starts at 8 degrees and halves from there, so every spacing it returns is 8
// divided by a power of two.
constexpr double kGridStart = 8.0;
// A box so large that the grid would run away is left without marks.
constexpr int kMaxGridLines = 200;

// Feet, statute miles and nautical miles per metre, used by the distance label and the scale bar.
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMilesPerMetre = 0.0006213711922373339;
constexpr double kNauticalMilesPerMetre = 0.0005399579113607253;

// The aircraft in units of half the swath width, x across and y forward.
constexpr double kAircraftOutline[][2] = {
    {0.12, 0.8},   {0.2, 0.4},    {0.93, 0.3},  {1.0, 0.23},   {1.0, 0.07},   {0.93, 0.0},
    {0.2, 0.0},    {0.12, -0.5},  {0.5, -0.7},  {0.5, -0.9},   {0.2, -0.9},   {0.0, -0.8},
    {-0.2, -0.9},  {-0.5, -0.9},  {-0.5, -0.7}, {-0.12, -0.5}, {-0.2, 0.0},   {-0.93, 0.0},
    {-1.0, 0.07},  {-1.0, 0.23},  {-0.93, 0.3}, {-0.2, 0.4},   {-0.12, 0.8},
};
// Used in place of the outline at small scales: a tip at one unit forward and two rear corners.
constexpr double kAircraftArrowhead[][2] = {{0.0, 1.0}, {0.7, -0.8}, {-0.7, -0.8}};
// Below this swath width per unit of scale the aircraft is too small for its outline.
constexpr double kArrowheadRatio = 0.00125;

// The point mark: a yellow ring around a red cross.
constexpr POINT kMarkRing[] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1},  {0, -3},  {1, -2},  {2, -1},  {3, 0}, {2, 1},
                               {1, 2},  {0, 3},  {-1, 2}, {-2, 1},  {-3, 0},  {-2, -1}, {-1, -2}, {0, -3}};
// Pixel offsets from the mark's centre, set one pixel at a time by DrawPointMark after the ring.
constexpr POINT kMarkCross[] = {{0, 0},  {2, 0},   {-2, 0}, {0, -2}, {0, 2}, {1, 1}, {1, -1},
                                {-1, 1}, {-1, -1}, {-4, 0}, {0, -4}, {4, 0}, {0, 4}};
// Held in a one-entry array so PickDayNightEntry can pick the day or night ring colour by index.
const DayNight<COLORREF> kMarkRingColour[] = {{RGB(255, 255, 0), RGB(128, 128, 0)}};
constexpr COLORREF kMarkCrossColour = RGB(255, 0, 0);

// The status pictures' sizes.
constexpr int kStatusW = 22, kStatusH = 30;
// Pixel sizes passed to BitBlt; the copy starts at the bitmap's top-left corner, so a bitmap
// larger than this is cropped.
constexpr int kLinkW = 24, kLinkH = 34;
constexpr int kModemW = 20, kModemH = 16;
constexpr int kDriveW = 46, kDriveH = 26;
// The transfer drive D:.
constexpr int kTransferDrive = 3;
// The satellite modem's status bit that says it is registered on the network.
constexpr uint16_t kModemRegistered = 0x08;
// Link ages in milliseconds: under 300000 (5 minutes) the link counts as good, under 900000 (15
// minutes) as waiting, and lost after that.
constexpr uint32_t kLinkGoodMs = 300000;
constexpr uint32_t kLinkWaitingMs = 900000;

// Brings any angle into [0, 360). std::fmod keeps the sign of its first argument, so a negative
// remainder needs 360 added: -30 gives 330, and 725 gives 5.
double Wrap360(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    return a < 0.0 ? a + 360.0 : a;
}

// Wraps the transform's two output parameters into a POINT, so screen points can be built inline
// in arrays.
POINT ToScreen(const tagLOC2& p)
{
    POINT s;
    g_ViewTransform.LatLonToScreen(p, s.x, s.y);
    return s;
}

// Builds a ground point from latitude and longitude alone.
tagLOC2 At(double latitude, double longitude)
{
    tagLOC2 p;
    p.latitude = latitude;
    p.longitude = longitude;
    return p;
}

// A text drawn transparent in a font and colour, with the alignment; the DC as it was after.
// A figure stroked with a geometric pen of that width and colour.
void StrokeFigure(CDC* dc, const SFigure& figure, int width, COLORREF colour)
{
    // A geometric pen is built from a LOGBRUSH; it is the kind that honours widths above one
    // together with square end caps and bevelled joins.
    LOGBRUSH brush{BS_SOLID, colour, 0};
    CPen pen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, width, &brush);
    // The previous pen goes back into the DC before the local pen is destroyed at the end of the
    // scope.
    CPen* old = dc->SelectObject(&pen);
    figure.Draw(dc);
    dc->SelectObject(old);
}

}  // namespace

// Sets font, background mode, text colour and alignment, draws, then restores all four in reverse
// order, so callers find the DC as they left it.
void CVelmoraView::DrawTextAt(CDC* dc, CFont& font, COLORREF colour, uint32_t align, int x, int y,
                              const std::string& text)
{
    CFont* oldFont = dc->SelectObject(&font);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColour = dc->SetTextColor(colour);
    const uint32_t oldAlign = dc->SetTextAlign(align);
    dc->TextOut(x, y, text);
    dc->SetTextAlign(oldAlign);
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    dc->SelectObject(oldFont);
}

// ---- Grid marks ----

double CVelmoraView::ComputeGridSpacing(double diagonalMetres)
{
    // The target step is a third of the box diagonal in degrees, never less than 10 m. Spacing
    // halves while it exceeds the step. Example: a 3000 m diagonal gives a step of about 0.0090
    // degrees; halving 8 ten times gives 0.0078125, the first value not above it.
    const double step = std::max(diagonalMetres * kDegreesPerMetre / 3.0, kMinGridStep);
    double spacing = kGridStart;
    while (step < spacing)
        spacing /= 2.0;
    return spacing;
}

double CVelmoraView::FirstGridLine(double edge, double spacing)
{
    // Returns the smallest multiple of spacing at or above edge, for either sign. Example: 45.3
    // with spacing 0.5 gives 45.0, then 45.5. For -97.3 fmod gives -0.3, so first is -97.0 and no
    // step is added.
    double first = edge - std::fmod(edge, spacing);
    if (first < edge)
        first += spacing;
    return first;
}

void CVelmoraView::DrawGrid(CDC* dc)
{
    const LOCRECT box = GetVisibleBox();
    // exchange clears the flag, so the spacing is recomputed once per rescale request; every other
    // frame reuses the cached m_gridSpacing.
    if (m_rescale.exchange(false))
        m_gridSpacing = ComputeGridSpacing(LatLonDistance(box.north, box.west, box.south, box.east));
    const double spacing = m_gridSpacing;
    // The negated test also rejects NaN, as well as a spacing of zero that has not been computed
    // yet.
    if (!(spacing > 0.0))
        return;
    const double firstLat = FirstGridLine(box.south, spacing);
    const double firstLon = FirstGridLine(box.west, spacing);
    // If either axis would need more than kMaxGridLines marks, the whole grid is skipped rather
    // than partly drawn.
    if ((box.north - firstLat) / spacing > kMaxGridLines || (box.east - firstLon) / spacing > kMaxGridLines)
        return;
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 12));
    CPen* old = dc->SelectObject(&pen);
    // Mark size in degrees, a 25th of the spacing, so the marks grow and shrink with the grid.
    const double q = spacing / 25.0;
    for (int i = 0;; ++i) {
        const double lat = firstLat + i * spacing;
        // The loops stop strictly before the north and east edges; a line lying on an edge gets no
        // mark.
        if (!(lat < box.north))
            break;
        for (int j = 0;; ++j) {
            const double lon = firstLon + j * spacing;
            if (!(lon < box.east))
                break;
            // A north-pointing mark: the stem with its half arrowhead, and the cross bar.
            const POINT stem[3] = {ToScreen(At(lat - 1.5 * q, lon)), ToScreen(At(lat + 1.5 * q, lon)),
                                   ToScreen(At(lat + 0.6 * q, lon + 0.5 * q))};
            dc->Polyline(stem, 3);
            const POINT bar[2] = {ToScreen(At(lat, lon - q)), ToScreen(At(lat, lon + q))};
            dc->Polyline(bar, 2);
        }
    }
    dc->SelectObject(old);
}

// ---- Compass group ----

void CVelmoraView::DrawCompass(CDC* dc)
{
    // The arrows are anchored 30 px right of and 40 px below the map's top-left corner. The touch
    // layout moves the anchor to 81 px.
    const RECT map = GetMapRect();
    POINT anchor{map.left + 30, map.top + 40};
    if (theApp.InputMode == INPUT_TOUCH && m_touchLayout)
        anchor.x = map.left + 81;
    // The figure is turned by the map rotation, so it points to true north on a turned map.
    m_northArrow.SetAngleAndOffset(m_mapRotation, anchor);
    // Stroked twice: the 5 px pass in palette entry 2 first, then the 3 px pass in entry 31 on
    // top, leaving a one-pixel border on each side.
    StrokeFigure(dc, m_northArrow, 5, PickDayNightEntry(MapPalette, 2));
    StrokeFigure(dc, m_northArrow, 3, PickDayNightEntry(MapPalette, 31));
    // The prescription and wind arrows share the compass anchor, so all three arrows turn about
    // one point.
    DrawPrescriptionArrow(dc, anchor);
    DrawWindArrow(dc, anchor);
}

void CVelmoraView::GetBearingAndDistance(const LOCRECT& box, double& bearing, double& distance) const
{
    // The box centre is taken as the midpoints of its latitude and longitude. Bearing and distance
    // run from the frame position to that point.
    const tagLOC2 centre = At((box.north + box.south) / 2.0, (box.east + box.west) / 2.0);
    bearing = LocBearing(m_framePosition, centre);
    distance = LocDistance(m_framePosition, centre);
}

void CVelmoraView::DrawPrescriptionArrow(CDC* dc, POINT anchor)
{
    LOCRECT box;
    {
        // Only the map's bounds are read under the model lock; the lock is released before
        // anything is drawn.
        ModelLockGuard model(GetModelLock());
        const CVelmoraDoc* doc = g_pDoc;
        const SPMap* pmap = doc ? doc->GetPrescriptionMap() : nullptr;
        if (!pmap || !pmap->IsLoaded())
            return;
        box.south = pmap->GetMinLat();
        box.north = pmap->GetMaxLat();
        box.west = pmap->GetMinLon();
        box.east = pmap->GetMaxLon();
    }
    // No arrow is drawn while the frame position lies inside the prescription map's bounds.
    if (IsInsideBox(m_framePosition, box))
        return;
    double bearing = 0.0;
    double distance = 0.0;
    GetBearingAndDistance(box, bearing, distance);
    // Angle is the map rotation minus the bearing, wrapped into [0, 360). Example: rotation 10 and
    // bearing 90 give -80, drawn as 280.
    m_pmapArrow.SetAngleAndOffset(Wrap360(m_mapRotation - bearing), anchor);
    StrokeFigure(dc, m_pmapArrow, 2, PickDayNightEntry(MapPalette, 32));
    // The distance label sits 25 px right of the anchor and 3 px above it.
    DrawDistanceLabel(dc, anchor.x + 25, anchor.y - 3, distance);
}

void CVelmoraView::DrawWindArrow(CDC* dc, POINT anchor)
{
    const SWeather* weather = theApp.m_weatherDevice.load();
    if (!weather || !weather->IsWindValid())
        return;
    // The same rotation rule as the prescription arrow, with the wind direction in place of a
    // bearing; no distance label is drawn.
    m_windArrow.SetAngleAndOffset(Wrap360(m_mapRotation - weather->GetWindDirection()), anchor);
    StrokeFigure(dc, m_windArrow, 2, PickDayNightEntry(MapPalette, 33));
}

std::string CVelmoraView::DistanceLabelText(double metres, int distanceUnit)
{
    struct Unit {
        double factor;
        int decimals;
        int text;
    };
    // The message code is chosen together with the factor and the decimals, so the switch below
    // can look up the matching word.
    Unit unit{1.0, 0, 1101};
    switch (distanceUnit) {
    case UNITS_US:
        // Feet below one statute mile (1609.344 m); above it, miles with one decimal. The nautical
        // and metric cases follow the same pattern, switching at one nautical mile and at 1000 m.
        unit = metres < 1609.344 ? Unit{kFeetPerMetre, 0, 1071} : Unit{kMilesPerMetre, 1, 1074};
        break;
    case UNITS_NAUTICAL:
        unit = metres < 1851.9962 ? Unit{kFeetPerMetre, 0, 1071} : Unit{kNauticalMilesPerMetre, 1, 1075};
        break;
    default:
        unit = metres < 1000.0 ? Unit{1.0, 0, 1101} : Unit{0.001, 1, 1104};
        break;
    }
    const double value = metres * unit.factor;
    // Values under 1 in the chosen unit, and NaN, give empty text, and DrawDistanceLabel then
    // draws nothing. Example: 0.2 m in metric gives 0.2, so no label appears.
    if (!(std::fabs(value) >= 1.0))
        return {};
    std::string word;
    switch (unit.text) {
    case 1071:
        word = g_MsgTable.Get(MSG_MAIN, 1071);
        break;
    case 1074:
        word = g_MsgTable.Get(MSG_MAIN, 1074);
        break;
    case 1075:
        word = g_MsgTable.Get(MSG_MAIN, 1075);
        break;
    case 1104:
        word = g_MsgTable.Get(MSG_MAIN, 1104);
        break;
    default:
        word = g_MsgTable.Get(MSG_MAIN, 1101);
        break;
    }
    // Example: 2500 m in metric selects factor 0.001 and one decimal, giving " 2.5" followed by
    // the entry-1104 word.
    return plat::Format("%4.*lf %s", unit.decimals, value, word.c_str());
}

void CVelmoraView::DrawDistanceLabel(CDC* dc, int x, int y, double metres)
{
    const std::string text = DistanceLabelText(metres, g_Units.Distance);
    if (text.empty())
        return;
    // The small font is selected here only to measure the text; DrawTextAt selects it again for
    // drawing.
    CFont* oldFont = dc->SelectObject(&m_smallFont);
    const CSize size = dc->GetTextExtent(text);
    // The box sits behind the text, so the label reads over the grid and the coverage.
    dc->FillSolidRect(x - 2, y, size.cx + 4, size.cy + 2, PickDayNightEntry(MapPalette, 2));
    dc->SelectObject(oldFont);
    DrawTextAt(dc, m_smallFont, PickDayNightEntry(MapPalette, 32), TA_LEFT | TA_TOP, x, y, text);
}

// ---- Scale bar ----

CVelmoraView::ScaleBarValue CVelmoraView::ComputeScaleBar(double metres, int unitSystem)
{
    ScaleBarValue bar;
    // Below 5 m, and for NaN, the bar is returned as it was constructed, without a value being
    // computed.
    if (!(metres >= 5.0))
        return bar;
    switch (unitSystem) {
    case UNITS_US:
        // 1828.8 m is 6000 ft. Above it the bar is in miles, with the text code switching at
        // 3218.688 m (2 miles); the nautical case switches at 2133.6 m (7000 ft) and 2 nautical
        // miles.
        if (metres < 1828.8)
            bar = {0, kFeetPerMetre, 1051};
        else
            bar = {0, kMilesPerMetre, metres < 3218.688 ? 1054 : 1055};
        break;
    case UNITS_NAUTICAL:
        if (metres < 2133.6)
            bar = {0, kFeetPerMetre, 1051};
        else
            bar = {0, kNauticalMilesPerMetre, metres < 3703.9924 ? 1058 : 1059};
        break;
    default:
        if (metres < 1000.0)
            bar = {0, 1.0, 1081};
        else
            bar = {0, 0.001, metres < 2000.0 ? 1084 : 1085};
        break;
    }
    const double v = metres * bar.factor;
    // Picks the largest step not above v, then rounds v down to a multiple of it, with a minimum
    // of one step. Example: 347 m in metric gives step 100 and value 300; 1500 m gives 1.5 km,
    // step 1, value 1.
    static constexpr int kSteps[] = {1000, 500, 100, 50, 10, 5, 1};
    int step = 1;
    for (int s : kSteps) {
        if (s <= v) {
            step = s;
            break;
        }
    }
    const double value = std::max(std::floor(v / step) * step, static_cast<double>(step));
    // The value is clamped so the cast to int cannot overflow.
    bar.value = value < 2e9 ? static_cast<int>(value) : 2000000000;
    return bar;
}

void CVelmoraView::DrawScaleBar(CDC* dc)
{
    const RECT map = GetMapRect();
    const int y = map.bottom - 30;
    tagLOC2 a;
    tagLOC2 b;
    // The bar is sized from the ground distance spanning 70 percent of the map's width, measured
    // 30 px above its bottom.
    g_ViewTransform.ScreenToLatLon(0, y, a);
    g_ViewTransform.ScreenToLatLon(static_cast<int>(0.7 * (map.right - map.left)), y, b);
    const ScaleBarValue bar = ComputeScaleBar(LocDistance(a, b), g_Units.UnitSystem);
    if (bar.value <= 0)
        return;
    // Converts the bar back into metres, then degrees, then pixels. Example: 300 m is about 0.0027
    // degrees, which at 50000 px per degree is 135 px.
    const double pixels = bar.value / bar.factor * g_ViewTransform.GetPixelsPerDegree() * kDegreesPerMetre;
    // The length is capped at 100000 px before the cast to int.
    const int length = pixels < 100000.0 ? static_cast<int>(pixels) : 100000;
    std::string unit;
    switch (bar.unitText) {
    case 1051:
        unit = g_MsgTable.Get(MSG_MAIN, 1051);
        break;
    case 1054:
        unit = g_MsgTable.Get(MSG_MAIN, 1054);
        break;
    case 1055:
        unit = g_MsgTable.Get(MSG_MAIN, 1055);
        break;
    case 1058:
        unit = g_MsgTable.Get(MSG_MAIN, 1058);
        break;
    case 1059:
        unit = g_MsgTable.Get(MSG_MAIN, 1059);
        break;
    case 1084:
        unit = g_MsgTable.Get(MSG_MAIN, 1084);
        break;
    case 1085:
        unit = g_MsgTable.Get(MSG_MAIN, 1085);
        break;
    default:
        unit = g_MsgTable.Get(MSG_MAIN, 1081);
        break;
    }
    const std::string mode =
        GetWorkingBlock().scaleMode == 1 ? g_MsgTable.Get(MSG_VIEW, 2062) : g_MsgTable.Get(MSG_VIEW, 2061);
    // Reads as the value, the unit word, a colon and the scale-mode word. The mode word depends on
    // whether the working block's scaleMode is 1.
    const std::string text = plat::Format("%d %s: %s", bar.value, unit.c_str(), mode.c_str());
    const int x1 = map.left + 30;
    const int baseline = map.bottom - 20;
    DrawScaleBarShape(dc, x1, baseline, x1 + length, baseline, text);
}

void CVelmoraView::DrawScaleBarShape(CDC* dc, int x1, int y1, int x2, int y2, const std::string& text)
{
    const COLORREF colour = PickDayNightEntry(MapPalette, 35);
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1 - 2);
    // End ticks run from 2 px to 15 px above the baseline, and the bar joins them 7 px above it.
    dc->LineTo(x1, y1 - 15);
    dc->MoveTo(x2, y2 - 2);
    dc->LineTo(x2, y2 - 15);
    dc->MoveTo(x1, y1 - 7);
    dc->LineTo(x2, y2 - 7);
    dc->SelectObject(old);
    DrawTextAt(dc, m_scaleFont, colour, TA_LEFT | TA_TOP, x1 + 4, y1 - 5, text);
}

// ---- Aircraft and marks ----

bool CVelmoraView::UsesArrowhead(double swathWidth, double scaleRatio)
{
    // Example: a 20 m swath at scale ratio 20000 gives 0.001, below 0.00125, so the arrowhead is
    // drawn. A zero or negative ratio always gives the outline.
    return scaleRatio > 0.0 && swathWidth / scaleRatio < kArrowheadRatio;
}

void CVelmoraView::DrawAircraft(CDC* dc, const tagLOC3& position, double heading)
{
    if (!IsInsideBox(position, GetVisibleBox()))
        return;
    const double scale = GetScaleRatio();
    const double swath = g_Swathing.GetSwathWidth();
    const bool arrowhead = UsesArrowhead(swath, scale);
    // The arrowhead's unit is 0.002 times the scale ratio, in metres, so it keeps its screen size
    // (40 m at ratio 20000). The outline's unit is half the swath, so it keeps its ground size.
    const double size = (arrowhead ? scale * 0.002 : swath / 2.0) * kDegreesPerMetre;
    const double h = heading * kDegToRad;
    const double s = std::sin(h);
    const double c = std::cos(h);
    // Longitude offsets are divided by the cosine of the latitude, so the shape keeps its ground
    // proportions away from the equator.
    const double lonScale = 1.0 / std::cos(position.latitude * kDegToRad);
    // The buffer is sized for the outline, the larger table; the arrowhead uses only its first
    // three entries.
    POINT points[std::size(kAircraftOutline)];
    const auto* table = arrowhead ? kAircraftArrowhead : kAircraftOutline;
    const int count = arrowhead ? static_cast<int>(std::size(kAircraftArrowhead))
                                : static_cast<int>(std::size(kAircraftOutline));
    for (int i = 0; i < count; ++i) {
        const double x = table[i][0];
        const double y = table[i][1];
        // Rotates each point clockwise from north by the heading. Example: at heading 90, the
        // forward point (0, 1) comes out 1 unit east and 0 north.
        const double east = y * s + x * c;
        const double north = y * c - x * s;
        points[i] = ToScreen(At(position.latitude + north * size, position.longitude + east * size * lonScale));
    }
    CBrush brush(PickDayNightEntry(MapPalette, 20));
    CPen pen(PS_SOLID, 1, PickDayNightEntry(MapPalette, 19));
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    // COPYPEN makes the fill and edge overwrite the map whatever raster operation the DC had
    // before.
    const int oldRop = dc->SetROP2(R2_COPYPEN);
    dc->Polygon(points, count);
    dc->SetROP2(oldRop);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void CVelmoraView::DrawPointMark(CDC* dc, int x, int y)
{
    // Only the ring follows day and night; the cross is always pure red.
    const COLORREF ring = PickDayNightEntry(kMarkRingColour, 0);
    for (const POINT& p : kMarkRing)
        dc->SetPixel(x + p.x, y + p.y, ring);
    for (const POINT& p : kMarkCross)
        dc->SetPixel(x + p.x, y + p.y, kMarkCrossColour);
}

void CVelmoraView::DrawReferencePoint(CDC* dc)
{
    // The mark is hidden at scale ratios of 10000 and above.
    if (GetScaleRatio() >= 10000.0)
        return;
    const POINT p = ToScreen(GetFarLookAhead());
    DrawPointMark(dc, p.x, p.y);
}

// ---- Status pictures and lines ----

CBitmap* CVelmoraView::Picture(unsigned id)
{
    // Bitmaps are cached by resource id. A failed load is cached as a null pointer, so it is not
    // retried each frame, and callers must check for null.
    auto it = m_pictures.find(id);
    if (it == m_pictures.end()) {
        auto bitmap = std::make_unique<CBitmap>();
        if (!bitmap->LoadBitmap(id))
            bitmap.reset();
        it = m_pictures.emplace(id, std::move(bitmap)).first;
    }
    return it->second.get();
}

void CVelmoraView::DrawPicture(CDC* dc, unsigned dayId, unsigned nightId, int x, int y, int width, int height)
{
    const DayNight<unsigned> pair[] = {{dayId, nightId}};
    CBitmap* picture = Picture(PickDayNightEntry(pair, 0));
    if (!picture)
        return;
    // The memory DC is created once, compatible with the first DC it is used with, and reused
    // after that.
    if (!m_pictureDC.GetSafeHdc() && !m_pictureDC.CreateCompatibleDC(dc))
        return;
    CBitmap* old = m_pictureDC.SelectObject(picture);
    dc->BitBlt(x, y, width, height, &m_pictureDC, 0, 0, SRCCOPY);
    // The DC's previous bitmap is put back, so the cached bitmap is not left selected into the
    // memory DC.
    m_pictureDC.SelectObject(old);
}

void CVelmoraView::DrawStatusBitmaps(CDC* dc)
{
    const RECT map = GetMapRect();
    // The status group is placed 60 px left of the map's right edge and 90 px above its bottom.
    // The GPS fix and differential pictures sit side by side, 30 px apart.
    const int x = map.right - 60;
    const int y = map.bottom - 90;
    const SGps* gps = theApp.g_pGps.load();
    if (gps && gps->IsFixValid())
        DrawPicture(dc, 144, 302, x - 31, y + 4, kStatusW, kStatusH);
    else
        DrawPicture(dc, 145, 301, x - 31, y + 4, kStatusW, kStatusH);
    if (gps && gps->IsDifferential())
        DrawPicture(dc, 146, 300, x - 1, y + 4, kStatusW, kStatusH);
    else
        DrawPicture(dc, 147, 299, x - 1, y + 4, kStatusW, kStatusH);

    DrawLaserBitmap(dc);
    DrawWeatherLine(dc);

    std::string logText;
    int logColour = 27;
    // The first matching state wins: should-log, then a blocked error, then logging on. Otherwise
    // the idle text is drawn in palette entry 27.
    if (g_Logging.ShouldLog()) {
        logText = g_MsgTable.Get(MSG_VIEW, 2301) + g_MsgTable.Get(MSG_VIEW, 2302);
        logColour = 24;
    } else if (g_Logging.GetError() == FLR_BLOCKED) {
        logText = g_MsgTable.Get(MSG_VIEW, 2305);
        logColour = 25;
    } else if (g_Logging.IsLoggingOn()) {
        logText = g_MsgTable.Get(MSG_VIEW, 2303);
        logColour = 26;
    } else {
        logText = g_MsgTable.Get(MSG_VIEW, 2304);
    }
    DrawTextAt(dc, m_statusFont, PickDayNightEntry(MapPalette, logColour), TA_CENTER | TA_TOP, x, y + 44, logText);
    // The auto-boom text is shown only when auto boom is on and the controller kind is not
    // FCK_PELLAM.
    const bool autoBoom = g_FlowControl.AutoBoom && g_FlowControl.GetControllerKind() != FCK_PELLAM;
    DrawTextAt(dc, m_statusFont, PickDayNightEntry(MapPalette, 30), TA_CENTER | TA_TOP, x - 10, y + 64,
               autoBoom ? "Auto Boom ON" : " ");
}

void CVelmoraView::DrawLaserBitmap(CDC* dc)
{
    // Both the attached flag and a live device are required before the laser picture is drawn.
    if (!m_laserAttached)
        return;
    const CAltivexDev* laser = m_attachedLaser.load();
    if (!laser || !laser->IsAlive())
        return;
    const RECT map = GetMapRect();
    DrawPicture(dc, 555, 556, map.right - 31, map.bottom - 86, kStatusW, kStatusH);
}

CVelmoraView::LinkState CVelmoraView::LinkStateForAge(uint32_t sinceLastDataMs)
{
    if (sinceLastDataMs < kLinkGoodMs)
        return LINK_GOOD;
    // Example: data last seen 400000 ms ago is past 300000 but under 900000, so the state is
    // LINK_WAITING.
    return sinceLastDataMs < kLinkWaitingMs ? LINK_WAITING : LINK_LOST;
}

void CVelmoraView::DrawLinkBitmap(CDC* dc)
{
    if (!theApp.GetHQStatus())
        return;
    LinkState state = LINK_LOST;
    switch (g_HqSettings.HQConnection.load()) {
    case HQ_CONNECTION_SAT:
        // If the satellite channel has not been created, the state stays LINK_LOST and that
        // picture is drawn.
        if (m_satChannelCreated) {
            CDeviceRegistry* registry = GetDeviceRegistry();
            auto* device = registry ? dynamic_cast<CSatModemDev*>(registry->FindDevice("SATMODEM")) : nullptr;
            // A missing or unregistered modem draws no picture at all, rather than the lost
            // picture.
            if (!device || !device->GetModem() || !(device->GetModem()->GetStatusBits() & kModemRegistered))
                return;
            // Unsigned 32-bit subtraction is modular, so the age stays correct across a tick-count
            // wraparound.
            state = LinkStateForAge(GetTickCount() - device->GetLastSeen());
        }
        break;
    case HQ_CONNECTION_CEL:
        if (m_tcpChannelCreated) {
            CTelemetryManager* manager = GetTelemetryManager();
            // Good only with a connected channel and a default route; otherwise waiting. With no
            // TCP channel created, the state stays lost.
            state = manager && manager->IsChannelConnected() && m_defaultRoute ? LINK_GOOD : LINK_WAITING;
        }
        break;
    default:
        // Any other connection type draws nothing.
        return;
    }
    // Rows are indexed by the link state's value; each row holds a day and a night resource id.
    static constexpr unsigned kPictures[][2] = {{582, 583}, {584, 585}, {586, 588}};
    const RECT map = GetMapRect();
    DrawPicture(dc, kPictures[state][0], kPictures[state][1], 7, map.bottom - 36, kLinkW, kLinkH);
}

void CVelmoraView::DrawModemBitmap(CDC* dc)
{
    if (!m_defaultRoute)
        return;
    // exchange consumes the request, so the message is posted once per request. If there is no
    // main window, the request is dropped and no warning is set.
    if (m_cellCountRequest.exchange(false)) {
        if (CWnd* main = AfxGetMainWnd()) {
            main->PostMessage(ID_CELL_CNT, 1, 0);
            m_cellCountWarning = 1;
        }
    }
    const RECT place = GetTopStripPlaces().modem;
    DrawPicture(dc, 580, 581, place.left, place.top, kModemW, kModemH);
}

void CVelmoraView::DrawDriveBitmap(CDC* dc)
{
    const RECT place = GetTopStripPlaces().drive;
    if (CVelmoraApp::IsDrivePresent(kTransferDrive))
        DrawPicture(dc, 574, 576, place.left, place.top, kDriveW, kDriveH);
    else
        DrawPicture(dc, 573, 575, place.left, place.top, kDriveW, kDriveH);
}

CVelmoraView::TopStripPlaces CVelmoraView::GetTopStripPlaces() const
{
    const RECT client = GetClientArea();
    const RECT map = GetMapRect();
    // The touch layout moves the left fields 51 px right and the centred field 25 px right.
    const int x = client.left + 7 + (m_touchLayout ? 51 : 0);
    const int centreX = (client.left + client.right) / 2 + 4 + (m_touchLayout ? 25 : 0);
    TopStripPlaces p;
    p.fields[0] = {x, client.top + 2};
    p.fields[1] = {centreX, client.top + 2};
    p.controlType = {x, client.top + 29};
    // A text in place of the fields is centred in their line, above the flow texts.
    p.fieldLine = {client.left, client.top, client.right, p.controlType.y};
    p.flowStatus = {client.right - 125, client.top + 29};
    // The drive picture keeps the distance from the right edge it has on a 640 x 480 screen
    // (433 of 480), so that it stays clear of the centred field on a wider one; it stands at
    // the strip's top, where the modem picture under it does not cover its bottom.
    const int driveLeft = client.right - 47;
    p.drive = {driveLeft, client.top + 1, driveLeft + kDriveW, client.top + 1 + kDriveH};
    // The modem picture is placed relative to the map rectangle, 9 px above its top and 47 px from
    // its right edge.
    p.modem = {map.right - 47, map.top - 9, map.right - 47 + kModemW, map.top - 9 + kModemH};
    return p;
}

std::string CVelmoraView::WeatherLineText(int& paletteEntry)
{
    const SWeather* weather = theApp.m_weatherDevice.load();
    if (!weather)
        return {};
    // A registered AIMMS20 device that is not alive suppresses the whole line. If none is
    // registered, the line is still built.
    if (CDeviceRegistry* registry = GetDeviceRegistry())
        if (CDevice* probe = registry->FindDevice("AIMMS20"); probe && !probe->IsAlive())
            return {};
    std::string text;
    paletteEntry = 9;
    if (weather->IsWindValid()) {
        // The three factors convert metres per second into miles per hour, knots and kilometres
        // per hour; miles per hour is the default.
        double factor = 2.236936296;
        std::string unit = g_MsgTable.Get(MSG_MAIN, 1261);
        if (g_Units.Speed == UNITS_NAUTICAL) {
            factor = 1.9438097810218977;
            unit = g_MsgTable.Get(MSG_MAIN, 1271);
        } else if (g_Units.Speed == UNITS_METRIC) {
            factor = 3.6;
            unit = g_MsgTable.Get(MSG_MAIN, 1281);
        }
        // Rounds half up. Example: 5.3 m/s in metric gives 19.08 km/h, shown as 19.
        const int speed = static_cast<int>(std::floor(weather->GetWindSpeed() * factor + 0.5));
        const int direction = static_cast<int>(std::floor(weather->GetWindDirection() + 0.5));
        text = plat::Format(g_MsgTable.Get(MSG_VIEW, 2808), speed, unit.c_str(), direction);
        paletteEntry = 33;
    } else {
        // Without a valid wind, a temperature below -100 selects message 2801 instead of 2802.
        text = weather->GetTemperature() < -100.0f ? g_MsgTable.Get(MSG_VIEW, 2801) : g_MsgTable.Get(MSG_VIEW, 2802);
    }
    // The logger's weather and wind records are marked once each.
    if (SLogOut::s_weatherLogged.exchange(false))
        text += " E";
    // Each exchange clears its flag, so a logged record's marker appears on a single frame only.
    if (SLogOut::s_windLogged.exchange(false))
        text += " W";
    return text;
}

void CVelmoraView::DrawWeatherLine(CDC* dc)
{
    // Entry 9 stays the colour when WeatherLineText returns early without setting it.
    int colour = 9;
    const std::string text = WeatherLineText(colour);
    if (text.empty())
        return;
    const RECT map = GetMapRect();
    // The line is bottom-aligned 40 px above the map's bottom and 20 px in from its left edge.
    DrawTextAt(dc, m_statusFont, PickDayNightEntry(MapPalette, colour), TA_LEFT | TA_BOTTOM, map.left + 20,
               map.bottom - 40, text);
}
