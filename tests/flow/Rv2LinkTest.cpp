// The second-generation frame link: frames sent against a controller peer on COM1 (their bytes,
// the switch to the controller's line settings, refusals, frames of two threads at once), the
// decoder fed frames directly (what it stores, what it drops, the applied flow and the
// warnings), and the controller's own frames, good and garbled, through the receive side.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "devices/SComm.h"
#include "flow/CFlowControl.h"
#include "flow/RV2Message.h"
#include "tests/peers/Rv2ControllerPeer.h"
#include "tests/support/TempDrive.h"
#include "tests/support/WaitFor.h"

namespace {

using namespace std::chrono_literals;
using peers::Rv2ControllerPeer;
using peers::Rv2Garble;

// Builds a byte string from integer values, each narrowed to one char, so expected frames can be
// spelled out byte by byte, including 0x00 and values above 0x7F.
std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Sends a whole record: the length is always RV2Message::kSize, so frames sent through here pass
// the length check that the refusal test probes with other lengths.
int Send(CFlowControl& flow, const RV2Message& m)
{
    return flow.SendRv2Frame(static_cast<int>(RV2Message::kSize), m.Bytes());
}

// The target-rate command at a rate per hectare, channel 0.
RV2Message TargetRate(const CFlowControl& flow, double rate)
{
    // Starts from the held record, so the bytes the test leaves alone keep their initial data:
    // byte 7 stays 0xFF on the line.
    RV2Message m = flow.GetRv2Record(RV2Message::kCommand, 0x308);
    // The rate goes out in hundredths, rounded to the nearest: 50.0 gives 5000.5, truncated to
    // 5000 (0x1388), the 0x13 0x88 expected in the frame.
    m.SetU16(2, static_cast<uint16_t>(rate * 100.0 + 0.5));
    m.SetU16(4, 2);
    m.SetU8(6, 0);
    return m;
}

// Reads the port until the record differs from what it was, or the limit passes.
bool ReceiveUntilChanged(CFlowControl& flow, int cls, int id, const RV2Message& before)
{
    // Each try polls the port once through ParseInput and compares the whole record, so a change
    // in any byte ends the wait; WaitFor's own limit decides how long it keeps trying.
    return WaitFor([&] {
        flow.ParseInput();
        return !(flow.GetRv2Record(cls, id) == before);
    });
}

// Members are constructed in order, peer first, and destroyed in reverse, so the flow controller
// goes before the peer at the end of each test.
class Rv2LinkTest : public ::testing::Test {
protected:
    Rv2ControllerPeer controller;
    CFlowControl flow;
};

TEST_F(Rv2LinkTest, ATargetRateGoesOutAsOneFrameAtTheControllersLineSettings)
{
    // Opening at 9600 puts the port on settings other than the controller's, so the test can see
    // the send switch them.
    ASSERT_EQ(flow.OpenPort(9600), SCOMM_OK);
    EXPECT_EQ(flow.m_currentBaud.load(), 9600);
    // The global entry sends on g_FlowControl, whose port is closed: nothing goes out.
    EXPECT_EQ(SendRv2Frame(8, TargetRate(flow, 50.0).Bytes()), 1);
    EXPECT_EQ(Send(flow, TargetRate(flow, 50.0)), 0);
    ASSERT_TRUE(controller.WaitForFrames(1, 10s));
    const peers::Rv2Frame frame = controller.Frames()[0];
    // The expected 15 bytes are the five-character prefix "$rv2,", then the eight record bytes
    // (header 0x63 0x08 for class 6 and id 0x308, the rate 0x1388, 0x0002, channel 0 and the
    // untouched 0xFF), then CR LF.
    EXPECT_EQ(frame.bytes, "$rv2," + Bytes({0x63, 0x08, 0x13, 0x88, 0x00, 0x02, 0x00, 0xFF, 0x0D, 0x0A}));
    EXPECT_EQ(frame.line, Rv2ControllerPeer::kControllerLine) << "switched to 38400 8N2 before the write";
    EXPECT_EQ(flow.m_currentBaud.load(), 38400);
    // Comparing everything the peer received with this one frame also shows that the global call
    // above put nothing on the line.
    EXPECT_EQ(controller.Received(), frame.bytes) << "nothing else on the line";
}

TEST_F(Rv2LinkTest, WhatCannotGoOutWholeIsRefusedWithOne)
{
    const RV2Message m = TargetRate(flow, 50.0);
    // Refused because the port has not been opened yet.
    EXPECT_EQ(Send(flow, m), 1) << "a closed port";
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    // Only a length of exactly kSize (8) is sent: one short, one over, zero and a negative length
    // each return 1.
    for (const int length : {7, 9, 0, -1}) {
        EXPECT_EQ(flow.SendRv2Frame(length, m.Bytes()), 1) << length;
    }
    // A null buffer is refused even with the correct length.
    EXPECT_EQ(flow.SendRv2Frame(8, nullptr), 1);
    // The next frame is the first on the line: the refused ones sent nothing.
    EXPECT_EQ(Send(flow, m), 0);
    ASSERT_TRUE(controller.WaitForFrames(1, 10s));
    // FrameOf gives a message's full on-line form, so this equality shows that exactly one frame
    // arrived after all the refusals.
    EXPECT_EQ(controller.Received(), Rv2ControllerPeer::FrameOf(m));
    // A controller that vanished.
    controller.HangUp();
    // With the peer gone, the send is expected to report 1, not 0.
    EXPECT_EQ(Send(flow, m), 1);
}

TEST_F(Rv2LinkTest, FramesOfTwoThreadsNeverInterleaveOnTheLine)
{
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    constexpr int kEach = 150;
    // The timer's thread sends speeds, a page sends valve commands, both at once.
    auto sender = [&](int cls, int id, int result[]) {
        for (int i = 0; i < kEach; ++i) {
            RV2Message m = flow.GetRv2Record(cls, id);
            m.SetU16(2, static_cast<uint16_t>(i));
            result[i] = Send(flow, m);
        }
    };
    std::vector<int> speeds(kEach), valves(kEach);
    std::thread timer(sender, RV2Message::kCommand, 0x34C, speeds.data());
    std::thread page(sender, RV2Message::kCommand, 0x306, valves.data());
    timer.join();
    page.join();
    // Waits for all 300 frames, with a longer limit than the single-frame tests use.
    ASSERT_TRUE(controller.WaitForFrames(2 * kEach, 20s));
    int nextSpeed = 0, nextValve = 0;
    for (const peers::Rv2Frame& f : controller.Frames()) {
        // A frame with bytes of the other thread's frame spliced into it would not be whole and
        // fails here.
        ASSERT_TRUE(f.whole) << "a frame cut by another";
        const int id = f.message.Id();
        ASSERT_TRUE(id == 0x34C || id == 0x306) << std::hex << id;
        // The counter of the frame's own identifier is compared and then advanced, so a skipped,
        // repeated or reordered frame from either thread is caught.
        EXPECT_EQ(f.message.U16(2), id == 0x34C ? nextSpeed++ : nextValve++) << "each thread's frames in order";
    }
    EXPECT_EQ(nextSpeed, kEach);
    EXPECT_EQ(nextValve, kEach);
    // Every send of both threads is expected to have returned 0; with results of 0 or 1, a zero
    // sum needs both to be 0.
    for (int i = 0; i < kEach; ++i)
        ASSERT_EQ(speeds[i] + valves[i], 0) << i;
}

TEST_F(Rv2LinkTest, TheControllersAnswersComeBackIntoTheirRecords)
{
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    // A command: its acknowledgement, byte 2 accepted, byte 3 the channel.
    RV2Message cal = flow.GetRv2Record(RV2Message::kCommand, 0x300);
    cal.SetU32(2, 125000);
    cal.SetU8(6, 2);  // the hopper
    // Taken before the send, so the wait below ends only on a change made by the controller's
    // answer.
    RV2Message before = flow.GetRv2Record(RV2Message::kAcknowledgement, 0x30E);
    ASSERT_EQ(Send(flow, cal), 0);
    ASSERT_TRUE(ReceiveUntilChanged(flow, RV2Message::kAcknowledgement, 0x30E, before));
    RV2Message ack = flow.GetRv2Record(RV2Message::kAcknowledgement, 0x30E);
    EXPECT_EQ(ack.U8(2), 1);
    EXPECT_EQ(ack.U8(3), 2);
    // A request with a scripted reply: the status, machine state 200.
    controller.SetReply(0x36A, {41, 0x01, 0x1A, 0x00, 0x7B, 200});
    before = flow.GetRv2Record(RV2Message::kReply, 0x36A);
    ASSERT_EQ(Send(flow, flow.GetRv2Record(RV2Message::kRequest, 0x36A)), 0);
    ASSERT_TRUE(ReceiveUntilChanged(flow, RV2Message::kReply, 0x36A, before));
    const RV2Message status = flow.GetRv2Record(RV2Message::kReply, 0x36A);
    EXPECT_EQ(status.U8(2), 41);
    EXPECT_EQ(status.U16(3), 282);
    // 200 is above 14, so MachineState maps it to 15, whose name is MODE_UNDEFINED.
    EXPECT_STREQ(RV2Message::MachineStateName(RV2Message::MachineState(status.U8(7))), "MODE_UNDEFINED");
}

TEST_F(Rv2LinkTest, GarbledFramesFromTheControllerStoreNothing)
{
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    // The warning's bytes 2–3 carry 0x0096, that is 150, the value checked once the whole frame is
    // taken at the end.
    const RV2Message warning = Rv2ControllerPeer::Message(RV2Message::kReply, 0x371, {0x00, 0x96, 0xFF, 0xFF, 0xFF, 0xFF});
    const RV2Message uptime = Rv2ControllerPeer::Message(RV2Message::kReply, 0x36D, {0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
    // One pass per garble: a bad prefix, a wrong length either way, a missing line feed, and a
    // header naming an unknown class or identifier.
    const Rv2Garble garbles[] = {Rv2Garble::WrongPrefix, Rv2Garble::Short,        Rv2Garble::Long,
                                 Rv2Garble::NoLineFeed,  Rv2Garble::UnknownClass, Rv2Garble::UnknownId};
    const RV2Message initial = flow.GetRv2Record(RV2Message::kReply, 0x371);
    // Raised before each pass, so every marker carries a new hour count and differs from the
    // uptime record already held.
    uint16_t hours = 1;
    for (const Rv2Garble g : garbles) {
        SCOPED_TRACE(static_cast<int>(g));
        // The garbled warning, then a good uptime as the marker that the warning has been read:
        // twice, as a frame cut short takes the start of the next with it.
        controller.Garble(g);
        controller.Send(warning);
        RV2Message marker = uptime;
        marker.SetU16(2, ++hours);
        // Taken before the markers are sent, so the wait ends only when a marker has been stored.
        const RV2Message before = flow.GetRv2Record(RV2Message::kReply, 0x36D);
        controller.Send(marker);
        controller.Send(marker);
        ASSERT_TRUE(ReceiveUntilChanged(flow, RV2Message::kReply, 0x36D, before));
        // The uptime record must match the marker byte for byte, not just differ: a garbled frame
        // running into it must not corrupt it.
        EXPECT_EQ(flow.GetRv2Record(RV2Message::kReply, 0x36D), marker);
        EXPECT_EQ(flow.GetRv2Record(RV2Message::kReply, 0x371), initial);
    }
    // And the same warning whole is taken.
    controller.Send(warning);
    // Waits for the 0x371 record to leave its initial data, which no garbled pass managed.
    ASSERT_TRUE(ReceiveUntilChanged(flow, RV2Message::kReply, 0x371, initial));
    EXPECT_EQ(flow.GetRv2Record(RV2Message::kReply, 0x371).U16(2), 150);
}

TEST_F(Rv2LinkTest, ASilentControllerAnswersNothing)
{
    ASSERT_EQ(flow.OpenPort(38400), SCOMM_OK);
    controller.SetSilent(true);
    ASSERT_EQ(Send(flow, flow.GetRv2Record(RV2Message::kCommand, 0x34F)), 0);
    // The 0x34F command reaches the peer even while it answers nothing.
    ASSERT_TRUE(controller.WaitForFrames(1, 10s));
    controller.SetSilent(false);
    // 0x34E's initial data is AA 55 44 33 22 11, the six bytes its acknowledgement is expected to
    // echo.
    ASSERT_EQ(Send(flow, flow.GetRv2Record(RV2Message::kCommand, 0x34E)), 0);
    ASSERT_TRUE(controller.WaitForFrames(2, 10s));
    const RV2Message before = flow.GetRv2Record(RV2Message::kAcknowledgement, 0x35C);
    ASSERT_TRUE(ReceiveUntilChanged(flow, RV2Message::kAcknowledgement, 0x35C, before));
    // The driver can have the acknowledgement before the peer has noted what it wrote.
    ASSERT_TRUE(controller.WaitForSent(CFlowControl::kRv2FrameSize, 10s));
    // Sent holds everything the peer wrote, so this also shows that the silent phase produced no
    // reply at all.
    EXPECT_EQ(controller.Sent(), Rv2ControllerPeer::FrameOf(Rv2ControllerPeer::Message(
                                     RV2Message::kAcknowledgement, 0x35C, {0xAA, 0x55, 0x44, 0x33, 0x22, 0x11})))
        << "only the start-up pattern's acknowledgement, with its six bytes";
    // 0x35D still holds its initial data; RV2MessageDef lists the identifier, the class, then the
    // six data bytes.
    EXPECT_EQ(flow.GetRv2Record(RV2Message::kAcknowledgement, 0x35D),
              RV2Message(RV2MessageDef{0x35D, 7, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}));
}

// ---- The decoder, fed directly ----

std::string FrameText(int cls, int id, const std::vector<uint8_t>& data, const char* prefix = "$rv2,")
{
    // Builds the correct 15-byte frame of the message, then overwrites its first five characters
    // with prefix; a five-character prefix keeps the length at 15.
    std::string f = Rv2ControllerPeer::FrameOf(Rv2ControllerPeer::Message(cls, id, data));
    f.replace(0, 5, prefix);
    return f;
}

int Decode(CFlowControl& flow, const std::string& frame)
{
    // Returns the decoder's result: 0 for a frame taken and -1 for one refused, as the cases below
    // expect.
    return flow.DecodeRv2Frame(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
}

TEST(Rv2Decoder, StoresEveryReplyAndAcknowledgementOfTheSetAndNothingElse)
{
    CFlowControl flow;
    // Walks every definition of the set, commands and requests included, whose frames must be
    // refused.
    for (const RV2MessageDef& def : RV2Message::MessageSet()) {
        const bool stored = def.cls == RV2Message::kReply || def.cls == RV2Message::kAcknowledgement;
        SCOPED_TRACE(testing::Message() << "class " << int(def.cls) << " 0x" << std::hex << def.id);
        // Byte 4 of every initial record is 00 or FF, so finding 0x5A there shows that the frame
        // was stored.
        const std::string frame = FrameText(def.cls, def.id, {0x00, 0x00, 0x5A, 0xFF, 0x5A, 0xFF});
        EXPECT_EQ(Decode(flow, frame), stored ? 0 : -1);
        const RV2Message held = flow.GetRv2Record(def.cls, def.id);
        EXPECT_EQ(held.U8(4) == 0x5A, stored) << "the whole record is overwritten only when taken";
    }
    // Kept so that each case starts from the same 0x35A record and a refused frame can be checked
    // against it.
    const RV2Message ack35A = flow.GetRv2Record(7, 0x35A);
    // Each case breaks one check: the prefix letters match in any case, but '$', "rv" and '2' are
    // required; only exactly 15 bytes are taken; classes other than reply and acknowledgement are
    // refused; so are identifiers next to the held groups that have no record.
    const struct {
        const char* name;
        std::string frame;
        int result;
    } cases[] = {
        {"the prefix in capitals", FrameText(7, 0x35A, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "$RV2,"), 0},
        {"the prefix mixed", FrameText(7, 0x35A, {1, 0, 0xFF, 0xFF, 0xFF, 0xFF}, "$Rv2,"), 0},
        {"a wrong prefix", FrameText(7, 0x35A, {1, 0}, "$rv3,"), -1},
        {"no dollar", FrameText(7, 0x35A, {1, 0}, "#rv2,"), -1},
        {"14 bytes", FrameText(7, 0x35A, {1, 0}).substr(0, 14), -1},
        {"16 bytes", FrameText(7, 0x35A, {1, 0}) + "\n", -1},
        {"class 0", FrameText(0, 0x35A, {1, 0}), -1},
        {"class 3", FrameText(3, 0x35A, {1, 0}), -1},
        {"class 8", FrameText(8, 0x320, {1, 0}), -1},
        {"class 15", FrameText(15, 0x320, {1, 0}), -1},
        {"a reply in range without a record", FrameText(4, 0x322, {1, 0}), -1},
        {"a reply between the groups", FrameText(4, 0x350, {1, 0}), -1},
        {"a reply past the range", FrameText(4, 0x373, {1, 0}), -1},
        {"a reply before the range", FrameText(4, 0x31B, {1, 0}), -1},
        {"an acknowledgement in range without a record", FrameText(7, 0x31B, {1, 0}), -1},
        {"an acknowledgement between the groups", FrameText(7, 0x340, {1, 0}), -1},
        {"an acknowledgement past the range", FrameText(7, 0x35E, {1, 0}), -1},
        {"an acknowledgement before the range", FrameText(7, 0x30D, {1, 0}), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset before each case because the accepted prefix cases overwrite the record.
        flow.SetRv2Record(ack35A);
        EXPECT_EQ(Decode(flow, c.frame), c.result);
        if (c.result != 0)
            EXPECT_EQ(flow.GetRv2Record(7, 0x35A), ack35A);
    }
    // A null buffer is refused even with the frame length.
    EXPECT_EQ(flow.DecodeRv2Frame(nullptr, 15), -1);
}

TEST(Rv2Decoder, TheAppliedFlowReplyPushesRateAndFlow)
{
    // Each row gives the flow and rate sent in bytes 3–4 and 5–6, the speed last sent, and the
    // rate and flow expected last in their histories: 5000 pushes 50.0, 3000 pushes 30.0, 0xFFFE
    // pushes 655.34, and 0xFFFF means no flow figure.
    const struct {
        const char* name;
        uint16_t flow;
        uint16_t rate;
        double speed;
        double pushedRate;
        double pushedFlow;
    } cases[] = {
        {"no flow figure: worked out from the rate", 0xFFFF, 5000, 50.0, 50.0, 300.0},
        {"a flow figure", 3000, 5000, 50.0, 50.0, 30.0},
        {"no flow figure standing still", 0xFFFF, 1250, 0.0, 12.5, 0.0},
        {"the largest flow figure", 0xFFFE, 0, 50.0, 0.0, 655.34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFlowControl flow;
        // The swath width and last speed are the inputs for the worked-out flow; at speed 0 it
        // comes to 0.
        flow.SetSwathWidth(20.0);
        flow.m_lastSpeedSent = c.speed;
        // Pushes -1 for both first, so a decode that pushed nothing would leave -1 as the last
        // entries and fail.
        flow.PushRateAndFlow(-1.0, -1.0);
        RV2Message m = Rv2ControllerPeer::Message(4, 0x320, {0, 0, 0, 0, 0, 1});
        m.SetU16(3, c.flow);
        m.SetU16(5, c.rate);
        ASSERT_EQ(Decode(flow, Rv2ControllerPeer::FrameOf(m)), 0);
        EXPECT_DOUBLE_EQ(flow.RateHistoryLast(), c.pushedRate);
        EXPECT_NEAR(flow.FlowHistoryLast(), c.pushedFlow, 1e-9);
        // The reply is also stored exactly as it came.
        EXPECT_EQ(flow.GetRv2Record(4, 0x320), m);
    }
}

TEST(Rv2Decoder, WarningsOfTheFirstThreeBandsAreListed)
{
    TempDrive drive;
    CVelmoraDoc doc;
    // The global document is swapped for a local one, so the decoder lists warnings into it, and
    // it is restored at the end.
    CVelmoraDoc* const saved = g_pDoc;
    g_pDoc = &doc;
    CFlowControl flow;
    const struct {
        int code;
        bool listed;
    } cases[] = {{950, false}, {150, true}, {0, false}, {450, true}, {900, true}, {901, false}, {65535, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared each pass, so any entry found comes from this decode alone.
        doc.ClearRV2Warnings();
        RV2Message m = Rv2ControllerPeer::Message(4, 0x371, {0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
        m.SetU16(2, static_cast<uint16_t>(c.code));
        ASSERT_EQ(Decode(flow, Rv2ControllerPeer::FrameOf(m)), 0);
        EXPECT_EQ(flow.GetRv2Record(4, 0x371).U16(2), c.code) << "stored in the reply either way";
        const auto listed = doc.GetRV2Warnings();
        // Together with the next check: exactly one entry with the decoded code when listed, and
        // none otherwise.
        EXPECT_EQ(listed.size() == 1 && listed[0].code == c.code, c.listed);
        EXPECT_EQ(listed.empty(), !c.listed);
    }
    g_pDoc = nullptr;
    // Code 100, in bytes 0x00 0x64, decoded with no document at all.
    RV2Message m = Rv2ControllerPeer::Message(4, 0x371, {0, 100, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Decode(flow, Rv2ControllerPeer::FrameOf(m)), 0) << "without a document the reply is still stored";
    g_pDoc = saved;
}

TEST(Rv2Decoder, TheWarningListCanBeReadWhileTheTimerThreadChangesIt)
{
    TempDrive drive;
    CVelmoraDoc doc;
    std::atomic<bool> stop{false};
    // Adds codes 1 to 300 in a cycle and clears the list every 50 adds, until stop is set.
    std::thread timer([&] {
        for (int i = 0; !stop.load(); ++i) {
            doc.AddRV2Warning(1 + i % 300);
            if (i % 50 == 0)
                doc.ClearRV2Warnings();
        }
    });
    // 2000 reads of the whole list and of the latest entry while the thread changes it; every code
    // added is at most 300, and each entry read is expected in band 0.
    for (int i = 0; i < 2000; ++i) {
        for (const CVelmoraDoc::RV2Warning& w : doc.GetRV2Warnings())
            ASSERT_EQ(w.band, 0);
        if (const auto latest = doc.GetLatestRV2Warning())
            ASSERT_EQ(latest->band, 0);
    }
    // Set before the join, since the thread's loop ends only on stop.
    stop = true;
    timer.join();
}

}  // namespace
