#pragma once
// The flight logs chosen for display on the map, in the order they were replayed, with a current
// entry: the replay grows the current entry's box, and the map's camera steps through the list
// to zoom to each log's track in turn. One tracker for the program, made on first use.
//
// Threads: the user-interface thread fills and steps the list (the log view page, the replay,
// the SWATH/2 key); the draw thread reads the current entry while it fits the map to it and
// writes the map-mode line. The list and its position sit behind the tracker's one lock, and
// every reader gets copies, so RemoveAll never frees an entry a reader still holds.
#include <optional>
#include <string>

#include "foundation/LocTypes.h"
#include "logging/CLogView.h"

class CLogViewTracker {
public:
    static CLogViewTracker* Instance();
    virtual ~CLogViewTracker() = default;

    // A new entry for the log, which becomes the current one.
    void AddLog(const std::string& fileName);
    // Forgets every entry.
    void RemoveAll();
    // The first entry becomes current; on an empty list nothing changes.
    void Rewind();
    // The next entry becomes current (past the last one after the last); nothing once past it.
    void Next();
    // True on an empty list or past the last entry.
    bool AtEnd() const;
    // The current entry's box grows by the point; nothing without a current entry.
    void ExtendCurrentBounds(double latitude, double longitude);
    // The current entry's box; false, with box untouched, without a current entry.
    bool GetCurrentBounds(LOCRECT& box) const;
    // A copy of the current entry; none at the end.
    std::optional<CLogView> GetCurrent() const;
    // The current entry's file name; empty at the end.
    std::string GetCurrentName() const;

private:
    friend void DeleteLogViewTracker();
    CLogViewTracker() = default;
};

// Empties the list and deletes the tracker when there is one; the next Instance makes a new one.
// The document's destructor calls it.
void DeleteLogViewTracker();
