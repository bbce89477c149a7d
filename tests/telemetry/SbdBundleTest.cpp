// What one satellite transfer carries: the oldest queued messages that fit in 335 bytes, in
// queue order, and the checksum the modem checks them by.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "telemetry/CIrMsgStateSndLength.h"
#include "telemetry/CMsgQueue.h"
#include "telemetry/SbdBundle.h"

namespace {

// One queue's contents and the bundle expected from it: taken is how many of the oldest messages
// the bundle holds, and length is its byte count.
struct FillCase {
    const char* name;
    std::vector<size_t> queued;  // message sizes, oldest first
    int taken;
    size_t length;
};

void PrintTo(const FillCase& c, std::ostream* os)
{
    *os << c.name;
}

class SbdBundleFill : public testing::TestWithParam<FillCase> {};

TEST_P(SbdBundleFill, TakesTheOldestMessagesThatFitAndLeavesTheQueueAlone)
{
    const FillCase& c = GetParam();
    CMsgQueue queue;
    std::vector<uint8_t> expected;
    // A counter running across all messages gives each byte its place in the queue, so the
    // comparison checks both which messages were taken and their order. In the larger cases it
    // wraps past 255.
    uint8_t next = 1;
    for (size_t m = 0; m < c.queued.size(); ++m) {
        auto item = std::make_unique<QueueItem>();
        for (size_t i = 0; i < c.queued[m]; ++i)
            item->data.push_back(next++);
        if (static_cast<int>(m) < c.taken)
            expected.insert(expected.end(), item->data.begin(), item->data.end());
        ASSERT_TRUE(queue.Push(item));
    }

    SbdBundle bundle;
    bundle.Fill(queue);

    EXPECT_EQ(bundle.messageCount, c.taken);
    EXPECT_EQ(bundle.bytes.size(), c.length);
    EXPECT_EQ(bundle.bytes, expected);
    // Fill only reads the queue, so every message is still queued whether it was taken or not.
    EXPECT_EQ(queue.Count(), static_cast<int>(c.queued.size()));
}

// 300 + 35 is exactly 335 and fits, while 300 + 36 leaves the second message out. 100 + 300 is
// over the limit, and Fill stops there although the 10-byte message after it would fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, SbdBundleFill,
    testing::Values(FillCase{"ThreePositionReports", {16, 16, 16}, 3, 48},
                    FillCase{"FourthOf91BytesWaits", {91, 91, 91, 91}, 3, 273},
                    FillCase{"ExactlyTheLimit", {300, 35}, 2, 335},
                    FillCase{"OneByteOver", {300, 36}, 1, 300},
                    FillCase{"StopsAtTheFirstThatDoesNotFitEvenIfALaterOneWould", {100, 300, 10}, 1, 100},
                    FillCase{"EmptyQueue", {}, 0, 0}),
    [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(SbdBundle, StartsAtTheLengthCommandWithNoAnswerFlags)
{
    SbdBundle bundle;
    // A new bundle starts at the length-command step with none of its answer flags set.
    EXPECT_NE(dynamic_cast<CIrMsgStateSndLength*>(bundle.state.get()), nullptr);
    EXPECT_FALSE(bundle.sbdiSeen);
    EXPECT_FALSE(bundle.sent);
    EXPECT_FALSE(bundle.cleared);
}

TEST(SbdChecksum, SumOfTheBytesHighByteFirstKeepingSixteenBits)
{
    struct Case {
        std::vector<uint8_t> bytes;
        std::array<uint8_t, 2> checksum;
    };
    // Each case pairs some bytes with their two checksum bytes, high byte first. An empty input
    // sums to zero, and sums past 0xFFFF keep only their low sixteen bits.
    const std::vector<Case> cases = {
        {{0x01, 0x02, 0xFF}, {0x01, 0x02}},           // 258
        {{}, {0x00, 0x00}},
        {{0x7F}, {0x00, 0x7F}},
        {std::vector<uint8_t>(335, 0xFF), {0x4D, 0xB1}},  // 85425 = 0x14DB1: the 17th bit goes
        {std::vector<uint8_t>(258, 0xFF), {0x00, 0xFE}},  // 65790 = 0x100FE
    };
    for (const Case& c : cases) {
        // Labels a failure with the case's byte count, since the cases carry no names.
        SCOPED_TRACE(testing::Message() << c.bytes.size() << " bytes");
        EXPECT_EQ(SbdChecksum(c.bytes), c.checksum);
    }
}

}  // namespace
