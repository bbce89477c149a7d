#pragma once
// The prescription map: the rates to apply zone by zone over a field, loaded from its files. So
// far it holds what the flight log records of the map in force: its name, description and area.
#include <atomic>
#include <string>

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

    // The rate applied where the map gives none (litres or kilograms per hectare). The flow
    // cycle reads it on the timer's thread.
    void SetDefaultRate(double rate) { m_defaultRate = rate; }
    double GetDefaultRate() const { return m_defaultRate.load(); }

    // What a load leaves behind.
    void SetLoaded(const std::string& name, const std::string& description, double areaHectares);
    void Reset();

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
    PolygonList m_polygons;
    bool m_loaded = false;
    std::string m_name;
    std::string m_description;
    double m_area = 0.0;
    std::atomic<double> m_defaultRate{0.0};
};
