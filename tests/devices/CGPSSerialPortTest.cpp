/*
 * These tests check CGPSSerialPort against pseudo-terminal peers mapped to COM2 and COM4. They
 * cover which device it opens, the line settings, how setting texts map to line values, read sizes
 * and time-outs, passing a stream through unchanged, and open, read and close failures. The
 * fixture builds two quiet peers and maps them. It also opens an observer descriptor on the
 * receiver device before any port takes it, so WaitQueued can count waiting bytes without reading
 * them. theApp's simulator choice and port name are reset around each test so COM2 is the default.
 */
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "app/CVelmoraApp.h"
#include "devices/CGPSSerialPort.h"
#include "platform/kernel/WinError.h"
#include "platform/kernel/serial/ComPortTable.h"
#include "platform/kernel/serial/SerialPort.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ReceiverPeer.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

peers::ReceiverPeer::Options Quiet()
{
    // With streaming off, the peers send only what a test asks them to.
    peers::ReceiverPeer::Options o;
    o.streaming = false;
    return o;
}

bool DeviceIsFree(const char* name)
{
    plat::SerialPort probe;
    // Opening succeeds only while no other port holds the device exclusively.
    return probe.Open(name);
}

// The receiver on COM2 and an external simulator on COM4, each a peer on its own pseudo-terminal.
class CGPSSerialPortTest : public ::testing::Test {
protected:
    CGPSSerialPortTest()
    {
        theApp.m_externalSimulatorInput = 0;
        theApp.SetGpsPortName("");
    }
    ~CGPSSerialPortTest() override
    {
        close(m_observer);
        theApp.m_externalSimulatorInput = 0;
    }

    // Waits until the receiver's port holds count bytes, looked at through a descriptor of our own.
    void WaitQueued(int count)
    {
        // FIONREAD counts bytes waiting without taking them. The loop polls every 1 ms for up to 2
        // s. If ioctl keeps failing, queued stays -1 and the assert fails.
        int queued = -1;
        const auto end = Clock::now() + 2s;
        while ((ioctl(m_observer, FIONREAD, &queued) != 0 || queued < count) && Clock::now() < end)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(queued, count);
    }

