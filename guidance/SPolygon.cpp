#include "guidance/SPolygon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "foundation/CUtm.h"
#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "foundation/ModelLock.h"
#include "guidance/BlockText.h"
#include "guidance/CJob.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/UserPrompt.h"

namespace {

constexpr double kMeridianSlope = 1e10;
constexpr double kMeridianIntercept = -1e12;
constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kIconExclamation = 0x30;  // MB_ICONEXCLAMATION, with the OK button

// Names are 8-bit text in the files: the limit counts those characters.
std::string CutName(const std::string& name, size_t characters)
{
    std::string bytes = plat::Utf8ToCp1252(name);
    if (bytes.size() <= characters)
        return name;
    bytes.resize(characters);
    return plat::Cp1252ToUtf8(bytes);
}

bool IsBlankLine(const std::string& line)
{
    for (char c : line)
        if (!IsBlockBlank(c))
            return false;
    return true;
}

// "%lf %lf" of a corner line; false unless both numbers are there.
bool ParseCorner(const std::string& line, double& lat, double& lon)
{
    const char* p = line.data();
    const char* end = p + line.size();
    p = ParseBlockDouble(p, end, lat);
    return p && ParseBlockDouble(p, end, lon);
}

// The controller kinds whose polygons carry buffer values.
bool KindUsesBuffers(int kind)
{
    return kind == FCK_RIVULON || kind == FCK_DUAL_RIVULON || kind == FCK_SLUICOR || kind == FCK_PWX2;
}

}  // namespace

std::string PolygonTypeName(int type)
{
    switch (type) {
    case POLY_EXCLUSION:
        return "EXCLUSION";
    case POLY_OPEN:
        return "OPEN";
    default:
        return "INCLUSION";
    }
}

std::string PolygonTypeWord(int type)
{
    switch (type) {
    case POLY_EXCLUSION:
        return "EXC";
    case POLY_OPEN:
        return "OPEN";
    default:
        return "INC";
    }
}

IMPLEMENT_DYNAMIC(SPolygon, CObject)

SPolygon::SPolygon() = default;

SPolygon::~SPolygon() = default;

void SPolygon::SetName(const std::string& name)
{
    m_name = CutName(name, kMaxPolygonNameLength);
}

void SPolygon::SetCornerCount(int count)
{
    m_count = count < 0 ? 0 : (count > m_capacity ? m_capacity : count);
}

const PolygonCorner* SPolygon::GetCorner(int i) const
{
    return (m_corners && i >= 0 && i < m_count) ? &m_corners[i] : nullptr;
}

// A zeroed array for n corners and the closing one, or null, after telling the pilot.
std::unique_ptr<PolygonCorner[]> SPolygon::NewCornerArray(int n, int& slots)
{
    slots = n > 2 ? n + 1 : 4;
    std::unique_ptr<PolygonCorner[]> corners;
    // Corner counts from files and the editor stay far below this; anything above is a
    // request that memory cannot meet.
    if (n <= (1 << 24))
        corners.reset(new (std::nothrow) PolygonCorner[slots]());
    if (!corners)
        plat::AskUser("ERROR allocating memory for polygon corners", "", kIconExclamation);
    return corners;
}

PolygonCorner* SPolygon::AllocCorners(int n)
{
    int slots = 0;
    m_corners = NewCornerArray(n, slots);
    m_capacity = m_corners ? slots : 0;
    m_count = 0;
    return m_corners.get();
}

PolygonCorner* SPolygon::ResizeCorners(int n)
{
    int slots = 0;
    std::unique_ptr<PolygonCorner[]> corners = NewCornerArray(n, slots);
    // Without a new array the old one stays, corners and all.
    if (!corners)
        return nullptr;
    const int keep = std::min(std::max(n, 0), m_count);
    for (int i = 0; i < keep; ++i)
        corners[i] = m_corners[i];
    m_corners = std::move(corners);
    m_capacity = slots;
    m_count = keep;
    return m_corners.get();
}

void SPolygon::FreeCorners()
{
    m_corners.reset();
    m_capacity = 0;
    m_count = 0;
}

bool SPolygon::IsClosed() const
{
    if (!m_corners || m_count <= 2)
        return false;
    const PolygonCorner& first = m_corners[0];
    const PolygonCorner& last = m_corners[m_count - 1];
    return std::fabs(last.latitude - first.latitude) < 1e-6 && std::fabs(last.longitude - first.longitude) < 1e-6;
}

