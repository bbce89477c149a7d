#pragma once
// The pilot's saved return points. So far: whether a mark is being loaded into the guidance
// state, during which a pattern's line must not be shifted again, the list of the marks
// stored in this run with the pending mark the document drops when the spray goes off, and the
// marks file MARKS.DAT that keeps each mark's position for the way back to it.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/SPosGps.h"

class CMarks {
public:
    static constexpr int kListSize = 100;

    struct Entry {
        int number = 0;
        tagLOC3 position;
        double heading = 0.0;  // (0, 360]
    };

    CMarks() = default;
    virtual ~CMarks() = default;

    // 1 while a mark is being loaded into the guidance state, else 0.
    int GetReturnFlag() const { return m_returnFlag; }

    // The marks file: "MARKS.DAT" until the document names its data folder's.
    static void Init(const std::string& path);
    static std::string GetPath();

    // Stores mark n at the fix in the list and in the marks file: the list index.
    int AddMark(int number, const SPosGps& fix);
    // Mark n read back from the file into the list: true with its position when the file holds
    // it at a usable position.
    bool ReturnToMark(int number, tagLOC2& position);
    // Mark n's record removed from the file, its quick-mark flag cleared: 0 or the writer's code.
    int DeleteMark(int number);
    // Every mark 0 to 99 deleted.
    void DeleteAllMarks();
    // Marks 0 to 9: set while the mark is stored.
    bool GetQuickMarkFlag(int number) const;
    void SetQuickMarkFlag(int number, bool set);
    // The entry with that number, or a new one at the end: its index (-1 when the list is full).
    int StoreListEntry(int number, const SPosGps& fix);
    void ClearList() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const Entry* GetEntry(int i) const;
    // The list screen of the marks: number, job and log of each, as far as they are known
    // ("---" and "--------" where not). Nothing is shown when the list cannot be made.
    void ShowMarkList();

    // The mark about to be stored: a word the keypad sets and the position it is taken at.
    uint32_t m_pendingMark = 0;
    SPosGps m_pendingPosition;

private:
    int m_returnFlag = 0;
    uint8_t m_quickMarks[10] = {};
    std::vector<Entry> m_entries;
};

extern CMarks g_Marks;
