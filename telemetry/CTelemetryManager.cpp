#include "telemetry/CTelemetryManager.h"

#include <condition_variable>
#include <thread>
#include <utility>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "app/HqSettings.h"
#include "telemetry/CAirPrototype.h"
#include "telemetry/CCommChannel.h"
#include "telemetry/CDataObj.h"
#include "telemetry/CDirectIPPrototype.h"

namespace {

std::mutex s_creationLock;
std::condition_variable s_configuredSignal;
std::atomic<bool> s_created{false};
CTelemetryManager* s_instance = nullptr;
// The thread configuring a new manager; its own calls during that get the manager as it is.
std::thread::id s_configurer;

}  // namespace

CTelemetryManager* GetTelemetryManager()
{
    if (s_created)
        return s_instance;
    CTelemetryManager* manager = nullptr;
    {
        std::unique_lock<std::mutex> lock(s_creationLock);
        if (!s_instance) {
            s_instance = new CTelemetryManager();
            s_configurer = std::this_thread::get_id();
            manager = s_instance;
        } else if (s_configurer != std::this_thread::get_id()) {
            // Another thread is configuring it: a manager handed out before that ends is not
            // ready, and a channel attached to it then would be made a second time.
            s_configuredSignal.wait(lock, [] { return s_created.load() || !s_instance; });
            return s_instance;
        } else {
            return s_instance;
        }
    }
    // Only the thread that made it configures it.
    manager->Configure();
    {
        std::lock_guard<std::mutex> lock(s_creationLock);
        if (s_instance == manager)
            s_created = true;
        s_configurer = {};
    }
    s_configuredSignal.notify_all();
    return manager;
}

void DeleteTelemetryManager()
{
    CTelemetryManager* gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_creationLock);
        gone = s_instance;
        s_instance = nullptr;
        s_created = false;
    }
    s_configuredSignal.notify_all();
    if (gone) {
        // Stopping the channel's threads takes its time: outside the creation lock.
        gone->Release();
        delete gone;
    }
}

CTelemetryManager::CTelemetryManager() = default;

CTelemetryManager::~CTelemetryManager()
{
    Release();
}

void CTelemetryManager::Configure()
{
    m_ready = 0;
    Release();
    const bool crewMissing = g_pDoc ? g_pDoc->IsCrewMissing() : true;
    if (crewMissing) {
        // Reports without a crew would be anonymous: tracking goes off, and stays off at exit.
        g_HqSettings.HQStatus = 0;
        return;
    }
    std::shared_ptr<const CBasePrototype> framing;
    switch (g_HqSettings.HQConnection.load()) {
    case HQ_CONNECTION_CEL:
        framing = std::make_shared<CDirectIPPrototype>();
        break;
    case HQ_CONNECTION_SAT:
        framing = std::make_shared<CAirPrototype>();
        break;
    default:
        break;
    }
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    m_framing = std::move(framing);
    m_ready = m_framing ? 1 : 0;
}

void CTelemetryManager::Release()
{
    SetLinkName("");
    std::unique_ptr<CCommChannel> channel;
    {
        std::lock_guard<CCriticalSection> lock(m_schedulerLock);
        m_framing.reset();
        channel = std::move(m_channel);
    }
    // The channel's destructor waits for its threads, which never take the scheduler lock.
    channel.reset();
}

void CTelemetryManager::AttachChannel(std::unique_ptr<CCommChannel> channel)
{
    if (!channel)
        return;
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    // A second channel replaces the first, which goes with its threads.
    m_channel = std::move(channel);
    m_channel->Open();
    if (g_HqSettings.HQStatus != 0)
        m_channel->Start();
    else
        m_channel->Stop();
}

bool CTelemetryManager::IsLinkUp()
{
    if (g_HqSettings.HQStatus == 0)
        return false;
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    return m_channel && m_channel->IsConnected();
}

bool CTelemetryManager::HasChannel()
{
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    return m_channel != nullptr;
}

bool CTelemetryManager::IsChannelConnected()
{
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    return m_channel && m_channel->IsConnected();
}

void CTelemetryManager::ReconnectChannel()
{
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    if (m_channel)
        m_channel->Reconnect();
}

void CTelemetryManager::SendDueReports()
{
    if (!IsLinkUp())
        return;
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    if (m_channel && m_framing)
        m_scheduler.SendDue(*m_channel, *m_framing);
}

bool CTelemetryManager::SendNow(CDataObj& object)
{
    // Nothing of a job goes out before its job report.
    if (object.GetType() != DATAOBJ_JOB && !(g_pDoc && g_pDoc->m_jobReportSent))
        return false;
    if (!IsReady() || !IsLinkUp())
        return false;
    std::shared_ptr<const CBasePrototype> framing;
    {
        std::lock_guard<CCriticalSection> lock(m_schedulerLock);
        framing = m_framing;
    }
    if (!framing)
        return false;
    std::vector<uint8_t> message;
    framing->Build(object, message);
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    // The channel may have gone while the message was built.
    return m_channel && m_channel->Send(message);
}

void CTelemetryManager::SetReportInterval(int type, double seconds)
{
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    m_scheduler.SetInterval(type, seconds);
}

void CTelemetryManager::SetReportIntervalByName(const std::string& name, double seconds)
{
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    m_scheduler.SetIntervalByName(name, seconds);
}

int CTelemetryManager::GetReportIntervalByName(const std::string& name)
{
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    return m_scheduler.GetIntervalByName(name);
}

bool CTelemetryManager::RemoveReport(int type)
{
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    return m_scheduler.Remove(type);
}

bool CTelemetryManager::RemoveReportByName(const std::string& name)
{
    std::lock_guard<CCriticalSection> lock(m_schedulerLock);
    return m_scheduler.RemoveByName(name);
}

std::string CTelemetryManager::GetLinkName() const
{
    std::lock_guard<std::mutex> lock(m_nameLock);
    return m_linkName;
}

void CTelemetryManager::SetLinkName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(m_nameLock);
    m_linkName = name;
}
