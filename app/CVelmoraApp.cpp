#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/CVelmoraApp.h"

#include "devices/SGps.h"
#include "foundation/SMsg.h"
#include "foundation/SPosGps.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"

CVelmoraApp theApp;

void CVelmoraApp::LoadSaveApplicationSection(int mode)
{
    // The table's rows point at plain ints; the atomics go through copies.
    int32_t diff = m_differentialSource;
    int32_t userInput = InputMode;
    int32_t auxPort = m_auxPortDevice;
    const INIITEM table[] = {
        {"Application", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"Diff", INI_INT, &diff, "1", 0, 0, nullptr, nullptr},
        {"UserInput", INI_INT, &userInput, "1", 0, 0, nullptr, nullptr},
        {"COM4", INI_INT, &auxPort, "0", 0, 0, nullptr, nullptr},
        {"LB_Type", INI_INT, &LB_Type, "0", 0, 0, nullptr, nullptr},
        {"LB_DIM", INI_INT, &LB_DIM, "0", 0, 0, nullptr, nullptr},
        {"LB_DIM_OVR", INI_BOOL, &LB_DIM_OVR, "N", 0, 0, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    if (mode != 1) {
        m_IniFile.WriteTable(table);
        return;
    }
    m_IniFile.ReadTable(table);
    m_differentialSource = diff;
    InputMode = userInput;
    m_auxPortDevice = auxPort;
}

std::string CVelmoraApp::GetTitleText(int)
{
    return plat::Format(g_MsgTable.Get(MSG_PROMPT, 30011), m_versionInfo.FormatProductVersion(0));
}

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