void SPolygon::ResetEdge(PolygonCorner& corner)
{
    corner.slope = 0.0;
    corner.intercept = corner.latitude;
    corner.direction = 0;
    corner.length = 0.0;
}

void SPolygon::SetEdge(int i)
{
    PolygonCorner& c = m_corners[i];
    const PolygonCorner& next = m_corners[i + 1];
    const double dLon = next.longitude - c.longitude;
    if (std::fabs(dLon) <= 1e-8) {
        c.slope = kMeridianSlope;
        c.intercept = kMeridianIntercept;
    } else {
        c.slope = (next.latitude - c.latitude) / dLon;
        c.intercept = c.latitude - c.slope * c.longitude;
    }
    if (std::fabs(c.slope) < 1e-6)
        c.direction = next.longitude < c.longitude ? 1 : 0;
    else
        c.direction = next.latitude < c.latitude ? 1 : 0;
    c.length = LatLonDistance(c.latitude, c.longitude, next.latitude, next.longitude);
}

void SPolygon::UpdateCorner(int i)
{
    if (!m_corners || i < 0 || i >= m_capacity)
        return;
    PolygonCorner& c = m_corners[i];
    tagLOC2 point;
    point.latitude = c.latitude;
    point.longitude = c.longitude;
    ExtendLocRect(m_bounds, point);
    if (i > 0)
        SetEdge(i - 1);
    ResetEdge(c);
}

int SPolygon::UpdateGeometry()
{
    if (m_id < 0)
        return POLY_NO_ID;
    if (!m_corners || m_count < 1) {
        m_bounds = LOCRECT{};
        m_centroid = tagLOC2{};
        return 0;
    }
    if (m_type != POLY_OPEN && m_count > 2 && !IsClosed()) {
        // A full array grows by the closing corner rather than losing its last corner to it.
        if (m_count >= m_capacity && !ResizeCorners(m_count))
            return POLY_NO_MEMORY;
        m_corners[m_count] = m_corners[0];
        ++m_count;
    }
    const PolygonCorner& first = m_corners[0];
    m_bounds.west = m_bounds.east = first.longitude;
    m_bounds.north = m_bounds.south = first.latitude;
    for (int i = 0; i < m_count; ++i)
        if (m_corners[i].latitude != 0.0 || m_corners[i].longitude != 0.0)
            UpdateCorner(i);
    std::vector<tagLOC2> points(static_cast<size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        points[i].latitude = m_corners[i].latitude;
        points[i].longitude = m_corners[i].longitude;
    }
    PolygonCentroid(m_centroid, points.data(), m_count);
    return 0;
}

bool SPolygon::Contains(double lat, double lon) const
{
    if (!m_corners || m_count < 1)
        return false;
    if (lat < m_bounds.south || lat > m_bounds.north || lon < m_bounds.west || lon > m_bounds.east)
        return false;
    int crossings = 0;
    // The last corner has no edge of its own.
    for (int i = 0; i + 1 < m_count; ++i) {
        const PolygonCorner& c = m_corners[i];
        if (std::fabs(c.slope) < 1e-6)
            continue;
        const double nextLat = m_corners[i + 1].latitude;
        // Each edge takes its upper end and leaves its lower end to the neighbour, so a point on
        // the parallel of a corner is counted once.
        const bool straddles = c.direction ? (nextLat < lat && lat <= c.latitude) : (c.latitude < lat && lat <= nextLat);
        if (straddles && lon > (lat - c.latitude) / c.slope + c.longitude)
            ++crossings;
    }
    return (crossings & 1) != 0;
}

double SPolygon::ComputeArea()
{
    if (!m_corners || m_count < 3) {
        m_area = 0.0;
        return m_area;
    }
    // One zone for the whole outline, that of the second corner, even where corners lie in the
    // next zone.
    const PolygonCorner& reference = m_corners[1];
    const int zone = static_cast<int>((reference.longitude + 180.0) / 6.0 + 1.0);
    CUtm utm;
    utm.m_centralMeridian = 6.0 * zone - 183.0;
    utm.m_southern = reference.latitude < 0.0 ? 1 : 0;
    std::vector<double> x(static_cast<size_t>(m_count));
    std::vector<double> y(static_cast<size_t>(m_count));
    for (int i = 0; i < m_count; ++i) {
        utm.LatLonToUtm(m_corners[i].latitude, m_corners[i].longitude);
        x[i] = utm.m_easting;
        y[i] = utm.m_northing;
    }
    // Twice the signed area, as a fan of triangles from the first corner.
    double sum = 0.0;
    for (int i = 0; i + 1 < m_count; ++i)
        sum += x[0] * y[i] - y[0] * x[i] + y[0] * x[i + 1] - x[0] * y[i + 1] + x[i] * y[i + 1] - y[i] * x[i + 1];
    if (sum < 0.0) {
        m_clockwise = 1;
        sum = -sum;
    }
    m_area = sum / 2.0 * 0.0001 * 0.9982;
    return m_area;
}

