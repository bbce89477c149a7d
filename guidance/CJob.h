#pragma once
// The current job: the field being worked, by number and name, with its polygons and patterns,
// and the boundary the pilot records by flying round the field. A job lives in one text file,
// "%ld.job" of its number, in the data folder: a ".JOB" line, ".VERSION 2", then its ".POL" and
// ".PAT" blocks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/SPattern.h"
#include "guidance/SPolygon.h"

// The boundary recorder holds this many points at most.
constexpr int kMaxBoundaryPoints = 1000;
// Result of a point that does not fit any more.
constexpr int JOB_BOUNDARY_FULL = 14421;
// Results of the job file reader and writer.
constexpr int JOB_FILE_ERROR = 5401;  // the file cannot be opened or written
constexpr int JOB_NO_MEMORY = 5402;
constexpr int JOB_BAD_NUMBER = 5405;  // outside 0..999
// A job file gives at most this many polygons and patterns; the rest are passed over.
constexpr int kMaxJobFileItems = 500;

using PatternList = std::vector<std::unique_ptr<SPattern>>;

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
    // Drops the last recorded point (none: nothing), works the area out again and updates the
    // map's status line. 0.
    int RemoveLastBoundaryPoint();
    // 0 when at least 3 points are recorded (enough to close), else -1.
    int HasBoundary() const;
    int GetBoundaryPointCount() const { return static_cast<int>(m_boundary.size()); }
    const std::vector<tagLOC2>& GetBoundaryPoints() const { return m_boundary; }
    double GetBoundaryArea() const { return m_boundaryArea; }  // hectares
    // The map's status line: the point count and the area so far, until replaced.
    void UpdateBoundaryText() const;
    // The recorded boundary becomes the job's polygon of that id and type, with the recorder's
    // buffer; the recorder is emptied. 0, or -1 for a negative id, no points or no polygon made.
    int CloseBoundary(int id, int type);
    // What the polygon closed from the recorded boundary gets: its buffer value, its buffer kind
    // (PolygonBufferKind) and a flag that a buffer was asked for. The flag is kept but not
    // handed on: the polygon's dry flag comes from the recorder's own, which stays 0.
    void SetBoundaryBufferWidth(double value) { m_boundaryBufferValue = value; }
    void SetBoundaryBufferKind(int kind) { m_boundaryBufferKind = kind; }
    void SetBoundaryBufferFlag(bool flag) { m_boundaryBufferFlag = flag ? 1 : 0; }
    double GetBoundaryBufferWidth() const { return m_boundaryBufferValue; }
    int GetBoundaryBufferKind() const { return m_boundaryBufferKind; }
    bool GetBoundaryBufferFlag() const { return m_boundaryBufferFlag != 0; }
    // A new polygon in use of these values, with the usable corners in order, put into the job
    // and the job's area worked out again; null when it could not be made.
    SPolygon* CreatePolygon(int id, int type, const tagLOC2* corners, int count, const std::string& name,
                            double bufferValue, int bufferKind, bool dry);

    // The job's polygons and patterns, each list ordered by id; one with the id of one held
    // replaces it. The draw thread reads them under the model lock.
    void AddPolygon(std::unique_ptr<SPolygon> polygon);
    const PolygonList& GetPolygons() const { return m_polygons; }
    void AddPattern(std::unique_ptr<SPattern> pattern);
    const PatternList& GetPatterns() const { return m_patterns; }
    // The polygon or pattern of that id; null when the job holds none (always for a negative id).
    SPolygon* FindPolygonById(int id) const;
    SPattern* FindPatternById(int id) const;
    // Removes and deletes the polygon or pattern of that id: 0, or -1 when the job holds none.
    // The job's area is worked out again after a polygon.
    int DeletePolygon(int id);
    int DeletePattern(int id);
    // All polygons and patterns gone, no name and the job number -1.
    void Reset();
    // Hectares: the inclusion polygons less the exclusion polygons that reach into them.
    double GetArea() const { return m_area; }
    void RecomputeArea();

    // The file of the job: the folder ("." without one) and the name ("%d.job" of the number
    // without one) joined.
    std::string MakePath(const char* folder, const char* name) const;
    // Reads job n from the folder in place of the current job: 0; JOB_BAD_NUMBER (the job stays
    // empty); JOB_FILE_ERROR when the file cannot be opened; JOB_NO_MEMORY; the pattern
    // reader's code when a pattern block cannot be read (what came before stays);
    // POLY_TOO_MANY_CORNERS when a polygon was cut (the job is loaded); else the code of the last
    // polygon block that failed when no later one was read.
    int LoadJob(const char* folder, long n);
    // Writes the job beside its file and swaps it in, the previous file kept as ".bak": 0, or
    // JOB_FILE_ERROR with the old file and its backup as they were.
    int SaveJob(const char* folder, const char* name);
    // Test seam: the steps of a save, and a function called after each (a crash test ends the
    // process there); null calls nothing.
    enum class JobSaveStep { Written, BackedUp, Replaced };
    using SaveStepHook = void (*)(JobSaveStep step);
    static void SetSaveStepHook(SaveStepHook hook);
    // Removes the temporaries of saves killed before their rename from a folder.
    static void RemoveSaveLeftovers(const std::string& folder);
    double GetDistanceToPolygonAhead(const tagLOC2& position, double heading) const
    {
        return NearestPolygonAhead(m_polygons, position, heading);
    }
    int FindPolygonAtLoc(const tagLOC2& position) const { return FindPolygonIdAt(m_polygons, position); }

    // Unsaved changes of the job (the caption marks them).
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    static void SaveStep(JobSaveStep step);

    PolygonList m_polygons;
    PatternList m_patterns;
    double m_area = 0.0;
    bool m_modified = false;
    int m_number = 0;
    std::string m_name;
    int m_polygonCount = 0;
    int m_patternCount = 0;
    int m_dryPolygonCount = 0;
    std::vector<tagLOC2> m_boundary;
    double m_boundaryArea = 0.0;
    double m_boundaryBufferValue = 0.0;
    int m_boundaryBufferKind = PBK_NONE;
    uint8_t m_boundaryBufferFlag = 0;
    uint8_t m_boundaryDry = 0;
};
