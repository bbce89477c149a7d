/*
 * Holds the single satellite-modem device in a slot and fills its record from the master
 * configuration when it is made. It forwards open and close to the modem driver it owns.
 */
#include "devices/CSatModemDev.h"

#include "app/MasterConfig.h"
#include "devices/CDeviceRegistry.h"
#include "devices/SingletonSlot.h"
#include "telemetry/CIridiumModem.h"

namespace {

SingletonSlot<CSatModemDev> g_slot;

}  // namespace

CSatModemDev* CSatModemDev::Instance()
{
    return g_slot.Get([] { return new CSatModemDev(); });
}

CSatModemDev::CSatModemDev() : CMasterDevice("SATMODEM")
{
    // The record is copied before ApplySettings, which reads it into the port texts.
    m_settings = g_MasterConfig.m_satModem;
    ApplySettings();
    SetWatched(1);
    m_modem = new CIridiumModem();
}

CSatModemDev::~CSatModemDev()
{
    if (m_modem)
        m_modem->Close();
    delete m_modem;
}

bool CSatModemDev::UsesMasterConfig() const
{
    return true;
}

void CSatModemDev::ReleaseInstance()
{
    // The device is dropped from the slot and the registry first, so neither hands out the deleted
    // object.
    g_slot.Forget(this);
    CDeviceRegistry::UnregisterFromRegistry(this);
    delete this;
}

int CSatModemDev::ApplySettings()
{
    return ApplyConfig();
}

int CSatModemDev::DoOpen()
{
    if (m_modem->OpenPort(PortNumberOf(GetPort()))) {
        SetOpenFlag(1);
        return 1;
    }
    SetOpenFlag(0);
    return 0;
}

int CSatModemDev::DoClose()
{
    SetOpenFlag(0);
    m_modem->Close();
    return 1;
}
