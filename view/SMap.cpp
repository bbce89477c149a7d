#include "view/SMap.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>

#include "app/CVelmoraDoc.h"
#include "foundation/SDebug.h"
#include "foundation/SPosGps.h"
#include "guidance/SPMap.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/CDC.h"
#include "platform/ui/UiMessageBox.h"
#include "platform/ui/WinGdi.h"
#include "platform/ui/WinUser.h"
#include "ui/ConfirmBox.h"

SMap g_Map;

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRotationStep = 0.005;  // radians
constexpr double kNoFixDegrees = 3.0;
constexpr double kGallonsPerAcrePerLitrePerHectare = 0.1069066357161074;
constexpr const char* kTraceFullText =
    "WARNING: SPRAY TRACE MEMORY FULL.\nToo many sprayed positions have been stored in memory.  Please start "
    "another log to reset the on-screen spray trace.";

bool NearNoFix(const tagLOC2& p)
{
    return std::fabs(p.latitude) < kNoFixDegrees && std::fabs(p.longitude) < kNoFixDegrees;
}

}  // namespace

SMap::SMap(size_t traceCapacity)
{
    m_centre.latitude = 33.535;
    m_centre.longitude = -111.926;
    m_cosLat = std::cos(m_centre.latitude * kDegToRad);
    m_inverseCosLat = 1.0 / m_cosLat;
    m_pixelsPerDegree = m_pixelsPerInchY * kInchesPerDegree / m_scale;
    for (int i = 0; i < kShadeBrushes; ++i) {
        const int grey = 200 - 10 * i;
        m_shades[i].CreateSolidBrush(RGB(grey, grey, grey));
    }
    m_trace.reset(new (std::nothrow) TraceRecord[traceCapacity]);
    if (m_trace)
        m_traceCapacity = traceCapacity;
    else
        plat::MessageBoxOnUiThread("ERROR allocating memory for map spray area display", "", MB_OK | MB_ICONEXCLAMATION);
    m_traceFullBox = [](const std::string& text) { ShowConfirmBox(text, CONFIRM_BUTTON_YES, 0); };
}

SMap::~SMap() = default;

void SMap::Init()
{
    ClearSprayTrace();
    m_changed = true;
    HWND desktop = ::GetDesktopWindow();
    HDC screen = desktop ? ::GetDC(desktop) : nullptr;
    if (!screen)
        screen = ::CreateCompatibleDC(nullptr);
    if (screen) {
        const int x = ::GetDeviceCaps(screen, LOGPIXELSX);
        const int y = ::GetDeviceCaps(screen, LOGPIXELSY);
        if (x > 0 && y > 0) {
            m_pixelsPerInchX = x;
            m_pixelsPerInchY = y;
        }
        if (desktop)
            ::ReleaseDC(desktop, screen);
        else
            ::DeleteDC(screen);
    } else {
        g_Debug.Print(1, "%s: GetDC returned NULL!", "SMap::Init");
    }
    m_aspect = static_cast<double>(m_pixelsPerInchX) / m_pixelsPerInchY;
    SetScale(30000.0);
    Update();
    m_initialised = true;
}

void SMap::ClearSprayTrace()
{
    m_traceWrite = 0;
    m_traceCount = 0;
    m_traceFullShown = false;
}

bool SMap::SetScale(double ratio)
{
    if (!(ratio >= kMinScale && ratio <= kMaxScale))
        return false;
    m_scale = ratio;
    m_pixelsPerDegree = m_pixelsPerInchY * kInchesPerDegree / ratio;
    m_changed = true;
    return true;
}

void SMap::Update()
{
    const double angle = m_rotation * kDegToRad;
    if (std::fabs(angle - m_appliedRotation * kDegToRad) > kRotationStep) {
        m_forwardCos = std::cos(angle);
        m_forwardSin = std::sin(angle);
        const double inverse = std::fmod(angle + M_PI, 2.0 * M_PI);
        m_inverseCos = std::cos(inverse);
        m_inverseSin = std::sin(inverse);
        m_appliedRotation = m_rotation;
    }
    m_cosLat = std::cos(m_centre.latitude * kDegToRad);
    m_inverseCosLat = m_cosLat != 0.0 ? 1.0 / m_cosLat : 0.0;
}

void SMap::SetCentreLatLon(double latitude, double longitude)
{
    m_centre.latitude = latitude;
    m_centre.longitude = longitude;
}

void SMap::LatLonToScreen(const tagLOC2& point, int& x, int& y) const
{
    x = static_cast<int>((point.longitude - m_centre.longitude) * m_cosLat * m_pixelsPerDegree + m_screenX);
    y = static_cast<int>(m_screenY - (point.latitude - m_centre.latitude) * m_pixelsPerDegree);
}

