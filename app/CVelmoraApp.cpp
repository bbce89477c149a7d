#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/CVelmoraApp.h"

#include "devices/SGps.h"
#include "foundation/SPosGps.h"
#include "platform/kernel/SysTime.h"

CVelmoraApp theApp;

bool CVelmoraApp::GetCurrentFix(SPosGps& out)
{
    SGps* gps = g_pGps.load();
    return gps && gps->GetProjectedFix(out);
}

int CVelmoraApp::GetGpsStatus() const
{
    SGps* gps = g_pGps.load();
    return (!gps || gps->GetStatus() == GPSFIX_STALE) ? GPSFIX_STALE : 0;
}

void CVelmoraApp::SetGpsPortName(const std::string& name)
{
    std::lock_guard lock(m_gpsPortMutex);
    m_gpsPortName = name;
}

std::string CVelmoraApp::GetGpsPortName() const
{
    std::lock_guard lock(m_gpsPortMutex);
    return m_gpsPortName;
}

int CVelmoraApp::OpenAuxPort()
{
    if (m_auxPortOpen)
        return SCOMM_OK;
    int result = SCOMM_OK;
    for (int attempt = 0; attempt < kAuxOpenAttempts; ++attempt) {
        if (attempt > 0)
            Sleep(kAuxOpenRetryMs);
        std::lock_guard lock(m_auxPortMutex);
        result = m_auxPort.Open(kAuxPort, kAuxBaud, u'N', 8, 1, false);
        if (result == SCOMM_OK) {
            m_auxPortOpen = 1;
            break;
        }
    }
    return result;
}

// Sentences of any length go out whole.
int CVelmoraApp::WriteAuxPort(const std::string& text)
{
    if (!m_auxPortOpen)
        return -1;
    const std::string line = text + "\r\n";
    std::lock_guard lock(m_auxPortMutex);
    return m_auxPort.Write(line.data(), static_cast<uint32_t>(line.size()), nullptr, 0);
}

void CVelmoraApp::CloseAuxPort()
{
    if (!m_auxPortOpen)
        return;
    std::lock_guard lock(m_auxPortMutex);
    if (m_auxPort.IsOpen())
        m_auxPort.Close();
}
