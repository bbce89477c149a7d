/*
 * Wraps a plat::SerialPort that it holds only while open: Open names and opens the device, applies
 * the line settings through SetState, then purges both directions. Read and Write run against one
 * Deadline for the whole call, polling every 50 ms instead of using the port's own time-outs.
 * Every check of the port's error state also clears it on the port. So GetInQueue and Read gather
 * those bits in m_lineErrors, which WaitFrameError hands out and resets.
 */
#include "devices/SComm.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "foundation/STimer.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/serial/SerialPort.h"

namespace {

constexpr uint32_t kPollMs = 50;
constexpr size_t kMaxErrorText = 200;
constexpr const char* kNoErrorText = "<< BARF >>";

// Milliseconds on the tick count, wrap-safe: the deadline is for the whole call.
struct Deadline {
    // The time-out is clamped to 0 to 2e9 ms, which fits in 32 bits; a negative time-out counts as
    // 0, so the deadline is reached at once.
    explicit Deadline(double seconds)
        : at(GetTickCount() + static_cast<uint32_t>(std::max(0.0, std::min(seconds * 1000.0, 2.0e9))))
    {
    }
    // The signed difference stays right across the tick count's wrap: with at 0x10 and the tick at
    // 0xFFFFFFF0 the difference is 32, so still ahead.
    bool Ahead() const { return static_cast<int32_t>(at - GetTickCount()) > 0; }
    uint32_t LeftMs() const { return Ahead() ? at - GetTickCount() : 0; }
    uint32_t at;
};

}  // namespace

SComm::SComm() = default;

SComm::~SComm()
{
    if (m_isOpen)
        Close();
}

SCommError SComm::Fail(SCommError code)
{
    m_lastError = code;
    return code;
}


bool SComm::SetErrorText()
{
    m_errorText = FormatSystemMessage(static_cast<uint32_t>(m_lastError));
    if (m_errorText.empty()) {
        m_errorText = kNoErrorText;
        return false;
    }
    if (m_errorText.size() > kMaxErrorText)
        m_errorText.resize(kMaxErrorText);
    return true;
}

