#pragma once
// The tracking service's report manager, one per process: the framing of the configured link,
// the channel the reports go out on (TCP or satellite modem) and the scheduler of the periodic
// reports. The document makes it, attaches the channel and sends the one-off reports; the map
// view's tick lets the scheduler run.
//
// Threads: the user-interface thread, the device-attach thread (AttachChannel, the intervals)
// and the spray-switch thread (SendNow). The scheduler lock serialises every send, every
// schedule change and every change of framing or channel, so a channel or framing is never
// deleted while another thread uses it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/kernel/CCriticalSection.h"
#include "telemetry/CReportScheduler.h"

class CBasePrototype;
class CCommChannel;
class CDataObj;

class CTelemetryManager {
public:
    CTelemetryManager();
    CTelemetryManager(const CTelemetryManager&) = delete;
    CTelemetryManager& operator=(const CTelemetryManager&) = delete;
    ~CTelemetryManager();

    // Drops framing and channel, then makes the framing of the link setting: TCP frames with
    // the direct-IP header, the satellite link without; "auto" has none. Missing crew names
    // switch telemetry off instead.
    void Configure();
    // Forgets the link name and deletes framing and channel (stopping its threads).
    void Release();
    // Takes the channel, opens it, and starts it when telemetry is enabled (else stops it).
    void AttachChannel(std::unique_ptr<CCommChannel> channel);

    // Telemetry enabled, a channel attached and connected.
    bool IsLinkUp();
    // Every scheduled report that is due, while the link is up.
    void SendDueReports();
    // One report at once (the caller has updated it). False when not ready, the link is down,
    // the channel refused it, or, for anything but a job report, before the current job's job
    // report went out.
    bool SendNow(CDataObj& object);

    void SetReportInterval(int type, double seconds);
    void SetReportIntervalByName(const std::string& name, double seconds);
    int GetReportIntervalByName(const std::string& name);
    bool RemoveReport(int type);
    bool RemoveReportByName(const std::string& name);

    bool IsReady() const { return m_ready.load() != 0; }
    bool HasChannel();
    // Whether the attached channel is connected; false without one.
    bool IsChannelConnected();
    // Asks the attached channel to connect again.
    void ReconnectChannel();
    // "CEL" while a TCP channel is attached, "SAT" while a satellite channel is, else empty.
    std::string GetLinkName() const;
    void SetLinkName(const std::string& name);

private:
    std::atomic<uint8_t> m_ready{0};
    mutable std::mutex m_nameLock;
    std::string m_linkName;
    // Shared so that a build outside the lock keeps its framing alive through a Release.
    std::shared_ptr<const CBasePrototype> m_framing;
    std::unique_ptr<CCommChannel> m_channel;
    CReportScheduler m_scheduler;
    CCriticalSection m_schedulerLock;
};

// The manager, made and configured on first use under a process-wide lock.
CTelemetryManager* GetTelemetryManager();
// Releases framing and channel and deletes the manager; a later GetTelemetryManager makes a new
// one (tests do).
void DeleteTelemetryManager();
