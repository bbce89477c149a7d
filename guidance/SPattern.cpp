#include "guidance/SPattern.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "foundation/HVLTokenizer.h"
#include "guidance/BlockText.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Format.h"

namespace {

// The sine and cosine of the last heading seen, per thread: the UI, draw and I/O threads each
// ask for cross-track distances with headings of their own.
struct HeadingCache {
    // The starting values are the sine and cosine of heading 0, so a first call with heading 0 can
    // use them without computing anything.
    double heading = 0.0;
    double sine = 0.0;
    double cosine = 1.0;
};
// Each thread has its own copy, so one thread's heading never overwrites the values another thread
// is using.
thread_local HeadingCache t_headingCache;

// Values outside the int16_t range are pinned to its ends: 40000 becomes 32767 and -40000 becomes
// -32768.
int16_t ClampToInt16(int value)
{
    return static_cast<int16_t>(std::clamp(value, static_cast<int>(INT16_MIN), static_cast<int>(INT16_MAX)));
}

// A latitude's cosine kept away from zero, so a step in longitude stays finite at a pole.
double SafeCosine(double latRad)
{
    const double c = std::cos(latRad);
    // Only values within 1e-12 of zero are replaced, so a latitude of exactly ±90 degrees divides
    // by 1e-12 instead of by zero.
    return std::fabs(c) < 1e-12 ? 1e-12 : c;
}

// A finite number at the start of a value, as atof would take it.
bool ParseValue(const std::string& value, double& number)
{
    // Text that does not start with a number reads as 0, not as a failure; false comes only for
    // infinity or NaN, and then number is left as it was.
    double v = 0.0;
    if (!ParseBlockDouble(value.data(), value.data() + value.size(), v))
        v = 0.0;
    if (!std::isfinite(v))
        return false;
    number = v;
    return true;
}

constexpr double kMetresPerFoot = 0.3048;
constexpr double kHectaresPerAcre = 0.40468564224;

}  // namespace

IMPLEMENT_DYNAMIC(SPattern, CObject)

SPattern::SPattern(int type, bool hasPointC, int capacity)
    : m_type(type), m_hasPointC(hasPointC ? 1 : 0)
{
    // A zero or negative capacity leaves no lines, so GetABLine gives null for every index and
    // SetABPoint returns 3606.
    m_lines.resize(capacity > 0 ? capacity : 0);
    SPattern::Init();
}

SPattern::~SPattern() = default;

// Clears the swath counters, lines in use and width, but leaves the id, name, side, offset and
// bias as they are.
void SPattern::Init()
{
    m_sMax = 0;
    m_sNumber = 0;
    m_sIndex = 0;
    m_linesUsed = 0;
    m_swathWidth = kDefaultSwathWidth;
    m_fromFile = 0;
    // Runs after the width is reset, so every cleared line takes the default swath width.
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
    // The line is emptied first, then given the pattern's current width rather than a zero one.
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
    // A count below 0 or above the capacity is ignored and the old count stays.
    if (count >= 0 && count <= GetABLineCapacity())
        m_linesUsed = count;
}

void SPattern::AdvanceABLine()
{
    // Stops one short of the capacity: with 4 lines the count rises to 3 at most.
    if (m_linesUsed < GetABLineCapacity() - 1)
        ++m_linesUsed;
}

void SPattern::SetSwathWidth(double width)
{
    m_swathWidth = width;
    // Only lines in use get the new width; the others keep theirs until ClearABLines.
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
    // The pass is clamped first, and whatever depends on the current pass is told only after the
    // new value is stored.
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
        // Setting A starts the line again: B and C are marked unset, while their old positions
        // stay in place.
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
            // The heading is computed only when A is already set; a B given before A gets its
            // heading later, from RecomputeLines.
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
    // Runs for every point, so the box always matches the points set so far.
    UpdateExtent(0);
    return result;
}

int SPattern::SetStoredABPoint(int point, const tagLOC3& position)
{
    // The flag is saved and put back rather than cleared, so a call made during ReadPat leaves it
    // still set for the rest of the block.
    const bool wasReading = m_readingBlock;
    m_readingBlock = true;
    const int result = SetABPoint(point, position);
    m_readingBlock = wasReading;
    return result;
}

