// The guidance the map, the lightbar and the data fields show for each new fix: the aircraft's
// copy of the fix, the boom ends, the look-ahead points, the cross-track distance and the
// distances to the A/B line, to points A and B and to where the spray came on. Everything is
// measured from where the aircraft will be FwdPrediction seconds later.
#include "view/CVelmoraView.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "devices/SGps.h"
#include "foundation/Geodesy.h"
#include "foundation/ModelLock.h"
#include "guidance/ABLINE.h"
#include "guidance/CSwathing.h"
#include "guidance/SPattern.h"
#include "platform/kernel/WinDef.h"

namespace {

// Flat-earth degrees of latitude per metre.
constexpr double kDegreesPerMetre = 8.999298684653504e-6;

// The point north and east of a position by a distance along a bearing; the longitude step is
// widened by the cosine of cosLatitude.
tagLOC2 Offset(const tagLOC2& from, double distance, double bearing, double cosLatitudeDeg)
{
    const double rad = bearing * kDegToRad;
    tagLOC2 to;
    to.latitude = from.latitude + distance * std::cos(rad) * kDegreesPerMetre;
    to.longitude = from.longitude + distance * std::sin(rad) * kDegreesPerMetre / std::cos(cosLatitudeDeg * kDegToRad);
    return to;
}

double PublishedHeading()
{
    SGps* gps = theApp.g_pGps.load();
    SPosGps fix;
    if (!gps || gps->GetPublishedFix(fix, INFINITE) != 0)
        return 0.0;
    return fix.heading;
}

tagLOC3 DocumentPosition()
{
    return g_pDoc ? g_pDoc->GetLastFixPosition() : tagLOC3{};
}

}  // namespace

bool CVelmoraView::ReadAircraftFix()
{
    SGps* gps = theApp.g_pGps.load();
    SPosGps fix;
    if (!gps || gps->GetPublishedFix(fix, INFINITE) != 0)
        return false;
    SetCurrentFix(fix);
    {
        // The camera reads the aircraft on the draw thread.
        std::lock_guard<std::mutex> lock(m_fixLock);
        m_aircraft.latitude = fix.latitude;
        m_aircraft.longitude = fix.longitude;
        m_aircraft.altitude = fix.altitude;
    }
    if (!IsUsableLoc(m_aircraft))
        return false;
    m_course = fix.heading;
    m_groundSpeed = fix.speed;
    return true;
}

void CVelmoraView::ComputeBoomEnds()
{
    const double halfWidth = g_Swathing.GetSwathWidth() / 2.0;
    double across = PublishedHeading() - 90.0;
    if (across < 0.0)
        across += 360.0;
    const tagLOC3 position = DocumentPosition();
    const double rad = across * kDegToRad;
    const double dLat = halfWidth * std::cos(rad) * kDegreesPerMetre;
    const double dLon = halfWidth * std::sin(rad) * kDegreesPerMetre / std::cos(position.latitude * kDegToRad);
    m_boomLeft.latitude = position.latitude + dLat;
    m_boomLeft.longitude = position.longitude + dLon;
    m_boomRight.latitude = position.latitude - dLat;
    m_boomRight.longitude = position.longitude - dLon;
}

void CVelmoraView::ComputeLookAhead()
{
    const double heading = PublishedHeading();
    const double ahead = m_groundSpeed * FwdPrediction.load();
    const tagLOC3 position = DocumentPosition();
    const tagLOC2 near = Offset(position, ahead, heading, m_boomLeft.latitude);
    m_lookAhead.latitude = near.latitude;
    m_lookAhead.longitude = near.longitude;
    m_lookAhead.altitude = position.altitude;
    const double quarter = g_Swathing.GetSwathWidth() / 4.0;
    const tagLOC2 far = Offset(position, quarter + std::max(2.0 * ahead, quarter), heading, m_boomLeft.latitude);
    std::lock_guard<std::mutex> lock(m_fixLock);
    m_farLookAhead = far;
    m_lookAheadShared = near;
}

tagLOC2 CVelmoraView::GetLookAhead() const
{
    std::lock_guard<std::mutex> lock(m_fixLock);
    return m_lookAheadShared;
}

tagLOC2 CVelmoraView::GetFarLookAhead() const
{
    std::lock_guard<std::mutex> lock(m_fixLock);
    return m_farLookAhead;
}

int CVelmoraView::GetCurrentSwath() const
{
    return g_Swathing.GetSwathForPass(g_Swathing.GetPatternSwathNumber());
}

double CVelmoraView::ComputeCrossTrack(const tagLOC3& point)
{
    if (g_Swathing.GetABLinesUsed() == 0)
        return 0.0;
    m_currentField = g_Swathing.GetCurrentFieldIndex();
    return SignedCrossTrack(m_currentField, GetCurrentSwath(), point);
}

double CVelmoraView::SignedCrossTrackOn(const SPattern& pattern, const ABLINE& line, int field, int swath,
                                        const tagLOC3& point, double course)
{
    const double c = pattern.GetCrossTrack(field, swath, point);
    double relative = std::fmod(line.heading - course, 360.0);
    if (relative < 0.0)
        relative += 360.0;
    // Flown along A to B the pattern's right is the aircraft's right; the sign flips so that
    // a point keeps its sign on the pilot's side whichever way the swath is flown.
    return (relative > 90.0 && relative < 270.0) ? c : -c;
}

double CVelmoraView::SignedCrossTrack(int field, int swath, const tagLOC3& point)
{
    const SPattern* pattern = g_Swathing.GetCurrentPattern();
    const ABLINE* line = pattern ? pattern->GetABLine(field) : nullptr;
    if (!line)
        return 0.0;
    if (!IsUsableLoc(point))
        return m_lastSignedCrossTrack;
    const double result = SignedCrossTrackOn(*pattern, *line, field, swath, point, m_course);
    m_lastSignedCrossTrack = result;
    return result;
}

double CVelmoraView::CrossTrackAt(const tagLOC3& point) const
{
    // The user-interface thread may replace or free the pattern meanwhile.
    ModelLockGuard lock(GetModelLock());
    if (g_Swathing.GetABLinesUsed() == 0 || !IsUsableLoc(point))
        return 0.0;
    const int field = g_Swathing.GetCurrentFieldIndex();
    const SPattern* pattern = g_Swathing.GetCurrentPattern();
    const ABLINE* line = pattern ? pattern->GetABLine(field) : nullptr;
    if (!line)
        return 0.0;
    return SignedCrossTrackOn(*pattern, *line, field, GetCurrentSwath(), point, m_course);
}

double CVelmoraView::ComputeDistToAB(const tagLOC3& point)
{
    if (g_Swathing.GetABLinesUsed() == 0)
        return -1.0;
    m_currentField = g_Swathing.GetCurrentFieldIndex();
    return std::fabs(SignedCrossTrack(m_currentField, 0, point));
}

double CVelmoraView::ComputeDistToA(const tagLOC3& point)
{
    tagLOC3 a, b;
    if (g_Swathing.GetCurrentSwathLine(a, b) < 0 || !IsUsableLoc(a))
        return -1.0;
    return LocDistance(point, a);
}

double CVelmoraView::ComputeDistToB(const tagLOC3& point)
{
    tagLOC3 a, b;
    if (g_Swathing.GetCurrentSwathLine(a, b) < 0 || !IsUsableLoc(b))
        return -1.0;
    return LocDistance(point, b);
}

double CVelmoraView::ComputeDistToSprayStart(const tagLOC3& point)
{
    if (!IsUsableLoc(m_sprayStart))
        return -1.0;
    return LocDistance(point, m_sprayStart);
}
