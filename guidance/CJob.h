#pragma once
// The document's current job: a job (SJob) with the recorder that turns fixes into a new
// boundary polygon as the pilot flies round a field.
//
// The recorder's points change only under the model lock: the flow cycle's zone query and the
// data fields read them from their own threads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/SJob.h"

// The boundary recorder holds this many points at most.
constexpr int kMaxBoundaryPoints = 1000;
// Result of a point that does not fit any more.
constexpr int JOB_BOUNDARY_FULL = 14421;
// The zone id of the boundary being recorded, for a position inside it.
constexpr int kRecordedBoundaryZone = 2147483637;

class CJob : public SJob {
public:
    CJob() = default;

    // Empties the job (number -1); a job's gate profile loaded on the controller is cancelled.
    void Reset();
    int SaveJob(const char* folder, const char* name) { return SJob::SaveJob(folder, name); }
    using SJob::AddPattern;
    // Adds a copy of the pattern: 0, or -1 for none or when the copy could not be made.
    int AddPattern(const SPattern* pattern);

    // The job's zone under the position; inside no zone of the job but inside a boundary of
    // more than 2 points being recorded kRecordedBoundaryZone; else -1.
    int FindPolygonAtLoc(double latitude, double longitude) const;
    // Metres to the nearest polygon edge ahead; -1 when none lies ahead within 1e8 m.
    double GetDistanceToPolygonAhead(const tagLOC2& position, double heading) const;

    // ---- Boundary recording ----
    // A point is appended and the enclosed area worked out again: 0, or JOB_BOUNDARY_FULL when
    // the recorder already holds its 1000 points.
    int AddBoundaryPoint(double latitude, double longitude);
    // The current fix as the next point, and the map's status line updated; without a fix the
    // GPS device's status (nothing is added).
    int AddBoundaryPointFromGps();
    // Drops the last point (when there is one) and updates the area and the status line. 0.
    int RemoveLastBoundaryPoint();
    // 0 when the recorder holds at least 3 points (a boundary that can be closed), else -1.
    int HasBoundary() const;
    void ClearBoundaryPoints();
    int GetBoundaryPointCount() const { return static_cast<int>(m_boundary.size()); }
    const std::vector<tagLOC2>& GetBoundaryPoints() const { return m_boundary; }
    double GetBoundaryArea() const { return m_boundaryArea; }  // hectares
    // The map's status line: the point count and the area so far, until replaced.
    void UpdateBoundaryText() const;
    // The recorded boundary becomes the job's polygon of that id and type, with the recorder's
    // buffer value, kind and flag; the recorder is emptied. 0, or -1 for a negative id, no
    // points or no polygon made.
    int CloseBoundary(int id, int type);
    // What the polygon closed from the recorded boundary gets: its buffer value, its buffer kind
    // (PolygonBufferKind) and its dry flag (the gate level page sets 1 for dry material).
    void SetBoundaryBufferWidth(double value) { m_boundaryBufferValue = value; }
    void SetBoundaryBufferKind(int kind) { m_boundaryBufferKind = kind; }
    void SetBoundaryBufferFlag(bool flag) { m_boundaryBufferFlag = flag ? 1 : 0; }
    double GetBoundaryBufferWidth() const { return m_boundaryBufferValue; }
    int GetBoundaryBufferKind() const { return m_boundaryBufferKind; }
    bool GetBoundaryBufferFlag() const { return m_boundaryBufferFlag != 0; }

private:
    std::vector<tagLOC2> m_boundary;
    double m_boundaryArea = 0.0;
    double m_boundaryBufferValue = 0.0;
    int m_boundaryBufferKind = PBK_NONE;
    uint8_t m_boundaryBufferFlag = 0;
};
