#pragma once
// The prescription map: the rates to apply zone by zone over a field, loaded from its header
// file (".PMH": the header values one a line, then the zones as ".POL" blocks up to ".END") and
// its grid file (".PMD", in the data folder). So far it holds what the flight log records of the
// map in force (name, description, area), its zones and the header's rate units.
#include <atomic>
#include <functional>
#include <string>

#include "foundation/LocTypes.h"
#include "guidance/SPolygon.h"

class SPMap {
public:
    SPMap() = default;
    virtual ~SPMap() = default;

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
    static constexpr LOCRECT kNoBounds{1e8, -1e8, -1e8, 1e8};
};
