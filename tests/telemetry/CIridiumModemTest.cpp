// The modem driver without its threads: how received bytes become answer lines, what a line
// does to the status bits, and what the send queue takes.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "telemetry/CIrMsgStateSndBinary.h"
#include "telemetry/CIrMsgStateSndLength.h"
#include "telemetry/CIridiumModem.h"
#include "telemetry/SbdBundle.h"

namespace {

// Hands bytes to the modem one at a time through its receive path, without a port or reader
// thread.
void Feed(CIridiumModem& modem, const std::string& bytes)
{
    for (const char c : bytes)
        modem.FeedByte(static_cast<uint8_t>(c));
}

std::vector<uint8_t> Message(size_t size, uint8_t fill = 0x55)
{
    return std::vector<uint8_t>(size, fill);
}

// A modem with one transfer at the length command, as the writer leaves it.
class ModemAtLengthStep : public testing::Test {
protected:
    // Queues one 16-byte message and builds a bundle from it. This leaves a transfer at the length
    // step, as the writer would.
    void SetUp() override
    {
        std::vector<uint8_t> message = Message(16);
        ASSERT_TRUE(modem.Enqueue(message));
        modem.BuildBundle();
    }

    // WithBundle passes the current bundle, or null when there is none. The step is recognised by
    // the dynamic type of its state.
    bool AtBinaryStep()
    {
        bool binary = false;
        modem.WithBundle([&](SbdBundle* bundle) {
            binary = bundle && dynamic_cast<CIrMsgStateSndBinary*>(bundle->state.get());
        });
        return binary;
    }

