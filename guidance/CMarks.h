#pragma once
// The pilot's saved return points. The one object g_Marks keeps the positions of the marks
// stored or returned to in this run (the flight log records them), the quick-mark flags of
// marks 0 to 9, the last automatic return point, and whether a mark is being loaded into the
// guidance state (a pattern's line must then not be shifted again). It stores marks into
// MARKS.DAT, returns to them by the pilot's return/mark mode (restoring guidance and logging,
// and replaying the mark's log so its coverage shows again), deletes them and lists them.
// User-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SPosGps.h"

class SMark;

// One row of the mark list.
struct MARKLISTENT {
    int number = 0;
    int jobNumber = -1;
    std::string jobName;
    std::string logName;  // without folder and extension
};

class CMarks {
public:
    static constexpr int kListSize = 100;
    static constexpr int kQuickMarks = 10;

    struct Entry {
        int number = 0;
        std::string name;  // "M%d"; M0 for negative numbers
        tagLOC3 position;
        double heading = 0.0;  // (0, 360]
    };

    // The return/mark modes ("MarkReturnMode"): how a return treats the flight log.
    enum ReturnMode : int {
        RM_NEW_LOG_ALL = 0,         // a copy of the mark's log goes on, the mark's work replayed
        RM_NEW_LOG_JOB = 1,         // a new log; job, areas and pattern restored
        RM_NEW_LOG_GUIDANCE = 2,    // a new log; guidance to the mark only
        RM_MARK_LOG_ALL = 3,        // the mark's own log goes on, the mark's work replayed
        RM_CURRENT_LOG_JOB = 4,     // the current log goes on; job, areas and pattern restored
        RM_CURRENT_LOG_GUIDANCE = 5 // the current log goes on; guidance to the mark only
    };

    CMarks() = default;
    CMarks(const CMarks&) = delete;
    CMarks& operator=(const CMarks&) = delete;
    virtual ~CMarks() = default;

    // The marks file is path from now on; the list is emptied and the quick-mark flags are
    // those of the marks 1 to 9 the file holds (left as they were when it holds none).
    void Init(const std::string& path);
    // The marks file: "MARKS.DAT" until Init names the data folder's.
    static std::string GetPath();
    // The [Marks] settings section (it has no keys): mode 1 writes, any other reads.
    void LoadSaveSettings(int mode);

    // Stores mark n at the fix, with the live job, log, areas, pattern and pass counts, into the
    // list and the marks file; "Total Area Sprayed" is saved with it. The list index (-1 when
    // the list is full).
    int AddMark(int number, const SPosGps& fix);
    // The rest of a record from the live state (all but number, position and heading).
    void FillMarkRecord(SMark& record);
    // Reads mark n into the record and restores the guidance state from it by the return/mark
    // mode; false, with the reason on the map's status line, when it cannot be read.
    bool LoadMark(int number, SMark& record);
    // Returns to mark n: guidance restored, the mark's log replayed and logging continued by
    // the return/mark mode. True with the mark's position; false with logging as it was.
    bool ReturnToMark(int number, tagLOC2& position);
    // Mark n's record removed from the file, its quick-mark flag cleared: 0 or the writer's code.
    int DeleteMark(int number);
    // Every mark 0 to 99 deleted.
    void DeleteAllMarks();

    // ---- The list of marks met in this run ----
    // The entry with that number, or a new one at the end, takes number, name, position and
    // heading: its index (-1 when the list is full).
    int StoreListEntry(int number, const SPosGps& fix);
    void ClearList() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const Entry* GetEntry(int i) const;

    // ---- The mark list screen ----
    // The rows of the marks numbered above 0 in the file (at most 100).
    void BuildMarkList();
    // Row of mark n as the file holds it; false when it cannot be read.
    bool ReadListRow(int number, MARKLISTENT& row) const;
    const std::vector<MARKLISTENT>& GetListRows() const { return m_listRows; }
    // The list picker of the marks as a menu screen: number, job, job name and log of each.
    void ShowMarkList();

    // ---- Flags ----
    // 1 while a mark is being loaded into the guidance state, else 0.
    int GetReturnFlag() const { return m_returnFlag; }
    // Marks 0 to 9: set while the mark is stored.
    bool GetQuickMarkFlag(int number) const;
    void SetQuickMarkFlag(int number, bool set);
    // The last mark 0 or below loaded, or stored by the document: its number and position, the
    // mark's heading as course.
    int GetReturnNumber() const { return m_returnNumber; }
    const SPosGps& GetReturnPosition() const { return m_returnPosition; }
    void SetReturnPoint(int number, const SPosGps& position);

    // The mark about to be stored: a word the keypad sets and the position it is taken at.
    uint32_t m_pendingMark = 0;
    SPosGps m_pendingPosition;

private:
    int m_returnFlag = 0;
    uint8_t m_quickMarks[kQuickMarks] = {};
    std::vector<Entry> m_entries;
    int m_returnNumber = 0;
    SPosGps m_returnPosition;
    std::vector<MARKLISTENT> m_listRows;
};

extern CMarks g_Marks;