bool SPattern::IsLastPass(int pass)
{
    // A pattern without C has no last pass; the INT_MAX check keeps pass + 1 from overflowing.
    if (!m_hasPointC || pass == INT_MAX)
        return false;
    return IsValidPass(pass) && !IsValidPass(pass + 1);
}

// The guard keeps the lines from being copied onto themselves; the altitude, the sprayed area and
// the block-reading state are not copied.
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

// Without a C point the range runs 999 swaths to the pattern's side, and SMAX is set to match.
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

// Non-negative passes are searched before negative ones, so the first match wins; 1000 means no
// pass in -999..999 leads to that swath.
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
    // C is moved by A's shift, so it keeps its place relative to A; nothing else recomputes the
    // swath count.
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
    // Gives every line in use the pattern's width and a heading taken from its own A and B.
    for (int i = 0; i < m_linesUsed && i < GetABLineCapacity(); ++i) {
        m_lines[i].swathWidth = m_swathWidth;
        m_lines[i].heading = LocBearing(m_lines[i].A, m_lines[i].B);
    }
}

void SPattern::SwathStep(const ABLINE& line, double latRad, double& dLat, double& dLon)
{
    // The shift is at right angles to the heading: at heading 90 the sine is 1 and the cosine 0,
    // so dLat is -width·k and swath 1 lies south of an eastbound line. At heading 0 it lies east.
    const double width = LaidOutSwathWidth(line);
    const double h = line.heading * kDegToRad;
    dLat = -width * kPatternDegreesPerMetre * std::sin(h);
    // The longitude step is widened by 1/cos(latitude) so that it covers the same ground distance
    // as the latitude step; callers pass A's latitude.
    dLon = width * kPatternDegreesPerMetre * std::cos(h) / SafeCosine(latRad);
}

int SPattern::GetSwathEnds(int index, int swath, tagLOC3& start, tagLOC3& end) const
{
    const ABLINE* line = GetABLine(index);
    if (!line)
        return -1;
    double dLat = 0.0;
    double dLon = 0.0;
    // One step, computed at A's latitude, moves both ends, so every swath stays parallel to A–B.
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
        // A missing end is zeroed; when both A and B are missing, the 3607 overwrites the 3606.
        result = 3607;
    }
    return result;
}

double SPattern::GetCrossTrack(int index, int swath, const tagLOC3& position) const
{
    const ABLINE* line = GetABLine(index);
    // A missing line or an unusable position gives 0, which reads as lying on the swath.
    if (!line || !IsUsableLoc(position))
        return 0.0;
    HeadingCache& cache = t_headingCache;
    // The sine and cosine are recomputed only when the heading differs exactly from the one cached
    // by the last call on this thread.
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
    // e is one swath width as an angle of latitude in radians, and uses the line's own width
    // rather than the pattern's.
    const double e = line->swathWidth * kPatternDegreesPerMetre * kDegToRad;
    const double dLat = -e * cache.sine;
    const double dLon = e * cache.cosine / cosA;
    // phiA and lambdaA are this swath's copy of A, shifted swath steps from the line's A.
    const double phiA = line->A.latitude * kDegToRad + swath * dLat;
    const double lambdaA = line->A.longitude * kDegToRad + swath * dLon;
    const double dN = phi - phiA;
    // The east offset is scaled by the cosine at A, keeping it in the same frame as the swath
    // step.
    const double dE = cosA * (lambda - lambdaA);
    double radius = 0.0;
    EarthRadiiAt(phi, position.altitude, &radius, nullptr);
    // The offset is projected onto the line's perpendicular and scaled by the first radius
    // EarthRadiiAt gives: at heading 0 only dE counts, so a point east of the swath is positive.
    // This is the same side that positive swath numbers lie on.
    return (cache.cosine * dE - cache.sine * dN) * radius;
}

