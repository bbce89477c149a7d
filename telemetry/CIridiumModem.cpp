#include "telemetry/CIridiumModem.h"

#include "platform/kernel/Format.h"

CIridiumModem::~CIridiumModem()
{
    Close();
}

bool CIridiumModem::OpenPort(int port)
{
    if (!m_port.Open(plat::Format("\\\\.\\COM%d", port)))
        return false;
    COMMTIMEOUTS timeouts;
    timeouts.ReadIntervalTimeout = 10;
    timeouts.ReadTotalTimeoutMultiplier = 10;
    timeouts.ReadTotalTimeoutConstant = 50;
    timeouts.WriteTotalTimeoutMultiplier = 10;
    timeouts.WriteTotalTimeoutConstant = 10;
    m_port.SetCommTimeouts(timeouts);
    DCB dcb;
    if (!m_port.GetCommState(dcb)) {
        m_port.Close();
        return false;
    }
    dcb.ByteSize = 8;
    dcb.BaudRate = 19200;
    dcb.fParity = true;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    if (!m_port.SetCommState(dcb)) {
        // A port left open after a failed set-up would be held for nothing.
        m_port.Close();
        return false;
    }
    m_portOpen = true;
    return true;
}

void CIridiumModem::Close()
{
    if (m_portOpen) {
        m_port.Close();
        m_portOpen = false;
    }
}
