/*
 * Builds the one device master configuration: port 0 starts as COM4, and SetDefaultDevicePorts
 * names the three auxiliary devices and opens each at 19200 baud, 8N1.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/MasterConfig.h"

MasterConfig g_MasterConfig;

MasterConfig::MasterConfig()
{
    m_portNames[0] = "COM4";
}

namespace {

void SetDevice(DEVICESETTINGS& record, const char* name, const char* port)
{
    // Clearing first leaves every field not set below at its default.
    record = DEVICESETTINGS{};
    record.name = name;
    record.port = port;
    record.baud = 19200;
    record.dataBits = 8;
    record.parity = 'N';
    record.stopBits = 1;
    record.off = 0;
}

}  // namespace

void MasterConfig::SetDefaultDevicePorts()
{
    // Each device owns ten texts, so device i's name sits at 10 * i.
    m_deviceNames[0] = "SATMODEM";
    m_deviceNames[10] = "ALTIVEX";
    m_deviceNames[20] = "AIMMS20";
    SetDevice(m_satModem, "SATMODEM", "COM4");
    SetDevice(m_laser, "ALTIVEX", "COM4");
    SetDevice(m_weather, "AIMMS20", "COM2");
}
