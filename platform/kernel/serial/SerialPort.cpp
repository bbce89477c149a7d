#include "platform/kernel/serial/SerialPort.h"

// termios2 and BOTHER come from the kernel headers, which clash with <termios.h>: this file
// talks to the tty through ioctl alone.
#include <asm/termbits.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "platform/kernel/WinError.h"
#include "platform/kernel/serial/ComPortTable.h"

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

// A UART makes its rates from a divided clock; Windows accepts a rate the divider reaches
// within a few per cent (56000 on a 115200 base comes out at 57600).
constexpr double kBaudTolerance = 0.03;

std::atomic<uint32_t> g_failOpen{0};
std::atomic<uint32_t> g_failGetState{0};
std::atomic<uint32_t> g_failSetState{0};
std::mutex g_openHookLock;
std::function<void(const std::string&)> g_openHook;

// What a pseudo-terminal cannot carry, by its device path: the RTS level asked of the port on it,
// the rates applied to that port, and the framing errors its device made.
struct PtyLine {
    std::optional<bool> rts;
    std::vector<uint32_t> rates;
    std::vector<uint32_t> frameErrors;  // each: the rate the device was talking at
};
// A history never read must not grow without end.
constexpr size_t kMaxPtyRecords = 1024;

std::mutex g_ptyLock;
std::map<std::string, PtyLine> g_ptyLines;
// Held while a port on a pseudo-terminal changes its line settings, and while a device there
// decides by them what to send and sends it (WhileLineSettingsHold).
std::mutex g_ptySettingsLock;

void RecordRts(const std::string& devicePath, bool level)
{
    std::lock_guard lock(g_ptyLock);
    g_ptyLines[devicePath].rts = level;
}

void RecordRate(const std::string& devicePath, uint32_t baud)
{
    std::lock_guard lock(g_ptyLock);
    std::vector<uint32_t>& rates = g_ptyLines[devicePath].rates;
    if (rates.size() >= kMaxPtyRecords)
        rates.erase(rates.begin());
    rates.push_back(baud);
}

// A UART counts line errors from its open on: the device's errors before it are not the port's.
void ForgetFrameErrors(const std::string& devicePath)
{
    std::lock_guard lock(g_ptyLock);
    const auto it = g_ptyLines.find(devicePath);
    if (it != g_ptyLines.end())
        it->second.frameErrors.clear();
}

// Whether the device made a framing error since the last call, seen by a port set to baud.
bool TakeFrameError(const std::string& devicePath, uint32_t baud)
{
    std::lock_guard lock(g_ptyLock);
    const auto it = g_ptyLines.find(devicePath);
    if (it == g_ptyLines.end())
        return false;
    std::vector<uint32_t> errors;
    errors.swap(it->second.frameErrors);
    return std::any_of(errors.begin(), errors.end(), [baud](uint32_t lineBaud) { return lineBaud != baud; });
}

bool SerialFail(int err)
{
    switch (err) {
    case EBUSY:        // the device is held exclusively (TIOCEXCL)
    case EWOULDBLOCK:  // another open holds the lock
        return Fail(ERROR_ACCESS_DENIED);  // what Windows answers for a port in use
    case ENOTTY:
        return Fail(ERROR_NOT_SUPPORTED);
    default:
        return FailFromErrno(err);
    }
}

// What Windows answers when a port cannot be opened: a port in use or not permitted is access
// denied; a port with no device behind it (no such node, a node whose driver has no port there,
// a serial port without its UART) does not exist for it.
bool OpenFail(int err)
{
    switch (err) {
    case ENXIO:
    case ENODEV:
    case EIO:
        return Fail(ERROR_FILE_NOT_FOUND);
    default:
        return SerialFail(err);
    }
}

bool CloseEnough(uint32_t asked, uint32_t actual)
{
    return asked > 0 && std::fabs(double(actual) - double(asked)) <= kBaudTolerance * asked;
}

