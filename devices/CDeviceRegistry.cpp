/*
 * Keeps the registry as a lazily made singleton and fills its device list from the master
 * configuration's supported-devices table, mapping each name to its device class's own singleton.
 * Every walk over the devices (time-outs, closing, opening, search by port) runs over a copy taken
 * under the device lock, so a device's Open, Close or SetAlive never runs with that lock held. The
 * port list is built on construction, searched by name and stepped through by a cursor under its
 * own lock; OpenConfiguredDevices consults it and SetPortAvailability changes it.
 */
#include "devices/CDeviceRegistry.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "app/MasterConfig.h"
#include "devices/CAltivexDev.h"
#include "devices/CDevice.h"
#include "devices/CSatModemDev.h"
#include "devices/SGpsSerial.h"
#include "devices/SWeatherAventec.h"
#include "devices/SingletonSlot.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinPath.h"

namespace {

// The master configuration keeps ten texts per supported device and per port, the name first.
constexpr int kTextsPerEntry = 10;

// Holds the one registry that GetDeviceRegistry, ReleaseDeviceRegistry, UnregisterFromRegistry and
// the test re-arm share.
SingletonSlot<CDeviceRegistry> g_slot;

// The names of a table of the master configuration: count entries of ten texts each, as many
// as the table holds.
template <size_t N>
std::vector<std::string> TableNames(int count, const std::array<std::string, N>& texts)
{
    std::vector<std::string> names;
    // Entry i's name sits at texts[i * 10]; the loop stops at count or at the array's end,
    // whichever comes first, and a negative count gives no names. With count 5 and N 25 the names
    // come from 0, 10 and 20, then i 3 stops since 30 is past 25.
    for (size_t i = 0; i < static_cast<size_t>(std::max(count, 0)) && i * kTextsPerEntry < N; ++i)
        names.push_back(texts[i * kTextsPerEntry]);
    return names;
}

bool HasConfiguredPort(CDevice* device)
{
    const std::string port = device->GetPort();
    // A device counts only when it takes its port from a settings record, is enabled and has a
    // port other than empty or "OFF" in any case, so a device set to "OFF" by
    // OpenConfiguredDevices is skipped by later closes and opens.
    return device->UsesMasterConfig() && device->IsEnabled() && !port.empty() && !plat::EqualNoCase(port, "OFF");
}

}  // namespace

CDeviceRegistry* GetDeviceRegistry()
{
    // Never released by the program: the attach thread may still search it at exit.
    return g_slot.Get([] { return new CDeviceRegistry(); });
}

void ReleaseDeviceRegistry()
{
    CDeviceRegistry* registry = g_slot.Peek();
    if (g_slot.Forget(registry))
        delete registry;
}

void CDeviceRegistry::RearmForTest()
{
    g_slot.RearmForTest();
}

CDevice* CreateDeviceByName(std::string_view name)
{
    // Each name gives its class's Instance, so a name listed twice yields the same pointer, which
    // Register then drops by name.
    if (plat::EqualNoCase(name, "ALTIVEX"))
        return CAltivexDev::Instance();
    if (plat::EqualNoCase(name, "AIMMS20"))
        return SWeatherAventec::Instance();
    if (plat::EqualNoCase(name, "GPS"))
        return SGpsSerial::Instance();
    if (plat::EqualNoCase(name, "SATMODEM"))
        return CSatModemDev::Instance();
    return nullptr;
}

CDeviceRegistry::CDeviceRegistry()
{
    BuildPortList();
}

CDeviceRegistry::~CDeviceRegistry()
{
    ReleaseAll();
}

void CDeviceRegistry::Populate()
{
    for (const std::string& name : TableNames(g_MasterConfig.m_deviceCount, g_MasterConfig.m_deviceNames)) {
        if (CDevice* device = CreateDeviceByName(name))
            Register(device);
    }
    std::lock_guard lock(m_deviceLock);
    // Only the list's cursor is rewound; the registration order set by the loop above stays.
    m_devices.Rewind();
}

CDevice* CDeviceRegistry::FindDevice(std::string_view name)
{
    std::lock_guard lock(m_deviceLock);
    for (CDevice* device : m_devices)
        if (plat::EqualNoCase(device->GetName(), name))
            return device;
    return nullptr;
}

void CDeviceRegistry::Register(CDevice* device)
{
    if (!device)
        return;
    std::lock_guard lock(m_deviceLock);
    // Duplicates are judged by name, not by pointer, so a second device carrying a registered name
    // is not added.
    if (!FindDevice(device->GetName()))
        m_devices.push_back(device);
}

