/*
 * Adapts the satellite modem to the channel interface. Sending uses the modem's own queue, and the
 * link state is looked up from the device registry on each call.
 */
#include "telemetry/CIridiumCommChannel.h"

#include "devices/CDevice.h"
#include "devices/CDeviceRegistry.h"
#include "telemetry/CIridiumModem.h"

namespace {

CDevice* FindSatModem()
{
    CDeviceRegistry* registry = GetDeviceRegistry();
    return registry ? registry->FindDevice("SATMODEM") : nullptr;
}

}  // namespace

CIridiumCommChannel::CIridiumCommChannel(CIridiumModem* modem) : m_modem(modem) {}

bool CIridiumCommChannel::Open()
{
    // Nothing to open here; Start opens the device.
    return true;
}

bool CIridiumCommChannel::SendRaw(const uint8_t*, uint32_t)
{
    return true;
}

bool CIridiumCommChannel::Send(std::vector<uint8_t>& message)
{
    return m_modem->Enqueue(message);
}

bool CIridiumCommChannel::IsConnected()
{
    // Looked up anew on each call, so an unregistered device counts as not connected.
    CDevice* device = FindSatModem();
    return device && device->IsOpen();
}

void CIridiumCommChannel::Reconnect() {}

bool CIridiumCommChannel::Start()
{
    CDevice* device = FindSatModem();
    if (device && !device->IsOpen() && !device->Open())
        return false;
    if (!m_modem->IsRunning())
        return m_modem->StartThreads();
    return true;
}

bool CIridiumCommChannel::Stop()
{
    CDevice* device = FindSatModem();
    // A Close result of 0 reports failure.
    if (device && device->IsOpen())
        return device->Close() != 0;
    return true;
}
