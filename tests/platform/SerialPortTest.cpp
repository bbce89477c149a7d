/*
 * Tests plat::SerialPort, a COM port with Win32-style calls and error codes, against a
 * pseudo-terminal whose master end the test drives as the device. For each test, SetUp maps COM3
 * to the terminal's slave path and TearDown clears that mapping. Tests write to and read from the
 * master to play the device, and check the kernel's line settings through a second descriptor held
 * on the slave. Some tests also use the port table's record of rates and injected framing errors
 * kept for pseudo-terminals, and its hook into the next open.
 */
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "platform/kernel/WinError.h"
#include "platform/kernel/serial/ComPortTable.h"
#include "platform/kernel/serial/SerialPort.h"
#include "tests/peers/PtyPair.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// A port mapped to a fresh pseudo-terminal; the test plays the device on the master side.
class SerialPortTest : public ::testing::Test {
protected:
    // COM number that every fixture test opens as "COM3"; SetUp and TearDown touch only this entry
    // of the port table.
    static constexpr int kPort = 3;

    // Runs after the members are built, so m_observer already holds the slave open before any test
    // opens the port.
    void SetUp() override { plat::SetComDevice(kPort, m_pty->SlavePath()); }
    // Sets the entry back to an empty path when each test ends, the same call tests use to undo
    // their own COM5 and COM6 mappings.
    void TearDown() override { plat::SetComDevice(kPort, ""); }

    int Master() const { return m_pty->Master(); }

