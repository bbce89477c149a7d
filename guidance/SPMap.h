#pragma once
// The prescription map: how much to apply where over a field. A header file (".PMH": the header
// values one a line, the zones as ".POL" blocks with a rate each, an optional ".PWX" gate profile
// and ".END") and a grid of rate codes (".PMD", in the data folder, one record of a byte per
// chemical for each cell, row by row from the north-west corner). The flow cycle asks it for the
// rate at the aircraft every 50 ms on the timer's thread (GetPolygonRateAtLoc); the view, the
// data fields and the flight log read its name, box and state.
//
// Threads: the map is loaded and cleared on the user-interface thread and read by the flow cycle
// under the map lock (a semaphore of one: loading and clearing wait up to 2 s for it, the rate
// look-up 10 ms). What the draw thread reads (zones, box, name) also changes only under the
// model lock, taken after the map lock. The flags and the default rate are atomics, read without
// a lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/CPolyRangesObject.h"
#include "guidance/SFlowPoly.h"
#include "guidance/SPolygon.h"
#include "platform/kernel/CFile.h"
#include "platform/kernel/CSemaphore.h"
#include "platform/kernel/WinDef.h"

class HFile;

// Results of the loader beyond the polygon reader's.
constexpr int PMAP_TOO_FEW_CORNERS = 3202;
constexpr int PMAP_NO_POLYGON_GIVEN = 3212;
constexpr int PMAP_ARRAY_FULL = 6621;

// The map's rate levels for the gate controllers: rates in the map's unit and the gate level
// of each. The gate pages write entries while the flow cycle reads them, each value whole.
struct SPMapLevelTable {
    static constexpr int kLevels = 10;
    std::array<std::atomic<float>, kLevels> rates{};
    std::array<std::atomic<int16_t>, kLevels> levels{};
};

class SPMap {
public:
    SPMap();
    SPMap(const SPMap&) = delete;
    SPMap& operator=(const SPMap&) = delete;
    virtual ~SPMap();

    static constexpr int kMaxPolygons = 500;
    // How long loading and clearing, and the look-up, wait for the map lock; tests shorten them.
    struct LockWaits {
        uint32_t loadMs = 2000;
        uint32_t lookupMs = 10;
    };
    void SetLockWaits(const LockWaits& waits)
    {
        m_loadWaitMs = waits.loadMs;
        m_lookupWaitMs = waits.lookupMs;
    }
    LockWaits GetLockWaits() const { return LockWaits{m_loadWaitMs.load(), m_lookupWaitMs.load()}; }
    // The rate of a code the table gives no rate for.
    static constexpr double kNoRateCode = 99999.9;

    // The header record of the map in use: the grid's north-west corner and its cells, the
    // chemicals (only the first is kept) and the rate units.
    struct GridHeader {
        double originLat = 0.0;  // degrees
        double originLon = 0.0;
        double cellHeight = 0.0;  // degrees of latitude
        double cellWidth = 0.0;   // degrees of longitude
        int32_t rows = 0;
        int32_t columns = 0;
        int32_t chemicals = 0;  // as read: also the bytes of one grid record
        // The first chemical's rate, minimum and maximum.
        double rate = 0.0;
        double minimum = 0.0;
        double maximum = 0.0;
        int tableKind = 0;  // 1 scaled, 2 linear, other flat
        // 0 when the only chemical has no name: no code is read then.
        int namedChemicals = 1;
        std::string name;        // the first chemical's, up to 40 characters
        std::string sourcePath;  // up to 512 characters
        int unitsCode = 0;       // 0..11, an index into the unit names
    };

    // ---- Loading ----

