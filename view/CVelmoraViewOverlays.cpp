// The map's texts: the swath-information box along the top with the trim box, the coordinates
// and prescription-map name boxes at the top right, the map-mode line, the flashing warnings
// and the "TEST" banner nothing draws. Draw thread.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/CMainFrame.h"
#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "app/UnitSettings.h"
#include "flow/CFlowControl.h"
#include "flow/Rv2Settings.h"
#include "foundation/ModelLock.h"
#include "foundation/SMsg.h"
#include "guidance/CJob.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternType.h"
#include "guidance/SPMap.h"
#include "guidance/SPattern.h"
#include "guidance/SPolygon.h"
#include "logging/CLogViewTracker.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

// Draws the map's text overlays. DrawSwathInfoBox fills the top strip with the background colour,
// then writes the pattern and width, a boundary prompt, or the two data fields, depending on
// state. It also writes the trim lines below the strip, the flow texts and the map caption.
// DrawPrescriptionNameBox sets m_nameBoxShown, and DrawCoordinatesBox reads it to move down one
// text line, so the name box must be drawn first in a frame for the two boxes to match. The
// caption is written and read under m_statusLock, and the warnings flash on the tick count.
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kAcresPerHectare = 2.471053814671653;
constexpr double kGallonsPerAcrePerLitrePerHectare = 0.1069066357161074;
// The top of the map the swath-information box covers.
constexpr int kInfoBoxHeight = 46;
// The warnings show this long in every second.
constexpr uint32_t kWarningOnMs = 600;

std::string Trimmed(const std::string& text)
{
    // Characters are passed to isspace as unsigned char, so bytes above 127 are not negative
    // arguments.
    const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    const auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); });
    // An empty or all-space text gives an empty result, because first is then not before
    // last.base().
    return first < last.base() ? std::string(first, last.base()) : std::string();
}

// A text right- or left-aligned at the point over a box of the background, 2 pixels around it.
void BoxedText(CDC* dc, CFont& font, COLORREF colour, bool right, int x, int y, const std::string& text)
{
    // The font is selected only to measure the text; DrawTextAt is given the same font to write
    // it.
    CFont* oldFont = dc->SelectObject(&font);
    const CSize size = dc->GetTextExtent(text);
    const int left = right ? x - size.cx : x;
    // The background box reaches 2 pixels past the text on each side; for right alignment it
    // starts at x minus the text width.
    dc->FillSolidRect(left - 2, y - 2, size.cx + 4, size.cy + 4, PickDayNightEntry(MapPalette, 2));
    dc->SelectObject(oldFont);
    CVelmoraView::DrawTextAt(dc, font, colour, (right ? TA_RIGHT : TA_LEFT) | TA_TOP, x, y, text);
}

}  // namespace

CFont& CVelmoraView::InformationFont()
{
    // A dual controller uses m_font20b; every other controller kind uses m_font20a.
    return g_FlowControl.GetControllerKind() == FCK_DUAL_RIVULON ? m_font20b : m_font20a;
}

void CVelmoraView::SetMapCaption(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_statusLock);
    m_mapCaption = text;
}

std::string CVelmoraView::GetMapCaption() const
{
    // Read through ReadStatus, the counterpart of the locked write in SetMapCaption.
    return ReadStatus(m_mapCaption);
}