double SPolygon::DistanceAhead(const tagLOC2& position, double heading) const
{
    if (!m_corners)
        return -1.0;
    if (heading < 0.0)
        heading += 360.0;
    double angle = (90.0 - heading) * kPi / 180.0;
    if (angle < 0.0)
        angle += 2.0 * kPi;
    const double lat = position.latitude;
    const double lon = position.longitude;
    double slope;
    double intercept;
    if (std::fabs(angle - kPi / 2.0) < 1e-8) {
        slope = kMeridianSlope;
        intercept = kMeridianIntercept;
    } else if (std::fabs(angle - 3.0 * kPi / 2.0) < 1e-8) {
        slope = -kMeridianSlope;
        intercept = -kMeridianIntercept;
    } else {
        slope = std::tan(angle);
        intercept = lat - slope * lon;
    }

    double best = 1e10;
    for (int i = 0; i + 1 < m_count; ++i) {
        const PolygonCorner& c = m_corners[i];
        const PolygonCorner& next = m_corners[i + 1];
        if (std::fabs(slope - c.slope) <= 1e-6)
            continue;
        double t;  // longitude of the crossing
        double u;  // latitude of the crossing
        if (std::fabs(slope) > 1e6) {
            t = lon;
            u = c.slope * t + c.intercept;
        } else if (std::fabs(c.slope) > 1e6) {
            t = c.longitude;
            u = intercept + slope * t;
        } else {
            t = (intercept - c.intercept) / (c.slope - slope);
            u = intercept + slope * t;
        }
        bool ahead;
        if (heading > 1.0 && heading < 179.0)
            ahead = t >= lon;
        else if (heading > 181.0 && heading < 359.0)
            ahead = t <= lon;
        else if (heading >= 179.0 && heading <= 181.0)
            ahead = u <= lat;
        else
            ahead = u >= lat;
        if (!ahead)
            continue;
        bool onEdge;
        if (std::fabs(c.slope) < 1e-6) {
            const double low = c.direction ? next.longitude : c.longitude;
            const double high = c.direction ? c.longitude : next.longitude;
            onEdge = t >= low && t <= high;
        } else {
            const double low = c.direction ? next.latitude : c.latitude;
            const double high = c.direction ? c.latitude : next.latitude;
            onEdge = u >= low && u <= high;
        }
        if (!onEdge)
            continue;
        const double d = LatLonDistance(lat, lon, u, t);
        if (d < best)
            best = d;
    }
    return best > 1e8 ? -1.0 : best;
}

