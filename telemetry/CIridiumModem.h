#pragma once
// The Iridium short-burst-data modem on a serial port: 19200 baud, 8N1, overlapped I/O. The
// satellite-modem device makes one and keeps it for the life of the process; opening the
// device opens the port, closing it closes the port.
#include <atomic>

#include "platform/kernel/serial/SerialPort.h"

class CIridiumModem {
public:
    CIridiumModem() = default;
    CIridiumModem(const CIridiumModem&) = delete;
    CIridiumModem& operator=(const CIridiumModem&) = delete;
    ~CIridiumModem();

    // Opens COM<port> for overlapped I/O with the modem's time-outs and line settings; false
    // when the port, its state read or its state write fails.
    bool OpenPort(int port);
    void Close();
    bool IsPortOpen() const { return m_portOpen.load(); }

private:
    plat::SerialPort m_port;
    std::atomic<bool> m_portOpen{false};
};