    void DeviceSends(const Bytes& bytes)
    {
        // ASSERT_EQ inside a void helper returns only from the helper; the calling test goes on
        // after a short write, with the failure recorded.
        ASSERT_EQ(write(Master(), bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    void DeviceSends(std::string_view text) { DeviceSends(Bytes(text.begin(), text.end())); }

    // Collects bytes from the master until count have come or limit passes, polling up to 10 ms
    // before each read; it can return fewer than count, which the caller's equality check then
    // reports.
    Bytes DeviceReceives(size_t count, std::chrono::milliseconds limit = 2s)
    {
        Bytes got;
        const auto end = Clock::now() + limit;
        while (got.size() < count && Clock::now() < end) {
            pollfd p{Master(), POLLIN, 0};
            poll(&p, 1, 10);
            uint8_t buffer[512];
            const ssize_t n = read(Master(), buffer, sizeof buffer);
            if (n > 0)
                got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    // Waits until the port side holds count bytes.
    void WaitQueued(plat::SerialPort& port, uint32_t count)
    {
        // ClearCommError's COMSTAT gives the port's input queue size, polled each millisecond for
        // up to 2 s.
        COMSTAT stat;
        const auto end = Clock::now() + 2s;
        do {
            ASSERT_TRUE(port.ClearCommError(nullptr, &stat));
        } while (stat.cbInQue < count && Clock::now() < end && (std::this_thread::sleep_for(1ms), true));
        ASSERT_EQ(stat.cbInQue, count);
    }

    // The line as the kernel holds it, read through a descriptor of our own.
    termios2 KernelLine()
    {
        termios2 t{};
        // TCGETS2 fills a termios2, whose c_ispeed and c_ospeed hold the rate as a number, so a
        // rate without a Bxxx constant, such as 14400, compares directly.
        EXPECT_EQ(ioctl(m_observer, TCGETS2, &t), 0);
        return t;
    }

    // Declared before m_observer, whose initializer calls SlavePath(); members are built in
    // declaration order, so the terminal exists before the observer opens it.
    std::unique_ptr<peers::PtyPair> m_pty = std::make_unique<peers::PtyPair>();
    // Opened before the port takes the device exclusively.
    int m_observer = open(m_pty->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);

    // m_observer is -1 once a test has closed it itself; close then just fails.
    ~SerialPortTest() override { close(m_observer); }
};

TEST_F(SerialPortTest, EveryCallOnAClosedPortIsAnInvalidHandle)
{
    plat::SerialPort port;
    DCB dcb;
    COMMTIMEOUTS t;
    uint32_t n = 0;
    uint8_t b[4];
    plat::SerialOverlapped op;
    const std::function<bool()> calls[] = {
        [&] { return port.Close(); },
        [&] { return port.GetCommState(dcb); },
        [&] { return port.SetCommState(dcb); },
        [&] { return port.GetCommTimeouts(t); },
        [&] { return port.SetCommTimeouts(t); },
        [&] { return port.PurgeComm(PURGE_RXCLEAR); },
        [&] { return port.EscapeCommFunction(SETRTS); },
        [&] { return port.ClearCommError(nullptr, nullptr); },
        [&] { return port.ReadFile(b, 4, n); },
        [&] { return port.WriteFile(b, 4, n); },
        [&] { return port.ReadFile(b, 4, op); },
        [&] { return port.CancelIo(); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        // Cleared before each call so an error left by an earlier call cannot pass the check;
        // streaming i names the failing entry of calls.
        SetLastError(0);
        EXPECT_FALSE(calls[i]()) << i;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << i;
    }
    // A read refused on a closed port must leave its overlapped record free.
    EXPECT_FALSE(op.IsPending());
}

TEST_F(SerialPortTest, OpenFailsWithTheSystemReason)
{
    // A regular file, mapped to COM6 to show that a path that is no terminal does not open.
    const auto file = std::filesystem::temp_directory_path() / "velmora_not_a_tty";
    std::ofstream(file) << "x";
    plat::SetComDevice(5, "/nonexistent/ttyUSB7");
    plat::SetComDevice(6, file.string());
    const struct {
        const char* name;
        uint32_t error;
    } cases[] = {
        {"COM5", ERROR_FILE_NOT_FOUND},  // no such device
        {"COM6", ERROR_FILE_NOT_FOUND},  // a file, not a serial device
        {"LPT1", ERROR_FILE_NOT_FOUND},
        {"COM0", ERROR_FILE_NOT_FOUND},
    };
    // LPT1 and COM0 are given no device here; all four names must fail with the same code and
    // leave the port closed.
    for (const auto& c : cases) {
        plat::SerialPort port;
        SetLastError(0);
        EXPECT_FALSE(port.Open(c.name)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        EXPECT_FALSE(port.IsOpen());
    }
    // COM5 and COM6 are unmapped here, since TearDown clears only kPort.
    plat::SetComDevice(5, "");
    plat::SetComDevice(6, "");
    std::filesystem::remove(file);
}

TEST_F(SerialPortTest, OpenIsExclusiveUntilClosed)
{
    plat::SerialPort first, second;
    ASSERT_TRUE(first.Open("COM3"));
    EXPECT_EQ(first.DevicePath(), m_pty->SlavePath());
    // The device-namespace spelling reaches the same port, which first holds, so the open is
    // refused with ERROR_ACCESS_DENIED.
    EXPECT_FALSE(second.Open("\\\\.\\COM3"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(first.Close());
    // Closing first released the device, so the same spelling now opens.
    EXPECT_TRUE(second.Open("\\\\.\\COM3"));
    // first's handle is gone after its Close, so a second Close fails as an invalid handle.
    EXPECT_FALSE(first.Close());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SerialPortTest, LineSettingsReachTheKernel)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    struct Case {
        uint32_t baud;
        uint8_t bits, parity, stop;
        tcflag_t parityFlags, stopFlag;
    };
    // Each row sets rate, byte size, parity and stop bits, then compares the kernel's flags and
    // reads the DCB back. The ONE5STOPBITS row expects CSTOPB in the kernel, yet GetCommState must
    // still return ONE5STOPBITS; ByteSize 5 must also come back as 5, though the pseudo-terminal
    // keeps 8 bits.
    const Case cases[] = {
        {14400, 8, NOPARITY, ONESTOPBIT, 0, 0},  // no Bxxx constant: BOTHER
        {56000, 8, MARKPARITY, ONESTOPBIT, PARENB | CMSPAR | PARODD, 0},
        {57600, 7, SPACEPARITY, TWOSTOPBITS, PARENB | CMSPAR, CSTOPB},
        {9600, 6, ODDPARITY, ONE5STOPBITS, PARENB | PARODD, CSTOPB},  // 1.5 taken as 2
        {115200, 5, EVENPARITY, ONESTOPBIT, PARENB, 0},
        {1200, 8, NOPARITY, TWOSTOPBITS, 0, CSTOPB},
    };
    for (const Case& c : cases) {
        DCB dcb;
        ASSERT_TRUE(port.GetCommState(dcb));
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.bits;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        dcb.fParity = c.parity != NOPARITY;
        ASSERT_TRUE(port.SetCommState(dcb)) << c.baud << " " << GetLastError();

        const termios2 k = KernelLine();
        EXPECT_EQ(k.c_ospeed, c.baud);
        EXPECT_EQ(k.c_ispeed, c.baud);
        // A pseudo-terminal's driver keeps 8 bits and drops PARENB; the rest it holds as set.
        EXPECT_EQ(k.c_cflag & (PARODD | CMSPAR), c.parityFlags & (PARODD | CMSPAR)) << c.baud;
        EXPECT_EQ(k.c_cflag & CSTOPB, c.stopFlag) << c.baud;
        // INPCK, input parity checking, is expected exactly when a parity mode is asked for.
        EXPECT_EQ((k.c_iflag & INPCK) != 0, c.parity != NOPARITY) << c.baud;
        // The port puts the line in raw mode: no line editing, echo or signal characters, and no
        // output processing.
        EXPECT_EQ(k.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(k.c_oflag & OPOST, 0u);

        DCB back;
        // GetCommState reports the settings as asked, not the flags the pseudo-terminal narrowed.
        ASSERT_TRUE(port.GetCommState(back));
        EXPECT_EQ(back.BaudRate, c.baud);
        EXPECT_EQ(back.ByteSize, c.bits);
        EXPECT_EQ(back.Parity, c.parity);
        EXPECT_EQ(back.StopBits, c.stop);
    }
}

TEST_F(SerialPortTest, BadSettingsChangeNothing)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    DCB good;
    ASSERT_TRUE(port.GetCommState(good));
    // A known applied state at 19200 that every refused request must leave in the kernel.
    good.BaudRate = 19200;
    ASSERT_TRUE(port.SetCommState(good));
    const termios2 before = KernelLine();

    // Copies the good DCB and applies one change, so each bad entry differs from the working
    // settings in a single field.
    auto with = [&](auto change) {
        DCB d = good;
        change(d);
        return d;
    };
    // Byte sizes 9 and 4, parity code 5, stop-bit code 3, a zero rate and RTS control 4 must each
    // be refused.
    const DCB bad[] = {
        with([](DCB& d) { d.ByteSize = 9; }),
        with([](DCB& d) { d.ByteSize = 4; }),
        with([](DCB& d) { d.Parity = 5; }),
        with([](DCB& d) { d.StopBits = 3; }),
        with([](DCB& d) { d.BaudRate = 0; }),
        with([](DCB& d) { d.fRtsControl = 4; }),
    };
    for (const DCB& d : bad) {
        EXPECT_FALSE(port.SetCommState(d));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        const termios2 after = KernelLine();
        // Comparing c_cflag and the rate after each refusal shows that nothing was partly applied.
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_ospeed, before.c_ospeed);
    }
}

TEST_F(SerialPortTest, EveryByteValuePassesUnchangedBothWays)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    // Bytes 0 to 255 in order; in raw mode none of them may be translated or acted on.
    Bytes all(256);
    std::iota(all.begin(), all.end(), 0);  // CR, LF, ^C, XON, XOFF, DEL, 0xFF ...

    DeviceSends(all);
    // All 256 must be queued first so that the one read, which waits for its count on a freshly
    // opened port with no time-outs, returns them in a single call.
    WaitQueued(port, 256);
    Bytes got(256);
    uint32_t n = 0;
    ASSERT_TRUE(port.ReadFile(got.data(), 256, n));
    EXPECT_EQ(n, 256u);
    EXPECT_EQ(got, all);

    ASSERT_TRUE(port.WriteFile(all.data(), 256, n));
    EXPECT_EQ(n, 256u);
    EXPECT_EQ(DeviceReceives(256), all);
}

TEST_F(SerialPortTest, ReadTimeoutsEndAReadAsWindowsDoes)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    struct Case {
        const char* what;
        COMMTIMEOUTS t;
        const char* before;     // queued before the read
        const char* during;     // sent 30 ms into the read
        uint32_t ask;
        uint32_t expect;
        std::chrono::milliseconds atLeast;
    };
    // Fields are interval, total multiplier, total constant, then the two write values. {0, 10,
    // 20} asking 5 allows 10 x 5 + 20 = 70 ms. A MAXDWORD interval with zero totals returns at
    // once with what is queued. MAXDWORD interval and multiplier with constant 100 waits up to 100
    // ms for a first byte and returns as soon as one comes. An interval of 20 alone waits for the
    // first byte, then ends 20 ms after the last one.
    const Case cases[] = {
        {"immediate, empty", {MAXDWORD, 0, 0, 0, 0}, "", "", 10, 0, 0ms},
        {"immediate, three queued", {MAXDWORD, 0, 0, 0, 0}, "abc", "", 10, 3, 0ms},
        {"total 10 x 5 + 20, silence", {0, 10, 20, 0, 0}, "", "", 5, 0, 70ms},
        {"total, partial", {0, 10, 20, 0, 0}, "ab", "", 5, 2, 70ms},
        {"interval after the first bytes", {20, 0, 0, 0, 0}, "", "wxyz", 10, 4, 30ms},
        {"first byte only, silence", {MAXDWORD, MAXDWORD, 100, 0, 0}, "", "", 10, 0, 100ms},
        {"first byte only, a byte comes", {MAXDWORD, MAXDWORD, 1000, 0, 0}, "", "q", 10, 1, 30ms},
        {"no time-outs: waits for the count", {0, 0, 0, 0, 0}, "12", "345", 5, 5, 30ms},
    };
    for (const Case& c : cases) {
        // Drops whatever an earlier row left queued, so each row's count starts from its own
        // bytes.
        ASSERT_TRUE(port.PurgeComm(PURGE_RXCLEAR));
        ASSERT_TRUE(port.SetCommTimeouts(c.t));
        DeviceSends(c.before);
        // The before bytes must be in the port's queue before the clock starts.
        WaitQueued(port, uint32_t(strlen(c.before)));
        // Timed from before the device's 30 ms start, so its bytes cannot come sooner than that.
        const auto start = Clock::now();
        std::thread device([&] {
            std::this_thread::sleep_for(30ms);
            if (*c.during)
                DeviceSends(c.during);
        });
        uint8_t buffer[16] = {};
        // Preset to 99 so a written count, zero included, can be told from an untouched one.
        uint32_t n = 99;
        EXPECT_TRUE(port.ReadFile(buffer, c.ask, n)) << c.what;
        const auto took = Clock::now() - start;
        // Joined before the checks so the device's send has finished and its references to c are
        // no longer used.
        device.join();
        EXPECT_EQ(n, c.expect) << c.what;
        EXPECT_GE(took, c.atLeast) << c.what;
        EXPECT_LT(took, c.atLeast + 900ms) << c.what;  // ended by its rule, not by something else
    }
}

TEST_F(SerialPortTest, QueueSizeAndPurge)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    // Preset to 99 so the zero checked below must come from ClearCommError.
    uint32_t errors = 99;
    COMSTAT stat;
    ASSERT_TRUE(port.ClearCommError(&errors, &stat));
    EXPECT_EQ(errors, 0u);  // a pseudo-terminal has no line errors
    EXPECT_EQ(stat.cbInQue, 0u);

    DeviceSends(Bytes(200, 'x'));
    WaitQueued(port, 200);
    // All four purge flags at once; the 200 queued bytes must be gone afterward.
    ASSERT_TRUE(port.PurgeComm(PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR));
    ASSERT_TRUE(port.ClearCommError(&errors, &stat));
    EXPECT_EQ(stat.cbInQue, 0u);
    // 0x10 lies outside the four purge flag bits, so the call is refused.
    EXPECT_FALSE(port.PurgeComm(0x10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SerialPortTest, ModemLinesAreNotSupportedOnAPseudoTerminal)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    // A pseudo-terminal has no RTS or DTR line, so each modem-line function fails as unsupported,
    // while 77, which names no function, is an invalid parameter.
    for (uint32_t f : {SETRTS, CLRRTS, SETDTR, CLRDTR}) {
        EXPECT_FALSE(port.EscapeCommFunction(f));
        EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    }
    EXPECT_FALSE(port.EscapeCommFunction(77));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // The settings that name the lines still apply.
    DCB dcb;
    ASSERT_TRUE(port.GetCommState(dcb));
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    EXPECT_TRUE(port.SetCommState(dcb));
}

// A pseudo-terminal has no line rate: the device on it says what it sent at its own rate, and a
// port set to another rate sees a framing error, as a UART would. The rates applied are kept.
TEST_F(SerialPortTest, APseudoTerminalsDeviceAtAnotherRateMakesFramingErrors)
{
    const std::string path = m_pty->SlavePath();
    // Drops any record kept for this path, so records from an earlier test on a reused terminal
    // number cannot count.
    plat::ForgetPseudoTerminal(path);
    plat::InjectFrameError(path, 38400);  // before the port opens: not the port's error
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    auto setRate = [&](uint32_t baud) {
        DCB dcb;
        ASSERT_TRUE(port.GetCommState(dcb));
        dcb.BaudRate = baud;
        ASSERT_TRUE(port.SetCommState(dcb));
    };
    // ClearCommError reports and clears pending errors, so the second call in each row must find
    // none.
    auto frameError = [&] {
        uint32_t errors = 0;
        EXPECT_TRUE(port.ClearCommError(&errors, nullptr));
        return (errors & CE_FRAME) != 0;
    };
    // First recorded rate; the error injected before the open must not show after it.
    setRate(9600);
    EXPECT_FALSE(frameError());
    const struct {
        uint32_t portRate;
        std::vector<uint32_t> deviceRates;
        bool error;
    } cases[] = {
        {9600, {38400}, true},
        {9600, {9600}, false},
        {38400, {38400, 38400}, false},
        {38400, {38400, 9600}, true},
        {38400, {}, false},
    };
    // A row expects an error when a device rate differs from the port's: {38400, 9600} at 38400
    // errs through its second entry though the first matched.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.portRate);
        setRate(c.portRate);
        for (const uint32_t rate : c.deviceRates)
            plat::InjectFrameError(path, rate);
        EXPECT_EQ(frameError(), c.error);
        EXPECT_FALSE(frameError()) << "each error is seen once";
    }
    // One entry per setRate call in order: the first 9600, then the rows' 9600, 9600, 38400,
    // 38400, 38400; the same rate set twice is recorded twice.
    EXPECT_EQ(plat::RecordedBaudRates(path), (std::vector<uint32_t>{9600, 9600, 9600, 38400, 38400, 38400}));
    plat::ForgetPseudoTerminal(path);
    // Forgetting clears both the rate list and the RTS level.
    EXPECT_TRUE(plat::RecordedBaudRates(path).empty());
    EXPECT_EQ(plat::RecordedRtsLevel(path), std::nullopt);
}

TEST_F(SerialPortTest, OverlappedReadCompletesThroughItsNotification)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    // Interval 10 ms and a total of 10 x 8 + 50 = 130 ms for an 8-byte read, so a short reply ends
    // by its interval.
    ASSERT_TRUE(port.SetCommTimeouts({10, 10, 50, 10, 10}));
    std::atomic<int> notified{0};
    plat::SerialOverlapped op([&] { ++notified; });
    uint8_t buffer[8];
    // An overlapped read that cannot finish at once returns false with ERROR_IO_PENDING and stays
    // pending in op.
    EXPECT_FALSE(port.ReadFile(buffer, 8, op));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(port.ReadFile(buffer, 8, op));  // the record is in use
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    uint32_t n = 99;
    // With wait false the call does not block: a pending operation gives ERROR_IO_INCOMPLETE.
    EXPECT_FALSE(port.GetOverlappedResult(op, n, false));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);

    DeviceSends("OK\r\n");
    // With wait true the call blocks until the read completes.
    ASSERT_TRUE(port.GetOverlappedResult(op, n, true));
    EXPECT_EQ(n, 4u);  // the interval ended it
    EXPECT_EQ(std::string(buffer, buffer + 4), "OK\r\n");
    // The callback given to op runs once, on completion.
    EXPECT_EQ(notified, 1);

    // A write and a read in flight together.
    plat::SerialOverlapped w, r;
    const std::string text = "AT+SBDWB=48\r";
    // Write and read use separate records without callbacks; each is awaited on its own.
    EXPECT_FALSE(port.WriteFile(text.data(), uint32_t(text.size()), w));
    // Stays pending until the device sends, which it does only after the write has been checked.
    EXPECT_FALSE(port.ReadFile(buffer, 1, r));
    ASSERT_TRUE(port.GetOverlappedResult(w, n, true));
    EXPECT_EQ(n, text.size());
    const Bytes heard = DeviceReceives(text.size());
    EXPECT_EQ(std::string(heard.begin(), heard.end()), text);
    DeviceSends("R");
    ASSERT_TRUE(port.GetOverlappedResult(r, n, true));
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(buffer[0], 'R');
}

TEST_F(SerialPortTest, CancelIoEndsOnlyTheCallersOperations)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));  // no time-outs: reads wait for their count
    plat::SerialOverlapped mine, theirs;
    uint8_t a[4], b[4];
    // Started on this thread; with no time-outs it waits for 4 bytes that never come.
    EXPECT_FALSE(port.ReadFile(a, 4, mine));
    // Started on another thread; joining ends only that thread, and its read stays pending.
    std::thread other([&] { EXPECT_FALSE(port.ReadFile(b, 4, theirs)); });
    other.join();

    // Ends only the operations the calling thread started, so mine is aborted with zero bytes.
    EXPECT_TRUE(port.CancelIo());
    uint32_t n = 99;
    EXPECT_FALSE(port.GetOverlappedResult(mine, n, true));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_EQ(n, 0u);
    // A short pause so that, had CancelIo also ended theirs, it would no longer show as pending.
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(theirs.IsPending());

    // Closing ends what is left.
    EXPECT_TRUE(port.Close());
    // Close aborted theirs, so waiting on it returns at once with ERROR_OPERATION_ABORTED.
    EXPECT_FALSE(port.GetOverlappedResult(theirs, n, true));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
}

