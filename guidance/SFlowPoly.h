#pragma once
// A zone of a prescription map: its outline and the rate the map gives it. Only a zone of
// negative rate keeps it here (the zone's cells of rate 0 then shut the second channel off);
// the other zones' rates stand in the map's rate entries.
#include "guidance/SPolygon.h"

class SFlowPoly : public SPolygon {
public:
    double GetRate() const { return m_rate; }
    void SetRate(double rate) { m_rate = rate; }

private:
    double m_rate = 0.0;
};
