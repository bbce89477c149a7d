/*
 * Inherits SGpsSerial's reader and commands but overrides every position step, so it never reports
 * a line, fresh data or a fix.
 */
#include "devices/SGpsMqr.h"

SGpsMqr::SGpsMqr() : SGpsMqr(Timing{}) {}

SGpsMqr::SGpsMqr(const Timing& timing) : SGpsSerial(timing)
{
    m_typeName = "MQR";
}

int SGpsMqr::ReadLine(std::string& line, int)
{
    line.clear();
    return 0;
}

void SGpsMqr::ComputeFixQuality() {}

bool SGpsMqr::HasFreshData(int)
{
    return false;
}

bool SGpsMqr::TakeLatestPosition()
{
    return false;
}
