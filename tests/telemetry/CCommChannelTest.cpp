/*
 * Tests how CCommChannel sends and queues messages, through FakeChannel, a link whose connection
 * state, failing writes and drops the test controls. Send on a live link with nothing waiting
 * writes at once; otherwise the message joins a queue, and the tests wait for a flush on another
 * thread to write the queue in order through SendRaw. They wait either on the writes recorded
 * under FakeChannel's lock or on IsFlushing going false. The last test checks that destroying the
 * channel does not leave the flush thread running.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "telemetry/CCommChannel.h"

namespace {

using Message = std::vector<uint8_t>;

// A link whose state the test sets, recording what went out. Like the real links, a failed
// write takes the link down.
class FakeChannel : public CCommChannel {
public:
    // The flush thread calls this class's overrides and uses its mutex and vector. It must be
    // stopped here, before these members are destroyed, because the base destructor runs only
    // after them.
    ~FakeChannel() override { WaitForFlushThread(); }

    bool Open() override { return true; }
    bool IsConnected() override { return connected.load(); }
    void Reconnect() override {}

    // A pending failure comes before DropAfter's count. For example, with DropAfter(2), the second
    // successful write sets connected to false, so the flush stops after two messages.
    bool SendRaw(const uint8_t* data, uint32_t length) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (failures > 0) {
            --failures;
            connected = false;
            return false;
        }
        sent.emplace_back(data, data + length);
        if (dropAfter > 0 && --dropAfter == 0)
            connected = false;
        // Wakes WaitForSent, which checks its count under the same lock.
        m_changed.notify_all();
        return true;
    }

    std::vector<Message> Sent()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return sent;
    }

    void FailNext(int count)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        failures = count;
    }

    // The link goes down right after this many more messages.
    void DropAfter(int count)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        dropAfter = count;
    }

    bool WaitForSent(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // Returns false if fewer than count writes have been recorded after 10 seconds.
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return sent.size() >= count; });
    }

    // The base class gives no signal when a flush ends, so this checks IsFlushing every 5 ms, for
    // up to 10 seconds.
    bool WaitForFlushEnd()
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (IsFlushing()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    std::atomic<bool> connected{false};

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Message> sent;
    int failures = 0;
    int dropAfter = 0;
};

Message Msg(uint8_t tag)
{
    // The tag is at both ends, so comparing what was sent shows both which messages went out and
    // their order.
    return {tag, 0x55, tag};
}

std::vector<Message> Msgs(std::initializer_list<uint8_t> tags)
{
    std::vector<Message> out;
    for (uint8_t tag : tags)
        out.push_back(Msg(tag));
    return out;
}

void SendTags(FakeChannel& channel, std::initializer_list<uint8_t> tags)
{
    for (uint8_t tag : tags) {
        Message m = Msg(tag);
        // A failing ASSERT here returns only from SendTags, not from the calling test.
        ASSERT_TRUE(channel.Send(m)) << int(tag);
    }
}

}  // namespace

TEST(CCommChannelTest, ConnectedWithNothingWaitingSendsAtOnceAndTakesTheMessage)
{
    FakeChannel channel;
    channel.connected = true;
    Message m = Msg(1);
    EXPECT_TRUE(channel.Send(m));
    EXPECT_TRUE(m.empty()) << "the channel took the message";
    EXPECT_EQ(channel.Sent(), Msgs({1}));
    EXPECT_EQ(channel.QueuedCount(), 0);
    EXPECT_FALSE(channel.IsFlushing());
}

TEST(CCommChannelTest, AFailedImmediateSendKeepsTheMessageQueuedWithoutFlushing)
{
    FakeChannel channel;
    channel.connected = true;
    channel.FailNext(1);
    Message m = Msg(2);
    EXPECT_TRUE(channel.Send(m));
    EXPECT_TRUE(m.empty());
    EXPECT_EQ(channel.QueuedCount(), 1);
    EXPECT_FALSE(channel.IsFlushing());
    EXPECT_TRUE(channel.Sent().empty());
}

TEST(CCommChannelTest, WhileDownMessagesQueueUntilTheQueueIsFullThenTheCallerKeepsThem)
{
    FakeChannel channel;
    // In these tests the queue takes 99 messages and refuses the 100th.
    for (int i = 0; i < 99; ++i) {
        Message m = Msg(static_cast<uint8_t>(i));
        ASSERT_TRUE(channel.Send(m)) << i;
    }
    Message extra = Msg(200);
    EXPECT_FALSE(channel.Send(extra));
    EXPECT_EQ(extra, Msg(200)) << "a refused message stays whole with the caller";
    EXPECT_EQ(channel.QueuedCount(), 99);
    EXPECT_TRUE(channel.Sent().empty());
}

TEST(CCommChannelTest, AFullQueueOnALiveLinkRefusesAndAFailedFlushLosesNothing)
{
    FakeChannel channel;
    for (int i = 0; i < 99; ++i) {
        Message m = Msg(static_cast<uint8_t>(i));
        ASSERT_TRUE(channel.Send(m));
    }
    channel.connected = true;
    channel.FailNext(1);
    Message extra = Msg(200);
    // Refused even though connected, because the queue is full. The flush that still starts fails
    // its first write and drops the link.
    EXPECT_FALSE(channel.Send(extra));
    EXPECT_EQ(extra, Msg(200));
    ASSERT_TRUE(channel.WaitForFlushEnd());
    EXPECT_FALSE(channel.IsConnected());
    EXPECT_EQ(channel.QueuedCount(), 99) << "the message whose write failed waits for the next link";
}

TEST(CCommChannelTest, TheFlushSendsWhatWaitedInOrderBehindWhichNewMessagesQueue)
{
    FakeChannel channel;
    SendTags(channel, {1, 2, 3});
    channel.connected = true;
    SendTags(channel, {4, 5});
    // Messages 1 to 3 queued while the link was down. Since the queue was not empty, 4 and 5 queue
    // behind them, and the flush writes all five in order.
    ASSERT_TRUE(channel.WaitForSent(5));
    ASSERT_TRUE(channel.WaitForFlushEnd());
    EXPECT_EQ(channel.Sent(), Msgs({1, 2, 3, 4, 5}));
    EXPECT_EQ(channel.QueuedCount(), 0);
}

TEST(CCommChannelTest, TheFlushStopsWhenTheLinkDropsAndResumesInOrderWithTheNextSend)
{
    FakeChannel channel;
    SendTags(channel, {1, 2, 3, 4, 5});
    channel.connected = true;
    channel.DropAfter(2);
    SendTags(channel, {6});
    ASSERT_TRUE(channel.WaitForSent(2));
    ASSERT_TRUE(channel.WaitForFlushEnd());
    EXPECT_EQ(channel.Sent(), Msgs({1, 2}));
    // The flush wrote 1 and 2, then the link dropped, so 3, 4, 5 and 6 are still waiting.
    EXPECT_EQ(channel.QueuedCount(), 4);

    // A write that fails as the link drops keeps its message too.
    channel.connected = true;
    channel.FailNext(1);
    SendTags(channel, {7});
    ASSERT_TRUE(channel.WaitForFlushEnd());
    // The flush's write of 3 failed, so the queue now holds 3 to 7, which is five messages.
    EXPECT_EQ(channel.QueuedCount(), 5);

    channel.connected = true;
    SendTags(channel, {8});
    ASSERT_TRUE(channel.WaitForSent(8));
    ASSERT_TRUE(channel.WaitForFlushEnd());
    EXPECT_EQ(channel.Sent(), Msgs({1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(CCommChannelTest, DestroyingTheChannelWaitsForARunningFlush)
{
    auto channel = std::make_unique<FakeChannel>();
    SendTags(*channel, {1, 2, 3});
    channel->connected = true;
    SendTags(*channel, {4});
    ASSERT_TRUE(channel->WaitForSent(1));
    // Reset while the flush may still be running.
    channel.reset();  // must not leave the flush thread on a freed channel (ASan watches)
}