void SMap::ScreenToLatLon(int x, int y, tagLOC2& point) const
{
    const double across = m_cosLat * m_pixelsPerDegree;
    point.longitude = across != 0.0 ? m_centre.longitude + (x - m_screenX) / across : m_centre.longitude;
    point.latitude = m_pixelsPerDegree != 0.0 ? m_centre.latitude + (m_screenY - y) / m_pixelsPerDegree
                                              : m_centre.latitude;
}

void SMap::ZoomIn()
{
    const double* first = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), m_scale);
    const auto i = std::clamp<std::ptrdiff_t>(first - std::begin(kZoomSteps) - 1, 0, std::size(kZoomSteps) - 1);
    SetScale(kZoomSteps[i]);
}

void SMap::ZoomOut()
{
    const double* first = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), m_scale);
    const auto i = std::clamp<std::ptrdiff_t>(first - std::begin(kZoomSteps) + 1, 0, std::size(kZoomSteps) - 1);
    SetScale(kZoomSteps[i]);
}

void SMap::SetCentre(const SPosGps& fix)
{
    m_centre.latitude = fix.latitude;
    m_centre.longitude = fix.longitude;
    m_centre.altitude = fix.altitude;
    m_centre.heading = fix.heading;
    m_centre.speed = fix.speed;
    Update();
}

void SMap::SetScreenCentre(const RECT& rect)
{
    m_screenX = (rect.left + rect.right) / 2.0;
    m_screenY = (rect.top + rect.bottom) / 2.0;
    Update();
}

bool SMap::AppendSprayTrace(const tagLOC2& aircraft, const tagLOC2& second, float heading, float value)
{
    if (!m_trace)
        return false;
    if (m_traceCount >= m_traceCapacity) {
        if (!m_traceFullShown) {
            m_traceFullShown = true;
            if (m_traceFullBox)
                m_traceFullBox(kTraceFullText);
        }
        return false;
    }
    m_trace[m_traceWrite++] = TraceRecord{aircraft.latitude, aircraft.longitude, second.latitude, second.longitude,
                                          heading, value};
    ++m_traceCount;
    return true;
}

int SMap::ShadeBrushIndex(double shade)
{
    const double index = std::floor(10.0 * shade);
    if (!(index >= 0.0))
        return 0;
    return index >= kShadeBrushes ? kShadeBrushes - 1 : static_cast<int>(index);
}

void SMap::DrawSprayedQuad(CDC* dc, const tagLOC2 (&corners)[4], double appliedRate)
{
    for (const tagLOC2& c : corners)
        if (NearNoFix(c))
            return;
    const SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
    const double shade = map ? map->RateToShade(appliedRate * kGallonsPerAcrePerLitrePerHectare) : 0.0;
    POINT points[4];
    for (int i = 0; i < 4; ++i)
        LatLonToScreen(corners[i], points[i].x, points[i].y);
    const int oldMode = dc->SetPolyFillMode(ALTERNATE);
    CBrush* oldBrush = dc->SelectObject(&m_shades[ShadeBrushIndex(shade)]);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    dc->Polygon(points, 4);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
    dc->SetPolyFillMode(oldMode);
}

bool SMap::IsPointInRect(const tagLOC2& point, const RECT& rect) const
{
    int x = 0, y = 0;
    LatLonToScreen(point, x, y);
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

int SMap::ShadeGrey(int code, double minimum, double maximum)
{
    const double span = std::max(1.0, maximum - minimum);
    const double grey = 150.0 - (code - minimum) * 120.0 / span;
    // A code beyond the chemical's range must not wrap into another colour.
    return static_cast<int>(std::clamp(grey, 0.0, 255.0));
}

void SMap::DisplayFlowShading(CDC* dc)
{
    SPMap* map = g_pDoc ? g_pDoc->GetPrescriptionMap() : nullptr;
    if (!map || !map->IsLoaded())
        return;
    if (map->Lock(50, "SMap::DisplayFlowShading") != 0)
        return;
    RECT clip{};
    dc->GetClipBox(&clip);
    const SPMap::GridHeader& grid = map->GetGridHeader();
    for (int y = clip.top; y < clip.bottom; y += 2) {
        for (int x = clip.left; x < clip.right; x += 2) {
            tagLOC2 at;
            ScreenToLatLon(x, y, at);
            if (map->ReadGridCell(at.latitude, at.longitude) != 0)
                continue;
            const int v = map->GetCellCode();
            if (v > 0 && v < 256) {
                const int grey = ShadeGrey(v, grid.minimum, grid.maximum);
                dc->SetPixel(x, y, RGB(grey, grey, grey));
            }
        }
        Sleep(0);
    }
    map->Unlock("SMap::DisplayFlowShading");
}
