/*
 * Base for serial devices. It keeps the name, port and line settings as text under one lock, and
 * the open flag, alive flag, time-out and last-seen tick each under their own lock. Open and Close
 * hold the open/close lock while calling the derived DoOpen and DoClose. The line setters throw
 * CDeviceException while the device is open. GetDetail and SetDetail map an index to one of four
 * settings.
 */
#include "devices/CDevice.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "devices/CDeviceException.h"
#include "platform/kernel/SysTime.h"

namespace {

constexpr const char* kPortOpenText = "Master Device Parsing Exception while setting Serial Port";
constexpr const char* kBaudOpenText = "Master Device Parsing Exception while setting Serial Baud Rate";
constexpr const char* kParityOpenText = "Exception while setting Serial Port";
constexpr const char* kDetailIndexText = "Exception while setting Serial Port Detail.";

}  // namespace

CDevice::CDevice(std::string name) : m_name(std::move(name)) {}

CDevice::~CDevice() = default;

int CDevice::PortNumberOf(const std::string& port)
{
    // The first three characters are skipped, whatever they are: "COM4" gives 4, and a text of
    // three characters or fewer gives 0.
    if (port.size() <= 3)
        return 0;
    // strtol rather than atoi: a text of many digits must not overflow.
    const long number = std::strtol(port.c_str() + 3, nullptr, 10);
    // strtol saturates at the long range; the clamp then fits the result to int.
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

bool CDevice::UsesMasterConfig() const
{
    return false;
}

bool CDevice::HookQuery()
{
    return false;
}

int CDevice::HookAction()
{
    return 0;
}

int CDevice::IsEnabled() const
{
    return m_enabled;
}

void CDevice::ThrowIfOpen(const char* text) const
{
    // Setters throw before storing, so an open device keeps its settings.
    if (IsOpen())
        throw CDeviceException(text);
}

void CDevice::StoreText(std::string& field, const std::string& text)
{
    std::lock_guard lock(m_textLock);
    field = text;
}

void CDevice::SetPortName(const std::string& port)
{
    ThrowIfOpen(kPortOpenText);
    StoreText(m_port, port);
}

void CDevice::SetBaud(const std::string& baud)
{
    ThrowIfOpen(kBaudOpenText);
    StoreText(m_baud, baud);
}

void CDevice::SetDataBits(const std::string& dataBits)
{
    ThrowIfOpen(kPortOpenText);
    StoreText(m_dataBits, dataBits);
}

void CDevice::SetStopBits(const std::string& stopBits)
{
    ThrowIfOpen(kPortOpenText);
    StoreText(m_stopBits, stopBits);
}

void CDevice::SetParity(const std::string& parity)
{
    ThrowIfOpen(kParityOpenText);
    StoreText(m_parity, parity);
}

void CDevice::Poll() {}

std::string CDevice::GetName() const
{
    std::lock_guard lock(m_textLock);
    return m_name;
}

void CDevice::SetNameText(const std::string& name)
{
    StoreText(m_name, name);
}

std::string CDevice::GetPort() const
{
    std::lock_guard lock(m_textLock);
    return m_port;
}

std::string CDevice::GetDetail(int index) const
{
    std::lock_guard lock(m_textLock);
    switch (index) {
    case kDetailBaud: return m_baud;
    case kDetailDataBits: return m_dataBits;
    case kDetailStopBits: return m_stopBits;
    case kDetailParity: return m_parity;
    // An unknown index throws; the lock is released as the exception leaves.
    default: throw CDeviceException(kDetailIndexText);
    }
}

void CDevice::SetDetail(int index, const std::string& text)
{
    switch (index) {
    case kDetailBaud: SetBaud(text); return;
    case kDetailDataBits: SetDataBits(text); return;
    case kDetailStopBits: SetStopBits(text); return;
    case kDetailParity: SetParity(text); return;
    default: throw CDeviceException(kDetailIndexText);
    }
}

void CDevice::SetOpenFlag(int open)
{
    std::lock_guard lock(m_openFlagLock);
    m_open = open;
}

int CDevice::IsOpen() const
{
    std::lock_guard lock(m_openFlagLock);
    return m_open;
}

void CDevice::SetAlive(int alive)
{
    std::lock_guard lock(m_aliveLock);
    m_alive = alive;
}

int CDevice::IsAlive() const
{
    std::lock_guard lock(m_aliveLock);
    return m_alive;
}

void CDevice::SetTimeout(uint32_t milliseconds)
{
    std::lock_guard lock(m_timeoutLock);
    m_timeout = milliseconds;
}

uint32_t CDevice::GetTimeout() const
{
    std::lock_guard lock(m_timeoutLock);
    return m_timeout;
}

uint32_t CDevice::GetLastSeen() const
{
    std::lock_guard lock(m_lastSeenLock);
    return m_lastSeen;
}

void CDevice::SetLastSeen(uint32_t tick)
{
    std::lock_guard lock(m_lastSeenLock);
    m_lastSeen = tick;
    // The age as a signed difference, so the test holds across the tick count's wrap.
    const auto age = static_cast<int32_t>(GetTickCount() - tick);
    // The last-seen lock stays held while the time-out and alive locks are taken.
    if (age < static_cast<int64_t>(GetTimeout()))
        SetAlive(1);
}

int CDevice::Open()
{
    std::lock_guard lock(m_openCloseLock);
    // DoOpen runs only when closed; a non-zero result marks the device open. The result is the
    // flag afterwards.
    if (!IsOpen() && DoOpen() != 0)
        SetOpenFlag(1);
    return IsOpen();
}

int CDevice::Close()
{
    std::lock_guard lock(m_openCloseLock);
    if (IsOpen() && DoClose() != 0)
        SetOpenFlag(0);
    // 1 whenever the device is closed afterwards, including when it was never open.
    return IsOpen() ? 0 : 1;
}
