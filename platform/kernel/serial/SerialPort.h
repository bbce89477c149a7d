#pragma once
// A serial port opened by its Windows name, with the Windows semantics that the device code
// relies on: exclusive open of an existing device; line settings through the device control
// block (any baud rate, mark and space parity); read and write time-outs; purge; RTS and DTR;
// queue sizes and line errors; and overlapped reads and writes that the issuing thread can
// cancel. Failures return false and set the thread's last error in Win32 numbering, as the
// Windows calls do. Underneath: termios2, poll and an eventfd.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/kernel/serial/CommDefs.h"

namespace plat {

// One overlapped read or write, the counterpart of OVERLAPPED. Give it to one operation at a
// time and keep it alive until GetOverlappedResult has reported that operation's end.
class SerialOverlapped {
public:
    SerialOverlapped() = default;
    explicit SerialOverlapped(std::function<void()> completion) : onComplete(std::move(completion)) {}
    SerialOverlapped(const SerialOverlapped&) = delete;
    SerialOverlapped& operator=(const SerialOverlapped&) = delete;

    // Runs on the port's I/O thread when the operation ends (done, timed out or cancelled),
    // before GetOverlappedResult can report it: where Windows sets the event of the OVERLAPPED,
    // the owner sets its own here. It must not call back into the port.
    std::function<void()> onComplete;

    bool IsPending() const;

private:
    friend class SerialPort;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_pending = false;
    uint32_t m_bytes = 0;
    uint32_t m_error = 0;
};

// Test seam: the next call of that kind, on any port, fails with the error, as a driver that
// refuses the request would make it.
enum class SerialCall { Open, GetCommState, SetCommState };
void FailNextSerialCall(SerialCall call, uint32_t error);

// Test seam: the next open of a port, on any port, runs the hook with the device it looked up,
// just before it opens that device.
void OnNextSerialOpen(std::function<void(const std::string& devicePath)> hook);

// Test seam: a pseudo-terminal carries no modem lines, so the RTS level last asked of a port open
// on one (raised at open, then set by the line settings, SETRTS and CLRRTS) is recorded here by
// its device path; nullopt while none was asked. Ports on real devices record nothing.
std::optional<bool> RecordedRtsLevel(const std::string& devicePath);
// Test seam: the baud rates applied to ports open on that pseudo-terminal, in order.
std::vector<uint32_t> RecordedBaudRates(const std::string& devicePath);
// Test seam: a pseudo-terminal has no line rate, so a device on one that talks at lineBaud tells
// here that it sent something. A port open on that pseudo-terminal then reports a framing error
// (CE_FRAME from ClearCommError) unless it is set to lineBaud, as a UART set to another rate
// would. What the device sent before the port opened is not the port's error.
void InjectFrameError(const std::string& devicePath, uint32_t lineBaud);
// Test seam: runs `speak` while no port open on a pseudo-terminal changes its line settings. A
// device on one that looks at the rate the port is set to, to send its bytes whole or as garbage,
// sends them before a change of rate or after it, never across it, as a UART decodes each byte
// at the rate it is set to when the byte arrives. `speak` must not wait on the port.
void WhileLineSettingsHold(const std::function<void()>& speak);
// Test seam: a new device on a pseudo-terminal whose path an earlier one had: what was recorded
// for the path (RTS, rates, framing errors) is forgotten.
void ForgetPseudoTerminal(const std::string& devicePath);

class SerialPort {
public:
    SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    // Closes the port; pending overlapped operations end as aborted.
    ~SerialPort();

    // "COM2", "com2" or "\\.\COM12", resolved through the COM port table. Read and write,
    // exclusive (a second open of the same device fails with ERROR_ACCESS_DENIED), existing
    // devices only, the line raw (no echo, no line editing, no character mapping).
    bool Open(std::string_view name);
    // False with ERROR_INVALID_HANDLE when not open.
    bool Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The Linux device the port was opened on.
    const std::string& DevicePath() const { return m_devicePath; }

    bool GetCommState(DCB& dcb);
    // Applies every field at once or, on failure, none. A rate the device cannot make within 3 %,
    // or a framing its driver refuses (many USB adapters have no mark or space parity), fails
    // with ERROR_INVALID_PARAMETER.
    bool SetCommState(const DCB& dcb);
    bool GetCommTimeouts(COMMTIMEOUTS& timeouts);
    bool SetCommTimeouts(const COMMTIMEOUTS& timeouts);
    bool PurgeComm(uint32_t flags);
    // SETRTS, CLRRTS, SETDTR, CLRDTR, SETBREAK, CLRBREAK. A line the device does not have
    // (a pseudo-terminal has none) fails with ERROR_NOT_SUPPORTED.
    bool EscapeCommFunction(uint32_t function);
    // Line errors since the last call (CE_ bits; framing, parity, overrun and break where the
    // driver counts them) and the queue sizes. Either pointer may be null.
    bool ClearCommError(uint32_t* errors, COMSTAT* stat);

    // Blocking transfers within the time-outs; a time-out is not a failure: true, with fewer
    // bytes than asked.
    bool ReadFile(void* buffer, uint32_t count, uint32_t& read);
    bool WriteFile(const void* buffer, uint32_t count, uint32_t& written);

    // Overlapped transfers: false with ERROR_IO_PENDING once the operation is under way (it
    // then ends through the port's I/O thread), false with another error when it could not
    // start. Buffer and operation must stay alive until it has ended.
    bool ReadFile(void* buffer, uint32_t count, SerialOverlapped& operation);
    bool WriteFile(const void* buffer, uint32_t count, SerialOverlapped& operation);
    // Bytes moved by an ended operation; ERROR_IO_INCOMPLETE while it runs (without wait),
    // ERROR_OPERATION_ABORTED when it was cancelled.
    bool GetOverlappedResult(SerialOverlapped& operation, uint32_t& transferred, bool wait);
    // Cancels the pending operations that the calling thread started; returns at once.
    bool CancelIo();

private:
    struct Pending;
    void StartIoThread();
    void IoThread();
    bool Submit(bool write, void* buffer, uint32_t count, SerialOverlapped& operation);
    void CancelWhere(const std::function<bool(const Pending&)>& which);
    void ApplyModemLines(const DCB& dcb);

    int m_fd = -1;
    int m_wake = -1;  // eventfd: new work or cancellation for the I/O thread
    std::string m_devicePath;

    std::mutex m_mutex;  // everything below
    DCB m_dcb;           // as last applied: the kernel holds the same or, for a
                         // pseudo-terminal, all but the framing
    bool m_pseudoTerminal = false;
    COMMTIMEOUTS m_timeouts;
    uint32_t m_frameCount = 0, m_parityCount = 0, m_overrunCount = 0, m_breakCount = 0;
    std::deque<std::unique_ptr<Pending>> m_reads, m_writes;
    bool m_stopping = false;
    std::thread m_ioThread;
};

}  // namespace plat
