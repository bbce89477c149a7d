#pragma once
// The prescription map: the rates to apply zone by zone over a field, loaded from its header
// file (".PMH": the header values one a line, then the zones as ".POL" blocks up to ".END") and
// its grid file (".PMD", in the data folder). So far it holds what the flight log records of the
// map in force (name, description, area), its zones and the header's rate units.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/LocTypes.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/CSemaphore.h"

class CFile;

class SPMap {
public:
    SPMap();
    virtual ~SPMap();

    bool IsLoaded() const { return m_loaded; }
    // "NONE" while no map is loaded.
    std::string GetName() const { return m_loaded ? m_name : "NONE"; }
    const std::string& GetDescription() const { return m_description; }
    double GetArea() const { return m_area; }  // hectares
    // The box of the map's zones, kept as the map loads (degrees). Before a load, and without a
    // zone in use, the edges lie far outside the earth (west and south +1e8, north and east
    // -1e8), so the box is not a valid one. Set and read under the model lock.
    double GetMinLat() const { return m_bounds.south; }
    double GetMaxLat() const { return m_bounds.north; }
    double GetMinLon() const { return m_bounds.west; }
    double GetMaxLon() const { return m_bounds.east; }
    const LOCRECT& GetBounds() const { return m_bounds; }

    // The rate applied where the map gives none (litres or kilograms per hectare). The flow
    // cycle reads it on the timer's thread.
    void SetDefaultRate(double rate) { m_defaultRate = rate; }
    double GetDefaultRate() const { return m_defaultRate.load(); }

    // What a load leaves behind.
    void SetLoaded(const std::string& name, const std::string& description, double areaHectares);
    void Reset();

    // Told the percentage of the header read while a load runs; null for none.
    void SetProgressCallback(std::function<void(int percent)> callback) { m_progress = std::move(callback); }
    // Loads the map of the header file. -1 for an empty path or "NONE"; POLY_TOO_MANY_CORNERS when
    // a zone was cut (the map is loaded); else 0, whether or not the map could be read (the pilot
    // was told why not): IsLoaded tells.
    int LoadPMap(const std::string& headerPath);
    const std::string& GetTitle() const { return m_title; }
    // The kind of product the rates are in, by the header's rate units: 2 pounds, 3 tons,
    // 4 grams, 1 anything else.
    int GetProductCode() const { return m_productCode; }
    int GetPolygonCount() const { return static_cast<int>(m_polygons.size()); }
    const PolygonList& GetPolygons() const { return m_polygons; }

    // The map's zones; none ahead or none found while no map is loaded.
    void AddPolygon(std::unique_ptr<SPolygon> polygon) { m_polygons.push_back(std::move(polygon)); }
    double GetDistanceToPolygonAhead(const tagLOC2& position, double heading) const
    {
        return m_loaded ? NearestPolygonAhead(m_polygons, position, heading) : -1.0;
    }
    int FindPolygonAtLoc(const tagLOC2& position) const
    {
        return m_loaded ? FindPolygonIdAt(m_polygons, position) : -1;
    }
    // Nonzero while the map's rate lookup asks for the spray to be shut off.
    int IsShutOff() const { return m_shutOff; }
    int m_shutOff = 0;

    // The map lock: whoever reads the grid or changes the map holds it. Lock waits up to ms:
    // 0 when taken, -1 on time-out; the label names the holder for the trace.
    int Lock(uint32_t ms, const char* label);
    void Unlock(const char* label);

    // The grid of rate codes: its north-west corner, the size of a cell (degrees), rows and
    // columns, the bytes of one cell record (one per chemical, only the first read) and the
    // first chemical's rate, minimum and maximum.
    struct GridHeader {
        double originLat = 0.0;
        double originLon = 0.0;
        double cellHeight = 0.0;
        double cellWidth = 0.0;
        int32_t rows = 0;
        int32_t columns = 0;
        int32_t chemicals = 0;
        double rate = 0.0;
        double minimum = 0.0;
        double maximum = 0.0;
    };
    // The grid the load read, and its data file; the data file stays open until the next grid.
    // False (no grid) when the file cannot be opened.
    bool SetGrid(const GridHeader& header, const std::string& dataPath);
    const GridHeader& GetGridHeader() const { return m_grid; }
    // The codes of the cell under a point become the current ones: 0 read (or the same cell as
    // last time), 1 outside the grid (codes 0), -1 no grid or the file could not be read. Under
    // the map lock.
    int ReadGridCell(double lat, double lon);
    // The first chemical's code of the current cell, 0 to 255.
    int GetCellCode() const { return m_cellCode; }
    // A rate as a shade fraction between the first chemical's minimum and maximum: 0 to 0.99.
    double RateToShade(double rate) const;

private:
    // Reads the header file: 0, POLY_TOO_MANY_CORNERS, 1 without a zone, 4 for a header cut
    // short, -1 without ".END"; the zones go to polygons.
    int ParseMap(const std::string& path, PolygonList& polygons);

    std::function<void(int)> m_progress;
    std::string m_title;
    int m_productCode = 1;
    PolygonList m_polygons;
    bool m_loaded = false;
    std::string m_name;
    std::string m_description;
    double m_area = 0.0;
    LOCRECT m_bounds = kNoBounds;
    std::atomic<double> m_defaultRate{0.0};
    CSemaphore m_lock{1, 1};
    GridHeader m_grid;
    std::unique_ptr<CFile> m_dataFile;
    int m_cellCode = 0;
    int m_lastRow = -1;
    int m_lastColumn = -1;
    static constexpr LOCRECT kNoBounds{1e8, -1e8, -1e8, 1e8};
};