    // Not loaded, the map folder empty, the map object's spray trace cleared, the centre
    // zeroed; the zones and box go with it. Nothing changes while another thread holds the map
    // lock for 2 s. The default rate is a setting, not part of the map: it stays.
    void Reset();
    // Told the percentage of the header read while a load runs; null for none.
    void SetProgressCallback(std::function<void(int percent)> callback) { m_progress = std::move(callback); }
    // Loads the map of the header file. -1 when the lock is not had within 2 s (nothing
    // changes) or for an empty path or "NONE" (the paths become "NONE"); POLY_TOO_MANY_CORNERS
    // when a zone was cut (the map is loaded); else 0, whether or not the map could be read (the
    // pilot was told why not, after the lock was let go): IsLoaded tells.
    int LoadPMap(const std::string& headerPath);
    // Puts the map away (2 s for the lock; nothing happens without it) and, when the map carried
    // a gate profile, cancels it on the controller with reason 2 ("PMap"). 0.
    int ClearPMap();
    // The header path (a bare name joined to the map folder) and the display name, the file's
    // name without folder and extension.
    void SetPaths(const std::string& headerPath);
    // Reads the header file whole and opens the data file. 0 or POLY_TOO_MANY_CORNERS when the
    // map can be used; else the reason, and the pilot's message in failure.
    int OpenMapFiles(std::string& failure);
    // The grid of the header and its data file, which stays open until the next grid; false
    // (no grid, the cause in error) when the file cannot be opened.
    bool SetGrid(const GridHeader& header, const std::string& dataPath, CFileException* error = nullptr);
    // The header values, the gate record and the zones: 0, POLY_TOO_MANY_CORNERS, or -1 (a
    // value or the end mark missing), 4 (".END" inside the header), 1 (no zone).
    int ParseMap(HFile& file);
    // What is wrong with a header ParseMap refused (its result), for the pilot.
    std::string HeaderFaultText(int result) const;
    // The ".POL" lines from here to ".END"; a ".PWX" record met on the way is read. The reader
    // is put back where it was.
    int CountPolygons(HFile& file);
    // The ".PWX" record after its first line, into the flow controller's gate profile and the
    // level table; a record cut short keeps what was read and tells the main window (2).
    void ReadGateRecord(HFile& file);
    // The zone whose ".POL" line was just read: 0, POLY_TOO_MANY_CORNERS, PMAP_TOO_FEW_CORNERS
    // (kept out of use), PMAP_ARRAY_FULL (as many zones as counted: the body ends), or the
    // polygon reader's failure (skipped).
    int ReadMapPolygon(HFile& file, const std::string& line);
    // Takes a zone into the map: in use with at least 3 corners (2 for an open line), the map's
    // area and box grow by it. 0, or PMAP_TOO_FEW_CORNERS for one kept out of use.
    int AddPolygon(std::unique_ptr<SFlowPoly> polygon);
    // The 256 rates of the codes, by the header's table kind.
    void BuildRateTable();

    // What a load leaves behind, for the flight log's and the screens' tests.
    void SetLoaded(const std::string& name, const std::string& description, double areaHectares);

    // ---- The rate at a position ----

    // The rate that applies at the position, in the map's unit (see ConvertDefaultRate); the
    // zone is the given id, or the one found there when it is negative. Sets the current zone
    // and the flags, and for the gate controllers the gate level. Without the lock in 10 ms the
    // previous rate, the flags as they were.
    double GetPolygonRateAtLoc(int chemical, double latitude, double longitude, int polygonId);
    // The zone's id at the position, or -1: outside every inclusion zone, inside an exclusion
    // zone, or without a map. Reads the zones without the lock: the caller holds it, or is the
    // user-interface thread, which alone loads and clears.
    int FindPolygonAtLoc(const tagLOC2& position) const;
    // Metres to the nearest zone edge ahead; -1 when none, or without a map.
    double GetDistanceToPolygonAhead(const tagLOC2& position, double heading) const;
    // 0 the cell's codes are current, 1 outside the grid (codes 0), -1 no map or the data file
    // could not be read (told to the pilot once a map, from the user-interface thread).
    int ReadGridCell(double latitude, double longitude);
    // The first chemical's rate in the cell at the position; -0.0001 when ReadGridCell gave no
    // codes.
    double ReadCellRate(const tagLOC2& position);
    // The default rate (litres or kilograms per hectare) in the map's unit: US gallons per acre
    // for unit class 1, pounds per acre for class 2, unchanged otherwise.
    double ConvertDefaultRate(double rate) const;
    // Hectares: inclusion zones in use less exclusion zones in use.
    double ComputeArea() const;
    // The index of the zone with that id, else of the first with a negative id, else -1.
    int IndexOfPolygonId(int id) const;
    // The next zone from the cursor, which moves past it; null at the end.
    SFlowPoly* NextPolygon(int& cursor) const;

    // ---- The map lock ----

    // 0 when had within ms, else -1 (traced with the label).
    int Lock(uint32_t ms, const char* label);
    void Unlock(const char* label);

    // ---- Accessors ----

    bool IsLoaded() const { return m_loaded.load(); }
    // "NONE" while no map is loaded.
    std::string GetName() const;
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetDescription() const { return m_description; }
    const std::string& GetHeaderPath() const { return m_headerPath; }
    const std::string& GetDataPath() const { return m_dataPath; }
    const GridHeader& GetGridHeader() const { return m_header; }
    // The unit the header names, "NONE" to "seeds/Acre".
    std::string GetUnitsName() const;
    double GetArea() const { return m_area; }  // hectares
    // The box of the map's zones in use (degrees). Before a load, and without a zone in use,
    // the edges lie far outside the earth (west and south +1e8, north and east -1e8).
    double GetMinLat() const { return m_bounds.south; }
    double GetMaxLat() const { return m_bounds.north; }
    double GetMinLon() const { return m_bounds.west; }
    double GetMaxLon() const { return m_bounds.east; }
    const LOCRECT& GetBounds() const { return m_bounds; }
    double GetCentreLat() const { return m_centreLatitude; }
    double GetCentreLon() const { return m_centreLongitude; }
    // The kind of product the rates are in, by the header's rate units: 1 gallons per acre,
    // 2 pounds per acre, 3 litres per hectare (liquid), 4 kilograms per hectare (dry); units
    // without a product of their own read as 1.
    int GetProductCode() const { return m_productCode; }
    int GetPolygonCount() const { return static_cast<int>(m_polygons.size()); }
    const PolygonList& GetPolygons() const { return m_polygons; }
    // The rate of a code, 0..255.
    double GetCodeRate(int code) const { return code >= 0 && code < 256 ? m_rateTable[code] : 0.0; }
    // The first chemical's code of the cell last read, 0 to 255; 0 outside the grid.
    int GetCellCode() const { return m_cellCode; }
    int GetPresetCount() const { return m_presetCount; }
    // Records read from the data file since the map was made: the look-up reads one only when
    // the aircraft moves into another cell.
    uint64_t GetGridReads() const { return m_gridReads.load(); }
    SPMapLevelTable* GetLevelTable() { return &m_levels; }

