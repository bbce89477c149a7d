#pragma once
// A GPS device for tests: no receiver behind it, the fixes the test gives.
#include <atomic>

#include "foundation/LocTypes.h"
#include "foundation/SPosGps.h"
#include "tests/support/ReceiverlessGps.h"

// A GPS device whose fixes the test gives: each one fresh and valid, with its GPS time.
class GivenGps : public ReceiverlessGps {
public:
    void ComputeFixQuality() override { m_fixQuality = 3; }
    bool HasFreshData(int) override { return m_fresh.exchange(false); }
    bool TakeLatestPosition() override { return true; }

    void Give(const tagLOC3& at, double gpsTime)
    {
        SPosGps fix;
        fix.latitude = at.latitude;
        fix.longitude = at.longitude;
        fix.altitude = at.altitude;
        fix.gpsTime = gpsTime;
        Give(fix);
    }
    // The fix as given, its speed and heading included.
    void Give(SPosGps fix)
    {
        fix.receiptTime = GetTickSeconds();
        m_lastFixReceiptTime = fix.receiptTime;
        SetCurrentFix(fix);
        Publish(fix);
        SetFixValid(true);
        m_fresh = true;
    }

private:
    std::atomic<bool> m_fresh{false};
};
