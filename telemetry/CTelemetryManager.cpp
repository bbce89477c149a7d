#include "telemetry/CTelemetryManager.h"

CTelemetryManager g_TelemetryManager;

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
