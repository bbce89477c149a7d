#pragma once
// The prescription map: the rates to apply zone by zone over a field, loaded from its files. So
// far it holds what the flight log records of the map in force: its name, description and area.
#include <atomic>
#include <string>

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

private:
    bool m_loaded = false;
    std::string m_name;
    std::string m_description;
    double m_area = 0.0;
    std::atomic<double> m_defaultRate{0.0};
};
