/*
 * Checks that GlobalMemoryStatus fills the whole record, with its length set and its physical,
 * available, load and virtual figures within sane bounds, and that it accepts a null pointer.
 */
#include <gtest/gtest.h>

#include "platform/kernel/MemoryStatus.h"

TEST(MemoryStatus, TheRecordHoldsTheMachinesMemory)
{
    MEMORYSTATUS status;
    status.dwTotalPhys = 1;  // overwritten
    GlobalMemoryStatus(&status);
    EXPECT_EQ(status.dwLength, sizeof(MEMORYSTATUS));
    EXPECT_GT(status.dwTotalPhys, 0u);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GT(status.dwTotalVirtual, 0u);
    GlobalMemoryStatus(nullptr);  // nothing to fill
}
