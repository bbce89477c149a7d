#pragma once
// The tracking service's report manager: it holds the channel (satellite modem or TCP) the
// reports go out on and sends them when due. One manager serves the program; the document
// takes it when a flight starts and lets it go at shut-down, which stops the channel's threads.
// So far it keeps the report intervals set by message name.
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

// The manager, created on first use under a process-wide lock.
CTelemetryManager* GetTelemetryManager();
// Releases the channel and deletes the manager; the next GetTelemetryManager makes a new one.
void DeleteTelemetryManager();
