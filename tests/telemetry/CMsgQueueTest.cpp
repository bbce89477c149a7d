/*
 * A bounded queue of QueueItems is checked here: it holds 99 items, refuses the hundredth while
 * the caller keeps it, and hands items out oldest first, also when they wrap past the end of its
 * ring. PeekAt indexes from the oldest item without removing anything, returning null past the
 * newest item or when the queue is empty. After Clear the queue serves again. The helpers tag each
 * item by its first byte so that order can be checked.
 */
#include <gtest/gtest.h>

#include "telemetry/CMsgQueue.h"

namespace {

std::unique_ptr<QueueItem> Item(uint8_t tag)
{
    auto item = std::make_unique<QueueItem>();
    // The second byte is the tag's complement, so every item has two bytes.
    item->data = {tag, static_cast<uint8_t>(tag ^ 0xFF)};
    return item;
}

bool PushTag(CMsgQueue& queue, uint8_t tag)
{
    auto item = Item(tag);
    return queue.Push(item);
}

// 0xEE for no item: a missing item fails the check instead of ending the suite.
uint8_t TagOf(const QueueItem* item)
{
    return item ? item->data.at(0) : 0xEE;
}

// Pop hands back ownership. The item is destroyed once its tag has been read.
uint8_t PopTag(CMsgQueue& queue)
{
    return TagOf(queue.Pop().get());
}

}  // namespace

TEST(CMsgQueueTest, HoldsNinetyNineItemsThenRefusesAndTheCallerKeepsTheItem)
{
    CMsgQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    for (int i = 0; i < 99; ++i) {
        EXPECT_FALSE(queue.IsFull()) << i;
        ASSERT_TRUE(PushTag(queue, static_cast<uint8_t>(i)));
    }
    EXPECT_TRUE(queue.IsFull());
    EXPECT_EQ(queue.Count(), 99);

    auto refused = Item(200);
    EXPECT_FALSE(queue.Push(refused));
    ASSERT_TRUE(refused) << "a refused item stays with the caller";
    EXPECT_EQ(refused->data.at(0), 200);

    EXPECT_EQ(PopTag(queue), 0);
    EXPECT_FALSE(queue.IsFull());
    EXPECT_TRUE(queue.Push(refused));
}

TEST(CMsgQueueTest, PeekAtCountsFromTheOldestAndStopsAtTheNewest)
{
    CMsgQueue queue;
    EXPECT_EQ(queue.Peek(), nullptr);
    EXPECT_EQ(queue.PeekAt(0), nullptr);
    for (uint8_t tag : {10, 11, 12})
        ASSERT_TRUE(PushTag(queue, tag));

    EXPECT_EQ(queue.PeekAt(0), queue.Peek());
    EXPECT_EQ(TagOf(queue.Peek()), 10);
    EXPECT_EQ(TagOf(queue.PeekAt(2)), 12);
    EXPECT_EQ(queue.PeekAt(3), nullptr);
    EXPECT_EQ(queue.Count(), 3) << "peeking removes nothing";
}

TEST(CMsgQueueTest, ItemsComeOutInPushOrderAcrossTheWrap)
{
    CMsgQueue queue;
    // Move both indices near the end of the ring, then fill it across the wrap.
    for (int i = 0; i < 70; ++i) {
        ASSERT_TRUE(PushTag(queue, 0));
        PopTag(queue);
    }
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(PushTag(queue, static_cast<uint8_t>(i)));
    EXPECT_TRUE(queue.IsFull());
    // Counting 40 on from an oldest item 70 slots in reaches past the ring's end.
    EXPECT_EQ(TagOf(queue.PeekAt(40)), 40) << "peeking past slot 99 wraps";
    for (int i = 0; i < 99; ++i)
        ASSERT_EQ(PopTag(queue), i);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(CMsgQueueTest, ClearDropsEverythingAndTheQueueServesAgain)
{
    CMsgQueue queue;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(PushTag(queue, static_cast<uint8_t>(i)));
    // After 50 pushes, Clear must empty the queue so that the next push is also the next pop.
    queue.Clear();
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Peek(), nullptr);
    ASSERT_TRUE(PushTag(queue, 7));
    EXPECT_EQ(PopTag(queue), 7);
}