void CDeviceRegistry::Unregister(CDevice* device)
{
    std::lock_guard lock(m_deviceLock);
    // Erase-remove takes out every entry equal to this pointer; a pointer not in the list leaves
    // it unchanged.
    m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
}

void CDeviceRegistry::UnregisterFromRegistry(CDevice* device)
{
    // Peek gives the existing registry without making one, so a device released after the registry
    // is gone has nothing to leave.
    if (CDeviceRegistry* registry = g_slot.Peek())
        registry->Unregister(device);
}

CDeviceList CDeviceRegistry::CopyDevices()
{
    std::lock_guard lock(m_deviceLock);
    return m_devices;
}

void CDeviceRegistry::CheckTimeouts()
{
    // Walks a copy, so SetAlive runs without the device lock held.
    for (CDevice* device : CopyDevices()) {
        if (!device->IsWatched() || !device->IsOpen())
            continue;
        // The age as a signed difference, so a tick count that wraps does not end the data early.
        const auto age = static_cast<int32_t>(GetTickCount() - device->GetLastSeen());
        // With time-out 1000, last seen 5000 and now 6200 the age is 1200 and the device stops
        // being alive; last seen 0xFFFFFF00 and now 0x100 give 512, not a huge age.
        if (age > static_cast<int64_t>(device->GetTimeout()))
            device->SetAlive(0);
    }
}

void CDeviceRegistry::CloseConfiguredDevices()
{
    for (CDevice* device : CopyDevices())
        if (HasConfiguredPort(device))
            device->Close();
}

void CDeviceRegistry::OpenConfiguredDevices()
{
    for (CDevice* device : CopyDevices()) {
        if (!HasConfiguredPort(device))
            continue;
        // A port missing from the port list or marked unavailable is not opened; the device's port
        // becomes "OFF", which also keeps HasConfiguredPort from choosing it again.
        if (IsPortAvailable(device->GetPort()))
            device->Open();
        else
            device->SetPortName("OFF");
    }
}

void CDeviceRegistry::ReleaseAll()
{
    CDeviceList devices;
    {
        std::lock_guard lock(m_deviceLock);
        // The list is emptied in one swap, so while releases run a finder sees no device rather
        // than a half-released list.
        devices.swap(m_devices);
    }
    // Outside the lock: a device's release may take itself out of this list.
    for (CDevice* device : devices)
        device->ReleaseInstance();
}

CDevice* CDeviceRegistry::FindDeviceByPort(std::string_view port)
{
    for (CDevice* device : CopyDevices())
        if (plat::EqualNoCase(device->GetPort(), port))
            return device;
    return nullptr;
}

bool CDeviceRegistry::VisitAll()
{
    for (CDevice* device : CopyDevices())
        device->UsesMasterConfig();
    return true;
}

void CDeviceRegistry::BuildPortList()
{
    std::lock_guard lock(m_portLock);
    m_ports.clear();
    m_portCursor = 0;
    // Every port starts available and the cursor restarts at the first entry.
    for (const std::string& name : TableNames(g_MasterConfig.m_portCount, g_MasterConfig.m_portNames))
        m_ports.push_back(std::make_unique<PORTENTRY>(PORTENTRY{name, 1}));
}

bool CDeviceRegistry::IsPortAvailable(std::string_view port)
{
    std::lock_guard lock(m_portLock);
    return std::any_of(m_ports.begin(), m_ports.end(), [&](const std::unique_ptr<PORTENTRY>& entry) {
        return entry->available && plat::EqualNoCase(entry->name, port);
    });
}

void CDeviceRegistry::SetPortAvailability(CDevice* device, bool available)
{
    if (!device)
        return;
    std::lock_guard lock(m_portLock);
    // A device with a settings record changes every entry matching its port name in any case;
    // other devices leave the list untouched.
    if (device->UsesMasterConfig()) {
        const std::string port = device->GetPort();
        for (const std::unique_ptr<PORTENTRY>& entry : m_ports)
            if (plat::EqualNoCase(entry->name, port))
                entry->available = available ? 1 : 0;
    } else if (!device->HookQuery()) {
        device->HookAction();
    }
}

std::optional<std::string> CDeviceRegistry::NextAvailablePort()
{
    std::lock_guard lock(m_portLock);
    // With ports A available, B not and C available, calls give A, then C (skipping B), then none
    // with the cursor back at 0, so the next call gives A again.
    while (m_portCursor < m_ports.size()) {
        const PORTENTRY& entry = *m_ports[m_portCursor++];
        if (entry.available)
            return entry.name;
    }
    m_portCursor = 0;
    return std::nullopt;
}

void CDeviceRegistry::ResetForTest()
{
    std::lock_guard lock(m_deviceLock);
    // Only the pointers are dropped; no device is closed or released here.
    m_devices.clear();
}
