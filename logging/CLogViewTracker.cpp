#include "logging/CLogViewTracker.h"

#include <memory>
#include <mutex>
#include <vector>

#include "logging/CLogView.h"

namespace {

// The list and the current position (the list's size when past the last entry).
std::mutex s_lock;
std::vector<std::unique_ptr<CLogView>> s_logs;
size_t s_current = 0;

}  // namespace

CLogViewTracker* CLogViewTracker::Instance()
{
    static CLogViewTracker* const s_tracker = new CLogViewTracker;
    return s_tracker;
}

void CLogViewTracker::AddLog(const std::string& fileName)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_logs.push_back(std::make_unique<CLogView>(fileName));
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

std::string CLogViewTracker::GetCurrentName() const
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_current < s_logs.size() ? s_logs[s_current]->GetFileName() : std::string();
}
