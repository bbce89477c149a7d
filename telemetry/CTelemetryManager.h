#pragma once
// The tracking service's report manager: it holds the channel (satellite modem or TCP) the
// reports go out on and sends them when due. One manager serves the program; the document
// takes it when a flight starts and lets it go at shut-down, which stops the channel's threads.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CTelemetryManager {
public:
    CTelemetryManager() = default;
    CTelemetryManager(const CTelemetryManager&) = delete;
    CTelemetryManager& operator=(const CTelemetryManager&) = delete;
    virtual ~CTelemetryManager() = default;

    // 1 once a channel is attached and open.
    std::atomic<unsigned char> m_ready{0};

    std::string GetChannelLabel() const;

private:
    mutable std::mutex m_lock;
    std::string m_channelLabel;
};

// The manager, created on first use under a process-wide lock.
CTelemetryManager* GetTelemetryManager();
// Releases the channel and deletes the manager; the next GetTelemetryManager makes a new one.
void DeleteTelemetryManager();