// When a transfer ends, from COMMTIMEOUTS.
class TransferTimer {
public:
    static TransferTimer ForRead(const COMMTIMEOUTS& t, uint32_t count, Clock::time_point now)
    {
        TransferTimer timer;
        if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == 0 &&
            t.ReadTotalTimeoutConstant == 0) {
            timer.m_mode = Mode::Immediate;
            return timer;
        }
        if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
            t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD) {
            timer.m_mode = Mode::FirstByte;
            timer.m_total = now + std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
            return timer;
        }
        timer.SetTotal(t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant, count, now);
        timer.m_interval = t.ReadIntervalTimeout;
        return timer;
    }

    static TransferTimer ForWrite(const COMMTIMEOUTS& t, uint32_t count, Clock::time_point now)
    {
        TransferTimer timer;
        timer.SetTotal(t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant, count, now);
        return timer;
    }

    void OnBytes(Clock::time_point now) { m_last = now; }

    bool Over(Clock::time_point now, uint32_t done, uint32_t count) const
    {
        if (done >= count || m_mode == Mode::Immediate || (m_mode == Mode::FirstByte && done > 0))
            return true;
        if (m_total && now >= *m_total)
            return true;
        return m_interval != 0 && done > 0 && now - m_last >= std::chrono::milliseconds(m_interval);
    }

    // Milliseconds to wait for progress; -1 without limit.
    int WaitMs(Clock::time_point now, uint32_t done) const
    {
        std::optional<Clock::time_point> until = m_total;
        if (m_interval != 0 && done > 0) {
            const auto gap = m_last + std::chrono::milliseconds(m_interval);
            until = until ? std::min(*until, gap) : gap;
        }
        if (!until)
            return -1;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*until - now).count();
        return static_cast<int>(std::clamp<int64_t>(ms, 0, INT_MAX));
    }

private:
    enum class Mode { Normal, Immediate, FirstByte };

    void SetTotal(uint32_t multiplier, uint32_t constant, uint32_t count, Clock::time_point now)
    {
        if (multiplier == 0 && constant == 0)
            return;
        const uint64_t ms = uint64_t(multiplier) * count + constant;
        m_total = now + std::chrono::milliseconds(std::min<uint64_t>(ms, uint64_t(INT32_MAX)));
    }

    Mode m_mode = Mode::Normal;
    std::optional<Clock::time_point> m_total;
    uint32_t m_interval = 0;
    Clock::time_point m_last;
};

// One step of a transfer without blocking: bytes moved, 0 when the device has no room or no
// data now, or -1 with the last error set.
ssize_t Step(int fd, bool write, uint8_t* data, uint32_t count)
{
    for (;;) {
        const ssize_t n = write ? ::write(fd, data, count) : ::read(fd, data, count);
        if (n > 0)
            return n;
        if (n == 0) {
            if (write)
                return 0;
            Fail(ERROR_GEN_FAILURE);  // hung up: the device went away
            return -1;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN)
            return 0;
        SerialFail(errno);
        return -1;
    }
}

// The settings a line has when the port opens.
DCB DcbFromKernel(const termios2& t)
{
    DCB dcb;
    dcb.BaudRate = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5: dcb.ByteSize = 5; break;
    case CS6: dcb.ByteSize = 6; break;
    case CS7: dcb.ByteSize = 7; break;
    default: dcb.ByteSize = 8; break;
    }
    dcb.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
    if (!(t.c_cflag & PARENB))
        dcb.Parity = NOPARITY;
    else if (t.c_cflag & CMSPAR)
        dcb.Parity = (t.c_cflag & PARODD) ? MARKPARITY : SPACEPARITY;
    else
        dcb.Parity = (t.c_cflag & PARODD) ? ODDPARITY : EVENPARITY;
    dcb.fParity = (t.c_iflag & INPCK) != 0;
    dcb.fOutxCtsFlow = (t.c_cflag & CRTSCTS) != 0;
    dcb.fRtsControl = dcb.fOutxCtsFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;  // raised at open
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fOutX = (t.c_iflag & IXON) != 0;
    dcb.fInX = (t.c_iflag & IXOFF) != 0;
    return dcb;
}

