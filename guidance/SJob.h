#pragma once
// A job: the field being worked, by number and name, with its polygons and patterns. A job lives
// in one text file, "%ld.job" of its number, in the data folder: a ".JOB" line, ".VERSION 2",
// its ".POL" and ".PAT" blocks and, for the gate controllers, a gate-profile block.
//
// Threads: the user-interface thread loads, edits, saves and clears the job while the flow cycle
// (timer thread) and the draw thread read its lists: the lists change only under the model lock,
// which the readers take.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LocTypes.h"
#include "guidance/SPattern.h"
#include "guidance/SPolygon.h"

class CStdioFile;
class HFile;
class SMsgBox;

// Results of the job file reader and writer.
constexpr int JOB_FILE_ERROR = 5401;  // the file cannot be opened or written
constexpr int JOB_NO_MEMORY = 5402;
constexpr int JOB_BAD_NUMBER = 5405;  // outside 0..999
// A job file gives at most this many polygons and patterns; the rest are passed over.
constexpr int kMaxJobFileItems = 500;
// Clearing a list stops after this many items.
constexpr int kMaxJobClear = 2499;
// The gate-profile block's notices to the main window (ID_PU_DLG's wParam).
enum JobGateNotice : int {
    JOB_GATE_MAP_WINS = 1,   // a map profile is loaded: the job's block is passed over
    JOB_GATE_CUT_SHORT = 3,  // the block ended early; what it gave stays
    JOB_GATE_LOADED = 4,
};
// A .PWX block's rate is in pounds per acre; the profile keeps kilograms per hectare.
constexpr double kPoundsPerAcreToKgPerHa = 1.1208512;

using PatternList = std::vector<std::unique_ptr<SPattern>>;

// What the last job load found wrong with a file it could open; all clear for a sound one.
struct JobFileDamage {
    bool empty = false;      // not one line of text
    bool noJobLine = false;  // no ".JOB" line: the head is gone, or the file is no job file
    int blocksLost = 0;      // polygon or pattern blocks that could not be read, or were not whole
    int damagedLines = 0;    // lines holding control characters, which no writer leaves
    bool cutShort = false;   // the last line has no line end, and is no gate block's last value
    bool Any() const { return empty || noJobLine || blocksLost > 0 || damagedLines > 0 || cutShort; }
};

// The job load box: the file name coming in, with a progress bar at 0.
std::unique_ptr<SMsgBox> ShowJobLoadBox(const std::string& fileName);

class SJob {
public:
    SJob() = default;
    SJob(const SJob&) = delete;
    SJob& operator=(const SJob&) = delete;
    virtual ~SJob() = default;

    int GetNumber() const { return m_number; }
    void SetNumber(int number) { m_number = number; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetPolygonCount() const { return m_polygonCount; }
    int GetPatternCount() const { return m_patternCount; }
    // Polygons read whose block says "Dry", map polygons included; zero when a job starts loading.
    int GetDryPolygonCount() const { return m_dryPolygonCount; }
    void SetDryPolygonCount(int count) { m_dryPolygonCount = count; }
    void CountDryPolygon() { ++m_dryPolygonCount; }

    // ---- Polygons, ordered by id ----
    // A new polygon in use of these values, with the usable corners in order, put into the job
    // and the job's area worked out again; null when it could not be made.
    SPolygon* CreatePolygon(int id, int type, const tagLOC2* corners, int count, const std::string& name,
                            double bufferValue, int bufferKind, bool dry);
    // Takes the polygon in place of one with its id. 0; -1 for none.
    int AddPolygon(std::unique_ptr<SPolygon> polygon);
    SPolygon* FindPolygonById(int id) const;
    // By position in the list (a negative index is 0); null past the end.
    SPolygon* GetPolygonAt(int index) const;
    // 0, or -1 when no polygon has the id. The area is worked out again.
    int DeletePolygon(int id);
    void ClearPolygons();
    const PolygonList& GetPolygons() const { return m_polygons; }
    // The id of the inclusion zone under the position, the highest id first; -1 inside an
    // exclusion zone or outside every zone.
    int FindPolygonAtLoc(double latitude, double longitude) const;

    // ---- Patterns, ordered by id ----
    // Takes the pattern in place of one with its id. 0; -1 for none.
    int AddPattern(std::unique_ptr<SPattern> pattern);
    // Adds a copy of the pattern; the copy, or null when none could be made.
    SPattern* AddPatternCopy(const SPattern* pattern);
    SPattern* FindPatternById(int id) const;
    int DeletePattern(int id);
    void ClearPatterns();
    const PatternList& GetPatterns() const { return m_patterns; }

    // Hectares: the inclusion polygons less the exclusion polygons that reach into them.
    double GetArea() const { return m_area; }
    void RecomputeArea();

    // The file of the job: the folder ("." without one) and the name ("%d.job" of the number
    // without one) joined.
    std::string MakePath(const char* folder, const char* name) const;
    // Reads job n from the folder in place of the current job: 0; JOB_BAD_NUMBER (the job stays
    // empty); JOB_FILE_ERROR when the file cannot be opened; JOB_NO_MEMORY (what came before
    // stays); POLY_TOO_MANY_CORNERS when a polygon was cut (the job is loaded); else the code of
    // the last polygon block that failed when no later one was read. Pattern blocks that cannot
    // be read, or hold a damaged line or lack a line a written block has, are left out; they and
    // the file's other damage are in GetLoadDamage.
    int LoadJob(const char* folder, long n);
    const JobFileDamage& GetLoadDamage() const { return m_loadDamage; }
    // Writes the job beside its file and swaps it in, the previous file kept as ".bak": 0, or
    // JOB_FILE_ERROR with the old file under the job's name. A job without a number 0..999 is
    // written without its ".JOB" line (and so without its name).
    int SaveJob(const char* folder, const char* name);
    // Reads a ".PWX" or ".OTF" block's values (the reader stands after its header line) into
    // the flow controller's gate profile. 0.
    int ReadGateBlock(HFile& reader, bool otf);
    // Writes the ".OTF" block of the current gate settings (without a final line end) and loads
    // the same values as the job's profile. 0.
    int WriteGateBlock(CStdioFile& file);
    // Whether a save ends with the ".OTF" block: a gate controller and the gate level page open.
    static bool ShouldWriteGateBlock();

    // Test seam: the steps of a save, and a function called after each (a crash test ends the
    // process there); null calls nothing.
    enum class JobSaveStep { Written, BackedUp, Replaced };
    using SaveStepHook = void (*)(JobSaveStep step);
    static void SetSaveStepHook(SaveStepHook hook);
    // Removes the temporaries of saves killed before their rename from a folder.
    static void RemoveSaveLeftovers(const std::string& folder);

    // Unsaved changes of the job (the caption marks them).
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

protected:
    int m_number = -1;
    double m_area = 0.0;

private:
    static void SaveStep(JobSaveStep step);
    int WriteJobFile(CStdioFile& file);

    std::string m_name;
    int m_polygonCount = 0;
    int m_patternCount = 0;
    int m_dryPolygonCount = 0;
    PolygonList m_polygons;
    PatternList m_patterns;
    bool m_modified = false;
    JobFileDamage m_loadDamage;
};
