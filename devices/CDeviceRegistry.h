#pragma once
// The one list of the auxiliary serial devices the program knows by name (satellite modem,
// laser altimeter, weather probe): made from the master configuration's supported devices,
// searched by name by the view, the device-attach thread and the telemetry, checked for data
// that stopped, and closed before the attach thread opens another device. The devices are
// their classes' singletons; the registry only points at them. It also keeps the master
// configuration's ports with an available flag each.
//
// Threads: the view's timer, the device-attach thread and the telemetry's senders. The device
// list is locked only while it is searched, copied or changed, and every walk runs over a
// copy; the port list has its own lock.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/CCriticalSection.h"

class CDevice;

// Device pointers in registration order, with a cursor of their own.
class CDeviceList : public std::vector<CDevice*> {
public:
    using std::vector<CDevice*>::vector;

    // The cursor on the first device.
    void Rewind() { m_cursor = 0; }
    // The cursor on the next device.
    void Next()
    {
        if (m_cursor < size())
            ++m_cursor;
    }
    // Whether the cursor is past the last device.
    bool AtEnd() const { return m_cursor >= size(); }
    // The device under the cursor; null at the end.
    CDevice* Current() const { return AtEnd() ? nullptr : (*this)[m_cursor]; }

private:
    size_t m_cursor = 0;
};

// One port of the master configuration and whether a device may take it.
struct PORTENTRY {
    std::string name;
    uint8_t available = 1;
};

class CDeviceRegistry {
public:
    // Builds the port list.
    CDeviceRegistry();
    CDeviceRegistry(const CDeviceRegistry&) = delete;
    CDeviceRegistry& operator=(const CDeviceRegistry&) = delete;
    // Releases every registered device.
    ~CDeviceRegistry();

    // Makes and registers each device of the master configuration's supported-devices table,
    // in its order; a name already registered is not added again. The cursor is rewound.
    void Populate();
    // The first registered device of that name, without regard to case; null when none.
    CDevice* FindDevice(std::string_view name);
    // Appends the device unless one of its name is registered.
    void Register(CDevice* device);
    // Takes the device out of the list: a device released before the registry is no longer
    // handed out.
    void Unregister(CDevice* device);
    // The same on the registry when there is one; none is made for it.
    static void UnregisterFromRegistry(CDevice* device);
    CDeviceList CopyDevices();
    // Watched, open devices whose last data are older than their time-out are no longer alive.
    void CheckTimeouts();
    // Closes the enabled devices that take their port from their settings record and have one
    // (not empty, not "OFF").
    void CloseConfiguredDevices();
    // Opens those same devices when their port is available; the others are given the port
    // "OFF" (which a device with a settings record only checks).
    void OpenConfiguredDevices();
    // Releases every registered device, front to back, and empties the list.
    void ReleaseAll();

    // The first device whose port text is that one (without regard to case); null when none.
    CDevice* FindDeviceByPort(std::string_view port);
    // Asks every device whether it uses a settings record. True.
    bool VisitAll();
    // The port list from the master configuration, one available entry per port name.
    void BuildPortList();
    // Whether a port entry of that name (without regard to case) is available.
    bool IsPortAvailable(std::string_view port);
    // For a device with a settings record: the available flag of every entry named like its
    // port; for another, its hook action unless its hook query says otherwise.
    void SetPortAvailability(CDevice* device, bool available);
    // The name of the next available port from the registry's cursor, starting at the first;
    // none at the end of the list, after which it starts over.
    std::optional<std::string> NextAvailablePort();
    // Two operations that do nothing.
    void Idle() {}
    void IgnoreText(std::string_view) {}

    // Test seam: forgets every device (they stay alive as their classes' singletons).
    void ResetForTest();
    // Test seam: the next GetDeviceRegistry makes a new registry.
    static void RearmForTest();

private:
    CCriticalSection m_portLock;
    CCriticalSection m_deviceLock;
    CDeviceList m_devices;
    std::vector<std::unique_ptr<PORTENTRY>> m_ports;
    size_t m_portCursor = 0;
};

// The registry, made on the first call; null once released.
CDeviceRegistry* GetDeviceRegistry();
// Deletes the registry, releasing its devices; GetDeviceRegistry gives null from then on.
void ReleaseDeviceRegistry();

// The singleton a device name stands for, without regard to case: "SATMODEM" the satellite
// modem, "ALTIVEX" the laser altimeter, "AIMMS20" the weather probe, "GPS" the serial GPS
// receiver; null for any other name.
CDevice* CreateDeviceByName(std::string_view name);
