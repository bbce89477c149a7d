#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "cv_util1/CKorMem.h"

namespace {

uint8_t* Bytes(void* p)
{
    return static_cast<uint8_t*>(p);
}

TEST(CKorMem, RecordsLieBehindTwoByteMarksInOneBuffer)
{
    CKorMem store;
    ASSERT_EQ(store.bInitInstance(16, 10), 1);
    uint8_t* first = Bytes(store.pGetRecPtr(0));
    ASSERT_NE(first, nullptr);
    // Record 0 lies 2 bytes in, so record 3 lies 2 + 18 * 3 bytes into the buffer.
    EXPECT_EQ(Bytes(store.pGetRecPtr(3)) - first, 18 * 3);
    EXPECT_EQ(Bytes(store.pGetRecPtr(9)) - first, 18 * 9);
    // The store starts cleared.
    for (int i = 0; i < 10; ++i)
        for (int b = -2; b < 16; ++b)
            EXPECT_EQ(Bytes(store.pGetRecPtr(i))[b], 0) << i << " " << b;
}

TEST(CKorMem, RecordReadsOnlyOnceMarkedWritten)
{
    CKorMem store;
    ASSERT_EQ(store.bInitInstance(16, 10), 1);
    EXPECT_EQ(store.pGetRecord(3), nullptr);
    std::memcpy(store.pGetRecPtr(3), "sixteen bytes!!", 16);
    EXPECT_EQ(store.pGetRecord(3), nullptr);  // written, but not marked
    ASSERT_EQ(store.bMarkWritten(3), 1);
    uint8_t* record = Bytes(store.pGetRecord(3));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[-2], 0x20);
    EXPECT_EQ(record[-1], 0x63);
    EXPECT_STREQ(reinterpret_cast<char*>(record), "sixteen bytes!!");
    EXPECT_EQ(store.pGetRecord(2), nullptr);
    EXPECT_EQ(store.pGetRecord(4), nullptr);
}

TEST(CKorMem, GrowsForIndexesBeyondItAndKeepsWhatWasWritten)
{
    struct Case {
        int recordSize, count, index;
    };
    const Case cases[] = {
        {16, 10, 10}, {16, 10, 11}, {16, 10, 1000}, {3, 4, 50},  // odd slots: marks unaligned
        {0, 5, 7},    {0, 0, 3},    {100, 1, 20000},
    };
    for (const auto& c : cases) {
        CKorMem store;
        ASSERT_EQ(store.bInitInstance(c.recordSize, c.count), 1);
        uint8_t* first = Bytes(store.pGetRecPtr(0));
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(store.bMarkWritten(0), 1);
        if (c.recordSize > 0)
            first[0] = 0x5A;

        uint8_t* far = Bytes(store.pGetRecPtr(c.index));
        ASSERT_NE(far, nullptr) << c.index;
        // One buffer: record i still lies (size + 2) * i from record 0.
        EXPECT_EQ(far - Bytes(store.pGetRecPtr(0)), static_cast<ptrdiff_t>(c.recordSize + 2) * c.index);
        // The added part reads as not written, the first record kept its mark and bytes.
        EXPECT_EQ(store.pGetRecord(c.index), nullptr);
        EXPECT_EQ(store.pGetRecord(c.index - 1), nullptr);
        ASSERT_NE(store.pGetRecord(0), nullptr);
        if (c.recordSize > 0) {
            EXPECT_EQ(Bytes(store.pGetRecord(0))[0], 0x5A);
        }
        // Writing the whole new record stays inside the buffer (the sanitizer would say).
        std::memset(far, 0xEE, c.recordSize);
        EXPECT_EQ(store.bMarkWritten(c.index), 1);
        EXPECT_NE(store.pGetRecord(c.index), nullptr);
    }
}

TEST(CKorMem, RecordPointersStayValidWhileTheStoreGrows)
{
    CKorMem store;
    ASSERT_EQ(store.bInitInstance(8, 2), 1);
    uint8_t* early = Bytes(store.pGetRecPtr(1));
    std::memcpy(early, "early..", 8);
    store.bMarkWritten(1);
    store.pGetRecPtr(5000);  // grows far beyond the first two records
    EXPECT_EQ(Bytes(store.pGetRecord(1)), early);
    EXPECT_STREQ(reinterpret_cast<char*>(early), "early..");
}

TEST(CKorMem, RefusesBadSizesAndIndexes)
{
    struct Case {
        int recordSize, count;
    };
    const Case refused[] = {
        {-1, 10}, {16, -1}, {-2, 0},                  // negative sizes and counts
        {INT_MAX, 2}, {16, INT_MAX},                 // beyond the 32-bit buffer
    };
    for (const auto& c : refused) {
        CKorMem store;
        EXPECT_EQ(store.bInitInstance(c.recordSize, c.count), 0) << c.recordSize << " x " << c.count;
        EXPECT_EQ(store.pGetRecPtr(0), nullptr);
        EXPECT_EQ(store.bMarkWritten(0), 0);
    }

    CKorMem store;
    EXPECT_EQ(store.pGetRecPtr(0), nullptr);  // before bInitInstance
    ASSERT_EQ(store.bInitInstance(16, 10), 1);
    EXPECT_EQ(store.pGetRecPtr(-1), nullptr);
    EXPECT_EQ(store.pGetRecord(INT_MIN), nullptr);
    EXPECT_EQ(store.bMarkWritten(-5), 0);
    // An index whose record would pass the largest buffer is refused; the store stays usable.
    EXPECT_EQ(store.pGetRecPtr(INT_MAX), nullptr);
    EXPECT_NE(store.pGetRecPtr(9), nullptr);
}

TEST(CKorMem, ExitAndReinitStartOver)
{
    CKorMem store;
    ASSERT_EQ(store.bInitInstance(4, 4), 1);
    store.bMarkWritten(2);
    EXPECT_EQ(store.bExitInstance(), 1);
    EXPECT_EQ(store.pGetRecPtr(2), nullptr);
    EXPECT_EQ(store.bExitInstance(), 1);
    ASSERT_EQ(store.bInitInstance(4, 4), 1);
    EXPECT_EQ(store.pGetRecord(2), nullptr);
    store.bMarkWritten(1);
    ASSERT_EQ(store.bInitInstance(6, 3), 1);  // again while set up: the old store goes
    EXPECT_EQ(store.pGetRecord(1), nullptr);
}

TEST(CKorMem, CopiesShareTheBufferAndNothingIsFreedTwice)
{
    auto* original = new CKorMem;
    ASSERT_EQ(original->bInitInstance(8, 4), 1);
    std::memcpy(original->pGetRecPtr(2), "shared.", 8);
    original->bMarkWritten(2);

    CKorMem copy(*original);
    CKorMem assigned;
    assigned = *original;
    EXPECT_EQ(copy.pGetRecord(2), original->pGetRecord(2));
    EXPECT_EQ(assigned.pGetRecord(2), original->pGetRecord(2));

    // The original grows the shared buffer and goes; the copies still read their records.
    original->pGetRecPtr(3000);
    delete original;
    ASSERT_NE(copy.pGetRecord(2), nullptr);
    EXPECT_STREQ(static_cast<char*>(copy.pGetRecord(2)), "shared.");
    assigned.bExitInstance();
    EXPECT_STREQ(static_cast<char*>(copy.pGetRecord(2)), "shared.");
    // A copy grows on its own within the same buffer.
    EXPECT_NE(copy.pGetRecPtr(4000), nullptr);
}

}  // namespace
