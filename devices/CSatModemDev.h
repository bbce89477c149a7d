#pragma once
// The satellite modem as the device registry and the device-attach thread see it: the device
// "SATMODEM" on the auxiliary port, which owns the modem driver of the telemetry. Opening the
// device opens the modem's port; closing it stops the modem. One instance, made on first use.
//
// The port comes from the master configuration's SATMODEM record ("COM4" unless the
// installation says otherwise), taken when the device is made.
#include "devices/CMasterDevice.h"

class CIridiumModem;

class CSatModemDev : public CMasterDevice {
public:
    // The device, made on the first call. After ReleaseInstance, null for the rest of the
    // process.
    static CSatModemDev* Instance();
    ~CSatModemDev() override;

    // The modem driver; the same object for the device's whole life.
    CIridiumModem* GetModem() const { return m_modem; }

    bool UsesMasterConfig() const override;
    void ReleaseInstance() override;
    // The port number after "COM" of the port text (0 when there is none) to the modem: 1 and
    // the open flag set when its port opened, else 0 and the flag cleared.
    int DoOpen() override;
    // Clears the open flag and stops the modem. 1.
    int DoClose() override;
    int ApplySettings() override;

private:
    CSatModemDev();

    CIridiumModem* m_modem = nullptr;
};