SCommError SComm::Open(int port, int baud, char16_t parity, int dataBits, int stopBits, bool flow)
{
    if (port < 1 || port > 16)
        return Fail(SCOMM_BAD_PORT);
    if (m_isOpen)
        Close();

    const std::string name = (port <= 9 ? "COM" : "\\\\.\\COM") + std::to_string(port);
    auto handle = std::make_unique<plat::SerialPort>();
    if (!handle->Open(name)) {
        m_lastError = static_cast<int>(GetLastError());
        return SetErrorText() ? SCOMM_SYSTEM_ERROR : SCOMM_NO_ERROR_TEXT;
    }
    // The object takes the handle and marks itself open only after the device opened, so a failed
    // open leaves it closed.
    m_port = port;
    m_portName = name;
    m_handle = std::move(handle);
    m_isOpen = 1;
    m_baud = baud;
    m_lineErrors = 0;
    const SCommError result = SetState(baud, parity, dataBits, stopBits, flow);
    if (result != SCOMM_OK) {
        // Keep the system's reason, and give the device back: an owner that sees the open fail
        // does not close, and the next attempt would find the device still held.
        SetErrorText();
        Close();
        return result;
    }
    // Purged once the line is set: what arrived while it still had the last user's rate was
    // read at that rate, and would pass for what came at this one.
    m_handle->PurgeComm(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    return result;
}

SCommError SComm::SetState(int baud, char16_t parity, int dataBits, int stopBits, bool flow)
{
    if (!m_isOpen)
        return Fail(SCOMM_NOT_OPEN);
    DCB dcb;
    if (!m_handle->GetCommState(dcb)) {
        m_lastError = static_cast<int>(GetLastError());
        return SCOMM_SYSTEM_ERROR;
    }
    static constexpr int kRates[] = {2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600};
    // A rate outside the list, such as 115200, is set as 9600.
    const int applied = std::find(std::begin(kRates), std::end(kRates), baud) != std::end(kRates) ? baud : 9600;
    dcb.BaudRate = static_cast<uint32_t>(applied);

    dcb.fParity = true;
    switch (parity) {
    case u'E': dcb.Parity = EVENPARITY; break;
    case u'O': dcb.Parity = ODDPARITY; break;
    case u'M': dcb.Parity = MARKPARITY; break;
    case u'S': dcb.Parity = SPACEPARITY; break;
    default:
        dcb.Parity = NOPARITY;
        dcb.fParity = false;
        break;
    }
    if (!flow) {
        dcb.fOutxCtsFlow = false;
        dcb.fOutxDsrFlow = false;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fDsrSensitivity = false;
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
    }
    // Software flow control, error-character replacement and null stripping are off in every case;
    // with fAbortOnError off, a line error does not halt reads and writes until the errors are
    // cleared.
    dcb.fOutX = false;
    dcb.fInX = false;
    dcb.fErrorChar = false;
    dcb.fNull = false;
    dcb.fAbortOnError = false;
    if (dataBits >= 5 && dataBits <= 8)
        dcb.ByteSize = static_cast<uint8_t>(dataBits);
    if (stopBits == 1)
        dcb.StopBits = ONESTOPBIT;
    else if (stopBits == 2)
        dcb.StopBits = TWOSTOPBITS;

    if (!m_handle->SetCommState(dcb)) {
        m_lastError = static_cast<int>(GetLastError());
        return SCOMM_SYSTEM_ERROR;
    }
    m_baud = applied;
    return SCOMM_OK;
}

SCommError SComm::Close()
{
    if (!m_isOpen)
        return Fail(SCOMM_NOT_OPEN);
    // Releasing the port object frees the device, which the destructor and the failed-open path
    // rely on.
    m_handle.reset();
    m_isOpen = 0;
    return SCOMM_OK;
}

SCommError SComm::SetRts(bool on)
{
    if (!m_isOpen)
        return Fail(SCOMM_NOT_OPEN);
    m_handle->EscapeCommFunction(on ? SETRTS : CLRRTS);
    return SCOMM_OK;
}

uint32_t SComm::GetInQueue()
{
    COMSTAT stat;
    uint32_t errors = 0;
    // ClearCommError also clears the port's error state, so its bits are kept in m_lineErrors for
    // WaitFrameError.
    if (!m_isOpen || !m_handle->ClearCommError(&errors, &stat))
        return 0;
    m_lineErrors |= errors;
    return stat.cbInQue;
}

SCommError SComm::Read(void* buffer, uint32_t count, uint32_t& got, uint32_t* left, double timeoutSeconds)
{
    got = 0;
    if (left)
        *left = 0;
    if (!m_isOpen)
        return Fail(SCOMM_NOT_OPEN);
    const Deadline deadline(timeoutSeconds);
    auto* bytes = static_cast<uint8_t*>(buffer);
    SCommError result = SCOMM_OK;
    while (got < count) {
        COMSTAT stat;
        uint32_t n = 0;
        uint32_t errors = 0;
        // Only what is queued is asked for, so the port's own time-outs never come into play.
        const bool asked = m_handle->ClearCommError(&errors, &stat);
        m_lineErrors |= errors;
        if (!asked ||
            (stat.cbInQue > 0 && !m_handle->ReadFile(bytes + got, std::min(stat.cbInQue, count - got), n))) {
            result = Fail(SCOMM_SYSTEM_ERROR);
            break;
        }
        // A read that got bytes loops back at once without sleeping, so a steady stream is taken
        // without 50 ms gaps.
        if (n > 0) {
            got += n;
            result = SCOMM_OK;
            continue;
        }
        if (deadline.Ahead()) {
            Sleep(kPollMs);
            continue;
        }
        // With time-out 0 the deadline has already passed at the first empty poll, so the call
        // returns SCOMM_OK with whatever it got.
        if (timeoutSeconds > 0)
            result = Fail(SCOMM_TIMEOUT);
        break;
    }
    if (left)
        *left = GetInQueue();
    return result;
}

SCommError SComm::Write(const void* buffer, uint32_t count, uint32_t* written, double timeoutSeconds)
{
    if (written)
        *written = 0;
    if (!m_isOpen)
        return Fail(SCOMM_NOT_OPEN);
    const Deadline deadline(timeoutSeconds);
    // The port's own time-outs are off, so one write waits until the line has taken every byte:
    // on a line that takes nothing (a stalled adapter or device) that is for ever. With a
    // time-out each write waits at most what is left of it, and the port's time-outs are given
    // back afterwards.
    COMMTIMEOUTS saved{};
    const bool bounded = timeoutSeconds > 0 && m_handle->GetCommTimeouts(saved);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    SCommError result = SCOMM_OK;
    for (;;) {
        if (bounded) {
            COMMTIMEOUTS limited = saved;
            limited.WriteTotalTimeoutMultiplier = 0;
            // At least 1 ms, because a total constant and a multiplier that are both 0 switch the
            // total time-out off and let the write wait for ever.
            limited.WriteTotalTimeoutConstant = std::max<uint32_t>(1, deadline.LeftMs());
            m_handle->SetCommTimeouts(limited);
        }
        uint32_t n = 0;
        // A failed write discards pending data in both directions and returns SCOMM_SYSTEM_ERROR
        // without storing it as the last error.
        if (!m_handle->WriteFile(bytes + done, count - done, n)) {
            m_handle->PurgeComm(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
            result = SCOMM_SYSTEM_ERROR;
            break;
        }
        done += n;
        if (written)
            *written = done;
        if (done >= count)
            break;
        // A partial write retries with the rest after a 50 ms pause until the deadline. With
        // time-out 0 a partial write returns SCOMM_OK, and written tells how far it got.
        if (!deadline.Ahead()) {
            result = timeoutSeconds > 0 ? SCOMM_TIMEOUT : SCOMM_OK;
            break;
        }
        Sleep(kPollMs);
    }
    if (bounded)
        m_handle->SetCommTimeouts(saved);
    return result;
}

SCommError SComm::PurgeRx()
{
    if (!m_isOpen)
        return Fail(SCOMM_NOT_OPEN);
    if (!m_handle->PurgeComm(PURGE_RXABORT | PURGE_RXCLEAR))
        return Fail(SCOMM_SYSTEM_ERROR);
    return SCOMM_OK;
}

uint32_t SComm::WaitFrameError(uint32_t waitMs)
{
    if (!m_isOpen)
        return 0;
    // Starts from the errors gathered since the last call and clears them, so each is reported
    // once; a framing error among them returns at once.
    uint32_t errors = std::exchange(m_lineErrors, 0u);
    STimer timer(static_cast<int>(std::min<uint32_t>(waitMs, INT32_MAX)));
    // The port is polled without pausing; with waitMs 0 it is still asked once before the timer
    // check.
    while (!(errors & CE_FRAME)) {
        uint32_t bits = 0;
        if (m_handle->ClearCommError(&bits, nullptr))
            errors |= bits;
        if (timer.IsExpired())
            break;
    }
    return errors;
}
