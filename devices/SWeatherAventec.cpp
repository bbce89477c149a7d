/*
 * Turns the AIMMS20 probe's serial bytes into the weather values that SWeather holds. Each Poll
 * reads one block, feeds it byte by byte through the AimmsFrame reader, and passes every completed
 * message to DecodeMessage; only the air-data message reaches DecodeMet. A decoded message
 * refreshes the last-good tick and the registry's last-seen time. The object lives in a
 * SingletonSlot, and releasing it only takes it out of the slot and the registry.
 */
#include "devices/SWeatherAventec.h"

#include <mutex>

#include "app/MasterConfig.h"
#include "devices/CDeviceRegistry.h"
#include "devices/SingletonSlot.h"
#include "platform/kernel/SysTime.h"
#include "view/CVelmoraView.h"

namespace {

SingletonSlot<SWeatherAventec> g_slot;

// Little-endian: the low byte is at `at` and the high byte at at+1, so bytes 0x18 0xFC give
// 0xFC18, read as -1000. The caller keeps at+1 inside the span; DecodeMet does this by checking
// kAirDataSize first.
int16_t Signed16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
}

uint16_t Unsigned16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

}  // namespace

SWeatherAventec* SWeatherAventec::Instance()
{
    // The lambda runs only while the slot was never made; after ReleaseInstance this returns null
    // instead of building a second probe.
    return g_slot.Get([] { return new SWeatherAventec(); });
}

void SWeatherAventec::DeleteInstance()
{
    if (SWeatherAventec* probe = g_slot.Peek())
        probe->ReleaseInstance();
}

void SWeatherAventec::RearmInstanceForTest()
{
    DeleteInstance();
    g_slot.RearmForTest();
}

SWeatherAventec::SWeatherAventec() : CDevice("AIMMS20")
{
    OnCreate();
}

int SWeatherAventec::OnCreate()
{
    return 1;
}

bool SWeatherAventec::UsesMasterConfig() const
{
    return true;
}

void SWeatherAventec::ReleaseInstance()
{
    // Forget fails for an object the slot no longer holds, so a second release neither unregisters
    // nor closes again.
    if (!g_slot.Forget(this))
        return;
    CDeviceRegistry::UnregisterFromRegistry(this);
    Close();
    KeepUntilExit(this);
}

int SWeatherAventec::DoOpen()
{
    if (IsOpen())
        return 1;
    const DEVICESETTINGS& record = g_MasterConfig.m_weather;
    // A port set by OpenOnPort wins over the record's port.
    const int port = m_portNumber != 0 ? m_portNumber.load() : PortNumberOf(record.port);
    // Only the low byte of the record's parity word is passed to the port, widened to a 16-bit
    // character.
    const int result =
        OpenPort(port, record.baud, static_cast<char16_t>(record.parity & 0xFF), record.dataBits, record.stopBits);
    if (result != SCOMM_OK)
        return 0;
    // A frame cut by the last close is not finished by the first bytes of this open.
    m_frame.Reset();
    SetOpenFlag(1);
    return 1;
}

int SWeatherAventec::OpenOnPort(int port)
{
    m_portNumber = port;
    return Open();
}

int SWeatherAventec::DoClose()
{
    ClosePort();
    m_newData = 0;
    m_windValid = 0;
    SetAlive(0);
    SetOpenFlag(0);
    if (CVelmoraView* view = g_pView)
        view->m_weatherAttached = false;
    return 1;
}

void SWeatherAventec::Poll()
{
    // Uses try_to_lock so the timer's poll never blocks behind an open or close on the attach
    // thread; that tick is simply skipped.
    std::unique_lock lock(OpenCloseLock(), std::try_to_lock);
    if (!lock.owns_lock() || !SWeather::m_port.IsOpen())
        return;
    uint8_t buffer[kReadSize];
    uint32_t got = 0;
    // A read error is silence.
    SWeather::m_port.Read(buffer, kReadSize, got, nullptr, 0);
    m_bytesRead += got;
    const bool decoded = ParseBytes({buffer, got});
    const uint32_t now = GetTickCount();
    if (decoded) {
        m_lastGood = now;
        SetLastSeen(now);
    } else if (now - m_lastGood.load() > kDataTimeoutMs) {
        // Cleared again every 5 s while the probe stays silent.
        m_lastGood = now;
        SetAlive(0);
    }
}

bool SWeatherAventec::ParseBytes(std::span<const uint8_t> bytes)
{
    bool decoded = false;
    for (uint8_t byte : bytes) {
        if (m_frame.Feed(byte) && DecodeMessage(m_frame.Id(), m_frame.Payload())) {
            m_newData = 1;
            decoded = true;
        }
    }
    return decoded;
}

bool SWeatherAventec::DecodeMessage(uint8_t id, std::span<const uint8_t> payload)
{
    return id == AimmsFrame::kAirDataId && DecodeMet(payload);
}

bool SWeatherAventec::DecodeMet(std::span<const uint8_t> payload)
{
    if (payload.size() < AimmsFrame::kAirDataSize)
        return false;
    // Worked values: temperature raw -1000 gives -10.00, humidity raw 456 gives 45.6, and pressure
    // raw 50000 gives 50000 * 2 / 1000 = 100.0.
    SetTemperature(static_cast<float>(Signed16(payload, AimmsFrame::kTemperatureAt) / 100.0));
    SetHumidity(static_cast<float>(Unsigned16(payload, AimmsFrame::kHumidityAt) / 10.0));
    SetPressure(static_cast<float>(Unsigned16(payload, AimmsFrame::kPressureAt) * 2 / 1000.0));
    const bool valid = payload[AimmsFrame::kWindValidAt] != 0;
    m_windValid = valid ? 1 : 0;
    // With the valid byte 0, speed and direction are written as 0 instead of whatever the payload
    // carries.
    SetWindSpeed(valid ? static_cast<float>(Signed16(payload, AimmsFrame::kWindSpeedAt) / 100.0) : 0.0f);
    SetWindDirection(valid ? static_cast<float>(Unsigned16(payload, AimmsFrame::kWindDirectionAt) / 100.0) : 0.0f);
    return true;
}