// A pseudo-terminal carries bytes, not frames: its driver keeps 8 bits and no parity whatever
// is asked.
bool IsPseudoTerminal(int fd)
{
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

}  // namespace

std::optional<bool> RecordedRtsLevel(const std::string& devicePath)
{
    std::lock_guard lock(g_ptyLock);
    const auto it = g_ptyLines.find(devicePath);
    if (it == g_ptyLines.end())
        return std::nullopt;
    return it->second.rts;
}

std::vector<uint32_t> RecordedBaudRates(const std::string& devicePath)
{
    std::lock_guard lock(g_ptyLock);
    const auto it = g_ptyLines.find(devicePath);
    return it == g_ptyLines.end() ? std::vector<uint32_t>() : it->second.rates;
}

void InjectFrameError(const std::string& devicePath, uint32_t lineBaud)
{
    std::lock_guard lock(g_ptyLock);
    std::vector<uint32_t>& errors = g_ptyLines[devicePath].frameErrors;
    if (errors.size() < kMaxPtyRecords)
        errors.push_back(lineBaud);
}

void WhileLineSettingsHold(const std::function<void()>& speak)
{
    std::lock_guard lock(g_ptySettingsLock);
    speak();
}

void ForgetPseudoTerminal(const std::string& devicePath)
{
    std::lock_guard lock(g_ptyLock);
    g_ptyLines.erase(devicePath);
}

void FailNextSerialCall(SerialCall call, uint32_t error)
{
    switch (call) {
    case SerialCall::Open: g_failOpen = error; break;
    case SerialCall::GetCommState: g_failGetState = error; break;
    case SerialCall::SetCommState: g_failSetState = error; break;
    }
}

void OnNextSerialOpen(std::function<void(const std::string& devicePath)> hook)
{
    std::lock_guard lock(g_openHookLock);
    g_openHook = std::move(hook);
}

struct SerialPort::Pending {
    SerialOverlapped* operation;
    bool write;
    uint8_t* data;
    uint32_t count;
    uint32_t done = 0;
    std::thread::id issuer;
    bool cancelled = false;
    std::optional<TransferTimer> timer;  // starts when the operation reaches the head of its queue
};

bool SerialOverlapped::IsPending() const
{
    std::lock_guard lock(m_mutex);
    return m_pending;
}

SerialPort::SerialPort() = default;

SerialPort::~SerialPort()
{
    if (IsOpen())
        Close();
}

bool SerialPort::Open(std::string_view name)
{
    if (IsOpen())
        return Fail(ERROR_ACCESS_DENIED);
    const int number = ComPortNumber(name);
    if (number == 0)
        return Fail(ERROR_FILE_NOT_FOUND);
    if (const uint32_t error = g_failOpen.exchange(0))
        return Fail(error);

    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(g_openHookLock);
        hook.swap(g_openHook);
    }
    // A pseudo-terminal's number goes to the next one made on the machine once it closes: the
    // path is opened while it still names the device it was looked up for.
    std::string path;
    int openError = 0;
    const int fd = OpenComDevice(number, [&](const std::string& device) {
        path = device;
        if (hook)
            hook(device);
        const int opened = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        openError = errno;
        return opened;
    });
    if (fd < 0)
        return OpenFail(openError);
    auto fail = [fd](int err) {
        ::close(fd);
        return OpenFail(err);
    };
    if (!isatty(fd)) {
        ::close(fd);
        return Fail(ERROR_FILE_NOT_FOUND);  // not a serial device
    }
    // A serial port whose UART is missing opens, and then fails every line and data call.
    if (int lines = 0; ioctl(fd, TIOCMGET, &lines) != 0 && errno == EIO)
        return fail(EIO);
    // TIOCEXCL keeps other programs out (not the superuser); the lock also keeps out a second
    // open from this process and the superuser's programs.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno);
    ioctl(fd, TIOCEXCL);

    termios2 t{};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return fail(errno);
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON | IXANY |
                   IXOFF | IMAXBEL | INPCK | IGNPAR);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOKE | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cc[VMIN] = 1;  // with O_NONBLOCK: EAGAIN when nothing is queued, 0 only on hang-up
    t.c_cc[VTIME] = 0;
    if (ioctl(fd, TCSETS2, &t) != 0) {
        ioctl(fd, TIOCNXCL);
        return fail(errno);
    }
    const int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        ioctl(fd, TIOCNXCL);
        return fail(errno);
    }

    std::lock_guard lock(m_mutex);
    m_fd = fd;
    m_wake = wake;
    m_devicePath = path;
    m_dcb = DcbFromKernel(t);
    m_pseudoTerminal = IsPseudoTerminal(fd);
    if (m_pseudoTerminal) {
        RecordRts(path, m_dcb.fRtsControl == RTS_CONTROL_ENABLE);
        ForgetFrameErrors(path);
    }
    m_timeouts = COMMTIMEOUTS{};
    serial_icounter_struct counts{};
    if (ioctl(fd, TIOCGICOUNT, &counts) == 0) {
        m_frameCount = uint32_t(counts.frame);
        m_parityCount = uint32_t(counts.parity);
        m_overrunCount = uint32_t(counts.overrun + counts.buf_overrun);
        m_breakCount = uint32_t(counts.brk);
    }
    return true;
}