double SPattern::GetCrossTrack(int index, int swath, const tagLOC2& position) const
{
    // Only latitude and longitude are copied; the altitude is whatever a default tagLOC3 holds.
    tagLOC3 where;
    where.latitude = position.latitude;
    where.longitude = position.longitude;
    return GetCrossTrack(index, swath, where);
}

int SPattern::GetNearestSwath(int index, const tagLOC3& position) const
{
    const double x = GetCrossTrack(index, 0, position);
    // Rounds half up: with a width of 18, x = 27 gives floor(1.5 + 0.5) = 2, and x = -27 gives
    // floor(-1.5 + 0.5) = -1.
    const double n = std::floor(x / m_swathWidth + 0.5);
    // NaN comes from x = 0 with a width of 0; a nonzero x over a width of 0 gives ±infinity, which
    // the clamp turns into ±999.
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
    // The negated test also catches a NaN width; the pattern's width is used only when it exceeds
    // 1, else the fixed 18.288.
    if (!(w >= kMinLineSwathWidth)) {
        w = m_swathWidth > 1.0 ? m_swathWidth : 18.288;
        line->swathWidth = w;
    }
    // Beyond 999 swaths nothing else in guidance counts passes; keep the last swath in reach.
    double m = std::floor(std::fabs(x) / w + 0.5);
    // m >= 0 fails only for NaN, which then counts as 0 swaths.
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
    // No A means an empty box; A alone gives a box of one point.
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
    // With B set, the box covers both ends of the swaths 20 either side of the manual swath
    // number, plus C when it is set.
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

int SPattern::WritePat(CStdioFile& file, bool withHeader)
{
    if (withHeader) {
        // The header line needs a name, so an unnamed pattern is first named by its id.
        if (m_name.empty())
            m_name = std::to_string(m_id);
        file.WriteString("\n");
        file.WriteString(plat::Format(".PAT %d %s\n", m_id, m_name));
    }
    file.WriteString(plat::Format("   %s\n", PatternLongName(m_type)));
    file.WriteString(plat::Format("   %s\n", PatternDirectionName(m_direction)));
    // Lengths are always written in metres with an M, so ParseKeyword reads them back without
    // conversion.
    file.WriteString(plat::Format("   SWIDTH %.4lf M\n", m_swathWidth));
    file.WriteString(plat::Format("   OFFSET %.4lf M\n", m_offset));
    file.WriteString(plat::Format("   SNUMBER %d\n", m_sNumber));
    file.WriteString(plat::Format("   SINDEX %d\n", m_sIndex));
    file.WriteString(plat::Format("   SMAX %d\n", m_sMax));
    file.WriteString(plat::Format("   SNBIAS %d\n", m_snBias));
    file.WriteString(plat::Format("   ALTITUDE %.4lf M\n", m_altitude));
    file.WriteString(plat::Format("   AREA_SPRAYED %.4lf Ha\n", m_areaSprayed));
    file.WriteString(plat::Format("   ABLINES %d\n", m_linesUsed));
    const char* const point = "   %c  %.7lf  %.7lf  %.3f\n";
    // Line i's A and B are written under the letters 'A' + 2i and 'A' + 2i + 1; C is written only
    // when just one line is in use.
    for (int i = 0; i < m_linesUsed && i < GetABLineCapacity(); ++i) {
        const ABLINE& line = m_lines[i];
        // Point altitudes are not kept: the block always says 0.
        if (line.isASet)
            file.WriteString(plat::Format(point, static_cast<char>('A' + 2 * i), line.A.latitude, line.A.longitude, 0.0));
        if (line.isBSet)
            file.WriteString(plat::Format(point, static_cast<char>('A' + 2 * i + 1), line.B.latitude, line.B.longitude, 0.0));
        if (line.isCSet && m_linesUsed == 1)
            file.WriteString(plat::Format(point, static_cast<char>('A' + 2 * i + 2), line.C.latitude, line.C.longitude, 0.0));
    }
    return 0;
}

int SPattern::ReadPat(HFile& file)
{
    // A block without SNUMBER or SINDEX leaves those counters 0, not what they were before the
    // read.
    m_sNumberRead = 0;
    m_sIndexRead = 0;
    // The flag is set for the whole read and cleared on every way out, whatever its value was
    // before.
    struct ReadingScope {
        bool& flag;
        explicit ReadingScope(bool& f) : flag(f) { flag = true; }
        ~ReadingScope() { flag = false; }
    } reading(m_readingBlock);

    m_blockLinesRead = 0;
    m_blockDamaged = false;
    // A line the block takes as its own; the one that ends it is not.
    const auto take = [&] { m_blockDamaged = m_blockDamaged || file.IsLastLineDamaged(); };

    std::string line;
    file.ReadLine(line);
    line = TrimBlockTextLeft(line);
    // The ".PAT" line is optional: without it the line is put back and read as the type line.
    if (line.compare(0, 4, ".PAT") == 0) {
        take();
        const size_t blank = line.find(' ', 4);
        if (blank != std::string::npos) {
            const std::string rest = line.substr(blank + 1);
            m_id = ParseBlockInt(rest);
            // The name is the word after the number, when it is at most 79 characters long.
            size_t i = 0;
            while (i < rest.size() && IsBlockBlank(rest[i]))
                ++i;
            if (i < rest.size() && (rest[i] == '-' || rest[i] == '+'))
                ++i;
            while (i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])))
                ++i;
            while (i < rest.size() && IsBlockBlank(rest[i]))
                ++i;
            size_t j = i;
            while (j < rest.size() && !IsBlockBlank(rest[j]))
                ++j;
            // Skips the blanks, sign and digits of the id, then takes the next word; a word of 80
            // or more characters gives no name, and the id is used instead.
            m_name = (j - i) <= 79 ? rest.substr(i, j - i) : std::string();
        }
        if (m_name.empty())
            m_name = std::to_string(m_id);
    } else {
        file.UnreadLine();
    }

    // This line is consumed and taken whatever it holds.
    file.ReadLine(line);  // the type line: the kind already knows its type
    take();

    file.ReadLine(line);
    line = TrimBlockTextLeft(line);
    // Only the first four characters are compared, in upper case, so "RIGHT" and "right" both read
    // as the right side.
    std::string side = line.substr(0, 4);
    for (char& c : side)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // INIT is written for a pattern without a side: taken, not a keyword.
    if (side == "LEFT" || side == "RIGH" || side == "INIT") {
        m_direction = side == "LEFT" ? PD_LEFT : side == "RIGH" ? PD_RIGHT : PD_INIT;
        take();
        TakeBlockLine(kBlockDirection);
    } else {
        // A line that names no side is put back, to be read as a keyword.
        file.UnreadLine();
    }

    while (file.ReadLine(line)) {
        line = TrimBlockTextLeft(line);
        if (line.empty()) {
            take();
            continue;
        }
        // A line starting with '.' begins the next block: it is put back and ends this one.
        if (line[0] == '.') {
            file.UnreadLine();
            break;
        }
        // An unknown keyword also ends the block, but its line is neither put back nor taken.
        if (ParseKeyword(line) != 0)
            break;
        take();
    }

    RecomputeLines();
    m_sNumber = m_sNumberRead;
    m_sIndex = m_sIndexRead;
    OnCurrentPassChanged();
    return 0;
}

