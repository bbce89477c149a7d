#pragma once
// A device whose port settings come from its settings record rather than from setters: the
// laser altimeter and the satellite modem. ApplyConfig switches it on or off by the record
// and, for devices that take their port from it, writes the record into the port texts.
#include <string>

#include "devices/CDevice.h"
#include "devices/DEVICESETTINGS.h"

class CMasterDevice : public CDevice {
public:
    explicit CMasterDevice(std::string name);

    bool UsesMasterConfig() const override;
    // Only checks the text: an empty one throws CDeviceException.
    void SetPortName(const std::string& port) override;
    // Ignored: the record decides.
    void SetBaud(const std::string& baud) override;
    void SetDataBits(const std::string& dataBits) override;
    void SetStopBits(const std::string& stopBits) override;
    void SetParity(const std::string& parity) override;

    // ApplyConfig and whatever the device adds of its own; the constructors call it.
    virtual int ApplySettings() = 0;
    // Enabled by the record's off flag, the name given at construction, and, for a device that
    // uses the record, the record's port texts through CDevice's setters (which throw when the
    // device is open, after enabled word and name were set). Returns 1.
    virtual int ApplyConfig();

    void CheckPortName(const std::string& port) const;
    bool IsOn() const { return m_settings.off == 0; }
    void SetName(const std::string& name) { SetNameText(name); }

    // The record's fields as texts; an empty text throws CDeviceException.
    std::string GetSettingsPort() const;
    std::string GetSettingsBaud() const;
    std::string GetSettingsDataBits() const;
    std::string GetSettingsStopBits() const;
    std::string GetSettingsParity() const;

    DEVICESETTINGS& Settings() { return m_settings; }
    const DEVICESETTINGS& Settings() const { return m_settings; }

protected:
    DEVICESETTINGS m_settings;
    std::string m_nameCopy;
};
