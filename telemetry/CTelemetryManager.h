#pragma once
// The tracking service's report manager: it holds the channel (satellite modem or TCP) the
// reports go out on and sends them when due. One manager serves the program; the document
// takes it when a flight starts and lets it go at shut-down, which stops the channel's threads.
class CTelemetryManager {
public:
    CTelemetryManager() = default;
    CTelemetryManager(const CTelemetryManager&) = delete;
    CTelemetryManager& operator=(const CTelemetryManager&) = delete;
    virtual ~CTelemetryManager() = default;
};

// The manager, created on first use under a process-wide lock.
CTelemetryManager* GetTelemetryManager();
// Releases the channel and deletes the manager; the next GetTelemetryManager makes a new one.
void DeleteTelemetryManager();
