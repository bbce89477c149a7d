/*
 * Checks CMemStruct, one block of fixed-size records. At returns the address of a record and
 * GetBuffer returns the block's start, and either call grows the block in whole steps once the
 * index reaches the capacity. Growth keeps the bytes already written. A failed growth frees the
 * block and leaves the object failed until Init is called again. Init refuses a zero or negative
 * record size or step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "foundation/CMemStruct.h"

namespace {

TEST(CMemStruct, GrowsInWholeStepsAndNeverShrinks)
{
    // The capacity becomes the next multiple of the step above the index. With step 100, index 100
    // gives 200 and index 200 gives 300; with step 1, index 5 gives 6. Lower indexes never shrink
    // it.
    const struct {
        int recordSize, step;
        struct {
            int index;
            bool buffer;  // GetBuffer instead of At
            int capacity;
        } steps[4];
    } cases[] = {
        {80, 100, {{100, true, 200}, {99, false, 200}, {200, false, 300}, {0, false, 300}}},
        {8, 50, {{50, false, 100}, {100, false, 150}, {149, false, 150}, {10, true, 150}}},
        {1, 1, {{0, false, 1}, {1, false, 2}, {5, true, 6}, {6, false, 7}}},
    };
    for (const auto& c : cases) {
        CMemStruct array(c.recordSize, c.step);
        EXPECT_EQ(array.GetCapacity(), c.step);
        for (const auto& s : c.steps) {
            void* record = s.buffer ? array.GetBuffer(s.index) : array.At(s.index);
            // The block start is read again after each call because growth may move the block.
            unsigned char* block = static_cast<unsigned char*>(array.GetBuffer(0));
            EXPECT_EQ(array.GetCapacity(), s.capacity) << c.recordSize << " " << s.index;
            if (s.buffer)
                EXPECT_EQ(record, block);
            else
                EXPECT_EQ(record, block + s.index * c.recordSize);
        }
    }
}

TEST(CMemStruct, TheBlockHoldsOneRecordPastItsCapacityAndKeepsItsBytesWhenGrowing)
{
    CMemStruct array;
    ASSERT_NE(array.Init(80, 100), nullptr);
    unsigned char* block = static_cast<unsigned char*>(array.GetBuffer(0));
    // 101 records fit (the address checker sees any byte past the block).
    for (int i = 0; i < 101 * 80; ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    // Index 150 grows the capacity to 200, and the first 101 records must come across unchanged.
    unsigned char* grown = static_cast<unsigned char*>(array.GetBuffer(150));
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 101 * 80; ++i)
        ASSERT_EQ(grown[i], static_cast<unsigned char>(i * 7)) << i;
    // The grown block again holds one record past its capacity: 201 records of 80 bytes.
    std::memset(grown, 0, 201 * 80);
}

TEST(CMemStruct, TheCurrentRecordIsKeptUntilAnotherIsAsked)
{
    CMemStruct array(16, 10);
    void* five = array.At(5);
    EXPECT_EQ(array.At(5), five);
    EXPECT_EQ(array.At(4), static_cast<unsigned char*>(five) - 16);
    EXPECT_EQ(array.At(-1), nullptr);  // a negative index is no record and changes nothing
    EXPECT_EQ(array.At(5), five);
    EXPECT_FALSE(array.HasFailed());
}

TEST(CMemStruct, AFailedGrowthFreesTheBlockAndLeavesTheArrayFailed)
{
    CMemStruct array(80, 100);
    ASSERT_NE(array.At(99), nullptr);
    // 30 million records of 80 bytes are past what the array may hold.
    EXPECT_EQ(array.At(30000000), nullptr);
    EXPECT_TRUE(array.HasFailed());
    // Failure drops the capacity to 0, and every later call returns null until Init is called.
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.At(0), nullptr);
    EXPECT_EQ(array.GetBuffer(0), nullptr);
    EXPECT_EQ(array.At(2147483647), nullptr);
    // A new Init starts over.
    EXPECT_NE(array.Init(80, 100), nullptr);
    EXPECT_FALSE(array.HasFailed());
}

TEST(CMemStruct, InitAgainFreesTheOldBlockAndRefusesUnusableSizes)
{
    CMemStruct array(80, 100);
    ASSERT_NE(array.Init(8, 50), nullptr);  // the leak checker sees a dropped block
    EXPECT_EQ(array.GetCapacity(), 50);
    const struct {
        int recordSize, step;
    } refused[] = {{0, 10}, {8, 0}, {-8, 10}, {8, -1}};
    for (const auto& r : refused) {
        EXPECT_EQ(array.Init(r.recordSize, r.step), nullptr) << r.recordSize << " " << r.step;
        EXPECT_EQ(array.At(0), nullptr);
        EXPECT_EQ(array.GetBuffer(3), nullptr);
        EXPECT_EQ(array.GetCapacity(), 0);
    }
    CMemStruct empty;
    EXPECT_EQ(empty.At(0), nullptr);
    EXPECT_EQ(empty.GetBuffer(0), nullptr);
}

}  // namespace