// A pseudo-terminal retired while a port has looked it up and is about to open it: the
// retirement waits for that open. Once it returns the device may close and its number go to a
// terminal another process makes; a port that opened the old path after that would hold the
// other process's device.
TEST_F(SerialPortTest, RetiringADeviceWaitsForAnOpenThatLookedItUp)
{
    std::atomic<bool> retired{false};
    std::thread retirer;
    bool retiredWhileOpening = false;
    // The hook runs inside the next Open once it has looked up its device, and receives that path.
    plat::OnNextSerialOpen([&](const std::string& device) {
        // device is captured by copy because the thread outlives the hook, whose argument is gone
        // once it returns.
        retirer = std::thread([&retired, device] {
            plat::RetireComDevice(device);
            retired = true;
        });
        // Ample for a retirement that does not wait; one that waits never ends in it.
        retiredWhileOpening = WaitFor([&] { return retired.load(); }, 300ms);
    });
    plat::SerialPort port;
    EXPECT_TRUE(port.Open("COM3"));
    // retirer stays empty unless the hook ran.
    ASSERT_TRUE(retirer.joinable()) << "the open never looked up its device";
    retirer.join();
    EXPECT_FALSE(retiredWhileOpening) << "the device was retired while a port was opening it";
    EXPECT_TRUE(port.Close());
    // With the device retired, COM3 names nothing, so a new open finds no file.
    plat::SerialPort later;
    EXPECT_FALSE(later.Open("COM3"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(SerialPortTest, ADeviceThatGoesAwayFailsReadsInsteadOfHanging)
{
    plat::SerialPort port;
    ASSERT_TRUE(port.Open("COM3"));
    // Closed by the test and set to -1 so the fixture destructor's close cannot touch a descriptor
    // number reused since.
    close(m_observer);
    m_observer = -1;
    m_pty.reset();  // the device end closes
    uint8_t buffer[4];
    uint32_t n = 99;
    // With no time-outs this read would wait for four bytes; the lost device must end it with a
    // failure and a zero count.
    EXPECT_FALSE(port.ReadFile(buffer, 4, n));
    EXPECT_EQ(n, 0u);
    plat::SerialOverlapped op;
    EXPECT_FALSE(port.ReadFile(buffer, 4, op));
    EXPECT_FALSE(port.GetOverlappedResult(op, n, true));
    // The overlapped read fails through the device's loss, not through a cancel.
    EXPECT_NE(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_TRUE(port.Close());
}

}  // namespace