    peers::ReceiverPeer m_receiver{Quiet()};
    peers::ReceiverPeer m_simulator{Quiet()};
    peers::ComMapping m_com2{2, m_receiver.DevicePath()};
    peers::ComMapping m_com4{4, m_simulator.DevicePath()};
    // Opened before the port takes the device exclusively.
    int m_observer = open(m_receiver.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
};

TEST_F(CGPSSerialPortTest, OpensCom2OrCom4ByTheSimulatorChoice)
{
    const struct {
        uint8_t externalSimulator;
        const char* name;
    } cases[] = {{0, "COM2"}, {1, "COM4"}};
    // Choice 0 opens COM2 and 1 opens COM4, and the name opened is recorded in theApp. Each peer
    // hears exactly one command across both cases, and its recorded text lacks the CR LF.
    for (const auto& c : cases) {
        theApp.m_externalSimulatorInput = c.externalSimulator;
        CGPSSerialPort port;
        ASSERT_TRUE(port.Open()) << c.name;
        EXPECT_TRUE(port.IsOpen());
        EXPECT_EQ(theApp.GetGpsPortName(), c.name);
        const std::string command = std::string("$JOFF,") + c.name + "\r\n";
        EXPECT_TRUE(port.Write(reinterpret_cast<const uint8_t*>(command.data()), command.size()));
        peers::ReceiverPeer& heard = c.externalSimulator ? m_simulator : m_receiver;
        ASSERT_TRUE(heard.WaitForCommands(1, 2s)) << c.name;
        EXPECT_EQ(heard.Commands().back().text, std::string("$JOFF,") + c.name);
    }
    EXPECT_EQ(m_receiver.Commands().size(), 1u);
    EXPECT_EQ(m_simulator.Commands().size(), 1u);
}

TEST_F(CGPSSerialPortTest, TheLineIs57600EightNoneOneWithoutFlowControl)
{
    CGPSSerialPort port;
    ASSERT_TRUE(port.Open());
    DCB dcb;
    ASSERT_TRUE(port.GetState(dcb));
    EXPECT_EQ(dcb.BaudRate, 57600u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_FALSE(dcb.fParity);
    EXPECT_EQ(dcb.StopBits, ONESTOPBIT);
    EXPECT_FALSE(dcb.fOutxCtsFlow);
    EXPECT_FALSE(dcb.fOutxDsrFlow);
    EXPECT_EQ(dcb.fDtrControl, DTR_CONTROL_ENABLE);
    EXPECT_EQ(dcb.fRtsControl, RTS_CONTROL_DISABLE);
    EXPECT_FALSE(dcb.fOutX);
    EXPECT_FALSE(dcb.fInX);
    EXPECT_FALSE(dcb.fNull);

    // Open again: nothing happens, the port stays as it is.
    dcb.BaudRate = 4800;
    ASSERT_TRUE(port.SetState(dcb));
    // A second Open on an open port returns true and does not put back 57600.
    EXPECT_TRUE(port.Open());
    ASSERT_TRUE(port.GetState(dcb));
    EXPECT_EQ(dcb.BaudRate, 4800u);
}

// Sets the five texts as a settings page would have them, then the line from them.
class TextPort : public CGPSSerialPort {
public:
    // The current line is read, the texts are applied, the result is written and read back. The
    // returned values are what the device actually took, not just what ApplyTexts produced.
    DCB LineFrom(const char* baud, const char* parity, const char* dataBits, const char* stopBits)
    {
        m_baudRate = baud;
        m_parity = parity;
        m_dataBits = dataBits;
        m_stopBits = stopBits;
        DCB dcb;
        EXPECT_TRUE(GetState(dcb));
        ApplyTexts(dcb);
        EXPECT_TRUE(SetState(dcb));
        DCB back;
        EXPECT_TRUE(GetState(back));
        return back;
    }
};

TEST_F(CGPSSerialPortTest, SettingTextsMapToTheLineByTable)
{
    TextPort port;
    ASSERT_TRUE(port.Open());
    const struct {
        const char* text;
        uint32_t rate;
    } rates[] = {
        {"115200", 115200}, {"57600", 57600}, {"38400", 38400}, {"19200", 19200}, {"9600", 9600},
        {"4800", 4800}, {"1200", 1200}, {"14400", 4800}, {"56000", 4800}, {"2400", 4800},
        {"9600 ", 4800}, {"", 4800}, {"fast", 4800},
    };
    // Only the seven exact rates in the table are kept. Any other text becomes 4800, including a
    // trailing space, an empty text and rates not in the table such as 14400.
    for (const auto& r : rates)
        EXPECT_EQ(port.LineFrom(r.text, "N", "8", "1").BaudRate, r.rate) << '"' << r.text << '"';

    const struct {
        const char* text;
        uint8_t parity;
    } parities[] = {{"O", ODDPARITY}, {"E", EVENPARITY}, {"M", MARKPARITY}, {"S", SPACEPARITY},
                    {"N", NOPARITY},  {"e", NOPARITY},   {"", NOPARITY}};
    // Only the upper-case letters O, E, M, S are taken, and fParity is set exactly when the parity
    // is not none.
    for (const auto& p : parities) {
        const DCB dcb = port.LineFrom("57600", p.text, "8", "1");
        EXPECT_EQ(dcb.Parity, p.parity) << p.text;
        EXPECT_EQ(dcb.fParity, p.parity != NOPARITY) << p.text;
    }

    const struct {
        const char* data;
        const char* stop;
        uint8_t byteSize, stopBits;
    } frames[] = {{"8", "1", 8, ONESTOPBIT}, {"7", "2", 7, TWOSTOPBITS}, {"6", "1.5", 8, ONE5STOPBITS},
                  {"5", "3", 8, ONESTOPBIT}, {"", "", 8, ONESTOPBIT}};
    // Data bits of 7 or 8 are kept and anything else gives 8. Stop bits "2" and "1.5" map as
    // written, and anything else gives one.
    for (const auto& f : frames) {
        const DCB dcb = port.LineFrom("57600", "N", f.data, f.stop);
        EXPECT_EQ(dcb.ByteSize, f.byteSize) << f.data;
        EXPECT_EQ(dcb.StopBits, f.stopBits) << f.stop;
    }
}

TEST_F(CGPSSerialPortTest, ReadsTakeAtMost85BytesOfWhatWaits)
{
    CGPSSerialPort port;
    ASSERT_TRUE(port.Open());
    peers::Bytes sent(200);
    for (size_t i = 0; i < sent.size(); ++i)
        sent[i] = uint8_t(i * 7);
    m_receiver.SendRaw(sent);
    WaitQueued(200);

    uint8_t buffer[512];
    peers::Bytes got;
    std::vector<size_t> sizes;
    while (got.size() < sent.size()) {
        const size_t n = port.Read(buffer);
        ASSERT_GT(n, 0u);
        sizes.push_back(n);
        got.insert(got.end(), buffer, buffer + n);
    }
    // 200 waiting bytes come out as 85 + 85 + 30, even though the buffer holds 512.
    EXPECT_EQ(sizes, (std::vector<size_t>{85, 85, 30}));
    EXPECT_EQ(got, sent);
    // A smaller buffer bounds the read too.
    m_receiver.SendRaw("0123456789");
    WaitQueued(10);
    EXPECT_EQ(port.Read(std::span(buffer, 4)), 4u);
}

TEST_F(CGPSSerialPortTest, AReadWithNothingWaitingEndsWithinTheReadTimeouts)
{
    CGPSSerialPort port;
    ASSERT_TRUE(port.Open());
    uint8_t buffer[512];
    const auto start = Clock::now();
    EXPECT_EQ(port.Read(buffer), 0u);
    const auto took = Clock::now() - start;
    EXPECT_GE(took, 19ms);  // one byte asked: 10 x 1 + 10 ms
    EXPECT_LT(took, 2s);    // ended by the time-outs, which are far shorter

    // A byte that comes while the read waits ends it.
    m_receiver.SendRaw("$");
    size_t n = 0;
    // Up to 100 reads are tried, since the byte may arrive after one read has already timed out.
    for (int tries = 0; n == 0 && tries < 100; ++tries)
        n = port.Read(buffer);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(buffer[0], '$');
}

TEST_F(CGPSSerialPortTest, ReadsTheReceiverStream)
{
    m_receiver.SetOutput({.bin1Hz = 50, .bin2Hz = 5, .ggaHz = 5});
    m_receiver.SetStreaming(true);
    CGPSSerialPort port;
    ASSERT_TRUE(port.Open());
    peers::Bytes stream;
    uint8_t buffer[512];
    const auto end = Clock::now() + 3s;
    // Reading stops at 1500 bytes or 3 s, whichever comes first. Every single read must stay
    // within kMaxRead.
    while (stream.size() < 1500 && Clock::now() < end) {
        const size_t n = port.Read(buffer);
        ASSERT_LE(n, CGPSSerialPort::kMaxRead);
        stream.insert(stream.end(), buffer, buffer + n);
    }
    // The bytes come through unchanged: what the receiver sent starts with what was read. The
    // peer records a message once it is all written, which may be after the port read it.
    const auto recorded = Clock::now() + 2s;
    while (m_receiver.SentCount() < stream.size() && Clock::now() < recorded)
        std::this_thread::sleep_for(1ms);
    const peers::Bytes sent = m_receiver.Sent();
    ASSERT_GE(sent.size(), stream.size());
    EXPECT_TRUE(std::equal(stream.begin(), stream.end(), sent.begin()));
}

TEST_F(CGPSSerialPortTest, OpenFailuresAreReportedAndLeaveTheDeviceFree)
{
    {
        // The device cannot open, so Open reports kOpenFailed and the name stays unrecorded. The
        // mapping is then restored for the cases below.
        plat::SetComDevice(2, "/nonexistent/ttyGPS");
        CGPSSerialPort port;
        EXPECT_FALSE(port.Open());
        EXPECT_EQ(port.LastError(), CGPSPortObj::kOpenFailed);
        EXPECT_FALSE(port.IsOpen());
        EXPECT_EQ(theApp.GetGpsPortName(), "");  // recorded only once the port opened
        plat::SetComDevice(2, m_receiver.DevicePath());
    }
    // Each state call fails once. Open must then report kStateFailed and leave COM2 free for
    // another opener. Because the failure applies to the next call only, the retry opens.
    for (plat::SerialCall call : {plat::SerialCall::GetCommState, plat::SerialCall::SetCommState}) {
        CGPSSerialPort port;
        plat::FailNextSerialCall(call, ERROR_GEN_FAILURE);
        EXPECT_FALSE(port.Open());
        EXPECT_EQ(port.LastError(), CGPSPortObj::kStateFailed);
        EXPECT_FALSE(port.IsOpen());
        EXPECT_TRUE(DeviceIsFree("COM2"));
        // The next attempt succeeds.
        EXPECT_TRUE(port.Open());
    }
}

TEST_F(CGPSSerialPortTest, AReceiverThatGoesAwayClosesThePort)
{
    CGPSSerialPort port;
    ASSERT_TRUE(port.Open());
    close(m_observer);
    // The descriptor is set to -1 so the destructor's close does not close a descriptor number
    // reused since.
    m_observer = -1;
    m_receiver.HangUp();
    uint8_t buffer[512];
    // After the peer hangs up, a read returns 0, the port closes itself and records kReadFailed.
    // Reopening then fails with kOpenFailed.
    EXPECT_EQ(port.Read(buffer), 0u);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LastError(), CGPSPortObj::kReadFailed);
    EXPECT_FALSE(port.Open()) << "the device is gone";
    EXPECT_EQ(port.LastError(), CGPSPortObj::kOpenFailed);
}

TEST_F(CGPSSerialPortTest, CloseAndDestructionFreeTheDevice)
{
    uint8_t buffer[8];
    {
        CGPSSerialPort port;
        ASSERT_TRUE(port.Open());
        EXPECT_FALSE(DeviceIsFree("COM2"));
        // Close frees the device. A second Close still returns true. While closed, Read returns 0
        // and Write fails. The port reopened at the end is freed by destruction alone.
        EXPECT_TRUE(port.Close());
        EXPECT_FALSE(port.IsOpen());
        EXPECT_TRUE(DeviceIsFree("COM2"));
        EXPECT_TRUE(port.Close());
        EXPECT_EQ(port.Read(buffer), 0u);
        EXPECT_FALSE(port.Write(buffer, 1));
        ASSERT_TRUE(port.Open());
    }
    EXPECT_TRUE(DeviceIsFree("COM2"));
}

}  // namespace
