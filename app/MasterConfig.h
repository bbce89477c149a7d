#pragma once
// The device master configuration: which ports the device registry watches, which devices it
// knows, and the serial settings the auxiliary devices (satellite modem, laser altimeter,
// weather probe) open with. The application fills the device records at every start.
#include <array>
#include <string>

#include "devices/DEVICESETTINGS.h"

class MasterConfig {
public:
    MasterConfig();

    void SetDefaultDevicePorts();

    int m_portCount = 1;
    // The registry takes the name of port i at position 10 * i.
    std::array<std::string, 10> m_portNames;
    int m_reserved = 5;
    DEVICESETTINGS m_satModem;
    DEVICESETTINGS m_laser;
    DEVICESETTINGS m_weather;
    int m_deviceCount = 3;
    // Ten texts per device, its name first.
    std::array<std::string, 100> m_deviceNames;
    std::array<double, 3> m_laserValues{};
};

extern MasterConfig g_MasterConfig;