int SPolygon::ReadPol(HFile& reader)
{
    std::string line;
    if (!reader.ReadLine(line))
        return POLY_NO_DATA;
    // A damaged head's id, type and name cannot be trusted: a damaged EXC could read as a field.
    if (line.compare(0, 4, ".POL") == 0) {
        if (reader.IsLastLineDamaged())
            return POLY_DAMAGED_HEAD;
        size_t i = 0;
        while (i < line.size() && !IsBlockBlank(line[i]))
            ++i;
        while (i < line.size() && IsBlockBlank(line[i]))
            ++i;
        size_t digits = i;
        if (digits < line.size() && (line[digits] == '-' || line[digits] == '+'))
            ++digits;
        const size_t firstDigit = digits;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9')
            ++digits;
        if (digits > firstDigit) {
            m_id = ParseBlockInt(line.substr(i, digits - i));
            i = digits;
        }
        while (i < line.size() && IsBlockBlank(line[i]))
            ++i;
        size_t end = i;
        while (end < line.size() && static_cast<unsigned char>(line[end]) >= 32)
            ++end;
        SetName(line.substr(i, end - i));
        if (!reader.ReadLine(line))
            return POLY_NO_DATA;
    }
    if (reader.IsLastLineDamaged())
        return POLY_DAMAGED_HEAD;

    std::string rest = TrimBlockTextLeft(line);
    if (rest.compare(0, 3, "INC") == 0) {
        m_type = POLY_INCLUSION;
        rest.erase(0, 4);
    } else if (rest.compare(0, 3, "EXC") == 0) {
        m_type = POLY_EXCLUSION;
        rest.erase(0, 4);
    } else if (rest.compare(0, 4, "OPEN") == 0) {
        m_type = POLY_OPEN;
        rest.erase(0, 5);
    }
    if (rest.size() < 5) {
        m_bufferKind = PBK_NONE;
    } else {
        if (rest.compare(0, 3, "TFZ") == 0)
            m_bufferKind = PBK_TFZ;
        else if (rest.compare(0, 3, "OTF") == 0)
            m_bufferKind = PBK_OTF;
        rest = TrimBlockTextLeft(rest.substr(4));
        size_t blank = 0;
        while (blank < rest.size() && !IsBlockBlank(rest[blank]))
            ++blank;
        double value = 0.0;
        const char* parsed = ParseBlockDouble(rest.data(), rest.data() + blank, value);
        m_bufferValue = (parsed && std::isfinite(value)) ? value : 0.0;
        rest = TrimBlockTextLeft(rest.substr(blank));
        if (rest.compare(0, 3, "Wet") == 0) {
            m_dry = 0;
        } else if (rest.compare(0, 3, "Dry") == 0) {
            m_dry = 1;
            if (g_pDoc && g_pDoc->GetJob())
                g_pDoc->GetJob()->CountDryPolygon();
        }
    }

    // One pass over the corner lines up to the next block. Blank lines are neither counted nor
    // read; lines beyond the limit are counted and passed over, so the next reader starts at
    // the next block either way.
    std::vector<tagLOC2> corners;
    int lines = 0;
    while (reader.ReadLine(line)) {
        if (!line.empty() && line[0] == '.') {
            reader.UnreadLine();
            break;
        }
        if (IsBlankLine(line))
            continue;
        if (++lines > kMaxPolygonFileCorners)
            continue;
        tagLOC2 corner;
        if (!reader.IsLastLineDamaged() && ParseCorner(TrimBlockTextLeft(line), corner.latitude, corner.longitude) &&
            IsUsableLatLon(corner.latitude, corner.longitude))
            corners.push_back(corner);
    }
    const int result = lines > kMaxPolygonFileCorners ? POLY_TOO_MANY_CORNERS : 0;
    if (!AllocCorners(std::min(lines, kMaxPolygonFileCorners)))
        return POLY_NO_MEMORY;
    for (size_t i = 0; i < corners.size(); ++i) {
        m_corners[i].latitude = corners[i].latitude;
        m_corners[i].longitude = corners[i].longitude;
    }
    m_count = static_cast<int>(corners.size());
    UpdateGeometry();
    ComputeArea();
    return result;
}

int SPolygon::WritePol(CStdioFile& file)
{
    if (m_name.empty()) {
        // The draw thread reads the names: a polygon named here is changed under the model lock.
        ModelLockGuard model(GetModelLock());
        m_name = std::to_string(m_id);
    }
    file.WriteString("\n");
    file.WriteString(plat::Format(".POL %d %s\n", m_id, m_name));
    const int kind = g_FlowControl.GetControllerKind();
    const bool buffers = KindUsesBuffers(kind) && g_pDoc && g_pDoc->IsPolygonBufferEnabled();
    const std::string word = PolygonTypeWord(m_type);
    const char* const material = IsGateKind(kind) ? "Dry" : "Wet";
    if (buffers && m_bufferKind == PBK_TFZ)
        file.WriteString(plat::Format("   %s TFZ %6.2f %s\n", word, m_bufferValue, material));
    else if (buffers && m_bufferKind == PBK_OTF)
        file.WriteString(plat::Format("   %s OTF %6.2f %s\n", word, m_bufferValue, material));
    else
        file.WriteString(plat::Format("   %s\n", word));
    // A closed outline is stored without its closing corner; the reader adds it again.
    const int lines = (m_type != POLY_OPEN && IsClosed()) ? m_count - 1 : m_count;
    for (int i = 0; i < lines; ++i)
        file.WriteString(plat::Format("   %09.6lf %010.6lf\n", m_corners[i].latitude, m_corners[i].longitude));
    return 0;
}

