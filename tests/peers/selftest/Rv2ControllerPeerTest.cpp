// The second-generation controller peer on its own: the acknowledgement it gives each command,
// answers only at the controller's line settings, scripted replies, and its garbled frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "flow/RV2Message.h"
#include "tests/peers/Rv2ControllerPeer.h"
#include "tests/peers/Rv2MessageText.h"
#include "tests/peers/selftest/RawPort.h"

namespace {

using namespace std::chrono_literals;
using peers::Rv2ControllerPeer;

// Each case pairs a command with the acknowledgement AcknowledgementOf must build. The id is the
// command's plus 0x0E, so 0x308 becomes 0x316. The first data byte is 1 and the second is the
// channel, taken from wherever that command carries it. The rest is 0xFF. For 0x308 {0x13, 0x88,
// 0, 2, 1} the channel is byte 4, giving {1, 1, ...}; for 0x306 it is byte 5, and for 0x301 byte
// 1. Only 0x34E is answered by echoing its six bytes.
TEST(Rv2ControllerPeer, AcknowledgesEachCommandWithItsChannel)
{
    const struct {
        int id;
        std::vector<uint8_t> data;
        int ack;
        std::vector<uint8_t> ackData;
    } cases[] = {
        {0x300, {0, 1, 0xE8, 0x48, 2, 0xFF}, 0x30E, {1, 2, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x301, {40, 1, 0xFF, 0xFF, 0xFF, 0xFF}, 0x30F, {1, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x305, {0x03, 0xE8, 3, 0xFF, 0xFF, 0xFF}, 0x313, {1, 3, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x306, {1, 2, 0, 5, 0xFF, 3}, 0x314, {1, 3, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x307, {4, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x315, {1, 4, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x308, {0x13, 0x88, 0, 2, 1, 0xFF}, 0x316, {1, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x34C, {0x04, 0xE2, 0, 0xFF, 0xFF, 0xFF}, 0x35A, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x34E, {0xAA, 0x55, 0x44, 0x33, 0x22, 0x11}, 0x35C, {0xAA, 0x55, 0x44, 0x33, 0x22, 0x11}},
    };
    for (const auto& c : cases) {
        // The hex id in a failure message names the failing command.
        SCOPED_TRACE(testing::Message() << std::hex << c.id);
        const RV2Message ack =
            Rv2ControllerPeer::AcknowledgementOf(Rv2ControllerPeer::Message(RV2Message::kCommand, c.id, c.data));
        EXPECT_EQ(ack, Rv2ControllerPeer::Message(RV2Message::kAcknowledgement, c.ack, c.ackData));
    }
}

// The same request frame goes out twice, first at 9600 and then at 38400. The peer records both
// frames with the line settings they arrived at, but only the one at its own settings earns the
// scripted reply.
TEST(Rv2ControllerPeer, AnswersOnlyAtItsOwnLineSettings)
{
    Rv2ControllerPeer controller;
    // The scripted reply for 0x36D requests is sent only for a request the peer understood.
    controller.SetReply(0x36D, {0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF});
    peers::RawPort port(controller.DevicePath());
    ASSERT_TRUE(port.IsOpen());
    const std::string request = Rv2ControllerPeer::FrameOf(
        Rv2ControllerPeer::Message(RV2Message::kRequest, 0x36D, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The second argument gives two stop bits, as the altimeter test's 19200 8N2 shows, so only
    // the speed differs between the two writes.
    port.SetSpeed(B9600, true);
    port.Write(request);
    // The first frame must be recorded before the speed changes, so that it is seen at 9600 and
    // not at the later setting.
    ASSERT_TRUE(controller.WaitForFrames(1, 10s));
    EXPECT_EQ(controller.Frames()[0].line.baud, 9600u);
    port.SetSpeed(B38400, true);
    port.Write(request);
    const std::string reply = Rv2ControllerPeer::FrameOf(
        Rv2ControllerPeer::Message(RV2Message::kReply, 0x36D, {0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The reply is looked for on the port first; the peer's own record of it is checked after.
    EXPECT_TRUE(port.Contains(reply, 10s));
    ASSERT_TRUE(controller.WaitForFrames(2, 10s));
    EXPECT_EQ(controller.Frames()[1].line, Rv2ControllerPeer::kControllerLine);
    // The port can see the reply before the peer has noted what it wrote.
    EXPECT_TRUE(controller.WaitForSent(reply.size(), 10s));
    // Sent holds everything the peer wrote, so being exactly one reply long shows the 9600 request
    // drew nothing.
    EXPECT_EQ(controller.Sent(), reply) << "the frame at 9600 was not understood";
}

// A well-formed frame is 15 bytes: the five-byte "$rv2," prefix, eight message bytes at offsets 5
// to 12, and two more ending in a line feed. Each Rv2Garble mode spoils one of these in the next
// frame only. Short drops to 14 bytes and loses the line feed, Long grows to 16, UnknownClass
// carries class 3 instead of the reply's 4, and UnknownId carries 0x350 instead of 0x371.
TEST(Rv2ControllerPeer, GarblesTheFramesItSends)
{
    const RV2Message m = Rv2ControllerPeer::Message(RV2Message::kReply, 0x371, {0x00, 0x96, 0xFF, 0xFF, 0xFF, 0xFF});
    const std::string good = Rv2ControllerPeer::FrameOf(m);
    const struct {
        peers::Rv2Garble how;
        size_t size;
        bool lineFeedLast;
        const char* prefix;
        int cls;
        int id;
    } cases[] = {
        {peers::Rv2Garble::WrongPrefix, 15, true, "$rv3,", 4, 0x371},
        {peers::Rv2Garble::Short, 14, false, "$rv2,", 4, 0x371},
        {peers::Rv2Garble::Long, 16, true, "$rv2,", 4, 0x371},
        {peers::Rv2Garble::NoLineFeed, 15, false, "$rv2,", 4, 0x371},
        {peers::Rv2Garble::UnknownClass, 15, true, "$rv2,", 3, 0x371},
        {peers::Rv2Garble::UnknownId, 15, true, "$rv2,", 4, 0x350},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        // A fresh peer for each case means Sent starts empty and no garble mode carries into the
        // next case.
        Rv2ControllerPeer controller;
        controller.Garble(c.how);
        controller.Send(m);
        controller.Send(m);  // the second goes out whole
        // Waits for the garbled frame plus one whole frame, for example 14 + 15 = 29 bytes for
        // Short.
        ASSERT_TRUE(controller.WaitForSent(c.size + good.size(), 10s));
        const std::string sent = controller.Sent();
        // The garbled frame always comes first, so its size from the table splits Sent in two.
        const std::string garbled = sent.substr(0, c.size);
        EXPECT_EQ(sent.substr(c.size), good);
        EXPECT_EQ(garbled.substr(0, 5), c.prefix);
        EXPECT_EQ(garbled.back() == '\n', c.lineFeedLast);
        RV2Message carried;
        // Offsets 5 to 12 hold the message bytes even in a garbled frame; they are copied into an
        // RV2Message so its class and id can be read back.
        std::copy(garbled.begin() + 5, garbled.begin() + 13, carried.Bytes());
        EXPECT_EQ(carried.Class(), c.cls);
        EXPECT_EQ(carried.Id(), c.id);
    }
}

}  // namespace

namespace {

// One command's acknowledgement withheld or scripted, the others as ever; the applied-flow
// report follows the last target rate.
TEST(Rv2ControllerPeer, ScriptsEachAcknowledgementAndReportsTheRateItWasSent)
{
    // Scripting one command leaves the other acknowledgements as AcknowledgementOf builds them.
    // 0x308 still gets {1, 0} because its channel byte 4 is 0, and 0x304 gets 0x312.
    Rv2ControllerPeer controller;
    controller.SetAcknowledging(0x301, false);
    // The two scripted bytes stand at the front of 0x313's data, padded with 0xFF as the expected
    // frame shows.
    controller.SetAcknowledgement(0x305, {0, 3});
    // The 0x320 reply then carries 1234 as 0x04, 0xD2. Next comes the rate from the last 0x308
    // command, 0x13, 0x88 (5000), and then 1 for the true flag.
    controller.ReportAppliedFlow(1234, true);
    peers::RawPort port(controller.DevicePath());
    ASSERT_TRUE(port.IsOpen());
    port.SetSpeed(B38400, true);
    // Builds frames from short data lists; the expected answers spell out all six bytes.
    auto frame = [](int cls, int id, const std::vector<uint8_t>& data) {
        return Rv2ControllerPeer::FrameOf(Rv2ControllerPeer::Message(cls, id, data));
    };
    port.Write(frame(RV2Message::kCommand, 0x301, {40, 0}));
    port.Write(frame(RV2Message::kCommand, 0x305, {0x13, 0x88, 0}));
    port.Write(frame(RV2Message::kCommand, 0x308, {0x13, 0x88, 0, 2, 0}));
    port.Write(frame(RV2Message::kRequest, 0x320, {0}));
    port.Write(frame(RV2Message::kCommand, 0x304, {0}));
    const std::string expected = frame(RV2Message::kAcknowledgement, 0x313, {0, 3, 0xFF, 0xFF, 0xFF, 0xFF}) +
                                 frame(RV2Message::kAcknowledgement, 0x316, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF}) +
                                 frame(RV2Message::kReply, 0x320, {0, 0x04, 0xD2, 0x13, 0x88, 1}) +
                                 frame(RV2Message::kAcknowledgement, 0x312, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    // All five frames must be in before the answers are awaited; the 0x320 reply depends on the
    // 0x308 seen before it.
    ASSERT_TRUE(controller.WaitForFrames(5, 10s));
    EXPECT_TRUE(controller.WaitForSent(expected.size(), 10s));
    // Four answers come back, for 0x305, 0x308, 0x320 and 0x304 in that order, and the first
    // command, 0x301, has none.
    EXPECT_EQ(controller.Sent(), expected) << "nothing for 0x301";
}

}  // namespace

namespace {

// What the program sends, as the peer program prints it for a maintainer.
TEST(Rv2MessageText, NamesEachMessageAndShowsItsFieldsInTheirUnits)
{
    using peers::DescribeRv2Message;
    // The texts show how fields decode. 0x13, 0x88 is 5000, printed as 50.00 /ha; 0x04, 0xE2 is
    // 1250, printed as 12.50 m/s; 0x52, 0x8D is 21133, printed as 21.133. The four bytes 0, 0,
    // 0x08, 0x02 are 2050, printed as 20.50 m. Messages given no fields show their six bytes in
    // hex, and class 3 is printed by number.
    const struct {
        int cls;
        int id;
        std::vector<uint8_t> data;
        const char* text;
    } cases[] = {
        {RV2Message::kCommand, 0x34C, {0x04, 0xE2, 0, 0xFF, 0xFF, 0xFF}, "command 34C speed and mode: 12.50 m/s, liquid"},
        {RV2Message::kCommand, 0x34D, {0, 0, 0x08, 0x02, 0xFF, 0xFF}, "command 34D width: 20.50 m"},
        {RV2Message::kCommand, 0x308, {0x13, 0x88, 0, 2, 0, 0xFF}, "command 308 target rate: 50.00 /ha, channel 0"},
        {RV2Message::kCommand, 0x300, {0, 0, 0x52, 0x8D, 2, 0xFF}, "command 300 meter calibration: 21.133, channel 2"},
        {RV2Message::kCommand, 0x306, {3, 1, 0x01, 0xF4, 0xFF, 1}, "command 306 valve command: action 3, function 1, value 500, valve 1"},
        {RV2Message::kCommand, 0x34E, {0xAA, 0x55, 0x44, 0x33, 0x22, 0x11}, "command 34E start-up pattern"},
        {RV2Message::kRequest, 0x369, {0x0B, 0, 0, 0xFF, 0xFF, 0xFF}, "request 369 devices: fitted 0x0B"},
        {RV2Message::kRequest, 0x320, {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "request 320 applied flow and rate: channel 0"},
        {RV2Message::kRequest, 0x36A, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "request 36A status"},
        {RV2Message::kRequest, 0x346, {2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "request 346 (held only): 02 FF FF FF FF FF"},
        {RV2Message::kAcknowledgement, 0x316, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         "acknowledgement 316 of target rate: 01 00 FF FF FF FF"},
        {RV2Message::kReply, 0x36A, {31, 0x01, 0x1C, 0x00, 0xF0, 5}, "reply 36A status: 1F 01 1C 00 F0 05"},
        {3, 0x308, {1, 2, 3, 4, 5, 6}, "class 3 308: 01 02 03 04 05 06"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DescribeRv2Message(Rv2ControllerPeer::Message(c.cls, c.id, c.data)), c.text);
}

// A fitted controller answers every request of the program's steps but the warning, which it
// has none of, reports the target rate it was last sent as the rate it applies, and is in its
// INIT state until it has a rate to apply and again after each start-up pattern.
TEST(Rv2ControllerPeer, PlaysAFittedControllerWithOneLiquidChannel)
{
    // PlayFittedController makes the peer answer the program's messages on its own. Of the nine
    // frames sent, eight are answered and only the 0x371 request draws nothing.
    Rv2ControllerPeer controller;
    controller.PlayFittedController();
    peers::RawPort port(controller.DevicePath());
    ASSERT_TRUE(port.IsOpen());
    port.SetSpeed(B38400, true);
    const struct {
        int cls;
        int id;
        std::vector<uint8_t> data;
        // Whether the message draws an answer; these are counted into answers.
        bool answered;
    } sent[] = {
        {RV2Message::kRequest, 0x36A, {}, true},
        {RV2Message::kCommand, 0x308, {0x1D, 0x4C, 0, 2, 0, 0xFF}, true},  // 75.00
        {RV2Message::kRequest, 0x320, {0}, true},
        {RV2Message::kRequest, 0x36A, {}, true},
        {RV2Message::kRequest, 0x36F, {}, true},
        {RV2Message::kRequest, 0x369, {1, 0}, true},
        {RV2Message::kRequest, 0x371, {}, false},
        {RV2Message::kCommand, 0x34E, {0xAA, 0x55, 0x44, 0x33, 0x22, 0x11}, true},
        {RV2Message::kRequest, 0x36A, {}, true},
    };
    size_t answers = 0;
    for (const auto& s : sent) {
        port.Write(Rv2ControllerPeer::FrameOf(Rv2ControllerPeer::Message(s.cls, s.id, s.data)));
        answers += s.answered ? 1 : 0;
    }
    // std::size(sent) is nine, the frames the peer must have read before the answers are checked.
    ASSERT_TRUE(controller.WaitForFrames(std::size(sent), 10s));
    ASSERT_TRUE(controller.WaitUntilAnswered(10s));
    const std::string reply = controller.Sent();
    // Every answer is one 15-byte frame, so eight answers make 120 bytes.
    ASSERT_EQ(reply.size(), answers * 15);
    std::vector<RV2Message> got;
    // Each frame's message bytes lie at offsets 5 to 12, as in the garble test.
    for (size_t at = 0; at < reply.size(); at += 15) {
        RV2Message m;
        std::copy(reply.begin() + static_cast<std::ptrdiff_t>(at + 5), reply.begin() + static_cast<std::ptrdiff_t>(at + 13),
                  m.Bytes());
        got.push_back(m);
    }
    // Header holds the class in its top four bits and the id below: 0x4 for a reply and 0x7 for an
    // acknowledgement.
    EXPECT_EQ(got[0].Header(), 0x436A);
    EXPECT_EQ(got[0].U8(7), 0) << "INIT: no rate yet";
    EXPECT_EQ(got[1].Header(), 0x7316) << "the rate acknowledged";
    EXPECT_EQ(got[2].Header(), 0x4320);
    EXPECT_EQ(got[2].U16(3), 0xFFFF) << "no flow figure of its own";
    // 0x1D, 0x4C, sent in the 0x308 command, is 7500, that is 75.00.
    EXPECT_EQ(got[2].U16(5), 7500) << "the rate it was sent";
    EXPECT_EQ(got[2].U8(7) & 1, 1) << "flowing";
    EXPECT_EQ(got[3].U8(7), 5) << "LIQ_PRIMARY";
    EXPECT_EQ(got[4].Header(), 0x436F);
    EXPECT_NE(got[4].U8(2) | got[4].U8(3), 0) << "a firmware version";
    EXPECT_EQ(got[5].Header(), 0x4369);
    EXPECT_EQ(got[5].U8(2), 0) << "no device fault";
    EXPECT_EQ(got[6].Header(), 0x735C) << "the start-up pattern echoed";
    // got[7] answers the status request after 0x34E; its index is 7 because 0x371 drew nothing.
    EXPECT_EQ(got[7].U8(7), 0) << "INIT again after the start-up pattern";
}

}  // namespace
