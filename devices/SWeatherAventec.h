#pragma once
// The AIMMS20 airborne weather probe: the device "AIMMS20" of the registry whose binary frames
// (AimmsFrame) bring wind, temperature, humidity and pressure into the same values the plain
// SWeather holds, so that once the device-attach thread makes it the application's weather
// source every reader sees the probe's air data. Polled once a second while open; a decoded
// air-data message marks it alive, 5 s without one ends its data, and again every 5 s of
// silence. Its port comes from the master configuration's AIMMS20 record when it opens; its own
// port text stays empty and its enabled word 0, so the registry neither closes nor expires it.
//
// Threads: the view's timer polls, the device-attach thread opens, closes and adopts it,
// readers on any thread read the values (atomics of SWeather).
#include <atomic>
#include <cstdint>
#include <span>

#include "devices/AimmsFrame.h"
#include "devices/CDevice.h"
#include "devices/SWeather.h"

class SWeatherAventec : public SWeather, public CDevice {
public:
    static constexpr uint32_t kDataTimeoutMs = 5000;
    static constexpr uint32_t kReadSize = 262;

    // The probe, made on the first call; null once released.
    static SWeatherAventec* Instance();
    // Releases the probe when it exists (nothing calls it).
    static void DeleteInstance();
    // Test seam: releases the probe when there is one, and the next Instance makes a new one.
    static void RearmInstanceForTest();

    // Called by the constructor; does nothing. 1.
    virtual int OnCreate();

    bool UsesMasterConfig() const override;
    // Takes the probe out of the registry and closes it. The object stays valid until the
    // process ends: it may be the application's weather source.
    void ReleaseInstance() override;
    // Closes the port; the new-data, wind-valid, data-alive and open flags and the view's
    // weather-attached flag are cleared, so the attach thread adopts the probe again. 1.
    int DoClose() override;
    // Opens the AIMMS20 record's port (or the one OpenOnPort named) with the record's line
    // settings; 1 when open (already or now).
    int DoOpen() override;
    // Opens the probe on COM<port> in place of its record's port, from now on: the device-attach
    // thread opens it on the auxiliary port the pilot chose for it. The open flag.
    int OpenOnPort(int port);
    // Reads what the port holds into the frame reader (see the class comment). Skipped while
    // another thread opens or closes the port.
    void Poll() override;

    // The bytes through the frame reader; true when a message was decoded.
    bool ParseBytes(std::span<const uint8_t> bytes);
    // Message 0 (air data) is decoded; the others only framed. True when decoded.
    bool DecodeMessage(uint8_t id, std::span<const uint8_t> payload);
    // The air data into the values; false, changing nothing, for a payload too short to hold
    // them.
    bool DecodeMet(std::span<const uint8_t> payload);

    // Test seam: the bytes the polls have read.
    uint64_t BytesReadForTest() const { return m_bytesRead.load(); }

private:
    SWeatherAventec();

    std::atomic<uint32_t> m_lastGood{0};
    // The port OpenOnPort named; 0: the record's.
    std::atomic<int> m_portNumber{0};
    AimmsFrame m_frame;
    std::atomic<uint64_t> m_bytesRead{0};
};
