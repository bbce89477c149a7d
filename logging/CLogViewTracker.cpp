/*
 * Keeps the replayed logs' list and its current position in file-level storage, guarded by one
 * mutex, and hands out copies so that no caller touches an entry after the lock is released. The
 * single tracker object is created on first use under its own mutex. DeleteLogViewTracker destroys
 * it and must empty the list itself, because the list outlives the object.
 */
#include "logging/CLogViewTracker.h"

#include <memory>
#include <mutex>
#include <vector>

#include "logging/CLogView.h"

namespace {

// The list and the current position (the list's size when past the last entry).
std::mutex s_lock;
std::vector<std::unique_ptr<CLogView>> s_logs;
// A value equal to s_logs.size() means there is no current entry; every accessor checks this bound
// before it indexes.
size_t s_current = 0;
// The tracker, made on first use and deleted with the document.
std::mutex s_instanceLock;
CLogViewTracker* s_tracker = nullptr;

}  // namespace

CLogViewTracker* CLogViewTracker::Instance()
{
    std::lock_guard<std::mutex> lock(s_instanceLock);
    if (!s_tracker)
        s_tracker = new CLogViewTracker;
    return s_tracker;
}

void DeleteLogViewTracker()
{
    std::lock_guard<std::mutex> lock(s_instanceLock);
    if (!s_tracker)
        return;
    // The list is file-level storage and not part of the tracker object, so it is emptied
    // explicitly before the object is deleted.
    s_tracker->RemoveAll();
    delete s_tracker;
    s_tracker = nullptr;
}

void CLogViewTracker::AddLog(const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_logs.push_back(std::make_unique<CLogView>(fileName));
    // The newest entry becomes current, so a replay that follows grows this log's box.
    s_current = s_logs.size() - 1;
}

void CLogViewTracker::RemoveAll()
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_logs.clear();
    s_current = 0;
}

void CLogViewTracker::Rewind()
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_logs.empty())
        s_current = 0;
}

void CLogViewTracker::Next()
{
    std::lock_guard<std::mutex> lock(s_lock);
    // Stops at the size, so repeated calls after the last entry leave AtEnd true and the index
    // cannot run past the list.
    if (s_current < s_logs.size())
        ++s_current;
}

bool CLogViewTracker::AtEnd() const
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_current >= s_logs.size();
}

void CLogViewTracker::ExtendCurrentBounds(double latitude, double longitude)
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_current < s_logs.size())
        s_logs[s_current]->ExtendBounds(tagLOC2{latitude, longitude});
}

bool CLogViewTracker::GetCurrentBounds(LOCRECT& box) const
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_current >= s_logs.size())
        return false;
    box = s_logs[s_current]->GetBounds();
    return true;
}

std::optional<CLogView> CLogViewTracker::GetCurrent() const
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_current >= s_logs.size())
        return std::nullopt;
    // Copied while the lock is held, so a RemoveAll on another thread cannot free what the caller
    // reads.
    return *s_logs[s_current];
}

std::string CLogViewTracker::GetCurrentName() const
{
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_current >= s_logs.size())
        return std::string();
    return s_logs[s_current]->GetFileName();
}
