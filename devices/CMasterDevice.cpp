/*
 * Turns a device's settings record into the device's state. ApplyConfig sets the enabled word from
 * the record's off flag and sets the name kept at construction. Only when UsesMasterConfig answers
 * true does it also pass each record field, as text from its getter, into CDevice's own setters.
 * Each getter formats one field and throws CDeviceException when the text is empty. This class's
 * own setters only check the port or ignore the value, so here the line settings reach CDevice
 * only through ApplyConfig.
 */
#include "devices/CMasterDevice.h"

#include "devices/CDeviceException.h"
#include "platform/kernel/Format.h"

namespace {

std::string NonEmpty(std::string text, const char* failure)
{
    if (text.empty())
        throw CDeviceException(failure);
    return text;
}

}  // namespace

// CDevice starts with an empty name; ApplyConfig later gives it the name kept here.
CMasterDevice::CMasterDevice(std::string name) : CDevice(""), m_nameCopy(std::move(name)) {}

bool CMasterDevice::UsesMasterConfig() const
{
    return false;
}

void CMasterDevice::CheckPortName(const std::string& port) const
{
    if (port.empty())
        throw CDeviceException("Master Device COM Port Exception while setting Serial Port");
}

void CMasterDevice::SetPortName(const std::string& port)
{
    CheckPortName(port);
}

void CMasterDevice::SetBaud(const std::string&) {}
void CMasterDevice::SetDataBits(const std::string&) {}
void CMasterDevice::SetStopBits(const std::string&) {}
void CMasterDevice::SetParity(const std::string&) {}

int CMasterDevice::ApplyConfig()
{
    // An off value of 0 enables the device (1); any other value, for example 2, disables it (0).
    m_enabled = m_settings.off == 0 ? 1 : 0;
    SetNameText(m_nameCopy);
    if (UsesMasterConfig()) {
        CDevice::SetPortName(GetSettingsPort());
        CDevice::SetBaud(GetSettingsBaud());
        CDevice::SetDataBits(GetSettingsDataBits());
        CDevice::SetStopBits(GetSettingsStopBits());
        CDevice::SetParity(GetSettingsParity());
    }
    return 1;
}

std::string CMasterDevice::GetSettingsPort() const
{
    return NonEmpty(plat::Format("%s", m_settings.port), "Master COM Port Exception");
}

std::string CMasterDevice::GetSettingsBaud() const
{
    return NonEmpty(plat::Format("%d", m_settings.baud), "Master COM Baud Exception");
}

std::string CMasterDevice::GetSettingsDataBits() const
{
    return NonEmpty(plat::Format("%d", m_settings.dataBits), "Master COM DataBits Exception");
}

std::string CMasterDevice::GetSettingsStopBits() const
{
    return NonEmpty(plat::Format("%d", m_settings.stopBits), "Master COM StopBits Exception");
}

std::string CMasterDevice::GetSettingsParity() const
{
    // The first byte of the field is the character; a zero there is no parity text at all.
    const char parity = static_cast<char>(m_settings.parity & 0xFF);
    // Only the low byte counts: 'N' (0x4E) and 0x14E both give "N".
    return NonEmpty(parity ? std::string(1, parity) : std::string(), "Master COM Parity Exception");
}
