#pragma once
// The current job: the field being worked, by number and name, with its polygons and patterns,
// and the boundary the pilot records by flying round the field. So far it holds what the flight
// log records of it, the count of dry polygons read, and the boundary recorder.
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/SPolygon.h"

// The boundary recorder holds this many points at most.
constexpr int kMaxBoundaryPoints = 1000;
// Result of a point that does not fit any more.
constexpr int JOB_BOUNDARY_FULL = 14421;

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

    // Boundary recording. A point is appended and the enclosed area worked out again: 0, or
    // JOB_BOUNDARY_FULL when the recorder already holds its 1000 points.
    int AddBoundaryPoint(double latitude, double longitude);
    // The current fix as the next point, and the map's status line updated; without a fix the
    // GPS device's status (nothing is added).
    int AddBoundaryPointFromGps();
    void ClearBoundaryPoints();
    int GetBoundaryPointCount() const { return static_cast<int>(m_boundary.size()); }
    const std::vector<tagLOC2>& GetBoundaryPoints() const { return m_boundary; }
    double GetBoundaryArea() const { return m_boundaryArea; }  // hectares
    // The map's status line: the point count and the area so far, until replaced.
    void UpdateBoundaryText() const;

    // The job's polygons; the draw thread reads them under the model lock.
    void AddPolygon(std::unique_ptr<SPolygon> polygon);
    const PolygonList& GetPolygons() const { return m_polygons; }
    // All polygons gone and the job number -1.
    void Reset();
    double GetDistanceToPolygonAhead(const tagLOC2& position, double heading) const
    {
        return NearestPolygonAhead(m_polygons, position, heading);
    }
    int FindPolygonAtLoc(const tagLOC2& position) const { return FindPolygonIdAt(m_polygons, position); }

    // Unsaved changes of the job (the caption marks them).
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    PolygonList m_polygons;
    bool m_modified = false;
    int m_number = 0;
    std::string m_name;
    int m_polygonCount = 0;
    int m_patternCount = 0;
    int m_dryPolygonCount = 0;
    std::vector<tagLOC2> m_boundary;
    double m_boundaryArea = 0.0;
};