bool SerialPort::Close()
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (auto* queue : {&m_reads, &m_writes})
            for (auto& p : *queue)
                p->cancelled = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
    if (m_ioThread.joinable())
        m_ioThread.join();
    ioctl(m_fd, TIOCNXCL);  // the flag outlives this descriptor while others hold the tty
    ::close(m_fd);          // releases the lock
    ::close(m_wake);
    std::lock_guard lock(m_mutex);
    m_fd = -1;
    m_wake = -1;
    m_stopping = false;
    return true;
}

bool SerialPort::GetCommState(DCB& dcb)
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    if (const uint32_t error = g_failGetState.exchange(0))
        return Fail(error);
    termios2 t{};
    if (ioctl(m_fd, TCGETS2, &t) != 0)
        return SerialFail(errno);
    std::lock_guard lock(m_mutex);
    dcb = m_dcb;
    return true;
}

bool SerialPort::SetCommState(const DCB& dcb)
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8 || dcb.Parity > SPACEPARITY ||
        dcb.StopBits > TWOSTOPBITS || dcb.fDtrControl > DTR_CONTROL_HANDSHAKE ||
        dcb.fRtsControl > RTS_CONTROL_TOGGLE)
        return Fail(ERROR_INVALID_PARAMETER);
    if (const uint32_t error = g_failSetState.exchange(0))
        return Fail(error);
    termios2 old{};
    if (ioctl(m_fd, TCGETS2, &old) != 0)
        return SerialFail(errno);

    termios2 t = old;
    t.c_cflag &= ~(CBAUD | CIBAUD | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    t.c_cflag |= BOTHER;  // input speed follows output speed with CIBAUD clear
    t.c_ospeed = t.c_ispeed = dcb.BaudRate;
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[dcb.ByteSize - 5];
    if (dcb.StopBits != ONESTOPBIT)
        t.c_cflag |= CSTOPB;
    switch (dcb.Parity) {
    case ODDPARITY: t.c_cflag |= PARENB | PARODD; break;
    case EVENPARITY: t.c_cflag |= PARENB; break;
    case MARKPARITY: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case SPACEPARITY: t.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE)
        t.c_cflag |= CRTSCTS;
    // A device on a pseudo-terminal sends by the rate it sees: whole bytes or garbage, never
    // bytes it chose by the old rate after the new one is set.
    std::unique_lock<std::mutex> settling(g_ptySettingsLock, std::defer_lock);
    if (m_pseudoTerminal)
        settling.lock();
    t.c_iflag &= ~(INPCK | IGNPAR | PARMRK | IXON | IXOFF);
    if (dcb.fParity && dcb.Parity != NOPARITY)
        t.c_iflag |= INPCK;
    if (dcb.fOutX)
        t.c_iflag |= IXON;
    if (dcb.fInX)
        t.c_iflag |= IXOFF;
    if (ioctl(m_fd, TCSETS2, &t) != 0)
        return SerialFail(errno);

    // A driver quietly keeps what it cannot do: compare, and put the old line back if it did.
    termios2 got{};
    if (ioctl(m_fd, TCGETS2, &got) != 0)
        return SerialFail(errno);
    const tcflag_t kept = CSTOPB | PARODD | CMSPAR | (m_pseudoTerminal ? 0 : CSIZE | PARENB);
    if (!CloseEnough(dcb.BaudRate, got.c_ospeed) || (got.c_cflag & kept) != (t.c_cflag & kept)) {
        ioctl(m_fd, TCSETS2, &old);
        return Fail(ERROR_INVALID_PARAMETER);
    }
    {
        std::lock_guard lock(m_mutex);
        m_dcb = dcb;
    }
    if (m_pseudoTerminal)
        RecordRate(m_devicePath, dcb.BaudRate);
    ApplyModemLines(dcb);
    return true;
}

