#pragma once
// The current job: the field being worked, by number and name, with its polygons and patterns.
// So far it holds what the flight log records of it and the count of dry polygons read.
#include <string>

class CJob {
public:
    CJob() = default;
    virtual ~CJob() = default;

    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetPolygonCount() const { return m_polygonCount; }
    void SetPolygonCount(int count) { m_polygonCount = count; }
    int GetPatternCount() const { return m_patternCount; }
    void SetPatternCount(int count) { m_patternCount = count; }
    // Polygons read whose block says "Dry", map polygons included; zero when a job starts loading.
    int GetDryPolygonCount() const { return m_dryPolygonCount; }
    void SetDryPolygonCount(int count) { m_dryPolygonCount = count; }
    void CountDryPolygon() { ++m_dryPolygonCount; }

private:
    int m_number = 0;
    std::string m_name;
    int m_polygonCount = 0;
    int m_patternCount = 0;
    int m_dryPolygonCount = 0;
};