void CVelmoraView::DrawSwathInfoBox(CDC* dc)
{
    const bool touch = theApp.InputMode == INPUT_TOUCH;
    if (touch && g_Swathing.IsBoundaryRecording()) {
        DrawTextAt(dc, m_smallFont, PickDayNightEntry(MapPalette, 11), TA_LEFT | TA_TOP, 0, 0, "");
        return;
    }
    const RECT client = GetClientArea();
    // Only kInfoBoxHeight pixels at the top of the bitmap are filled, across its full width.
    dc->FillSolidRect(m_bitmapRect.left, m_bitmapRect.top, m_bitmapRect.right - m_bitmapRect.left, kInfoBoxHeight,
                      PickDayNightEntry(MapPalette, 10));
    CFont& font = InformationFont();
    const COLORREF ink = PickDayNightEntry(MapPalette, 11);
    const TopStripPlaces places = GetTopStripPlaces();
    const int x = places.fields[0].x;
    const int centreX = places.fields[1].x;
    const int y = places.fields[0].y;

    // The trim lines are placed at a fixed offset from the client area's top-left corner.
    DrawTrimBox(dc, client.left + 4, client.top + 104);

    if (CMainFrame::IsPolyRotateABShown()) {
        int type = 0;
        int direction = 0;
        {
            ModelLockGuard model(GetModelLock());
            const int nav = m_frameDoc ? m_frameDoc->GetNavMode() : 0;
            // In nav modes 1 and 4, a pending pattern is shown when there is one; otherwise the
            // current pattern is shown. A null pattern leaves type and direction at 0.
            const SPattern* pattern = (nav == 1 || nav == 4) && g_Swathing.GetPendingPattern()
                                          ? g_Swathing.GetPendingPattern()
                                          : g_Swathing.GetCurrentPattern();
            if (pattern) {
                type = pattern->GetType();
                direction = pattern->GetDirection();
            }
        }
        const std::string side = direction == PD_RIGHT ? g_MsgTable.Get(MSG_MAIN, 1515) : g_MsgTable.Get(MSG_MAIN, 1516);
        DrawTextAt(dc, font, ink, TA_LEFT | TA_TOP, x, y, plat::Format("%s %s", side, PatternShortName(type)));
        const double width = g_Swathing.GetSwathWidth();
        // The width is in metres and converted to feet for non-metric units; for example, 10 m
        // prints as "  32.8".
        const std::string widthText = g_Units.Distance == UNITS_METRIC
            ? plat::Format("Width; %6.1f %s", width, g_MsgTable.Get(MSG_MAIN, 1101))
            : plat::Format("Width: %6.1f %s", width * kFeetPerMetre, g_MsgTable.Get(MSG_MAIN, 1071));
        DrawTextAt(dc, font, ink, TA_LEFT | TA_TOP, centreX, y, widthText);
    } else if (g_Swathing.IsBoundaryRecording()) {
        RECT box = places.fieldLine;
        CFont* oldFont = dc->SelectObject(&font);
        // The background mode, text colour and font are each put back in reverse order after
        // DrawText.
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColour = dc->SetTextColor(ink);
        dc->DrawText(g_MsgTable.Get(MSG_PROMPT, 31004), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc->SetTextColor(oldColour);
        dc->SetBkMode(oldMode);
        dc->SelectObject(oldFont);
    } else {
        DrawTextAt(dc, font, ink, TA_LEFT | TA_TOP, x, y, GetDataFieldText(0));
        DrawTextAt(dc, font, ink, TA_LEFT | TA_TOP, centreX, y, GetDataFieldText(1));
    }

    // A boom status text starting with '@' is refreshed through UpdateFlowStatusText(true) before
    // the status texts are read for drawing.
    if (GetBoomStatusText().starts_with('@'))
        UpdateFlowStatusText(true);
    const std::string flowText = GetControlTypeText();
    DrawTextAt(dc, m_statusFont, ink, TA_LEFT | TA_TOP, places.controlType.x, places.controlType.y, flowText);
    DrawTextAt(dc, m_statusFont, GetFlowStatusColour(), TA_LEFT | TA_TOP, places.flowStatus.x, places.flowStatus.y,
               GetBoomStatusText());
    // For a Sluicor controller with an empty control-type text, "PWX" is shown, with "->Cfg" added
    // when bit 0x2 of m_stateWord is set.
    if (g_FlowControl.GetControllerKind() == FCK_SLUICOR && flowText.empty())
        DrawTextAt(dc, m_statusFont, ink, TA_LEFT | TA_TOP, x, client.top + 28,
                   (g_FlowControl.m_stateWord & 0x2u) ? "PWX->Cfg" : "PWX");

    DrawTextAt(dc, CaptionFont(), PickDayNightEntry(MapPalette, 9), TA_LEFT | TA_TOP, 130, 30, GetMapCaption());
}

// Families 0 and 3 return one line and family 1 returns two; any other family returns none, so
// DrawTrimBox writes nothing. TrimMode 0 shows a percentage; other modes show a rate. Family 3
// reads the dual values held by g_FlowControl.
std::vector<std::string> CVelmoraView::TrimBoxLines(int family)
{
    if (family == 1)
        return {plat::Format("TRIM: %+d", 7), plat::Format("GPS:  %+d", -3)};
    if (family != 0 && family != 3)
        return {};
    const bool dual = family == 3;
    if (g_Rv2Settings.TrimMode == 0) {
        const double percent = dual ? g_FlowControl.m_dualTrimPct.load() : g_Rv2Settings.TrimPct.load();
        // The percent sign is passed as an argument so the format string holds no stray specifier;
        // 5 prints as "TRIM: +5.00%".
        return {plat::Format("TRIM: %+.2f%s", percent, "%")};
    }
    const double rate = dual ? g_FlowControl.m_dualTrimRate.load() : g_Rv2Settings.TrimRate.load();
    if (g_Units.Volume == UNITS_METRIC)
        return {plat::Format("TRIM: %+.2f%s", rate, " " + g_MsgTable.Get(MSG_MAIN, 1391))};
    // A rate in litres per hectare is converted for non-metric volume units; for example, 100
    // prints as 10.69.
    return {plat::Format("TRIM: %+.2f%s", rate * kGallonsPerAcrePerLitrePerHectare,
                         " " + g_MsgTable.Get(MSG_MAIN, 1381))};
}

void CVelmoraView::DrawTrimBox(CDC* dc, int x, int y)
{
    const std::vector<std::string> lines = TrimBoxLines(theApp.m_flowCtrlFamily);
    const COLORREF colour = PickDayNightEntry(MapPalette, 34);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawTextAt(dc, m_statusFont, colour, TA_LEFT | TA_TOP, x, y + 20 * static_cast<int>(i), lines[i]);
}

std::string CVelmoraView::CoordinatesText(const SPosGps* fix)
{
    // Without a fix, the message text is returned in place of coordinates.
    if (!fix)
        return g_MsgTable.Get(MSG_VIEW, 2400);
    const std::string north = g_MsgTable.Get(MSG_MAIN, fix->latitude < 0.0 ? 1522 : 1521);
    const std::string east = g_MsgTable.Get(MSG_MAIN, fix->longitude < 0.0 ? 1524 : 1523);
    const std::string lat = FormatCoordinate(std::fabs(fix->latitude), true);
    const std::string lon = FormatCoordinate(std::fabs(fix->longitude), true);
    const bool metric = g_Units.Altitude == UNITS_METRIC;
    const double altitude = metric ? fix->altitude : fix->altitude * kFeetPerMetre;
    // Each hemisphere shows as the first character of its message. The first two characters of the
    // formatted latitude and the first character of the longitude are dropped. Altitude is printed
    // without decimals, in metres with " M" or in feet with an apostrophe.
    return plat::Format("%c%s  %c%s %5.0lf%s", north.empty() ? ' ' : north[0], lat.size() > 2 ? lat.substr(2) : "",
                        east.empty() ? ' ' : east[0], lon.size() > 1 ? lon.substr(1) : "", altitude,
                        metric ? " M" : "'");
}

void CVelmoraView::DrawCoordinatesBox(CDC* dc)
{
    SPosGps fix;
    const bool had = theApp.GetCurrentFix(fix);
    const std::string text = CoordinatesText(had ? &fix : nullptr);
    // Both boxes hang from the map's top, under the strip of guidance texts and data fields and
    // the drive badge: on the 640-pixel screen a text from the client's top ran over them.
    const RECT map = GetMapRect();
    int y = map.top + 12;
    if (m_nameBoxShown) {
        CFont* old = dc->SelectObject(&m_smallFont);
        // m_nameBoxShown is set by DrawPrescriptionNameBox; when it is set, the box moves down by
        // one small-font text height.
        y += dc->GetTextExtent("X").cy;
        dc->SelectObject(old);
    }
    BoxedText(dc, m_smallFont, PickDayNightEntry(MapPalette, 34), true, map.right - 20, y, text);
}

void CVelmoraView::DrawPrescriptionNameBox(CDC* dc)
{
    const CVelmoraDoc* doc = CoverageDocument();
    const SPMap* map = doc ? doc->GetPrescriptionMap() : nullptr;
    std::string name;
    if (map) {
        ModelLockGuard model(GetModelLock());
        name = map->GetName();
    }
    name = Trimmed(name);
    // An empty name or "NONE" shows no box, and clears the flag so the coordinates box moves back
    // up.
    if (name.empty() || name == "NONE") {
        m_nameBoxShown = false;
        return;
    }
    const RECT client = GetClientArea();
    CFont* old = dc->SelectObject(&m_smallFont);
    const CSize size = dc->GetTextExtent(name);
    dc->SelectObject(old);
    const int right = client.right - 6;
    const int top = GetMapRect().top + 12;
    // The fill runs from 5 pixels left of the text to one pixel short of the client's right edge,
    // so it reaches past the right-aligned text.
    dc->FillSolidRect(right - size.cx - 5, top - 2, client.right - 1 - (right - size.cx - 5), size.cy + 4,
                      PickDayNightEntry(MapPalette, 2));
    DrawTextAt(dc, m_smallFont, PickDayNightEntry(MapPalette, 36), TA_RIGHT | TA_TOP, right, top, name);
    m_nameBoxShown = true;
}

// Returns the text for the display mode, and empty for unknown modes. In polygon-fit mode it looks
// up the job polygon with the fitted id under the model lock. It returns empty when there is no
// job or no match, and prints a negative id as 0. The area is given in hectares or in acres.
std::string CVelmoraView::MapModeText(int mode) const
{
    switch (mode) {
    case kModeFitMap:
        return g_MsgTable.Get(MSG_VIEW, 2181);
    case kModeFitLog:
        return CLogViewTracker::Instance()->GetCurrentName();
    case kModeFitPolygon: {
        const CVelmoraDoc* doc = m_frameDoc ? m_frameDoc : g_pDoc;
        const CJob* job = doc ? doc->GetJob() : nullptr;
        if (!job)
            return {};
        const int id = GetFittedPolygonId();
        ModelLockGuard model(GetModelLock());
        for (const auto& polygon : job->GetPolygons()) {
            if (!polygon || polygon->GetId() != id)
                continue;
            const bool hectares = g_Units.Area == UNITS_METRIC;
            const double area = hectares ? polygon->GetArea() : polygon->GetArea() * kAcresPerHectare;
            return plat::Format("%s %ld %.2lf %s", g_MsgTable.Get(MSG_VIEW, 2182), static_cast<long>(std::max(id, 0)),
                                area, hectares ? g_MsgTable.Get(MSG_MAIN, 1114) : g_MsgTable.Get(MSG_MAIN, 1111));
        }
        return {};
    }
    case kModeFitAll:
        return g_MsgTable.Get(MSG_VIEW, 2183);
    default:
        return {};
    }
}

void CVelmoraView::DrawMapModeLine(CDC* dc)
{
    const std::string text = MapModeText(GetDisplayMode());
    // An empty text leaves the line undrawn.
    if (text.empty())
        return;
    const RECT client = GetClientArea();
    // The touch layout moves the line further right, starting 72 pixels from the left instead of
    // 52.
    BoxedText(dc, m_smallFont, PickDayNightEntry(MapPalette, 37), false, client.left + (m_touchLayout ? 72 : 52),
              client.top + 12, text);
}

bool CVelmoraView::IsWarningPhase(uint32_t tick)
{
    // Warnings are shown for the first 600 ms of each second and hidden for the last 400. For
    // example, tick 1500 gives 500 (shown) and tick 1700 gives 700 (hidden).
    return tick % 1000 < kWarningOnMs;
}

void CVelmoraView::DrawDoubleSprayWarning(CDC* dc, int x, int y)
{
    if (IsWarningPhase(GetTickCount()))
        DrawTextAt(dc, m_statusFont, PickDayNightEntry(MapPalette, 9), TA_CENTER | TA_BOTTOM, x, y,
                   g_MsgTable.Get(MSG_VIEW, 2350));
}

void CVelmoraView::DrawTrimLimitWarning(CDC* dc, int x, int y)
{
    if (IsWarningPhase(GetTickCount()))
        DrawTextAt(dc, m_statusFont, PickDayNightEntry(MapPalette, 9), TA_CENTER | TA_BOTTOM, x, y,
                   "TRIM UP/DOWN MAX");
}

void CVelmoraView::DrawTestBanner(CDC* dc)
{
    const RECT client = GetClientArea();
    // A purple "TEST" centred horizontally on the client area, 12 pixels below its top.
    DrawTextAt(dc, m_statusFont, RGB(128, 0, 128), TA_CENTER | TA_TOP, client.right / 2, client.top + 12, "TEST");
}