uint32_t SPattern::WrittenBlockLines() const
{
    // Every keyword line WritePat writes, plus the side line; the type line and the point lines
    // have no flag.
    return kBlockDirection | kBlockWidth | kBlockOffset | kBlockSwath | kBlockPass | kBlockMax | kBlockBias |
           kBlockAltitude | kBlockArea | kBlockLines;
}

bool SPattern::IsReadWhole() const
{
    // A block is whole only when no taken line was damaged, every written keyword was taken, and
    // every line in use has both A and B.
    if (m_blockDamaged || (m_blockLinesRead & WrittenBlockLines()) != WrittenBlockLines())
        return false;
    for (int i = 0; i < m_linesUsed && i < GetABLineCapacity(); ++i)
        if (!m_lines[static_cast<size_t>(i)].isASet || !m_lines[static_cast<size_t>(i)].isBSet)
            return false;
    return true;
}

int SPattern::ParseKeyword(const std::string& line)
{
    // The key is the text before the first blank; a line without one has an empty key.
    HVLTokenizer tokens(line);
    const std::string key = tokens.NextToken();
    // The value is what follows the key and one character after it, with leading blanks trimmed.
    const std::string value = key.empty() ? std::string() : TrimBlockTextLeft(line.substr(key.size() + 1));
    const bool given = !value.empty();
    double number = 0.0;

    if (key == "SWIDTH") {
        if (given && ParseValue(value, number)) {
            // The width is in metres when the value holds an 'M', else in feet: "SWIDTH 50 FT"
            // gives 50 × 0.3048 = 15.24 m.
            SetSwathWidth(value.find('M') != std::string::npos ? number : number * kMetresPerFoot);
            TakeBlockLine(kBlockWidth);
        }
    } else if (key == "SNUMBER") {
        if (given) {
            m_sNumber = m_sNumberRead = ClampToInt16(ParseBlockInt(value));
            TakeBlockLine(kBlockSwath);
        }
    } else if (key == "SINDEX") {
        if (given) {
            m_sIndex = m_sIndexRead = ClampToInt16(ParseBlockInt(value));
            TakeBlockLine(kBlockPass);
        }
    } else if (key == "SMAX") {
        if (given) {
            m_sMax = ClampToInt16(ParseBlockInt(value));
            TakeBlockLine(kBlockMax);
        }
    } else if (key == "SNBIAS") {
        // SNBIAS is stored even without a value, but it counts as taken only with one.
        m_snBias = ClampToInt16(ParseBlockInt(value));
        if (given)
            TakeBlockLine(kBlockBias);
    } else if (key.compare(0, 3, "ARE") == 0) {
        if (given && ParseValue(value, number)) {
            m_areaSprayed = value.find('H') != std::string::npos ? number : number * kHectaresPerAcre;
            TakeBlockLine(kBlockArea);
        }
    } else if (key.compare(0, 3, "FIE") == 0) {
    } else if (key == "OFFSET") {
        if (given && ParseValue(value, number)) {
            m_offset = value.find_first_of("Mm") != std::string::npos ? number : number * kMetresPerFoot;
            TakeBlockLine(kBlockOffset);
        }
    } else if (key == "ABLINES") {
        if (given) {
            const int n = ParseBlockInt(value);
            // A line count outside 0..capacity is read as the full capacity.
            m_linesUsed = (n >= 0 && n <= GetABLineCapacity()) ? n : GetABLineCapacity();
            TakeBlockLine(kBlockLines);
        }
    } else if (key == "ALTITUDE") {
        if (given && ParseValue(value, number)) {
            m_altitude = value.find('M') != std::string::npos ? number : number * kMetresPerFoot;
            TakeBlockLine(kBlockAltitude);
        }
    } else if (key.size() == 1 && static_cast<unsigned char>(key[0]) >= 'A') {
        double lat = 0.0;
        double lon = 0.0;
        double altitude = 0.0;
        const char* p = value.data();
        const char* end = p + value.size();
        int count = 0;
        if ((p = ParseBlockDouble(p, end, lat)) != nullptr) {
            ++count;
            if ((p = ParseBlockDouble(p, end, lon)) != nullptr) {
                ++count;
                if (ParseBlockDouble(p, end, altitude))
                    ++count;
            }
        }
        // A point needs a latitude and a longitude within range; a missing or huge altitude
        // becomes 0.
        if (count >= 2 && lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0) {
            tagLOC3 position;
            position.latitude = lat;
            position.longitude = lon;
            position.altitude = std::fabs(altitude) < 1e30 ? static_cast<float>(altitude) : 0.0f;
            SetABPoint(static_cast<unsigned char>(key[0]) - 'A', position);
        }
    } else {
        // Only an unknown key fails; values that cannot be read are skipped and still return 0.
        return 3601;
    }
    return 0;
}
