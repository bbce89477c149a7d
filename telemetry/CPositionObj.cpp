#include "telemetry/CPositionObj.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/CVelmoraApp.h"
#include "telemetry/PayloadFields.h"

namespace {

// Truncated toward zero; a value the field cannot hold (a corrupt fix) is pinned to its end
// rather than left to the conversion, and one that is not a number gives 0.
int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double kLow = std::numeric_limits<int32_t>::min();
    constexpr double kHigh = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

}  // namespace

void CPositionObj::Update()
{
    SPosGps fix;
    if (!theApp.GetCurrentFix(fix))
        return;
    m_fix = fix;
    m_latitude = fix.latitude;
    m_longitude = fix.longitude;
    m_altitude = static_cast<int16_t>(TruncateToInt32(fix.altitude));
}

void CPositionObj::Pack(std::vector<uint8_t>& buffer)
{
    buffer.assign(kRecordSize, 0);
    PutUint32Le(&buffer[0], static_cast<uint32_t>(TruncateToInt32(m_latitude * 10000000.0)));
    PutUint32Le(&buffer[4], static_cast<uint32_t>(TruncateToInt32(m_longitude * 10000000.0)));
    PutUint16Le(&buffer[8], static_cast<uint16_t>(m_altitude));
}

void CPositionObj::Append(std::vector<uint8_t>& buffer, const uint8_t* block, size_t size)
{
    buffer.insert(buffer.end(), block, block + size);
}
