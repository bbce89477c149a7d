#pragma once
// The program's small polled serial port. The laser altimeter, the weather probe, the receiver
// bring-up, the auxiliary NMEA output and the flow controller each own one. It has no thread:
// reads and writes poll the port every 50 ms until the data is through or the time-out in
// seconds has passed. Every operation answers an SCommError; the object keeps the last failure.
#include <cstdint>
#include <memory>
#include <string>

namespace plat {
class SerialPort;
}

enum SCommError : int {
    SCOMM_OK = 0,
    SCOMM_BAD_PORT = 5001,      // port number outside 1 to 16
    SCOMM_NOT_OPEN = 5002,
    SCOMM_SYSTEM_ERROR = 5003,  // a system call failed
    SCOMM_TIMEOUT = 5010,       // the data did not arrive or leave in time
    SCOMM_NO_ERROR_TEXT = -1,   // an open failed with a system code that has no message text
};

class SComm {
public:
    SComm();
    SComm(const SComm&) = delete;
    SComm& operator=(const SComm&) = delete;
    // Closes the port when it is still open, so the device is free for its next owner.
    virtual ~SComm();

    // Port 1 to 16 ("COM1".."COM9", "\\.\COM10".."\\.\COM16"), closing this object's port first.
    // A failure leaves the object closed and the device free; after a system failure the last
    // error and the error text hold the system's code and message ("<< BARF >>" and the result
    // SCOMM_NO_ERROR_TEXT when the port would not open and the system has no text for why).
    SCommError Open(int port, int baud, char16_t parity, int dataBits, int stopBits, bool flow);
    // Baud rates 2400, 4800, 9600, 14400, 19200, 38400, 56000 and 57600 apply as given, any other
    // as 9600. Parity 'E', 'O', 'M', 'S' (upper case only), else none. Data bits 5 to 8 and stop
    // bits 1 or 2; other values keep the port's. Without flow the modem lines are DTR on and RTS
    // off until SetRts; with it they keep what the port had.
    SCommError SetState(int baud, char16_t parity, int dataBits, int stopBits, bool flow);
    SCommError Close();
    // 0 whatever the line does (a pseudo-terminal has no RTS), SCOMM_NOT_OPEN when closed.
    SCommError SetRts(bool on);
    // Bytes waiting to be read; 0 when closed or when the port cannot be asked.
    uint32_t GetInQueue();
    // Reads count bytes within the time-out. Time-out 0 takes what is queued and returns at once;
    // otherwise SCOMM_TIMEOUT when fewer came, with got telling how many did. left (when given)
    // is what is still queued afterwards.
    SCommError Read(void* buffer, uint32_t count, uint32_t& got, uint32_t* left, double timeoutSeconds);
    // Writes count bytes within the time-out; written (when given) tells how many went out.
    SCommError Write(const void* buffer, uint32_t count, uint32_t* written, double timeoutSeconds);
    SCommError PurgeRx();
    // The line-error bits (CE_FRAME 8 among them) after waiting up to waitMs for a framing error,
    // with those the reads met since the last call (asking the port for its queue clears its
    // errors); 0 when the port could not be asked. The flow controller's detection waits
    // 1000 ms; its receive side asks without waiting after a read.
    uint32_t WaitFrameError(uint32_t waitMs = 1000);

    uint8_t IsOpen() const { return m_isOpen; }
    // The raw port, for owners that write to it directly; null when closed.
    plat::SerialPort* GetHandle() const { return m_handle.get(); }
    int GetLastErrorCode() const { return m_lastError; }
    const std::string& GetErrorText() const { return m_errorText; }
    int GetPort() const { return m_port; }
    int GetBaud() const { return m_baud; }
    const std::string& GetPortName() const { return m_portName; }

private:
    SCommError Fail(SCommError code);
    // False when the system has no text for the last error.
    bool SetErrorText();

    int m_lastError = 0;
    std::string m_errorText;
    uint8_t m_isOpen = 0;
    int m_port = 0;
    int m_baud = 0;
    // Line errors that reads and queue checks cleared on the port, kept for WaitFrameError.
    uint32_t m_lineErrors = 0;
    std::unique_ptr<plat::SerialPort> m_handle;
    std::string m_portName;
};