void SerialPort::ApplyModemLines(const DCB& dcb)
{
    // Best effort, as lines a device lacks (a pseudo-terminal has none) cannot fail a setting.
    int dtr = TIOCM_DTR;
    ioctl(m_fd, dcb.fDtrControl == DTR_CONTROL_DISABLE ? TIOCMBIC : TIOCMBIS, &dtr);
    if (dcb.fRtsControl != RTS_CONTROL_HANDSHAKE) {
        if (m_pseudoTerminal)
            RecordRts(m_devicePath, dcb.fRtsControl == RTS_CONTROL_ENABLE);
        int rts = TIOCM_RTS;
        ioctl(m_fd, dcb.fRtsControl == RTS_CONTROL_ENABLE ? TIOCMBIS : TIOCMBIC, &rts);
    }
}

bool SerialPort::GetCommTimeouts(COMMTIMEOUTS& timeouts)
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard lock(m_mutex);
    timeouts = m_timeouts;
    return true;
}

bool SerialPort::SetCommTimeouts(const COMMTIMEOUTS& timeouts)
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard lock(m_mutex);
    m_timeouts = timeouts;
    return true;
}

bool SerialPort::PurgeComm(uint32_t flags)
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    if (flags & ~(PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR))
        return Fail(ERROR_INVALID_PARAMETER);
    if (flags & (PURGE_TXABORT | PURGE_RXABORT)) {
        CancelWhere([flags](const Pending& p) {
            return (p.write && (flags & PURGE_TXABORT)) || (!p.write && (flags & PURGE_RXABORT));
        });
    }
    if ((flags & PURGE_RXCLEAR) && ioctl(m_fd, TCFLSH, TCIFLUSH) != 0)
        return SerialFail(errno);
    if ((flags & PURGE_TXCLEAR) && ioctl(m_fd, TCFLSH, TCOFLUSH) != 0)
        return SerialFail(errno);
    return true;
}

bool SerialPort::EscapeCommFunction(uint32_t function)
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    int rts = TIOCM_RTS;
    int dtr = TIOCM_DTR;
    if (m_pseudoTerminal && (function == SETRTS || function == CLRRTS))
        RecordRts(m_devicePath, function == SETRTS);
    int rc;
    switch (function) {
    case SETRTS: rc = ioctl(m_fd, TIOCMBIS, &rts); break;
    case CLRRTS: rc = ioctl(m_fd, TIOCMBIC, &rts); break;
    case SETDTR: rc = ioctl(m_fd, TIOCMBIS, &dtr); break;
    case CLRDTR: rc = ioctl(m_fd, TIOCMBIC, &dtr); break;
    case SETBREAK: rc = ioctl(m_fd, TIOCSBRK); break;
    case CLRBREAK: rc = ioctl(m_fd, TIOCCBRK); break;
    case SETXOFF: rc = ioctl(m_fd, TCXONC, TCOOFF); break;
    case SETXON: rc = ioctl(m_fd, TCXONC, TCOON); break;
    default: return Fail(ERROR_INVALID_PARAMETER);
    }
    return rc == 0 ? true : SerialFail(errno);
}

