#pragma once
// The one list of the auxiliary serial devices the program knows by name (satellite modem,
// laser altimeter, weather probe): made from the master configuration's supported devices,
// searched by name by the view, the device-attach thread and the telemetry, checked for data
// that stopped, and closed before the attach thread opens another device. The devices are
// their classes' singletons; the registry only points at them.
//
// Threads: the view's timer, the device-attach thread and the telemetry's senders. The list is
// locked only while it is searched, copied or appended to; every walk runs over a copy.
#include <string_view>
#include <vector>

#include "platform/kernel/CCriticalSection.h"

class CDevice;

// A copy of the registered devices, in registration order.
using CDeviceList = std::vector<CDevice*>;

class CDeviceRegistry {
public:
    CDeviceRegistry() = default;
    CDeviceRegistry(const CDeviceRegistry&) = delete;
    CDeviceRegistry& operator=(const CDeviceRegistry&) = delete;

    // Makes and registers each device of the master configuration's supported-devices table
    // that the program has; a name already registered is not added again.
    void Populate();
    // The first registered device of that name, without regard to case; null when none.
    CDevice* FindDevice(std::string_view name);
    // Appends the device unless one of its name is registered.
    void Register(CDevice* device);
    CDeviceList CopyDevices();
    // Watched, open devices whose last data are older than their time-out are no longer alive.
    void CheckTimeouts();
    // Closes the enabled devices that take their port from their settings record and have one
    // (not empty, not "OFF").
    void CloseConfiguredDevices();

    // Test seam: forgets every device (they stay alive as their classes' singletons).
    void ResetForTest();

private:
    CCriticalSection m_deviceLock;
    CDeviceList m_devices;
};

// The registry, made on the first call.
CDeviceRegistry* GetDeviceRegistry();

// The singleton a device name stands for: "SATMODEM" the satellite modem, "GPS" the serial GPS
// receiver; null for any other name and for devices the program does not have.
CDevice* CreateDeviceByName(std::string_view name);
