#pragma once
// The telemetry link over the Iridium satellite modem. Messages go straight into the modem's
// own send queue (the base's queue and flush thread stay unused); the link is up while the
// "SATMODEM" device is registered and open. Start opens the device and starts the modem's
// threads, Stop closes the device, which stops the modem.
#include "telemetry/CCommChannel.h"

class CIridiumModem;

class CIridiumCommChannel : public CCommChannel {
public:
    // The modem of the satellite-modem device; it outlives the channel.
    explicit CIridiumCommChannel(CIridiumModem* modem);

    bool Open() override;
    bool SendRaw(const uint8_t* data, uint32_t length) override;
    // The modem's Enqueue: false (the message stays with the caller) when its queue is full.
    bool Send(std::vector<uint8_t>& message) override;
    bool IsConnected() override;
    void Reconnect() override;
    // False when the device is there but cannot be opened; otherwise true once the modem's
    // threads run. Without a registered device the threads are still started.
    bool Start() override;
    // Closes the device when it is open; true otherwise.
    bool Stop() override;

    CIridiumModem* GetModem() const { return m_modem; }

private:
    CIridiumModem* m_modem;
};
