// The controller peer on its own: how it cuts what a port sends into sentences, texts and
// records, with the port written by plain system calls.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "devices/SComm.h"
#include "flow/GateRecord.h"
#include "flow/SEncrypt.h"
#include "platform/kernel/serial/CommDefs.h"
#include "tests/peers/ControllerPeer.h"

namespace {

using namespace std::chrono_literals;
using peers::ControllerUnitKind;

// Writes a mixed stream through a raw port, bypassing the program's serial code, and checks that
// the peer cuts it into exactly eight units of the right kind, text and baud.
TEST(ControllerPeerTest, CutsSentencesTextsAndRecordsAndUnscramblesCorvaneLines)
{
    peers::ControllerPeer controller;
    const int port = open(controller.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port, 0);
    termios t;
    ASSERT_EQ(tcgetattr(port, &t), 0);
    // Raw mode keeps the terminal from translating CR, LF or other bytes, so the peer receives
    // exactly what is written.
    cfmakeraw(&t);
    cfsetospeed(&t, B38400);
    cfsetispeed(&t, B38400);
    ASSERT_EQ(tcsetattr(port, TCSANOW, &t), 0);

    // A scrambled line whose start index is a line feed, then one whose start is 0xAA.
    std::string lf = " $FA*07\r\n";
    SEncrypt::Scramble(lf, 1280);
    // These asserts pin the awkward first bytes. The peer must not end a sentence at this leading
    // line feed, and must not take the 0xAA below as the start of a record.
    ASSERT_EQ(lf[0], '\n');
    std::string aa = " $FC,000.00,3*25\r\n";
    SEncrypt::Scramble(aa, 21845);
    ASSERT_EQ(static_cast<uint8_t>(aa[0]), 0xAA);
    const std::string gate("\xA5\x11G\x08\x00\x15\x1D\x01", 8);  // record 21, 8 bytes
    const std::string gateWithLf("\xA6\x23G\x09\x00\x0A\x0A\x0D\x00", 9);
    const std::string packet("\xAA\x01\xAB", 3);
    // Everything goes out in one write, so unit boundaries come only from the peer's own cutting
    // and not from how the bytes were written.
    const std::string all = lf + "$TS,1,\r\n" + gate + "version\n" + aa + gateWithLf + packet + "open2 40\n";
    ASSERT_EQ(write(port, all.data(), all.size()), static_cast<ssize_t>(all.size()));

    ASSERT_TRUE(controller.WaitForUnits(8, 5s));
    const auto units = controller.Units();
    ASSERT_EQ(units.size(), 8u);
    // The scrambled sentences are expected as their plain text, so a unit holds the unscrambled
    // form with scrambled set.
    const struct {
        ControllerUnitKind kind;
        std::string text;
        bool scrambled;
    } expected[] = {
        {ControllerUnitKind::Sentence, " $FA*07\r\n", true},
        {ControllerUnitKind::Sentence, "$TS,1,\r\n", false},
        {ControllerUnitKind::Record, gate, false},
        {ControllerUnitKind::Text, "version\n", false},
        {ControllerUnitKind::Sentence, " $FC,000.00,3*25\r\n", true},
        {ControllerUnitKind::Record, gateWithLf, false},
        {ControllerUnitKind::Record, packet, false},
        {ControllerUnitKind::Text, "open2 40\n", false},
    };
    for (size_t i = 0; i < units.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(units[i].kind, expected[i].kind);
        EXPECT_EQ(units[i].text, expected[i].text);
        EXPECT_EQ(units[i].scrambled, expected[i].scrambled);
        // Each unit carries the rate the port was set to above, not one the peer assumes.
        EXPECT_EQ(units[i].baud, 38400u);
    }
    close(port);
}

}  // namespace

namespace {

using Bytes = std::string;

// The controller's port as the driver opens it, through the program's serial port.
class ControllerLine : public ::testing::Test {
protected:
    peers::ControllerPeer controller;
    SComm port;

    // Each test reopens the same port at another rate, so Open is called more than once on one
    // object.
    void Open(int baud) { ASSERT_EQ(port.Open(1, baud, u'N', 8, 2, false), SCOMM_OK); }
    void Write(const std::string& bytes)
    {
        ASSERT_EQ(port.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, 1.0), SCOMM_OK);
    }
    // What came within the limit, once `count` bytes have.
    Bytes Read(size_t count, std::chrono::milliseconds limit = 5s)
    {
        Bytes got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            char buffer[256];
            uint32_t n = 0;
            // A zero timeout makes each Read return at once. The loop sleeps 1 ms when nothing
            // came, and returns whatever it has at the limit, so callers check the size
            // themselves.
            port.Read(buffer, sizeof buffer, n, nullptr, 0.0);
            got.append(buffer, n);
            if (n == 0)
                std::this_thread::sleep_for(1ms);
        }
        return got;
    }
    // Only the CE_FRAME bit of the returned error mask is tested.
    bool FrameError(uint32_t waitMs) { return (port.WaitFrameError(waitMs) & CE_FRAME) != 0; }
};

