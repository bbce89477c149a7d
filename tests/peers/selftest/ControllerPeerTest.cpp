// The controller peer on its own: how it cuts what a port sends into sentences, texts and
// records, with the port written by plain system calls.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "flow/SEncrypt.h"
#include "tests/peers/ControllerPeer.h"

namespace {

using namespace std::chrono_literals;
using peers::ControllerUnitKind;

TEST(ControllerPeerTest, CutsSentencesTextsAndRecordsAndUnscramblesCorvaneLines)
{
    peers::ControllerPeer controller;
    const int port = open(controller.DevicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port, 0);
    termios t;
    ASSERT_EQ(tcgetattr(port, &t), 0);
    cfmakeraw(&t);
    cfsetospeed(&t, B38400);
    cfsetispeed(&t, B38400);
    ASSERT_EQ(tcsetattr(port, TCSANOW, &t), 0);

    // A scrambled line whose start index is a line feed, then one whose start is 0xAA.
    std::string lf = " $FA*07\r\n";
    SEncrypt::Scramble(lf, 1280);
    ASSERT_EQ(lf[0], '\n');
    std::string aa = " $FC,000.00,3*25\r\n";
    SEncrypt::Scramble(aa, 21845);
    ASSERT_EQ(static_cast<uint8_t>(aa[0]), 0xAA);
    const std::string gate("\xA5\x11G\x08\x00\x15\x1D\x01", 8);  // record 21, 8 bytes
    const std::string gateWithLf("\xA6\x23G\x09\x00\x0A\x0A\x0D\x00", 9);
    const std::string packet("\xAA\x01\xAB", 3);
    const std::string all = lf + "$TS,1,\r\n" + gate + "version\n" + aa + gateWithLf + packet + "open2 40\n";
    ASSERT_EQ(write(port, all.data(), all.size()), static_cast<ssize_t>(all.size()));

    ASSERT_TRUE(controller.WaitForUnits(8, 5s));
    const auto units = controller.Units();
    ASSERT_EQ(units.size(), 8u);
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
        EXPECT_EQ(units[i].baud, 38400u);
    }
    close(port);
}

}  // namespace
