/*
 * A serial port for the GPS receiver, built on plat::SerialPort. Open fills the name and the
 * line-setting texts with fixed defaults, opens the device, sets its time-outs, reads the line
 * state, applies the texts and writes the state back. The object keeps the device and reports open
 * only after every one of those steps succeeds. Read takes at most what the driver says is
 * waiting, and any driver failure closes the port with kReadFailed. Write, GetState and SetState
 * refuse while closed.
 */
#include "devices/CGPSSerialPort.h"

#include <algorithm>

#include "app/CVelmoraApp.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/serial/SerialPort.h"

CGPSSerialPort::CGPSSerialPort() = default;

CGPSSerialPort::~CGPSSerialPort()
{
    Close();
}

void CGPSSerialPort::SetDefaults()
{
    m_portName = theApp.m_externalSimulatorInput ? "COM4" : "COM2";
    m_baudRate = "57600";
    m_dataBits = "8";
    m_stopBits = "1";
    m_parity = "N";
}

void CGPSSerialPort::ApplyTexts(DCB& dcb) const
{
    static constexpr struct {
        const char* text;
        uint32_t rate;
    } kRates[] = {{"115200", CBR_115200}, {"57600", CBR_57600}, {"38400", CBR_38400}, {"9600", CBR_9600},
                  {"19200", CBR_19200},   {"4800", CBR_4800},   {"1200", CBR_1200}};
    // A rate text not in the table falls back to 4800; the default "57600" gives CBR_57600.
    dcb.BaudRate = CBR_4800;
    for (const auto& r : kRates)
        if (m_baudRate == r.text)
            dcb.BaudRate = r.rate;

    // Parity checking is on for the letters O, E, M and S, and off for "N" or any other text.
    dcb.fParity = true;
    if (m_parity == "O")
        dcb.Parity = ODDPARITY;
    else if (m_parity == "E")
        dcb.Parity = EVENPARITY;
    else if (m_parity == "M")
        dcb.Parity = MARKPARITY;
    else if (m_parity == "S")
        dcb.Parity = SPACEPARITY;
    else {
        dcb.Parity = NOPARITY;
        dcb.fParity = false;
    }

    dcb.ByteSize = m_dataBits == "7" ? 7 : 8;
    if (m_stopBits == "2")
        dcb.StopBits = TWOSTOPBITS;
    else if (m_stopBits == "1.5")
        dcb.StopBits = ONE5STOPBITS;
    else
        dcb.StopBits = ONESTOPBIT;

    // No hardware or software flow control: DTR is held on and RTS off.
    dcb.fOutxCtsFlow = false;
    dcb.fOutxDsrFlow = false;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = false;
    dcb.fOutX = false;
    dcb.fInX = false;
    dcb.fErrorChar = false;
    dcb.fNull = false;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = false;
}

bool CGPSSerialPort::Open()
{
    if (m_isOpen)
        return true;
    // SetDefaults runs on each open, so texts changed beforehand are overwritten.
    SetDefaults();
    auto port = std::make_unique<plat::SerialPort>();
    if (!port->Open(m_portName)) {
        m_lastError = kOpenFailed;
        m_openError = ::GetLastError();
        return false;
    }
    // The name is reported to the application as soon as the device opens, even when the setup
    // below then fails.
    theApp.SetGpsPortName(m_portName);
    // The port object is dropped, and the device closed, on every failure below.
    if (!port->SetCommTimeouts(m_timeouts) || !port->GetCommState(m_dcb)) {
        m_lastError = kStateFailed;
        m_openError = ::GetLastError();
        return false;
    }
    ApplyTexts(m_dcb);
    if (!port->SetCommState(m_dcb)) {
        m_lastError = kStateFailed;
        m_openError = ::GetLastError();
        return false;
    }
    m_port = std::move(port);
    // The open error is cleared only on full success, so GetOpenError keeps the code from the step
    // that failed last.
    m_openError = 0;
    m_isOpen = 1;
    m_closed = 0;
    return true;
}

bool CGPSSerialPort::Close()
{
    // The device is released only when it exists and the port is open; the base still sets
    // m_closed.
    if (m_port && m_isOpen) {
        m_port.reset();
        m_isOpen = 0;
    }
    return CGPSPortObj::Close();
}

size_t CGPSSerialPort::Read(std::span<uint8_t> buffer)
{
    if (!m_isOpen || buffer.empty())
        return 0;
    COMSTAT stat;
    if (!m_port->ClearCommError(nullptr, &stat))
        return ReadFailed();
    // With nothing waiting, one byte: the read then ends within the read time-outs.
    const size_t want = stat.cbInQue > 0 ? std::min({size_t{stat.cbInQue}, kMaxRead, buffer.size()}) : 1;
    uint32_t got = 0;
    if (!m_port->ReadFile(buffer.data(), static_cast<uint32_t>(want), got))
        return ReadFailed();
    return got;
}

// A read that fails at once would otherwise look like a quiet receiver to a reader that reads
// again straight away.
size_t CGPSSerialPort::ReadFailed()
{
    Close();
    m_lastError = kReadFailed;
    return 0;
}

bool CGPSSerialPort::Write(const uint8_t* bytes, size_t count)
{
    if (!m_isOpen)
        return false;
    uint32_t written = 0;
    return m_port->WriteFile(bytes, static_cast<uint32_t>(count), written);
}

bool CGPSSerialPort::GetState(DCB& dcb)
{
    return m_isOpen && m_port->GetCommState(dcb);
}

bool CGPSSerialPort::SetState(const DCB& dcb)
{
    return m_isOpen && m_port->SetCommState(dcb);
}