// The peer reports at 38400 while the port listens at 9600. That gives framing errors and garbage
// with no 0xAA in it. After reopening at 38400, two whole packets arrive back to back, and Rates
// lists both settings in order.
TEST_F(ControllerLine, AtItsOwnRateItIsHeardAtAnotherItIsGarbageWithAFramingError)
{
    const std::string packet = peers::ControllerPeer::StatusPacket(0x10, 0x20, 0x30, 0x05);
    controller.SetLineRate(38400);
    controller.Speak(packet, 5ms);
    Open(9600);
    EXPECT_TRUE(FrameError(5000));
    const Bytes garbage = Read(12);
    ASSERT_GE(garbage.size(), 12u);
    EXPECT_EQ(garbage.find('\xAA'), std::string::npos);
    EXPECT_NE(garbage.find('\n'), std::string::npos);

    Open(38400);
    const Bytes heard = Read(60);
    EXPECT_NE(heard.find(packet + packet), std::string::npos);
    EXPECT_FALSE(FrameError(20));
    EXPECT_EQ(controller.Rates(), (std::vector<uint32_t>{9600, 38400}));
    controller.Speak("", 0ms);
}

TEST_F(ControllerLine, ItAnswersItsScriptOnlyAtItsOwnRate)
{
    controller.SetLineRate(38400);
    // With times set to 1, this answer is used once only.
    controller.AddAnswer({.match = "version\n", .reply = "Version ack 102-3344 4.21K\r\n", .times = 1});
    // With prefix set, any line starting with "$PDNT," matches, whatever follows.
    controller.AddAnswer({.match = "$PDNT,", .prefix = true, .reply = "$PDNT,W,18.29*00\r\n"});
    Open(9600);
    Write("version\n");
    ASSERT_TRUE(controller.WaitForUnits(1, 5s));
    // Heard at 9600, the line is still recorded as a unit with that baud, but it draws no reply.
    EXPECT_EQ(controller.Units()[0].baud, 9600u);
    Open(38400);
    Write("version\n");
    // The reply is 28 bytes, counting CR LF, so Read returns exactly it.
    EXPECT_EQ(Read(28), "Version ack 102-3344 4.21K\r\n");
    Write("version\n");  // answered once only
    Write("$PDNT,S,12.5,R,40.00*11\r\n");
    // If the second "version" had been answered, these 18 bytes would be the start of another
    // version reply and the comparison would fail.
    EXPECT_EQ(Read(18), "$PDNT,W,18.29*00\r\n");
}

TEST_F(ControllerLine, AsAGateItChecksItsRecordsAndAnswersThem)
{
    controller.PlayGate(peers::ControllerGate::Sluicor);
    Open(38400);
    const std::string config = GateRecord(GateRecord::FIRST_FAMILY, 10, 22).Bytes();
    std::string broken = GateRecord(GateRecord::FIRST_FAMILY, 12, 12).Bytes();
    // Flipping the low bit of one byte makes the record's sum fail, so it is recorded but neither
    // acknowledged nor taken as whole.
    broken[11] ^= 1;
    Write(config);
    Write(broken);
    Write(GateRecord(GateRecord::FIRST_FAMILY, 20, 8).Bytes());
    Write(GateRecord(GateRecord::FIRST_FAMILY, 21, 8).Bytes());
    // The expected answers are two 10-byte acknowledgements, for records 10 and 20, plus the
    // 58-byte record that answers record 21. Nothing comes for the broken one.
    const Bytes answers = Read(10 + 10 + 58);
    EXPECT_EQ(answers, peers::ControllerPeer::GateAcknowledgement(10) + peers::ControllerPeer::GateAcknowledgement(20) +
                           peers::ControllerPeer::GateVersionRecord("GATE CONTROL1.07  09:41:07 2023-03-14"));
    const auto units = controller.Units();
    ASSERT_EQ(units.size(), 4u);
    EXPECT_TRUE(units[0].whole);
    EXPECT_FALSE(units[1].whole) << "a record with a wrong sum is not taken";

    // Garbled on request, then whole again; acknowledgements can be withheld.
    controller.GarbleRecords(1);
    Write(config);
    Write(config);
    const Bytes acks = Read(20);
    ASSERT_EQ(acks.size(), 20u);
    EXPECT_FALSE(GateRecord::IsWhole(reinterpret_cast<const uint8_t*>(acks.data()), 10, GateRecord::FIRST_FAMILY));
    EXPECT_TRUE(GateRecord::IsWhole(reinterpret_cast<const uint8_t*>(acks.data()) + 10, 10, GateRecord::FIRST_FAMILY));
    controller.SetGateAcknowledgements(false);
    Write(config);
    // The seventh unit (4 + 2 + 1) proves the record arrived. The 100 ms read then shows no
    // acknowledgement was sent.
    ASSERT_TRUE(controller.WaitForUnits(7, 5s));
    EXPECT_EQ(Read(1, 100ms), "");

    // Switching play mid-test shows that a second-family record draws the 8-byte acknowledgement.
    controller.PlayGate(peers::ControllerGate::Pwx2);
    Write(GateRecord(GateRecord::SECOND_FAMILY, 1, 20).Bytes());
    EXPECT_EQ(Read(8), peers::ControllerPeer::Pwx2Acknowledgement());
}

}  // namespace
