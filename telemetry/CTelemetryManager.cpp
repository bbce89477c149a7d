#include "telemetry/CTelemetryManager.h"

#include <memory>
#include <mutex>

namespace {

std::mutex s_managerLock;
std::unique_ptr<CTelemetryManager> s_manager;

}  // namespace

CTelemetryManager* GetTelemetryManager()
{
    std::lock_guard<std::mutex> lock(s_managerLock);
    if (!s_manager)
        s_manager = std::make_unique<CTelemetryManager>();
    return s_manager.get();
}

void DeleteTelemetryManager()
{
    // Deleted outside the lock: stopping the channel's threads takes its time.
    std::unique_ptr<CTelemetryManager> gone;
    {
        std::lock_guard<std::mutex> lock(s_managerLock);
        gone = std::move(s_manager);
    }
}

void CTelemetryManager::SetReportIntervalByName(const std::string& name, int seconds)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_intervals[name] = seconds;
}

int CTelemetryManager::GetReportInterval(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto it = m_intervals.find(name);
    return it == m_intervals.end() ? -1 : it->second;
}

void CTelemetryManager::ClearReportIntervals()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_intervals.clear();
}
