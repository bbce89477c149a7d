/*
 * Drives GpsBringUp through a real SComm port against a simulated receiver that peers::ComMapping
 * places on COM2, plus the app's auxiliary port against a listening device on COM4. Baud
 * negotiation sends "$JBAUD,57600" once per window, alternating the port between 57600 and 19200
 * until a confirmation is heard, then sends "$JSAVE" and closes the port. Differential selection
 * sends five "$JOFF", asks with "$JAPP", switches with "$JAPP,O" when needed and asks again,
 * leaving the port open for the caller. Fast() shortens every wait so a full run takes well under
 * kLimit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraApp.h"
#include "app/GpsBringUp.h"
#include "devices/SComm.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/ReceiverPeer.h"

namespace {

using namespace std::chrono_literals;

// Upper bound on waiting for the peer, so a broken exchange fails the test instead of hanging it.
constexpr auto kLimit = 10s;

// Waits short enough that no test sits out the receiver's real settle times, long enough for a
// peer thread on a loaded machine to answer inside a window.
GpsBringUpTiming Fast()
{
    GpsBringUpTiming t;
    t.openRetryMs = 20;
    t.baudSettleMs = 20;
    // Each window is much longer than its settle time, so a peer thread that is slow to be
    // scheduled still answers inside the window it was asked in.
    t.baudWindowMs = 400;
    t.saveDelayMs = 10;
    t.offWaitMs = 20;
    t.appSettleMs = 150;
    t.appWindowMs = 400;
    return t;
}

// A receiver whose line runs at baud, confirming every rate change as "$>JBAUD,...".
peers::ReceiverPeer::Options ReceiverAt(uint32_t baud)
{
    peers::ReceiverPeer::Options o;
    o.lineBaud = baud;
    // As a prefix rule, it answers any "$JBAUD,..." command the peer hears at its own line rate; a
    // command sent at another rate is not heard, so it gets no reply.
    o.rules.push_back({.match = "$JBAUD,", .prefix = true, .replies = {"$>JBAUD,57600,OK"}});
    return o;
}

// The commands the receiver heard, with the rate the port sent each at.
struct Heard {
    std::string text;
    uint32_t baud;
    bool operator==(const Heard&) const = default;
};
// rfind(prefix, 0) == 0 is a starts-with test; the default "$J" keeps the receiver commands and
// drops every other line the peer recorded.
std::vector<Heard> CommandsOf(const peers::ReceiverPeer& peer, const std::string& prefix = "$J")
{
    std::vector<Heard> out;
    for (const peers::ReceivedCommand& c : peer.Commands())
        if (c.text.rfind(prefix, 0) == 0)
            out.push_back({c.text, c.baud});
    return out;
}

// Lets gtest print a Heard as "text@baud" when a vector comparison fails.
std::ostream& operator<<(std::ostream& os, const Heard& h)
{
    return os << h.text << "@" << h.baud;
}

// At 57600 the first window already hears the confirmation, so exactly one "$JBAUD" and then
// "$JSAVE" go out, both at 57600, and the port is closed afterwards.
TEST(GpsBringUpBaud, AReceiverAt57600IsToldToSaveAtOnce)
{
    peers::ReceiverPeer receiver(ReceiverAt(57600));
    peers::ComMapping com2(2, receiver.DevicePath());
    SComm port;
    GpsBringUp bringUp(port, Fast());
    EXPECT_EQ(bringUp.NegotiateGpsBaud(57600), 0);
    ASSERT_TRUE(receiver.WaitForCommands(2, kLimit));
    EXPECT_EQ(CommandsOf(receiver), (std::vector<Heard>{{"$JBAUD,57600", 57600}, {"$JSAVE", 57600}}));
    EXPECT_FALSE(port.IsOpen());
}

// The first window at 57600 goes unheard; the 19200 window is heard and the receiver moves to
// 57600; the next 57600 window confirms, and only then is "$JSAVE" sent.
TEST(GpsBringUpBaud, AReceiverAt19200IsFoundAndFollowedBackTo57600)
{
    peers::ReceiverPeer receiver(ReceiverAt(19200));
    peers::ComMapping com2(2, receiver.DevicePath());
    SComm port;
    GpsBringUp bringUp(port, Fast());
    EXPECT_EQ(bringUp.NegotiateGpsBaud(57600), 0);
    ASSERT_TRUE(receiver.WaitForCommands(4, kLimit));
    // Silent at 57600, heard at 19200, where it switches; the third window confirms and saves.
    EXPECT_EQ(CommandsOf(receiver), (std::vector<Heard>{{"$JBAUD,57600", 57600},
                                                        {"$JBAUD,57600", 19200},
                                                        {"$JBAUD,57600", 57600},
                                                        {"$JSAVE", 57600}}));
    EXPECT_EQ(receiver.LineBaud(), 57600u);
}

TEST(GpsBringUpBaud, AReplyBehindOtherBytesIsStillHeard)
{
    // Binary output and prompts ahead of the confirmation, in every alignment.
    for (const std::string& noise : {std::string("x"), std::string("xy"), std::string("$>\r\n$BIN\x01\x02"),
                                     std::string("abc$")}) {
        peers::ReceiverPeer::Options o = ReceiverAt(57600);
        // Inserted at the front so that this exact-command rule is chosen before the generic
        // prefix rule; a single "$JBAUD" in the log proves the first reply was found behind the
        // noise.
        o.rules.insert(o.rules.begin(),
                       {.match = "$JBAUD,57600", .replies = {noise + "$>JBAUD,57600,OK"}});
        peers::ReceiverPeer receiver(o);
        peers::ComMapping com2(2, receiver.DevicePath());
        SComm port;
        GpsBringUp bringUp(port, Fast());
        EXPECT_EQ(bringUp.NegotiateGpsBaud(57600), 0) << noise;
        ASSERT_TRUE(receiver.WaitForCommands(2, kLimit));
        EXPECT_EQ(CommandsOf(receiver, "$JBAUD").size(), 1u) << noise;
    }
}

TEST(GpsBringUpBaud, ASilentReceiverGivesUpAfterSixteenWindowsAlternatingTheRate)
{
    // A 9600 line hears neither 57600 nor 19200, so every window stays silent: 16 commands, even
    // indexes at 57600 and odd ones at 19200, then -1 with the port closed.
    peers::ReceiverPeer receiver(ReceiverAt(9600));
    peers::ComMapping com2(2, receiver.DevicePath());
    SComm port;
    GpsBringUpTiming t = Fast();
    // The peer notes the line's rate when it reads a command: a window long enough that a busy
    // machine still lets it read before the rate changes.
    t.baudWindowMs = 300;
    GpsBringUp bringUp(port, t);
    EXPECT_EQ(bringUp.NegotiateGpsBaud(57600), -1);
    const std::vector<Heard> heard = CommandsOf(receiver);
    ASSERT_EQ(heard.size(), 16u);
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(heard[i], (Heard{"$JBAUD,57600", i % 2 == 0 ? 57600u : 19200u})) << i;
    EXPECT_FALSE(port.IsOpen());
}

TEST(GpsBringUpBaud, NoPortMeansNoReceiver)
{
    // COM2 maps to a path that does not exist, so both operations fail to open the port and return
    // -1.
    peers::ComMapping com2(2, "/nonexistent/velmora-tty");
    SComm port;
    GpsBringUp bringUp(port, Fast());
    EXPECT_EQ(bringUp.NegotiateGpsBaud(57600), -1);
    EXPECT_EQ(bringUp.SelectDifferentialMode(1), -1);
}

// A receiver that runs `first` and switches to the other application on "$JAPP,O".
peers::ReceiverPeer::Options RunningApp(const char* first, const char* other)
{
    peers::ReceiverPeer::Options o;
    // The times = 1 rule answers only the first "$JAPP" with `first` as the running application;
    // every later "$JAPP" falls to the second rule, which reports `other` as running.
    o.rules.push_back({.match = "$JAPP", .replies = {std::string("$>JAPP,") + first + "," + other}, .times = 1});
    o.rules.push_back({.match = "$JAPP", .replies = {std::string("$>JAPP,") + other + "," + first}});
    return o;
}

TEST(GpsBringUpDifferential, TheWantedApplicationIsKeptOrSwitchedTo)
{
    const std::vector<std::string> off(5, "$JOFF");
    // Every case starts with the five "$JOFF"; then appends the "$JAPP" commands that case
    // expects.
    auto then = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = off;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    struct Case {
        const char* name;
        const char* running;
        const char* other;
        int mode;
        std::vector<std::string> commands;
    };
    // Mode 1 wants WAAS and mode 0 wants AUTODIFF. When the wanted one already runs, a single
    // "$JAPP" decides; otherwise "$JAPP,O" switches and a second "$JAPP" confirms the switch.
    const Case cases[] = {
        {"WAAS wanted and running", "WAAS", "AUTODIFF", 1, then({"$JAPP"})},
        {"q-Fix wanted and running", "AUTODIFF", "WAAS", 0, then({"$JAPP"})},
        {"q-Fix wanted, WAAS running", "WAAS", "AUTODIFF", 0, then({"$JAPP", "$JAPP,O", "$JAPP"})},
        {"WAAS wanted, q-Fix running", "AUTODIFF", "WAAS", 1, then({"$JAPP", "$JAPP,O", "$JAPP"})},
    };
    for (const Case& c : cases) {
        peers::ReceiverPeer receiver(RunningApp(c.running, c.other));
        peers::ComMapping com2(2, receiver.DevicePath());
        SComm port;
        GpsBringUp bringUp(port, Fast());
        EXPECT_EQ(bringUp.SelectDifferentialMode(c.mode), 0) << c.name;
        EXPECT_TRUE(port.IsOpen()) << c.name << ": the caller closes it";
        std::vector<std::string> texts;
        for (const Heard& h : CommandsOf(receiver))
            texts.push_back(h.text);
        EXPECT_EQ(texts, c.commands) << c.name;
    }
}

TEST(GpsBringUpDifferential, BinaryOutputRestartsTheCycle)
{
    peers::ReceiverPeer::Options o;
    // With commands ignored, the peer keeps streaming the five zero bytes, and its first "$JAPP"
    // gets no reply.
    o.obeyCommands = false;  // keeps streaming
    o.output = {0, 0, 0, 0, 0};
    o.rules.push_back({.match = "$JAPP", .replies = {}, .times = 1});
    o.rules.push_back({.match = "$JAPP", .replies = {"$>JAPP,WAAS,AUTODIFF"}});
    peers::ReceiverPeer receiver(o);
    peers::ComMapping com2(2, receiver.DevicePath());
    SComm port;
    GpsBringUp bringUp(port, Fast());
    // Run on another thread so that the test can inject a binary block while
    // SelectDifferentialMode waits for its first answer.
    auto result = std::async(std::launch::async, [&] { return bringUp.SelectDifferentialMode(1); });
    ASSERT_TRUE(receiver.WaitForCommands(6, kLimit));  // five "$JOFF", then the first "$JAPP"
    const uint8_t payload[] = {1, 2, 3, 4};
    receiver.SendBlock(1, payload);
    EXPECT_EQ(result.get(), 0);
    // Two "$JAPP": the block ended the first cycle, and the second query got the WAAS answer.
    EXPECT_EQ(CommandsOf(receiver, "$JAPP").size(), 2u) << "the block began a new cycle";
}

TEST(GpsBringUpDifferential, GivesUpWithoutADecision)
{
    struct Case {
        const char* name;
        std::vector<std::string> replies;
        size_t cycles;
    };
    // With maxAppCycles = 3, silence ends after one query, while binary output or an unrelated
    // reply restarts the cycle until all three are used.
    const Case cases[] = {
        {"silence: one window", {}, 1},
        {"binary output every time: the cycles run out", {"$BIN\x01"}, 3},
        {"a reply about something else", {"$>JAPP,OTHERAPP,SOMETHINGELSE"}, 3},
    };
    for (const Case& c : cases) {
        peers::ReceiverPeer::Options o;
        o.rules.push_back({.match = "$JAPP", .replies = c.replies});
        peers::ReceiverPeer receiver(o);
        peers::ComMapping com2(2, receiver.DevicePath());
        SComm port;
        GpsBringUpTiming t = Fast();
        t.maxAppCycles = 3;
        GpsBringUp bringUp(port, t);
        EXPECT_EQ(bringUp.SelectDifferentialMode(1), -1) << c.name;
        EXPECT_EQ(CommandsOf(receiver, "$JAPP").size(), c.cycles) << c.name;
    }
}

// The auxiliary port, with an outside device on COM4 recording what arrives.
class AuxPort : public ::testing::Test {
protected:
    // A device that only records: no stream, no replies and no rate confirmations, so Received()
    // holds exactly what the port wrote.
    static peers::ReceiverPeer::Options Listener()
    {
        peers::ReceiverPeer::Options o;
        o.streaming = false;
        o.defaultReplies = {};
        o.rules = {};
        o.confirmBaud = false;
        return o;
    }
    void TearDown() override
    {
        // Resets the open flag by hand because CloseAuxPort leaves it set, as the first test
        // checks.
        theApp.CloseAuxPort();
        theApp.m_auxPortOpen = 0;
    }

    // Declared before com4, so the device exists when the mapping takes its path.
    peers::ReceiverPeer device{Listener()};
    peers::ComMapping com4{4, device.DevicePath()};
};

// A sentence goes out whole with CR LF, or not at all: one cut short would carry a checksum
// that no longer fits it and run into the next sentence.
TEST_F(AuxPort, SentencesGoOutWholeWithCrLfAndOnesThatDoNotFitAreNotSent)
{
    // Before any open, the write returns -1 rather than SCOMM_NOT_OPEN.
    EXPECT_EQ(theApp.WriteAuxPort("$GPGGA,1"), -1) << "never opened";
    ASSERT_EQ(theApp.OpenAuxPort(), 0);
    EXPECT_EQ(theApp.OpenAuxPort(), 0) << "already open";
    const std::string gga = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
    // 125 characters plus CR LF is the longest accepted; 126 and 200 are refused whole, so
    // `expected` collects only the accepted sentences, each followed by CR LF.
    const struct {
        std::string text;
        int result;
    } cases[] = {
        {gga, 0},
        {std::string(126, 'B'), -1},
        {std::string(200, 'C'), -1},
        {std::string(125, 'A'), 0},  // the longest that fits with CR LF and the end
    };
    std::string expected;
    for (const auto& c : cases) {
        EXPECT_EQ(theApp.WriteAuxPort(c.text), c.result) << c.text.size() << " characters";
        if (c.result == 0)
            expected += c.text + "\r\n";
    }
    ASSERT_TRUE(device.WaitForReceived(expected.size(), kLimit));
    EXPECT_EQ(device.Received(), expected);

    theApp.CloseAuxPort();
    EXPECT_EQ(theApp.WriteAuxPort(gga), SCOMM_NOT_OPEN) << "the flag stays set after a close";
}

TEST_F(AuxPort, AWriteRacingACloseNeitherCrashesNorWritesAfterIt)
{
    ASSERT_EQ(theApp.OpenAuxPort(), 0);
    const std::string line = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<size_t> taken{0};
    // Writes in a tight loop; 0 counts as taken, SCOMM_NOT_OPEN is the expected refusal once the
    // port is closed, and any other result counts as bad.
    std::thread reader([&] {
        while (!stop) {
            const int result = theApp.WriteAuxPort(line);
            if (result == 0)
                ++taken;
            else if (result != SCOMM_NOT_OPEN)
                ++bad;
        }
    });
    // Twenty whole lines must arrive before the close, so the close is sure to happen while writes
    // are under way.
    ASSERT_TRUE(device.WaitForReceived((line.size() + 2) * 20, kLimit));
    theApp.CloseAuxPort();
    EXPECT_EQ(theApp.WriteAuxPort(line), SCOMM_NOT_OPEN);
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    // Every line the port took arrives whole, and nothing else does.
    const size_t expected = taken * (line.size() + 2);
    ASSERT_TRUE(device.WaitForReceived(expected, kLimit));
    EXPECT_EQ(device.Received().size(), expected);
}

}  // namespace
