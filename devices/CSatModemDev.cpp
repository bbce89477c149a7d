#include "devices/CSatModemDev.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "app/MasterConfig.h"
#include "telemetry/CIridiumModem.h"

namespace {

std::mutex g_instanceLock;
std::atomic<bool> g_instanceCreated{false};
// Read without the lock once made.
std::atomic<CSatModemDev*> g_instance{nullptr};

}  // namespace

CSatModemDev* CSatModemDev::Instance()
{
    if (g_instanceCreated)
        return g_instance.load();
    {
        std::lock_guard lock(g_instanceLock);
        if (!g_instance)
            g_instance = new CSatModemDev();
    }
    g_instanceCreated = true;
    return g_instance.load();
}

CSatModemDev::CSatModemDev() : CMasterDevice("SATMODEM")
{
    m_settings = g_MasterConfig.m_satModem;
    ApplySettings();
    SetWatched(1);
    m_modem = new CIridiumModem();
}

CSatModemDev::~CSatModemDev()
{
    if (m_modem)
        m_modem->Close();
    delete m_modem;
}

bool CSatModemDev::UsesMasterConfig() const
{
    return true;
}

void CSatModemDev::ReleaseInstance()
{
    {
        std::lock_guard lock(g_instanceLock);
        if (g_instance == this)
            g_instance = nullptr;
    }
    delete this;
}

int CSatModemDev::ApplySettings()
{
    return ApplyConfig();
}

int CSatModemDev::DoOpen()
{
    const std::string port = GetPort();
    const int number = port.size() > 3 ? std::atoi(port.c_str() + 3) : 0;
    if (m_modem->OpenPort(number)) {
        SetOpenFlag(1);
        return 1;
    }
    SetOpenFlag(0);
    return 0;
}

int CSatModemDev::DoClose()
{
    SetOpenFlag(0);
    m_modem->Close();
    return 1;
}
