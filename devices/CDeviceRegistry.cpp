#include "devices/CDeviceRegistry.h"

#include <algorithm>
#include <mutex>

#include "app/MasterConfig.h"
#include "devices/CDevice.h"
#include "devices/CSatModemDev.h"
#include "devices/SGpsSerial.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinPath.h"

namespace {

// The master configuration keeps ten texts per supported device, its name first.
constexpr int kTextsPerDevice = 10;

}  // namespace

CDeviceRegistry* GetDeviceRegistry()
{
    // Left alive at exit: the attach thread may still search it then.
    static auto* registry = new CDeviceRegistry();
    return registry;
}

CDevice* CreateDeviceByName(std::string_view name)
{
    if (plat::EqualNoCase(name, "SATMODEM"))
        return CSatModemDev::Instance();
    if (plat::EqualNoCase(name, "GPS"))
        return SGpsSerial::Instance();
    // "ALTIVEX" and "AIMMS20" name devices this program does not have yet.
    return nullptr;
}

void CDeviceRegistry::Populate()
{
    const int count = std::clamp(g_MasterConfig.m_deviceCount, 0,
                                 static_cast<int>(g_MasterConfig.m_deviceNames.size()) / kTextsPerDevice);
    for (int i = 0; i < count; ++i) {
        if (CDevice* device = CreateDeviceByName(g_MasterConfig.m_deviceNames[i * kTextsPerDevice]))
            Register(device);
    }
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
    if (!FindDevice(device->GetName()))
        m_devices.push_back(device);
}

CDeviceList CDeviceRegistry::CopyDevices()
{
    std::lock_guard lock(m_deviceLock);
    return m_devices;
}

void CDeviceRegistry::CheckTimeouts()
{
    for (CDevice* device : CopyDevices()) {
        if (!device->IsWatched() || !device->IsOpen())
            continue;
        // The age as a signed difference, so a tick count that wraps does not end the data early.
        const auto age = static_cast<int32_t>(GetTickCount() - device->GetLastSeen());
        if (age > static_cast<int64_t>(device->GetTimeout()))
            device->SetAlive(0);
    }
}

void CDeviceRegistry::CloseConfiguredDevices()
{
    for (CDevice* device : CopyDevices()) {
        const std::string port = device->GetPort();
        if (device->UsesMasterConfig() && device->IsEnabled() && !port.empty()
            && !plat::EqualNoCase(port, "OFF"))
            device->Close();
    }
}

void CDeviceRegistry::ResetForTest()
{
    std::lock_guard lock(m_deviceLock);
    m_devices.clear();
}