    // The rate used where the map gives none (litres or kilograms per hectare). The pages and
    // the flow cycle set it, the look-up reads it on the timer's thread.
    void SetDefaultRate(double rate) { m_defaultRate = rate; }
    double GetDefaultRate() const { return m_defaultRate.load(); }

    // What the last look-up found.
    int GetCurrentPolygonId() const { return m_currentPolygon.load(); }
    int IsDefaultUsed() const { return m_defaultUsed.load(); }
    // Nonzero while the map's rate look-up asks for the spray to be shut off.
    int IsShutOff() const { return m_shutOff.load(); }
    int IsSecondaryShutOff() const { return m_secondaryShutOff.load(); }

    // ---- Facilities nothing calls ----

    // A rate as a shade, 0 to 0.99, against the chemical's minimum and maximum.
    double RateToShade(double rate) const;
    // Names each zone by the median rate at the interior points of a 5 x 5 division of its box
    // that lie in it: "%.1lf", or "??" outside 0..100000 or without such a point.
    void UpdatePolygonRateNames();
    // The smallest and largest non-zero code of the first chemical over the whole grid, with
    // progress. 0, or -1 without a map or the lock (both codes then 0).
    int ScanCodeRange(int& smallest, int& largest);
    // By a unit name: GAL or LITER 1; POUND, OUNCE, TON, KILO or GRAM 2; SEED 4; NONE 0; else 5.
    static int GetRateUnitClass(const std::string& unitName);
    // The zone of that id, or null.
    SFlowPoly* FindPolygonById(int id) const;
    // 0, or PMAP_NO_POLYGON_GIVEN when no zone has that id.
    int RenamePolygon(int id, const std::string& name);
    // Whether the map's box, put on the screen by the map object, overlaps the rectangle.
    bool OverlapsScreenRect(const RECT& rect) const;

private:
    void ClearZones();
    void SetPathsNone();
    void CloseDataFile();
    void ReportReadError();
    void SetGateLevel(int16_t level);
    void MakePresets();
    void SetDualDefaultRate();
    // Where a position lies in the grid; false outside it.
    bool CellAt(double latitude, double longitude, int& row, int& column) const;

    std::atomic<bool> m_loaded{false};
    std::string m_title;
    std::string m_mapFolder;
    std::string m_headerPath = "NONE";
    std::string m_name = "NONE";
    std::string m_dataPath = "NONE";
    std::string m_description;
    GridHeader m_header;
    int m_productCode = 1;
    std::array<double, 256> m_rateTable{};

    // The grid cell last read and its first chemical's code; written under the look-up.
    int m_cellCode = 0;
    int m_lastRow = -1;
    int m_lastColumn = -1;
    CFile m_dataFile;
    std::atomic<bool> m_readErrorShown{false};
    // Where the last header read stopped: its line, whether the header was whole, whether the
    // file held no line at all.
    int m_faultLine = 0;
    bool m_headerRead = false;
    bool m_emptyHeader = false;
    std::atomic<uint64_t> m_gridReads{0};

    PolygonList m_polygons;  // of SFlowPoly
    int m_polygonLimit = 0;  // as many as counted, at most kMaxPolygons
    bool m_hasPolygons = false;
    std::vector<std::unique_ptr<CPolyRangesObject>> m_rateEntries;
    SPMapLevelTable m_levels;
    int m_presetCount = 0;

    LOCRECT m_bounds = kNoBounds;
    double m_centreLatitude = 0.0;
    double m_centreLongitude = 0.0;
    double m_area = 0.0;

    std::atomic<double> m_defaultRate{0.0};
    std::atomic<int> m_currentPolygon{-1};
    std::atomic<int> m_defaultUsed{0};
    std::atomic<int> m_shutOff{0};
    std::atomic<int> m_secondaryShutOff{0};
    std::atomic<double> m_lastRate{0.0};

    CSemaphore m_lock{1, 1};
    std::atomic<uint32_t> m_loadWaitMs{LockWaits{}.loadMs};
    std::atomic<uint32_t> m_lookupWaitMs{LockWaits{}.lookupMs};
    std::function<void(int)> m_progress;

    static constexpr LOCRECT kNoBounds{1e8, -1e8, -1e8, 1e8};
};
