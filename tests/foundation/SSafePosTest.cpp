/*
 * Tests SSafePos, which holds one SPosGps behind a semaphore and hands it out through Set, Get and
 * per-field getters that each take a timeout. Each call returns 0 on success or ERR_LOCK_TIMEOUT
 * when the lock can't be taken in time. On a timeout, both the outputs and the stored fix stay as
 * they were. A subclass reaches the protected semaphore so another thread can hold it, and a
 * writer racing a reader checks that no read mixes two writes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundation/SSafePos.h"
#include "tests/support/WaitFor.h"

namespace {

// Every field gets a distinct value, so a test can tell which fields a partial write replaced.
SPosGps MakeFix()
{
    SPosGps fix;
    fix.SetLoc(45, -93, 250);
    fix.SetSpeedHeading(30, 270);
    fix.receiptTime = 100;
    fix.gpsTime = 1.2e9;
    fix.timeOfWeek = 5000;
    return fix;
}

TEST(SSafePos, SetLoc2ReplacesOnlyLatitudeAndLongitude)
{
    SSafePos safe;
    // INFINITE waits without limit; the later getters with timeout 0 succeed because no other
    // thread holds the lock.
    ASSERT_EQ(safe.Set(MakeFix(), INFINITE), 0);
    ASSERT_EQ(safe.SetLoc2(tagLOC2{10, 20}, INFINITE), 0);
    SPosGps out;
    ASSERT_EQ(safe.Get(out, INFINITE), 0);
    EXPECT_EQ(out.latitude, 10);
    EXPECT_EQ(out.longitude, 20);
    EXPECT_EQ(out.altitude, 250);
    EXPECT_EQ(out.heading, 270);
    EXPECT_EQ(out.speed, 30);
    EXPECT_EQ(out.gpsTime, 1.2e9);
    EXPECT_EQ(out.timeOfWeek, 5000);

    double v = 0;
    EXPECT_EQ(safe.GetHeading(v, 0), 0);
    EXPECT_EQ(v, 270);
    EXPECT_EQ(safe.GetSpeed(v, 0), 0);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(safe.GetAltitude(v, 0), 0);
    EXPECT_EQ(v, 250);
    EXPECT_EQ(safe.GetGpsTime(v, 0), 0);
    EXPECT_EQ(v, 1.2e9);
}

// Exposes the lock so a test can hold it from another thread.
class HeldSafePos : public SSafePos {
public:
    CSemaphore& Lock() { return m_semaphore; }
};

TEST(SSafePos, TimesOutWithOutputsUntouchedWhileAnotherThreadHoldsIt)
{
    HeldSafePos safe;
    ASSERT_EQ(safe.Set(MakeFix(), INFINITE), 0);

    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread holder([&] {
        // The lock is taken before held is set, so once the main thread sees held, every call
        // below must time out.
        safe.Lock().Lock(INFINITE);
        held = true;
        WaitFor([&] { return release.load(); }, std::chrono::minutes(2));  // the test lets go
        safe.Lock().Unlock();
    });
    // If the holder never took the lock, the calls below would succeed and their timeout checks
    // would fail for an unrelated reason.
    EXPECT_TRUE(WaitFor([&] { return held.load(); })) << "the other thread holds the position";

    SPosGps out;
    // Sentinel values show that a timed-out Get writes nothing into out, timeOfWeek included.
    out.latitude = -1;
    out.timeOfWeek = -2;
    EXPECT_EQ(safe.Get(out, 0), ERR_LOCK_TIMEOUT);
    EXPECT_EQ(out.latitude, -1);
    EXPECT_EQ(out.timeOfWeek, -2);

    tagLOC3 loc3;
    loc3.latitude = -3;
    // A 20 ms timeout fails the same way as 0 while the holder waits for release.
    EXPECT_EQ(safe.GetLoc3(loc3, 20), ERR_LOCK_TIMEOUT);
    EXPECT_EQ(loc3.latitude, -3);
    double v = -4;
    EXPECT_EQ(safe.GetSpeed(v, 0), ERR_LOCK_TIMEOUT);
    EXPECT_EQ(v, -4);
    EXPECT_EQ(safe.SetLoc2(tagLOC2{1, 1}, 0), ERR_LOCK_TIMEOUT);

    // release lets the holder unlock, and join waits for that before the final Get.
    release = true;
    holder.join();
    ASSERT_EQ(safe.Get(out, 0), 0);
    EXPECT_EQ(out.latitude, 45);  // the refused write changed nothing
}

// Readers on other threads always see a whole fix, never half of one write and half of another.
TEST(SSafePos, ConcurrentReadersSeeWholeFixes)
{
    SSafePos safe;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            SPosGps fix;
            fix.latitude = i;
            fix.longitude = i;
            fix.gpsTime = i;
            // Latitude, longitude and gpsTime share one value in each write, so a reader that sees
            // them differ has caught a torn fix.
            safe.Set(fix, INFINITE);
        }
        stop = true;
    });
    int torn = 0;
    // A default SPosGps is all zero, so reads made before the first Set also pass the check.
    while (!stop) {
        SPosGps out;
        safe.Get(out, INFINITE);
        if (out.latitude != out.longitude || out.latitude != out.gpsTime)
            ++torn;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
}

}  // namespace