    CIridiumModem modem;
};

struct LineCase {
    const char* name;
    std::string bytes;
    bool ready;  // "READY" was assembled as a whole line
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModemLineAssembly : public ModemAtLengthStep, public testing::WithParamInterface<LineCase> {};

TEST_P(ModemLineAssembly, ReadyIsSeenOnlyAsAWholeLine)
{
    Feed(modem, GetParam().bytes);
    EXPECT_EQ(AtBinaryStep(), GetParam().ready);
    EXPECT_EQ((modem.GetStatusBits() & 0x8008) == 0x8008, GetParam().ready);
}

// Either \r or \n ends a line, empty lines are skipped, and control bytes and bytes with the high
// bit set are dropped. Lines hold 512 characters; each 513th byte of an unended line discards the
// 512 gathered along with itself. So 513 x's vanish whole before READY, while after 512 x's the R
// is the byte discarded and only "EADY" remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModemLineAssembly,
    testing::Values(
        LineCase{"Plain", "READY\r\n", true},
        LineCase{"LineFeedOnly", "READY\n", true},
        LineCase{"AfterEmptyLines", "\r\n\r\n\r\nREADY\r\n", true},
        LineCase{"ControlAndHighBytesInsideAreIgnored", "RE\x01\x07" "AD\xFFY\r\n", true},
        LineCase{"ControlBytesBeforeAreIgnored", std::string("\x00\x1b\x80READY\r\n", 10), true},
        LineCase{"AfterAnOverrunOf513", std::string(513, 'x') + "READY\r\n", true},
        LineCase{"AfterTwoOverruns", std::string(1026, 'x') + "READY\r\n", true},
        LineCase{"TailOfA512CharacterLine", std::string(512, 'x') + "READY\r\n", false},
        LineCase{"NotYetEnded", "READY", false},
        LineCase{"SplitByACarriageReturn", "REA\rDY\r\n", false},
        LineCase{"TrailingBlank", "READY \r\n", false}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// Bytes gathered so far survive between calls, so one line may arrive in several pieces.
TEST_F(ModemAtLengthStep, ReadySplitAcrossTwoReadsIsOneLine)
{
    Feed(modem, "REA");
    EXPECT_FALSE(AtBinaryStep());
    Feed(modem, "DY\r\n");
    EXPECT_TRUE(AtBinaryStep());
}

// A line that completes the step sets 0x8000 and the step's code. Any other line clears bit 15 and
// the current step's code but leaves earlier codes. So ERROR at Binary turns 0x8008 into 0x0008,
// and "0" then gives 0x8000 | 8 | 4 = 0x800C.
TEST_F(ModemAtLengthStep, OtherLinesClearTheStepsBitAndBit15)
{
    Feed(modem, "READY\r\n");
    ASSERT_EQ(modem.GetStatusBits(), 0x8008);
    Feed(modem, "ERROR\r\n");  // now at the binary step: its code is 4
    EXPECT_EQ(modem.GetStatusBits(), 0x0008);
    Feed(modem, "0\r\n");
    EXPECT_EQ(modem.GetStatusBits(), 0x800C);
}

// ResetState keeps the bundle but puts it back at the length step. FreeBundle drops the bundle
// without touching the queue.
TEST_F(ModemAtLengthStep, ResetStateGoesBackToTheLengthCommandAndFreeBundleToIdle)
{
    Feed(modem, "READY\r\n");
    ASSERT_TRUE(AtBinaryStep());
    modem.ResetState();
    bool atLength = false;
    modem.WithBundle([&](SbdBundle* bundle) {
        atLength = bundle && dynamic_cast<CIrMsgStateSndLength*>(bundle->state.get()) != nullptr;
    });
    EXPECT_TRUE(atLength);
    modem.FreeBundle();
    modem.WithBundle([&](SbdBundle* bundle) { EXPECT_EQ(bundle, nullptr); });
    EXPECT_EQ(modem.QueuedCount(), 1) << "the messages stay queued until sent";
}

struct IdleCase {
    const char* name;
    std::string bytes;
    bool lineSeen;
};

void PrintTo(const IdleCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdleModemLine : public testing::TestWithParam<IdleCase> {};

// With no bundle, any non-empty line sets only bit 15.
TEST_P(IdleModemLine, ALineWhileIdleSetsBit15Only)
{
    CIridiumModem modem;
    Feed(modem, GetParam().bytes);
    EXPECT_EQ(modem.GetStatusBits(), GetParam().lineSeen ? 0x8000 : 0);
}

// A 600-byte line loses its first 513 bytes to the overrun, leaving 87 to form a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdleModemLine,
    testing::Values(IdleCase{"Ready", "READY\r\n", true},
                    IdleCase{"SbdiAnswer", "+SBDI: 1, 5, 0, 0, 0, 0\r\n", true},
                    IdleCase{"EmptyLinesOnly", "\r\n\r\n\n\r", false},
                    IdleCase{"LongestLine", std::string(512, 'x') + "\r", true},
                    IdleCase{"OverrunLineIsDropped", std::string(513, 'x') + "\r", false},
                    IdleCase{"The87CharactersAfterAnOverrun", std::string(600, 'x') + "\r", true},
                    IdleCase{"NoEnd", "READY", false}),
    [](const testing::TestParamInfo<IdleCase>& info) { return info.param.name; });

// Accepted messages are moved out of the caller's vector. The queue takes 99 messages and refuses
// the hundredth unchanged.
TEST(CIridiumModem, EnqueueTakesTheMessageOnlyWhenItAcceptsIt)
{
    CIridiumModem modem;
    std::vector<uint8_t> message = Message(16);
    EXPECT_TRUE(modem.Enqueue(message));
    EXPECT_TRUE(message.empty());

    for (int i = 1; i < 99; ++i) {
        std::vector<uint8_t> more = Message(16);
        ASSERT_TRUE(modem.Enqueue(more)) << i;
    }
    EXPECT_EQ(modem.QueuedCount(), 99);
    std::vector<uint8_t> refused = Message(16, 0x77);
    EXPECT_FALSE(modem.Enqueue(refused));
    EXPECT_EQ(refused, Message(16, 0x77)) << "a refused message stays with the caller";
}

TEST(CIridiumModem, EnqueueRefusesMessagesNoTransferCouldCarry)
{
    struct Case {
        size_t size;
        bool taken;
    };
    // Lengths 1 to 335 are taken; an empty message and one of 336 bytes are refused and left with
    // the caller.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{335, true}, Case{336, false}}) {
        CIridiumModem modem;
        std::vector<uint8_t> message = Message(c.size);
        EXPECT_EQ(modem.Enqueue(message), c.taken) << c.size;
        EXPECT_EQ(message.size(), c.taken ? 0 : c.size);
    }
}

TEST(CIridiumModem, CloseDropsTheQueueAndTheTransfer)
{
    CIridiumModem modem;
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> message = Message(16);
        ASSERT_TRUE(modem.Enqueue(message));
    }
    modem.BuildBundle();
    // Close drops the queued messages and the transfer in progress, and leaves the port closed and
    // no thread running.
    modem.Close();
    EXPECT_EQ(modem.QueuedCount(), 0);
    modem.WithBundle([&](SbdBundle* bundle) { EXPECT_EQ(bundle, nullptr); });
    EXPECT_FALSE(modem.IsPortOpen());
    EXPECT_FALSE(modem.IsRunning());
}

}  // namespace