namespace {

// Where the line of sight from the position along the heading, on the plane of degrees the edge
// tests use, enters the rectangle: every edge crossing ahead lies on that half-line and within
// the polygon's bounds, so a polygon whose bounds it misses has nothing ahead. dirs: the
// heading's unit step in longitude and latitude. False when it misses; else enter is the step
// count (degrees along the line) where it enters, 0 from inside.
bool SightMeetsBounds(const LOCRECT& r, const tagLOC2& position, const double (&dirs)[2], double& enter)
{
    enter = 0.0;
    if (r.west == 0.0 && r.east == 0.0 && r.north == 0.0 && r.south == 0.0)
        return true;  // no bounds worked out: look at the edges
    constexpr double kSlack = 1e-9;
    const double origin[2] = {position.longitude, position.latitude};
    const double low[2] = {r.west - kSlack, r.south - kSlack};
    const double high[2] = {r.east + kSlack, r.north + kSlack};
    double leave = 1e300;
    for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(dirs[axis]) < 1e-12) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis])
                return false;
            continue;
        }
        double t1 = (low[axis] - origin[axis]) / dirs[axis];
        double t2 = (high[axis] - origin[axis]) / dirs[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave)
            return false;
    }
    return true;
}

// The smallest LatLonDistance from the position to any point of the line of sight that lies at
// least enter degrees along it and within the rectangle's latitudes, whatever latitude the
// distance's radii were taken at: the radii are never below those of the equator, and the
// cosine of the mean latitude never below its value at the rectangle's far parallel. An edge
// crossing computed a little off the line (its slope and intercept round) is allowed for by
// starting 1e-6 degrees short.
double DistanceBound(const LOCRECT& r, const tagLOC2& position, const double (&dirs)[2], double enter)
{
    constexpr double kRoundingDegrees = 1e-6;
    const double along = enter - kRoundingDegrees;
    if (along <= 0.0)
        return 0.0;
    const EarthRadiiRow& equator = EarthRadiiTableRow(0);
    const double meanLat = std::max(std::fabs(position.latitude + r.south), std::fabs(position.latitude + r.north)) / 2.0;
    const double cosine = meanLat >= 90.0 ? 0.0 : std::cos(meanLat * kDegToRad);
    const double north = dirs[1] * equator.meridian;
    const double east = dirs[0] * cosine * equator.primeVertical;
    return along * kDegToRad * std::sqrt(north * north + east * east);
}

struct AheadCandidate {
    double bound;
    const SPolygon* polygon;
};

}  // namespace

double NearestPolygonAhead(const PolygonList& polygons, const tagLOC2& position, double heading)
{
    double nearest = -1.0;
    const double angle = (90.0 - heading) * kPi / 180.0;
    const double dirs[2] = {std::cos(angle), std::sin(angle)};
    // The edge tests decide what lies ahead by the heading's sector; for a heading in 0..360
    // (after the one turn they add to a negative one) that is the line of sight's own half, so
    // the polygons can be taken nearest bound first. Any other heading tests every polygon.
    const double turned = heading < 0.0 ? heading + 360.0 : heading;
    if (!(turned >= 0.0 && turned < 360.0)) {
        double enter = 0.0;
        for (const auto& polygon : polygons) {
            if (!SightMeetsBounds(polygon->GetBounds(), position, dirs, enter))
                continue;
            const double d = polygon->DistanceAhead(position, heading);
            if (d >= 0.0 && (nearest < 0.0 || d < nearest))
                nearest = d;
        }
        return nearest;
    }
    // Kept per thread, so a fix allocates nothing once the list has grown.
    thread_local std::vector<AheadCandidate> candidates;
    candidates.clear();
    for (const auto& polygon : polygons) {
        double enter = 0.0;
        if (SightMeetsBounds(polygon->GetBounds(), position, dirs, enter))
            candidates.push_back({DistanceBound(polygon->GetBounds(), position, dirs, enter), polygon.get()});
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const AheadCandidate& a, const AheadCandidate& b) { return a.bound < b.bound; });
    for (const AheadCandidate& candidate : candidates) {
        // Every edge of this polygon and of those after it lies at least this far.
        if (nearest >= 0.0 && candidate.bound > nearest)
            break;
        const double d = candidate.polygon->DistanceAhead(position, heading);
        if (d >= 0.0 && (nearest < 0.0 || d < nearest))
            nearest = d;
    }
    return nearest;
}

int FindPolygonIdAt(const PolygonList& polygons, const tagLOC2& position)
{
    // From the last to the first: of overlapping inclusion polygons the later one wins.
    int found = -1;
    for (auto it = polygons.rbegin(); it != polygons.rend(); ++it) {
        const auto& polygon = *it;
        if (polygon->GetId() < 0 || !polygon->IsInUse() || !polygon->Contains(position.latitude, position.longitude))
            continue;
        if (polygon->GetType() == POLY_EXCLUSION)
            return -1;
        if (polygon->GetType() == POLY_INCLUSION && found < 0)
            found = polygon->GetId();
    }
    return found;
}
