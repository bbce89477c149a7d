#include "telemetry/CTelemetryManager.h"

namespace {

std::mutex s_managerLock;
std::unique_ptr<CTelemetryManager> s_manager;

}  // namespace

std::string CTelemetryManager::GetChannelLabel() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_channelLabel;
}

CTelemetryManager* GetTelemetryManager()
{
    std::lock_guard<std::mutex> lock(s_managerLock);
    if (!s_manager)
        s_manager = std::make_unique<CTelemetryManager>();
    return s_manager.get();
}

void DeleteTelemetryManager()
{
    std::unique_ptr<CTelemetryManager> gone;
    {
        std::lock_guard<std::mutex> lock(s_managerLock);
        gone = std::move(s_manager);
    }
}
