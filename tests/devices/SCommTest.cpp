/*
 * Tests the serial port wrapper against a receiver peer on a pseudo-terminal mapped to COM3, with
 * ComMapping and SetComDevice choosing which device each port number opens. The tests cover port
 * range and naming, and the error codes and texts after failed opens. They check that a failed
 * open, a failed setting step or destruction gives the device back. They also cover how baud,
 * parity, data bits, stop bits and flow map onto the DCB. For reads they check the zero timeout,
 * timeouts with partial data, timeouts across the tick wrap and gathering across polls; for
 * writes, a line that takes no more bytes. FailNextSerialCall and SetTickOffset inject a single
 * failure or a shifted tick count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "devices/SComm.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/serial/ComPortTable.h"
#include "platform/kernel/serial/SerialPort.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/PtyPair.h"
#include "tests/peers/ReceiverPeer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A deadline counts on the whole-millisecond tick count, whose start is truncated: 300 ms can
// end up to a millisecond early on the steady clock.
constexpr auto kAtLeast300ms = 299ms;

// Opening a probe succeeds only if no other object holds the device, so a true result means SComm
// has let it go.
bool DeviceIsFree(int port)
{
    plat::SerialPort probe;
    return probe.Open("COM" + std::to_string(port));
}

// With streaming off, the peer sends only what a test asks for. Queue counts and reads then match
// exactly.
peers::ReceiverPeer::Options Quiet()
{
    peers::ReceiverPeer::Options o;
    o.streaming = false;
    return o;
}

// SComm on a pseudo-terminal whose other end is a receiver peer, quiet unless a test says.
class SCommTest : public ::testing::Test {
protected:
    static constexpr int kPort = 3;

    SCommError Open(int baud = 9600, char16_t parity = u'N', int dataBits = 8, int stopBits = 1, bool flow = false)
    {
        return m_comm.Open(kPort, baud, parity, dataBits, stopBits, flow);
    }
    // The port's DCB is read back, so a test checks what SComm actually applied rather than what
    // it was asked for.
    DCB Line()
    {
        DCB dcb;
        EXPECT_TRUE(m_comm.GetHandle() && m_comm.GetHandle()->GetCommState(dcb));
        return dcb;
    }
    // Polls for up to 2 s until at least count bytes are queued, then requires exactly count.
    void WaitQueued(uint32_t count)
    {
        const auto end = Clock::now() + 2s;
        while (m_comm.GetInQueue() < count && Clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(m_comm.GetInQueue(), count);
    }

    // The members are built in order: the peer first, whose path the mapping needs, and the port
    // last. They are destroyed in reverse, so m_comm closes before the mapping and the peer go.
    peers::ReceiverPeer m_peer{Quiet()};
    peers::ComMapping m_com{kPort, m_peer.DevicePath()};
    SComm m_comm;
};

TEST_F(SCommTest, PortOutsideOneToSixteenIsRefusedWithoutTouchingTheSystem)
{
    // Port 17 is mapped to the peer. If SComm did open it, DeviceIsFree(17) would fail.
    plat::SetComDevice(17, m_peer.DevicePath());
    for (int port : {0, 17, -1}) {
        SComm comm;
        // 12345 is set as a sentinel. Any system call would overwrite the last error, so finding
        // it unchanged shows the refusal came before any call.
        SetLastError(12345);
        EXPECT_EQ(comm.Open(port, 9600, u'N', 8, 1, false), SCOMM_BAD_PORT) << port;
        EXPECT_EQ(comm.GetLastErrorCode(), 5001);
        EXPECT_EQ(GetLastError(), 12345u) << "a system call was made for port " << port;
        EXPECT_FALSE(comm.IsOpen());
        EXPECT_EQ(comm.GetHandle(), nullptr);
    }
    EXPECT_TRUE(DeviceIsFree(17));
    plat::SetComDevice(17, "");
}

// Close, SetState, SetRts, PurgeRx, Read and Write each return SCOMM_NOT_OPEN with code 5002 on an
// object never opened. Read and Write still zero their counts.
TEST_F(SCommTest, EveryCallOnAClosedPortAnswers5002AndKeepsIt)
{
    uint8_t b[8];
    uint32_t n = 99, left = 99;
    const std::function<SCommError(SComm&)> calls[] = {
        [&](SComm& c) { return c.Close(); },
        [&](SComm& c) { return c.SetState(9600, u'N', 8, 1, false); },
        [&](SComm& c) { return c.SetRts(true); },
        [&](SComm& c) { return c.PurgeRx(); },
        [&](SComm& c) { return c.Read(b, 8, n, &left, 0.0); },
        [&](SComm& c) { return c.Write(b, 8, &n, 0.0); },
    };
    for (size_t i = 0; i < std::size(calls); ++i) {
        SComm fresh;
        EXPECT_EQ(calls[i](fresh), SCOMM_NOT_OPEN) << i;
        EXPECT_EQ(fresh.GetLastErrorCode(), 5002) << i;
    }
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(m_comm.GetInQueue(), 0u);
    EXPECT_EQ(m_comm.WaitFrameError(10), 0u);
}

TEST_F(SCommTest, DeviceNamesForPortsBelowAndAboveTen)
{
    for (int port : {1, 9, 10, 16}) {
        plat::SetComDevice(port, m_peer.DevicePath());
        SComm comm;
        ASSERT_EQ(comm.Open(port, 9600, u'N', 8, 1, false), SCOMM_OK) << port;
        // Ports 1 to 9 are named "COM9" and so on, while 10 and above take the form \\.\COM10.
        EXPECT_EQ(comm.GetPortName(), (port <= 9 ? "COM" : "\\\\.\\COM") + std::to_string(port));
        EXPECT_EQ(comm.GetPort(), port);
        plat::SetComDevice(port, "");
    }
}

TEST_F(SCommTest, AFailedOpenKeepsTheSystemCodeAndText)
{
    plat::SetComDevice(5, "/nonexistent/ttyUSB0");
    EXPECT_EQ(m_comm.Open(5, 9600, u'N', 8, 1, false), SCOMM_SYSTEM_ERROR);
    EXPECT_EQ(m_comm.GetLastErrorCode(), int(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(m_comm.GetErrorText(), FormatSystemMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(m_comm.GetErrorText().empty());
    EXPECT_FALSE(m_comm.IsOpen());

    // The device held by another owner.
    plat::SerialPort other;
    ASSERT_TRUE(other.Open("COM3"));
    // COM3 is held by the probe named other, so this open fails with access denied.
    EXPECT_EQ(Open(), SCOMM_SYSTEM_ERROR);
    EXPECT_EQ(m_comm.GetLastErrorCode(), int(ERROR_ACCESS_DENIED));
    EXPECT_EQ(m_comm.GetErrorText(), FormatSystemMessage(ERROR_ACCESS_DENIED));
    plat::SetComDevice(5, "");

    // A code the system has no text for.
    plat::FailNextSerialCall(plat::SerialCall::Open, 0x2BAD);
    // The system has no text for this code. Open returns SCOMM_NO_ERROR_TEXT and the placeholder
    // text, while the code itself is kept.
    EXPECT_EQ(m_comm.Open(kPort, 9600, u'N', 8, 1, false), SCOMM_NO_ERROR_TEXT);
    EXPECT_EQ(m_comm.GetLastErrorCode(), 0x2BAD);
    EXPECT_EQ(m_comm.GetErrorText(), "<< BARF >>");
    EXPECT_FALSE(m_comm.IsOpen());
}

TEST_F(SCommTest, OpeningAnOpenObjectClosesTheOldPortEvenWhenTheNewOpenFails)
{
    // The first open holds COM3. The second open, to a missing device, must still release COM3 and
    // leave the object closed.
    ASSERT_EQ(Open(), SCOMM_OK);
    EXPECT_FALSE(DeviceIsFree(kPort));
    plat::SetComDevice(5, "/nonexistent/ttyUSB0");
    EXPECT_EQ(m_comm.Open(5, 9600, u'N', 8, 1, false), SCOMM_SYSTEM_ERROR);
    EXPECT_FALSE(m_comm.IsOpen());
    EXPECT_TRUE(DeviceIsFree(kPort));
    plat::SetComDevice(5, "");
}

TEST_F(SCommTest, ASettingFailureDuringOpenGivesTheDeviceBack)
{
    // SetCommState fails after the device opened. The open must report that code and close the
    // device again.
    plat::FailNextSerialCall(plat::SerialCall::SetCommState, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Open(), SCOMM_SYSTEM_ERROR);
    EXPECT_EQ(m_comm.GetLastErrorCode(), int(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(m_comm.GetErrorText().empty());
    EXPECT_FALSE(m_comm.IsOpen());
    EXPECT_TRUE(DeviceIsFree(kPort));

    plat::FailNextSerialCall(plat::SerialCall::GetCommState, ERROR_GEN_FAILURE);
    EXPECT_EQ(Open(), SCOMM_SYSTEM_ERROR);
    EXPECT_EQ(m_comm.GetLastErrorCode(), int(ERROR_GEN_FAILURE));
    EXPECT_EQ(m_comm.GetErrorText(), FormatSystemMessage(ERROR_GEN_FAILURE));
    EXPECT_TRUE(DeviceIsFree(kPort));

    // A code the system has no text for: the port did open, so the result is the setting's.
    plat::FailNextSerialCall(plat::SerialCall::SetCommState, 0x2BAD);
    // Here the open itself succeeded, so the result is SCOMM_SYSTEM_ERROR and not
    // SCOMM_NO_ERROR_TEXT, though the text is the placeholder.
    EXPECT_EQ(Open(), SCOMM_SYSTEM_ERROR);
    EXPECT_EQ(m_comm.GetLastErrorCode(), 0x2BAD);
    EXPECT_EQ(m_comm.GetErrorText(), "<< BARF >>");
}

TEST_F(SCommTest, DestroyingAnOpenObjectFreesTheDevice)
{
    {
        SComm comm;
        ASSERT_EQ(comm.Open(kPort, 9600, u'N', 8, 1, false), SCOMM_OK);
        EXPECT_FALSE(DeviceIsFree(kPort));
    }
    EXPECT_TRUE(DeviceIsFree(kPort));
}

TEST_F(SCommTest, BaudRatesSnapToTheSupportedSet)
{
    const struct {
        int asked, applied;
    } cases[] = {
        {2400, 2400}, {4800, 4800}, {9600, 9600}, {14400, 14400}, {19200, 19200}, {38400, 38400},
        {56000, 56000}, {57600, 57600}, {115200, 9600}, {1200, 9600}, {300, 9600}, {0, 9600}, {-57600, 9600},
    };
    // Each Open reopens m_comm at a new rate. Rates from 2400 to 57600 in the table are kept, and
    // any other, including 115200, 0 and negatives, becomes 9600. The DCB must agree with GetBaud.
    for (const auto& c : cases) {
        ASSERT_EQ(Open(c.asked), SCOMM_OK) << c.asked;
        EXPECT_EQ(m_comm.GetBaud(), c.applied) << c.asked;
        EXPECT_EQ(Line().BaudRate, uint32_t(c.applied)) << c.asked;
    }
    // A direct change of an open port's rate.
    EXPECT_EQ(m_comm.SetState(14400, u'N', 8, 1, false), SCOMM_OK);
    EXPECT_EQ(m_comm.GetBaud(), 14400);
}

TEST_F(SCommTest, ParityDataAndStopBits)
{
    const struct {
        char16_t parity;
        uint8_t expected;
    } parities[] = {
        {u'N', NOPARITY}, {u'n', NOPARITY}, {u'E', EVENPARITY}, {u'e', NOPARITY}, {u'O', ODDPARITY},
        {u'M', MARKPARITY}, {u'S', SPACEPARITY}, {u's', NOPARITY}, {u'X', NOPARITY}, {u'\0', NOPARITY},
    };
    for (const auto& p : parities) {
        ASSERT_EQ(Open(9600, p.parity), SCOMM_OK);
        const DCB dcb = Line();
        EXPECT_EQ(dcb.Parity, p.expected) << char(p.parity);
        EXPECT_EQ(dcb.fParity, p.expected != NOPARITY) << char(p.parity);
    }

    ASSERT_EQ(Open(9600, u'N', 7, 2), SCOMM_OK);
    EXPECT_EQ(Line().ByteSize, 7);
    EXPECT_EQ(Line().StopBits, TWOSTOPBITS);
    // Values outside the table keep what the port had.
    ASSERT_EQ(m_comm.SetState(9600, u'N', 9, 3, false), SCOMM_OK);
    EXPECT_EQ(Line().ByteSize, 7);
    EXPECT_EQ(Line().StopBits, TWOSTOPBITS);
    ASSERT_EQ(m_comm.SetState(9600, u'N', 5, 1, false), SCOMM_OK);
    EXPECT_EQ(Line().ByteSize, 5);
    EXPECT_EQ(Line().StopBits, ONESTOPBIT);
}

TEST_F(SCommTest, FlowOffSetsTheModemLinesAndFlowOnKeepsThem)
{
    ASSERT_EQ(Open(), SCOMM_OK);
    DCB dcb = Line();
    EXPECT_FALSE(dcb.fOutxCtsFlow);
    EXPECT_FALSE(dcb.fOutxDsrFlow);
    EXPECT_EQ(dcb.fDtrControl, DTR_CONTROL_ENABLE);
    EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_DISABLE);
    EXPECT_FALSE(dcb.fDsrSensitivity);

    // The handshake settings are written straight to the port. A SetState with flow on must keep
    // the CTS and RTS handshake, yet still clear fOutX and fNull.
    dcb.fOutxCtsFlow = true;
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fOutX = true;
    dcb.fNull = true;
    ASSERT_TRUE(m_comm.GetHandle()->SetCommState(dcb));
    ASSERT_EQ(m_comm.SetState(19200, u'N', 8, 1, true), SCOMM_OK);
    dcb = Line();
    EXPECT_TRUE(dcb.fOutxCtsFlow);
    EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_HANDSHAKE);
    EXPECT_FALSE(dcb.fOutX);  // software flow and null stripping are always off
    EXPECT_FALSE(dcb.fNull);
    EXPECT_EQ(m_comm.SetRts(true), SCOMM_OK);  // whatever the line can do
    EXPECT_EQ(m_comm.SetRts(false), SCOMM_OK);
}

TEST_F(SCommTest, ReadWithTimeoutZeroReturnsAtOnceWithWhatIsQueued)
{
    ASSERT_EQ(Open(), SCOMM_OK);
    uint8_t buffer[64];
    uint32_t got = 99, left = 99;
    // The quickest of a few reads, so that a loaded machine does not pass for a 50 ms poll.
    auto quickest = Clock::duration::max();
    // Five zero-timeout reads of an empty queue each return at once with 0 read and 0 left. Only
    // the quickest is compared, so one slow scheduling pass does not fail the test.
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock::now();
        EXPECT_EQ(m_comm.Read(buffer, 10, got, &left, 0.0), SCOMM_OK);
        quickest = std::min(quickest, Clock::now() - start);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(left, 0u);
    }
    EXPECT_LT(quickest, 40ms);  // no 50 ms poll

    m_peer.SendRaw("0123456789ABCDEFGHIJ");
    WaitQueued(20);
    // Of the 20 queued bytes, 5 are read and left reports the other 15. A null left pointer is
    // accepted, and the next read takes the rest in order.
    EXPECT_EQ(m_comm.Read(buffer, 5, got, &left, 0.0), SCOMM_OK);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(left, 15u);
    EXPECT_EQ(std::string(buffer, buffer + 5), "01234");
    EXPECT_EQ(m_comm.Read(buffer, 64, got, nullptr, 0.0), SCOMM_OK);
    EXPECT_EQ(std::string(buffer, buffer + got), "56789ABCDEFGHIJ");
}

TEST_F(SCommTest, ReadTimesOutWithTheBytesThatDidArrive)
{
    ASSERT_EQ(Open(), SCOMM_OK);
    m_peer.SendRaw("WXYZ");
    uint8_t buffer[10];
    uint32_t got = 0;
    const auto start = Clock::now();
    // Only 4 of the 10 bytes come, so the read returns SCOMM_TIMEOUT after at least 0.3 s. The 4
    // bytes stay in got and the buffer, with code 5010.
    EXPECT_EQ(m_comm.Read(buffer, 10, got, nullptr, 0.3), SCOMM_TIMEOUT);
    EXPECT_GE(Clock::now() - start, kAtLeast300ms);
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buffer, buffer + 4), "WXYZ");
    EXPECT_EQ(m_comm.GetLastErrorCode(), 5010);
}

TEST_F(SCommTest, ATimeoutAcrossTheTickWrapLastsItsTime)
{
    ASSERT_EQ(Open(), SCOMM_OK);
    // The offset is cleared first, so GetTickCount gives the real count. The offset is then set to
    // 0xFFFFFFFF - 100 - now, so the shifted count wraps about 100 ms later. The offset is cleared
    // again before any assertion can end the test.
    plat::SetTickOffset(0);
    plat::SetTickOffset(0xFFFFFFFFu - 100 - GetTickCount());  // the tick count wraps in 100 ms
    uint8_t buffer[4];
    uint32_t got = 0;
    const auto start = Clock::now();
    const SCommError result = m_comm.Read(buffer, 4, got, nullptr, 0.3);
    const auto took = Clock::now() - start;
    plat::SetTickOffset(0);
    EXPECT_EQ(result, SCOMM_TIMEOUT);
    EXPECT_GE(took, kAtLeast300ms);
    EXPECT_LT(took, 4s);  // not a wait of 49 days
}

TEST_F(SCommTest, ReadGathersBytesAcrossPollsUntilTheCountIsIn)
{
    ASSERT_EQ(Open(), SCOMM_OK);
    m_peer.SendRaw("first");
    // "first" (5 bytes) is queued now and "-second" (7 bytes) 120 ms later. The 12-byte read must
    // join them and return once the count is in.
    std::thread late([&] {
        std::this_thread::sleep_for(120ms);
        m_peer.SendRaw("-second");
    });
    uint8_t buffer[12];
    uint32_t got = 0;
    const auto start = Clock::now();
    EXPECT_EQ(m_comm.Read(buffer, 12, got, nullptr, 5.0), SCOMM_OK);
    late.join();
    EXPECT_EQ(std::string(buffer, buffer + got), "first-second");
    EXPECT_LT(Clock::now() - start, 4s);  // at the count, not at the 5 s deadline
}

TEST_F(SCommTest, CommandAndReplyThroughTheReceiverPeer)
{
    ASSERT_EQ(Open(57600), SCOMM_OK);
    // The peer answers "$JAPP" with the rule's reply and records the command without its CR LF.
    // The reply read back carries CR LF, 22 bytes in all.
    m_peer.AddRule({.match = "$JAPP", .replies = {"$>JAPP,WAAS,AUTODIFF"}});
    const std::string command = "$JAPP\r\n";
    uint32_t written = 0;
    EXPECT_EQ(m_comm.Write(command.data(), uint32_t(command.size()), &written, 1.0), SCOMM_OK);
    EXPECT_EQ(written, command.size());
    ASSERT_TRUE(m_peer.WaitForCommands(1, 2s));
    EXPECT_EQ(m_peer.Commands()[0].text, "$JAPP");

    const std::string expected = "$>JAPP,WAAS,AUTODIFF\r\n";
    char reply[64] = {};
    uint32_t got = 0;
    EXPECT_EQ(m_comm.Read(reply, uint32_t(expected.size()), got, nullptr, 2.0), SCOMM_OK);
    EXPECT_EQ(std::string(reply, got), expected);
}

TEST_F(SCommTest, PurgeRxDiscardsTheQueue)
{
    ASSERT_EQ(Open(), SCOMM_OK);
    // 300 bytes are queued before the purge, so an empty queue afterwards shows they were dropped
    // and not just never sent.
    m_peer.SendGarbage(300, 7);
    WaitQueued(300);
    EXPECT_EQ(m_comm.PurgeRx(), SCOMM_OK);
    EXPECT_EQ(m_comm.GetInQueue(), 0u);
}

TEST(SCommWriteTest, AWriteToALineThatTakesNothingEndsAtItsTimeOut)
{
    peers::PtyPair line;  // nobody reads its other end: the line fills and then takes nothing
    peers::ComMapping com(4, line.SlavePath());
    SComm comm;
    ASSERT_EQ(comm.Open(4, 9600, u'N', 8, 1, false), SCOMM_OK);
    // One MiB is far more than the pseudo-terminal buffers. The write must end at its 0.3 s
    // timeout with part of the data written, and the port's write timeouts must read back as zero
    // afterwards.
    const std::string lots(1 << 20, 'x');
    uint32_t written = 0;
    const auto start = Clock::now();
    EXPECT_EQ(comm.Write(lots.data(), uint32_t(lots.size()), &written, 0.3), SCOMM_TIMEOUT);
    const auto took = Clock::now() - start;
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, lots.size());
    EXPECT_GE(took, kAtLeast300ms);
    EXPECT_LT(took, 4s);  // not held until the line drains
    // The port's own time-outs are as they were.
    COMMTIMEOUTS timeouts;
    ASSERT_TRUE(comm.GetHandle()->GetCommTimeouts(timeouts));
    EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 0u);
    EXPECT_EQ(timeouts.WriteTotalTimeoutMultiplier, 0u);
}

TEST_F(SCommTest, WaitFrameErrorEndsAfterItsWaitWhenNoFramingErrorComes)
{
    ASSERT_EQ(Open(), SCOMM_OK);
    const auto start = Clock::now();
    EXPECT_EQ(m_comm.WaitFrameError(60), 0u);  // a pseudo-terminal has no line errors
    // A 59 ms floor allows the same one-millisecond truncation as kAtLeast300ms.
    EXPECT_GE(Clock::now() - start, 59ms);
}

}  // namespace
