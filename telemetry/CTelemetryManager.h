#pragma once
// The tracking service's manager: the channel to headquarters and the reports sent over it. The
// one instance is g_TelemetryManager. So far it keeps the report intervals set by message name.
//
// Threads: the attach thread sets the intervals while the view's timer reads them.
#include <map>
#include <mutex>
#include <string>

class CTelemetryManager {
public:
    CTelemetryManager() = default;
    CTelemetryManager(const CTelemetryManager&) = delete;
    CTelemetryManager& operator=(const CTelemetryManager&) = delete;
    virtual ~CTelemetryManager() = default;

    // How often the report of that message name goes out, seconds.
    void SetReportIntervalByName(const std::string& name, int seconds);
    // -1 when none was set.
    int GetReportInterval(const std::string& name) const;
    void ClearReportIntervals();

private:
    mutable std::mutex m_lock;
    std::map<std::string, int> m_intervals;
};

extern CTelemetryManager g_TelemetryManager;
