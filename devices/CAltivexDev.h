#pragma once
// The laser altimeter: the aircraft's height above the ground, sent by the laser as short text
// records on the auxiliary port (9600 baud, 8N1). The device-attach thread opens it when the
// auxiliary port serves the laser, the view's 50 ms tick polls it, and the data fields and
// the flight log read the averaged height less the pilot's offset. Readings are averaged in
// twos while spraying and in fives otherwise; the record after each group only publishes the
// mean. One instance, made on first use; released at exit.
//
// Its port is the master configuration's ALTIVEX record ("COM4"), taken when the device is
// made, so the registry sees the port the laser holds and closes it before another device
// opens there.
//
// Threads: the view's tick polls, the device-attach thread opens and closes, readers take the
// height from any thread. The lock guards the averaging and the published values; the record
// and the port belong to the poll and to open and close, which the open/close lock keeps apart.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

#include "devices/AltivexRecord.h"
#include "devices/CMasterDevice.h"
#include "devices/PortOpenRetry.h"
#include "devices/SComm.h"
#include "platform/kernel/CCriticalSection.h"

class CAltivexDev : public CMasterDevice {
public:
    static constexpr int kBaud = 9600;
    static constexpr int kOpenAttempts = 3;
    static constexpr uint32_t kOpenPauseMs = 1000;
    static constexpr uint32_t kReadSize = 512;
    // Readings at or beyond this are no height.
    static constexpr double kMaxReading = 99999.0;
    static constexpr int kSpraySamples = 2;
    static constexpr int kIdleSamples = 5;

    // The laser, made on the first call; null once released.
    static CAltivexDev* Instance();
    // Test seam: releases the laser when there is one, and the next Instance makes a new one.
    static void RearmInstanceForTest();
    ~CAltivexDev() override;

    // The mean of the last readings less the offset, metres.
    double GetAltitude() const;
    // The pilot's offset, metres (LaserOffSet).
    void SetOffset(double offset);
    double GetOffset() const;
    // Two values from the master configuration that nothing reads.
    void SetAuxValue1(double value);
    double GetAuxValue1() const;
    void SetAuxValue2(double value);
    double GetAuxValue2() const;
    // Set when a record arrived, cleared when the data time-out passed.
    void SetReadingFresh(bool fresh);
    bool IsReadingFresh() const;
    // Readings collected towards the next mean.
    int GetReadingCount() const;

    bool UsesMasterConfig() const override;
    // Reads what the port holds and takes every complete record; marks the laser alive after
    // a record and not alive once the data time-out passed without one. Skipped while another
    // thread opens or closes the port.
    void Poll() override;
    // Deletes the laser and takes it out of the device registry.
    void ReleaseInstance() override;
    // Closes the port, makes the record idle, ends the data and clears the view's
    // laser-attached flag, so the attach thread attaches the laser again. 1.
    int DoClose() override;
    // Opens the port of the laser's port text; 1 when open (already or now), else 0.
    int DoOpen() override;
    // The ALTIVEX record's settings, then offset and the two further values from the master
    // configuration; the averaging starts empty.
    int ApplySettings() override;

    // Closes the port when open, then up to three attempts at 9600 8N1 with a second's pause
    // after each failed one. SCOMM_OK, the last attempt's SCommError, or -1 at once for a port
    // number below 1.
    int OpenPort(int port);
    // One byte into the record: its state afterwards.
    AltivexParserState PushByte(uint8_t byte);
    // The complete record as a reading; the reading is fresh.
    void TakeRecord();
    // One reading into the averaging (see the class comment); readings below 0 or from 99999
    // on are ignored.
    void AddSample(double reading);

    // Test seams: the pause after a failed open; the bytes the polls have read.
    void SetOpenSleepForTest(std::function<void(uint32_t)> sleep) { m_openRetry.SetSleep(std::move(sleep)); }
    uint64_t BytesReadForTest() const { return m_bytesRead.load(); }

private:
    CAltivexDev();

    double m_altitude = 0.0;
    double m_offset = 0.0;
    double m_auxValue1 = 6.0;
    double m_auxValue2 = 10.0;
    std::array<double, kIdleSamples> m_slots{};
    int m_count = 0;
    int m_mode = 0;
    mutable CCriticalSection m_lock;
    bool m_readingFresh = false;

    AltivexRecord m_record;
    SComm m_port;
    PortOpenRetry m_openRetry{kOpenAttempts, kOpenPauseMs};
    std::atomic<uint64_t> m_bytesRead{0};
};

// Releases the laser when it exists, as the application does at exit.
void ReleaseLaserDevice();
