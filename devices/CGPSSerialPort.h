#pragma once
// The GPS receiver's serial port: "COM2", or "COM4" when an external simulator feeds the
// auxiliary port, always at 57600 baud, 8 data bits, no parity, one stop bit, without flow
// control. The settings are fixed defaults written at every open, not read from the settings
// files. Reads block for at most the short read time-outs.
#include <memory>
#include <string>

#include "devices/CGPSPortObj.h"
#include "platform/kernel/serial/CommDefs.h"

namespace plat {
class SerialPort;
}

class CGPSSerialPort : public CGPSPortObj {
public:
    // A read takes at most this many bytes of what is waiting.
    static constexpr size_t kMaxRead = 85;

    CGPSSerialPort();
    ~CGPSSerialPort() override;

    // True at once when open. Otherwise writes the defaults, opens the port, records its name in
    // the application, sets the time-outs and the line. A failure after the port was obtained
    // (error kStateFailed) closes it again, so the next attempt finds the device free.
    bool Open() override;
    bool Close() override;
    // What is waiting, at most kMaxRead (and the buffer), or one byte when nothing waits. A
    // failed read closes the port (kReadFailed).
    size_t Read(std::span<uint8_t> buffer) override;
    bool Write(const uint8_t* bytes, size_t count) override;
    std::string GetName() const override { return m_portName; }

    // The line settings of the open port, read and written directly (a forced baud change
    // switches the local rate this way).
    bool GetState(DCB& dcb);
    bool SetState(const DCB& dcb);

protected:
    void SetDefaults();
    size_t ReadFailed();
    // The line from the five setting texts.
    void ApplyTexts(DCB& dcb) const;

    std::unique_ptr<plat::SerialPort> m_port;
    COMMTIMEOUTS m_timeouts{50, 10, 10, 10, 10};
    DCB m_dcb;
    std::string m_portName;
    std::string m_baudRate;
    std::string m_dataBits;
    std::string m_stopBits;
    std::string m_parity;
};
