#include "guidance/SPMap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <strings.h>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "foundation/HFile.h"
#include "foundation/ModelLock.h"
#include "foundation/PathHelpers.h"
#include "guidance/BlockText.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/Format.h"
#include "ui/ConfirmBox.h"

namespace {

// A map holds this many zones at most; the rest of the file is not read.
constexpr int kMaxMapPolygons = 500;
// Header lines after the chemical lines: the path text and the rate units.
constexpr int kHeaderCutShort = 4;
constexpr int kNoZones = 1;
// The progress is told every this many lines.
constexpr int kProgressLines = 101;

int ProductCodeOfUnits(int units)
{
    switch (units) {
    case 2:
        return 2;
    case 8:
        return 3;
    case 10:
        return 4;
    default:
        return 1;
    }
}

}  // namespace

SPMap::SPMap() = default;
SPMap::~SPMap() = default;

int SPMap::Lock(uint32_t ms, const char*)
{
    return m_lock.Lock(ms) ? 0 : -1;
}

void SPMap::Unlock(const char*)
{
    m_lock.Unlock();
}

bool SPMap::SetGrid(const GridHeader& header, const std::string& dataPath)
{
    m_dataFile.reset();
    m_grid = GridHeader();
    m_cellCode = 0;
    m_lastRow = m_lastColumn = -1;
    auto file = std::make_unique<CFile>();
    if (!file->Open(dataPath, CFile::modeRead | CFile::typeBinary))
        return false;
    m_grid = header;
    m_dataFile = std::move(file);
    return true;
}

int SPMap::ReadGridCell(double lat, double lon)
{
    const GridHeader& g = m_grid;
    // The header is outside input: a grid without cells, or cells of no size, has no cell to read.
    if (!m_dataFile || g.rows <= 0 || g.columns <= 0 || g.chemicals <= 0 || !(g.cellHeight > 0.0) ||
        !(g.cellWidth > 0.0))
        return -1;
    const double column = std::floor((lon - g.originLon) / g.cellWidth);
    const double row = std::floor((g.originLat - lat) / g.cellHeight);
    if (!(column >= 0.0 && column < g.columns && row >= 0.0 && row < g.rows)) {
        m_cellCode = 0;
        m_lastRow = m_lastColumn = -1;
        return 1;
    }
    const int r = static_cast<int>(row);
    const int c = static_cast<int>(column);
    if (r == m_lastRow && c == m_lastColumn)
        return 0;
    const int64_t offset = (static_cast<int64_t>(r) * g.columns + c) * g.chemicals;
    uint8_t code = 0;
    try {
        m_dataFile->Seek(offset, CFile::begin);
        if (m_dataFile->Read(&code, 1) != 1)
            return -1;
    } catch (const CFileException&) {
        return -1;
    }
    m_cellCode = code;
    m_lastRow = r;
    m_lastColumn = c;
    return 0;
}

double SPMap::RateToShade(double rate) const
{
    const double lo = m_grid.minimum;
    const double hi = m_grid.maximum;
    const double span = hi - lo;
    double shade;
    if (rate < lo)
        shade = lo > 0.0 ? rate / lo * 0.1 : 0.0;
    else if (!(span > 0.0))
        shade = 0.1;
    else if (rate <= hi)
        shade = 0.1 + 0.8 * (rate - lo) / span;
    else
        shade = 0.8 + 0.1 * (rate - hi) / span;
    if (!(shade >= 0.0))
        return 0.0;
    return shade >= 1.0 ? 0.99 : shade;
}

void SPMap::SetLoaded(const std::string& name, const std::string& description, double areaHectares)
{
    m_loaded = true;
    m_name = name;
    m_description = description;
    m_area = areaHectares;
}

void SPMap::Reset()
{
    // The default rate is a setting, not part of the map: it stays.
    ModelLockGuard lock(GetModelLock());
    m_polygons.clear();
    m_loaded = false;
    m_title.clear();
    m_productCode = 1;
    m_name.clear();
    m_description.clear();
    m_area = 0.0;
    m_bounds = kNoBounds;
    m_shutOff = 0;
}

