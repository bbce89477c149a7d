#include "guidance/SPattern.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/Geodesy.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"

namespace {

// The sine and cosine of the last heading seen, per thread: the UI, draw and I/O threads each
// ask for cross-track distances with headings of their own.
struct HeadingCache {
    double heading = 0.0;
    double sine = 0.0;
    double cosine = 1.0;
};
thread_local HeadingCache t_headingCache;

int16_t ClampToInt16(int value)
{
    return static_cast<int16_t>(std::clamp(value, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}

// A latitude's cosine kept away from zero, so a step in longitude stays finite at a pole.
double SafeCosine(double latRad)
{
    const double c = std::cos(latRad);
    return std::fabs(c) < 1e-12 ? 1e-12 : c;
}

}  // namespace

SPattern::SPattern(int type, bool hasPointC, int capacity)
    : m_type(type), m_hasPointC(hasPointC ? 1 : 0)
{
    m_lines.resize(capacity > 0 ? capacity : 0);
    SPattern::Init();
}

SPattern::~SPattern() = default;

void SPattern::Init()
{
    m_sMax = 0;
    m_sNumber = 0;
    m_sIndex = 0;
    m_linesUsed = 0;
    m_swathWidth = kDefaultSwathWidth;
    m_fromFile = 0;
    ClearABLines();
}

ABLINE* SPattern::GetABLine(int i)
{
    return (i >= 0 && i < GetABLineCapacity()) ? &m_lines[i] : nullptr;
}

const ABLINE* SPattern::GetABLine(int i) const
{
    return (i >= 0 && i < GetABLineCapacity()) ? &m_lines[i] : nullptr;
}

void SPattern::ClearABLine(ABLINE& line) const
{
    line = ABLINE{};
    line.swathWidth = m_swathWidth;
}

void SPattern::ClearABLines()
{
    for (ABLINE& line : m_lines)
        ClearABLine(line);
}

void SPattern::SetABLinesUsed(int count)
{
    if (count >= 0 && count <= GetABLineCapacity())
        m_linesUsed = count;
}

void SPattern::AdvanceABLine()
{
    if (m_linesUsed < GetABLineCapacity() - 1)
        ++m_linesUsed;
}

void SPattern::SetSwathWidth(double width)
{
    m_swathWidth = width;
    for (int i = 0; i < m_linesUsed && i < GetABLineCapacity(); ++i)
        m_lines[i].swathWidth = width;
}

void SPattern::SetMaxSwaths(int swath)
{
    m_sMax = ClampToInt16(swath);
}

void SPattern::SetManualSwathNumber(int swath)
{
    m_sNumber = ClampToInt16(swath);
}

void SPattern::SetPatternSwathNumber(int pass)
{
    m_sIndex = ClampToInt16(pass);
    OnCurrentPassChanged();
}

void SPattern::SetSwathNumberBias(int bias)
{
    m_snBias = ClampToInt16(bias);
}

int SPattern::SetABPoint(int point, const tagLOC3& position)
{
    ABLINE* line = GetABLine(0);
    if (!line)
        return 3606;
    int result = 0;
    switch (point) {
    case 0:
        line->A = position;
        line->A0 = position;
        line->isASet = 1;
        line->isBSet = 0;
        line->isCSet = 0;
        break;
    case 1:
        line->B = position;
        line->B0 = position;
        line->isBSet = 1;
        line->swathWidth = m_swathWidth;
        if (line->isASet) {
            line->heading = LocBearing(line->A, line->B);
            // While a mark is restored its line is already where it was flown.
            if (!g_Marks.GetReturnFlag())
                g_Swathing.ApplyOffsetShift(this);
        }
        if (m_linesUsed < 1)
            m_linesUsed = 1;
        break;
    case 2:
        line->C = position;
        line->isCSet = 1;
        result = SetMaxFromPointC(0);
        break;
    default:
        result = -1;
        break;
    }
    UpdateExtent(0);
    return result;
}

bool SPattern::IsLastPass(int pass)
{
    if (!m_hasPointC || pass == INT_MAX)
        return false;
    return IsValidPass(pass) && !IsValidPass(pass + 1);
}

void SPattern::CopyFrom(const SPattern& other)
{
    if (&other == this)
        return;
    m_id = other.m_id;
    m_name = other.m_name;
    m_type = other.m_type;
    m_hasPointC = other.m_hasPointC;
    m_direction = other.m_direction;
    m_sMax = other.m_sMax;
    m_sNumber = other.m_sNumber;
    m_sIndex = other.m_sIndex;
    m_snBias = other.m_snBias;
    m_swathWidth = other.m_swathWidth;
    m_offset = other.m_offset;
    m_linesUsed = other.m_linesUsed;
    m_fromFile = other.m_fromFile;
    m_lines = other.m_lines;
}

int SPattern::NegatedForLeft(int swath) const
{
    return m_direction == PD_LEFT ? -swath : swath;
}

int SPattern::SignedByMax(int swath) const
{
    return m_sMax < 0 ? -swath : swath;
}

void SPattern::OpenEndedRange(int& low, int& high)
{
    if (m_direction == PD_LEFT) {
        low = -999;
        high = 0;
        m_sMax = -999;
    } else {
        low = 0;
        high = 999;
        m_sMax = 999;
    }
}

int SPattern::PassOfSwath(int swath)
{
    for (int pass = 0; pass <= 999; ++pass) {
        if (SwathForPass(pass) == swath)
            return pass;
    }
    for (int pass = -1; pass >= -999; --pass) {
        if (SwathForPass(pass) == swath)
            return pass;
    }
    return 1000;
}

int SPattern::MoveABLine(int index, const tagLOC3& a, const tagLOC3& b)
{
    ABLINE* line = GetABLine(index);
    if (!line)
        return -1;
    if (line->isCSet) {
        line->C.latitude += a.latitude - line->A.latitude;
        line->C.longitude += a.longitude - line->A.longitude;
        line->C.altitude += a.altitude - line->A.altitude;
    }
    line->A = a;
    line->B = b;
    RecomputeLines();
    return 0;
}

void SPattern::RecomputeLines()
{
    for (int i = 0; i < m_linesUsed && i < GetABLineCapacity(); ++i) {
        m_lines[i].swathWidth = m_swathWidth;
        m_lines[i].heading = LocBearing(m_lines[i].A, m_lines[i].B);
    }
}

void SPattern::SwathStep(const ABLINE& line, double latRad, double& dLat, double& dLon)
{
    const double width = line.swathWidth >= 1.0 ? line.swathWidth : kDefaultSwathWidth;
    const double h = line.heading * kDegToRad;
    dLat = -width * kPatternDegreesPerMetre * std::sin(h);
    dLon = width * kPatternDegreesPerMetre * std::cos(h) / SafeCosine(latRad);
}

int SPattern::GetSwathEnds(int index, int swath, tagLOC3& start, tagLOC3& end) const
{
    const ABLINE* line = GetABLine(index);
    if (!line)
        return -1;
    double dLat = 0.0;
    double dLon = 0.0;
    SwathStep(*line, line->A.latitude * kDegToRad, dLat, dLon);
    int result = 0;
    if (line->isASet) {
        start.latitude = line->A.latitude + swath * dLat;
        start.longitude = line->A.longitude + swath * dLon;
        start.altitude = line->A.altitude;
    } else {
        start = tagLOC3{};
        result = 3606;
    }
    if (line->isBSet) {
        end.latitude = line->B.latitude + swath * dLat;
        end.longitude = line->B.longitude + swath * dLon;
        end.altitude = line->B.altitude;
    } else {
        end = tagLOC3{};
        result = 3607;
    }
    return result;
}

double SPattern::GetCrossTrack(int index, int swath, const tagLOC3& position) const
{
    const ABLINE* line = GetABLine(index);
    if (!line || !IsUsableLoc(position))
        return 0.0;
    HeadingCache& cache = t_headingCache;
    if (line->heading != cache.heading) {
        cache.heading = line->heading;
        cache.sine = std::sin(line->heading * kDegToRad);
        cache.cosine = std::cos(line->heading * kDegToRad);
    }
    const double phi = position.latitude * kDegToRad;
    const double lambda = position.longitude * kDegToRad;
    // Longitudes are scaled by the cosine at A, as the heading and the swath ends are: then the
    // line drawn from A to B, and every swath beside it, is at distance 0 along its whole
    // length. Scaling at the position instead puts point B of a 5 km diagonal line 2 m off.
    const double cosA = SafeCosine(line->A.latitude * kDegToRad);
    const double e = line->swathWidth * kPatternDegreesPerMetre * kDegToRad;
    const double dLat = -e * cache.sine;
    const double dLon = e * cache.cosine / cosA;
    const double phiA = line->A.latitude * kDegToRad + swath * dLat;
    const double lambdaA = line->A.longitude * kDegToRad + swath * dLon;
    const double dN = phi - phiA;
    const double dE = cosA * (lambda - lambdaA);
    double radius = 0.0;
    EarthRadiiAt(phi, position.altitude, &radius, nullptr);
    return (cache.cosine * dE - cache.sine * dN) * radius;
}

double SPattern::GetCrossTrack(int index, int swath, const tagLOC2& position) const
{
    tagLOC3 where;
    where.latitude = position.latitude;
    where.longitude = position.longitude;
    return GetCrossTrack(index, swath, where);
}

int SPattern::GetNearestSwath(int index, const tagLOC3& position) const
{
    const double x = GetCrossTrack(index, 0, position);
    const double n = std::floor(x / m_swathWidth + 0.5);
    if (std::isnan(n))
        return 0;
    return static_cast<int>(std::clamp(n, -999.0, 999.0));
}

int SPattern::GetNearestSwath(int index, const tagLOC2& position) const
{
    tagLOC3 where;
    where.latitude = position.latitude;
    where.longitude = position.longitude;
    return GetNearestSwath(index, where);
}

int SPattern::SetMaxFromPointC(int index)
{
    ABLINE* line = GetABLine(index);
    if (!line)
        return 3606;
    const double x = GetCrossTrack(index, 0, line->C);
    double w = line->swathWidth;
    if (!(w >= 1.0)) {
        w = m_swathWidth > 1.0 ? m_swathWidth : 18.288;
        line->swathWidth = w;
    }
    // Beyond 999 swaths nothing else in guidance counts passes; keep the last swath in reach.
    double m = std::floor(std::fabs(x) / w + 0.5);
    m = m >= 0.0 ? std::min(m, 999.0) : 0.0;
    const int swaths = static_cast<int>(x < 0.0 ? -m : m);
    m_sMax = ClampToInt16(swaths);
    m_direction = swaths == 0 ? PD_INIT : (swaths < 0 ? PD_LEFT : PD_RIGHT);
    return 0;
}

void SPattern::UpdateExtent(int index)
{
    ABLINE* line = GetABLine(index);
    if (!line)
        return;
    LOCRECT& extent = line->extent;
    if (!line->isASet) {
        extent = LOCRECT{};
        return;
    }
    extent.west = extent.east = line->A.longitude;
    extent.north = extent.south = line->A.latitude;
    if (!line->isBSet)
        return;
    double dLat = 0.0;
    double dLon = 0.0;
    SwathStep(*line, line->A.latitude * kDegToRad, dLat, dLon);
    for (const int swaths : {m_sNumber + 20, m_sNumber - 20}) {
        for (const tagLOC3* end : {&line->A, &line->B}) {
            tagLOC2 shifted;
            shifted.latitude = end->latitude + swaths * dLat;
            shifted.longitude = end->longitude + swaths * dLon;
            ExtendLocRect(extent, shifted);
        }
    }
    if (line->isCSet)
        ExtendLocRect(extent, line->C);
}
