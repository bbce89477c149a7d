#pragma once
// The application object: the program's settings and run-time state that every subsystem
// reads. The members here are those the device code and the foundation use so far.
#include <cstdint>
#include <mutex>
#include <string>

class CVelmoraApp {
public:
    // The start-up options chose "External Simulator COM4": the GPS data come from an external
    // simulator on the auxiliary port, so the receiver is read there.
    uint8_t m_externalSimulatorInput = 0;

    // The receiver's binary output rate still to be sent: 0, 1 or 2 ask the view to send it,
    // 3 means nothing to send. UI thread only.
    int g_GpsBinRate = 3;
    // Raised when a job was loaded or changed; the next preloaded text file then picks
    // g_GpsBinRate from its size. UI thread only.
    int g_CheckFileSizeForGpsRate = 0;

    // The receiver's port name as its port object last opened it ("COM2" or "COM4"). Written by
    // the reader thread, read by whoever builds a receiver command.
    void SetGpsPortName(const std::string& name);
    std::string GetGpsPortName() const;

private:
    mutable std::mutex m_gpsPortMutex;
    std::string m_gpsPortName;
};

extern CVelmoraApp theApp;