int SPMap::ParseMap(const std::string& path, PolygonList& polygons)
{
    HFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeText, nullptr, 0, 0))
        return 5401;
    std::string line;
    // The next header line; ".END" or the end of the file cuts the header short.
    auto next = [&file, &line] { return file.ReadLine(line) && line.compare(0, 4, ".END") != 0; };

    if (!next())
        return kHeaderCutShort;
    m_title = line;
    // Origin, cell size, rows, columns, rate-table kind: the grid is not used yet.
    for (int i = 0; i < 7; ++i) {
        if (!next())
            return kHeaderCutShort;
    }
    if (!next())
        return kHeaderCutShort;
    const int chemicals = std::atoi(line.c_str());
    // Names, then rate, minimum and maximum of each chemical; then the path text and the units.
    for (int i = 0; i < 2 * std::max(chemicals, 0) + 2; ++i) {
        if (!next())
            return kHeaderCutShort;
    }
    int units = 0;
    std::sscanf(line.c_str(), "%d", &units);
    m_productCode = ProductCodeOfUnits(units < 1 ? 0 : units);

    int result = 0;
    bool ended = false;
    int lines = 0;
    while (file.ReadLine(line)) {
        if (++lines % kProgressLines == 0 && m_progress)
            m_progress(static_cast<int>(std::lround(file.GetReadFraction() * 100.0)));
        if (line.compare(0, 4, ".END") == 0) {
            ended = true;
            break;
        }
        if (line.size() < 4 || line[0] != '.' || strncasecmp(line.c_str() + 1, "POL", 3) != 0)
            continue;
        if (static_cast<int>(polygons.size()) >= kMaxMapPolygons) {
            ended = true;
            break;
        }
        std::unique_ptr<SPolygon> polygon(new (std::nothrow) SPolygon);
        if (!polygon)
            continue;
        file.UnreadLine();
        const int r = polygon->ReadPol(file);
        if (r != 0 && r != POLY_TOO_MANY_CORNERS)
            continue;
        if (r == POLY_TOO_MANY_CORNERS)
            result = r;
        // The zone's number is its place in the map, whatever the file says.
        polygon->SetId(static_cast<int>(polygons.size()) + 1);
        const int fewest = polygon->GetType() == POLY_OPEN ? 2 : 3;
        polygon->SetInUse(polygon->GetCornerCount() >= fewest);
        polygons.push_back(std::move(polygon));
    }
    if (polygons.empty())
        return kNoZones;
    return ended ? result : -1;
}

int SPMap::LoadPMap(const std::string& headerPath)
{
    if (headerPath.empty() || headerPath == "NONE")
        return -1;
    Reset();
    PolygonList polygons;
    const int result = ParseMap(headerPath, polygons);
    if (result != 0 && result != POLY_TOO_MANY_CORNERS) {
        ShowConfirmBox(plat::Format("ERROR %d opening Header file \"%s\"", result, headerPath), CONFIRM_BUTTON_YES, 0);
        return 0;
    }
    // The grid lies in the data folder under the header's name.
    std::string dataName;
    FileNameFromPath(headerPath, dataName);
    ChangeExtension(dataName, "PMD");
    const std::string dataPath = JoinPath(g_pDoc ? g_pDoc->GetDataFolder() : std::string(), dataName);
    CFile data;
    CFileException error;
    if (!data.Open(dataPath, CFile::modeRead | CFile::typeBinary, &error)) {
        ShowConfirmBox(plat::Format("ERROR opening Data file \"%s\"\n%s", dataPath, FileErrorText(error.m_cause)),
                       CONFIRM_BUTTON_YES, 0);
        return 0;
    }
    data.Close();

    double area = 0.0;
    for (const auto& p : polygons) {
        if (!p->IsInUse() || p->GetType() == POLY_OPEN)
            continue;
        area += p->GetType() == POLY_EXCLUSION ? -p->ComputeArea() : p->ComputeArea();
    }
    // The box of the zones in use: a zone left out of the map has no corners to speak of.
    LOCRECT bounds = kNoBounds;
    for (const auto& p : polygons)
        if (p->IsInUse())
            UnionLocRect(bounds, p->GetBounds());
    std::string name;
    FileTitleFromPath(name, headerPath);
    {
        ModelLockGuard lock(GetModelLock());
        m_polygons = std::move(polygons);
        m_bounds = bounds;
    }
    SetLoaded(name, "", area);
    return result;
}