bool SerialPort::ClearCommError(uint32_t* errors, COMSTAT* stat)
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    int in = 0;
    if (ioctl(m_fd, FIONREAD, &in) != 0)
        return SerialFail(errno);
    int out = 0;
    if (ioctl(m_fd, TIOCOUTQ, &out) != 0)
        out = 0;
    uint32_t bits = 0;
    serial_icounter_struct counts{};
    if (ioctl(m_fd, TIOCGICOUNT, &counts) == 0) {
        std::lock_guard lock(m_mutex);
        auto changed = [](uint32_t& seen, int now) {
            const bool moved = seen != uint32_t(now);
            seen = uint32_t(now);
            return moved;
        };
        if (changed(m_frameCount, counts.frame))
            bits |= CE_FRAME;
        if (changed(m_parityCount, counts.parity))
            bits |= CE_RXPARITY;
        if (changed(m_overrunCount, counts.overrun + counts.buf_overrun))
            bits |= CE_OVERRUN;
        if (changed(m_breakCount, counts.brk))
            bits |= CE_BREAK;
    }
    if (m_pseudoTerminal) {
        uint32_t baud;
        {
            std::lock_guard lock(m_mutex);
            baud = m_dcb.BaudRate;
        }
        if (TakeFrameError(m_devicePath, baud))
            bits |= CE_FRAME;
    }
    if (errors)
        *errors = bits;
    if (stat) {
        stat->cbInQue = uint32_t(std::max(in, 0));
        stat->cbOutQue = uint32_t(std::max(out, 0));
    }
    return true;
}

bool SerialPort::ReadFile(void* buffer, uint32_t count, uint32_t& read)
{
    read = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    if (count == 0)
        return true;
    COMMTIMEOUTS timeouts;
    {
        std::lock_guard lock(m_mutex);
        timeouts = m_timeouts;
    }
    auto* data = static_cast<uint8_t*>(buffer);
    TransferTimer timer = TransferTimer::ForRead(timeouts, count, Clock::now());
    for (;;) {
        const ssize_t n = Step(m_fd, false, data + read, count - read);
        if (n < 0)
            return false;
        const auto now = Clock::now();
        if (n > 0) {
            read += uint32_t(n);
            timer.OnBytes(now);
        }
        if (timer.Over(now, read, count))
            return true;
        pollfd p{m_fd, POLLIN, 0};
        poll(&p, 1, timer.WaitMs(now, read));
    }
}

bool SerialPort::WriteFile(const void* buffer, uint32_t count, uint32_t& written)
{
    written = 0;
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    if (count == 0)
        return true;
    COMMTIMEOUTS timeouts;
    {
        std::lock_guard lock(m_mutex);
        timeouts = m_timeouts;
    }
    auto* data = const_cast<uint8_t*>(static_cast<const uint8_t*>(buffer));
    TransferTimer timer = TransferTimer::ForWrite(timeouts, count, Clock::now());
    for (;;) {
        const ssize_t n = Step(m_fd, true, data + written, count - written);
        if (n < 0)
            return false;
        written += uint32_t(n);
        const auto now = Clock::now();
        if (timer.Over(now, written, count))
            return true;
        pollfd p{m_fd, POLLOUT, 0};
        poll(&p, 1, timer.WaitMs(now, written));
    }
}

bool SerialPort::ReadFile(void* buffer, uint32_t count, SerialOverlapped& operation)
{
    return Submit(false, buffer, count, operation);
}

bool SerialPort::WriteFile(const void* buffer, uint32_t count, SerialOverlapped& operation)
{
    return Submit(true, const_cast<void*>(buffer), count, operation);
}

