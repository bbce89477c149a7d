#pragma once
// One rate a prescription map's zone carries; the map keeps one per inclusion zone with a rate,
// sorted by rate, to find the levels a gate controller is set up for.
#include "platform/kernel/CObject.h"

class CPolyRangesObject : public CObject {
public:
    explicit CPolyRangesObject(double rate) : m_rate(rate) {}
    double GetRate() const { return m_rate; }

private:
    double m_rate;
};