bool SerialPort::Submit(bool write, void* buffer, uint32_t count, SerialOverlapped& operation)
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    {
        std::lock_guard lock(operation.m_mutex);
        if (operation.m_pending)
            return Fail(ERROR_INVALID_PARAMETER);  // one operation at a time per record
        operation.m_pending = true;
        operation.m_bytes = 0;
        operation.m_error = 0;
    }
    auto pending = std::make_unique<Pending>(
        Pending{&operation, write, static_cast<uint8_t*>(buffer), count, 0, std::this_thread::get_id(), false, std::nullopt});
    {
        std::lock_guard lock(m_mutex);
        (write ? m_writes : m_reads).push_back(std::move(pending));
        if (!m_ioThread.joinable())
            m_ioThread = std::thread([this] { IoThread(); });
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
    return Fail(ERROR_IO_PENDING);
}

bool SerialPort::GetOverlappedResult(SerialOverlapped& operation, uint32_t& transferred, bool wait)
{
    std::unique_lock lock(operation.m_mutex);
    if (operation.m_pending) {
        if (!wait) {
            transferred = 0;
            return Fail(ERROR_IO_INCOMPLETE);
        }
        operation.m_done.wait(lock, [&] { return !operation.m_pending; });
    }
    transferred = operation.m_bytes;
    return operation.m_error == 0 ? true : Fail(operation.m_error);
}

bool SerialPort::CancelIo()
{
    if (!IsOpen())
        return Fail(ERROR_INVALID_HANDLE);
    const auto self = std::this_thread::get_id();
    CancelWhere([self](const Pending& p) { return p.issuer == self; });
    return true;
}

void SerialPort::CancelWhere(const std::function<bool(const Pending&)>& which)
{
    {
        std::lock_guard lock(m_mutex);
        for (auto* queue : {&m_reads, &m_writes})
            for (auto& p : *queue)
                if (which(*p))
                    p->cancelled = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(m_wake, &one, sizeof one);
}

void SerialPort::IoThread()
{
    struct Ended {
        SerialOverlapped* operation;
        uint32_t bytes;
        uint32_t error;
    };
    for (;;) {
        std::vector<Ended> ended;
        short events = 0;
        int waitMs = -1;
        bool leave = false;
        {
            std::lock_guard lock(m_mutex);
            const auto now = Clock::now();
            // Each direction serves its queue in order: only the head moves bytes.
            for (auto* queue : {&m_reads, &m_writes}) {
                while (!queue->empty()) {
                    Pending& p = *queue->front();
                    if (!p.timer)
                        p.timer = p.write ? TransferTimer::ForWrite(m_timeouts, p.count, now)
                                          : TransferTimer::ForRead(m_timeouts, p.count, now);
                    uint32_t error = p.cancelled ? ERROR_OPERATION_ABORTED : 0;
                    if (!error && p.done < p.count) {
                        const ssize_t n = Step(m_fd, p.write, p.data + p.done, p.count - p.done);
                        if (n < 0) {
                            error = GetLastError();
                        } else if (n > 0) {
                            p.done += uint32_t(n);
                            p.timer->OnBytes(now);
                        }
                    }
                    if (error || p.timer->Over(now, p.done, p.count)) {
                        ended.push_back({p.operation, p.done, error});
                        queue->pop_front();
                        continue;
                    }
                    events |= p.write ? POLLOUT : POLLIN;
                    const int ms = p.timer->WaitMs(now, p.done);
                    if (ms >= 0 && (waitMs < 0 || ms < waitMs))
                        waitMs = ms;
                    break;
                }
            }
            leave = m_stopping && m_reads.empty() && m_writes.empty();
        }
        for (const Ended& e : ended) {
            SerialOverlapped& op = *e.operation;
            {
                std::lock_guard lock(op.m_mutex);
                op.m_bytes = e.bytes;
                op.m_error = e.error;
            }
            // The owner's notification first: once the record is no longer pending the owner may
            // free it.
            if (op.onComplete)
                op.onComplete();
            std::lock_guard lock(op.m_mutex);
            op.m_pending = false;
            op.m_done.notify_all();
        }
        if (leave)
            return;
        pollfd fds[2] = {{m_wake, POLLIN, 0}, {m_fd, events, 0}};
        poll(fds, events ? 2 : 1, waitMs);
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] ssize_t n = ::read(m_wake, &count, sizeof count);
        }
    }
}

}  // namespace plat
