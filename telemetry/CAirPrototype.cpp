/*
 * Frames a message for the satellite link. The base type byte is prepended last, so the message
 * reads: type byte, flags byte, four time bytes, then the payload.
 */
#include "telemetry/CAirPrototype.h"

#include <cmath>

#include "app/CVelmoraDoc.h"
#include "logging/SLogging.h"
#include "telemetry/CDataObj.h"
#include "telemetry/PayloadFields.h"

uint32_t GetReportTime(const SLogOut& writer)
{
    // Truncated to whole seconds. A NaN sum fails the range test below and gives the epoch
    // constant.
    const double seconds = std::trunc(writer.GetOpenedAt() + kGpsEpochUnixSeconds);
    // Far outside any date the writer can give, but never an undefined conversion.
    if (!(std::fabs(seconds) < 9.0e18))
        return static_cast<uint32_t>(kGpsEpochUnixSeconds);
    // The cast goes through int64 so the conversion is defined, and the uint32 cast then keeps the
    // low 32 bits.
    return static_cast<uint32_t>(static_cast<int64_t>(seconds));
}

CAirPrototype::CAirPrototype() : m_writer(g_Logging.m_LogOut) {}

void CAirPrototype::AddHeader(std::vector<uint8_t>& message, CDataObj& object, uint8_t& typeByte) const
{
    PrependTimeAndFlags(message, object);
    CBasePrototype::AddHeader(message, object, typeByte);
}

void CAirPrototype::PrependTimeAndFlags(std::vector<uint8_t>& message, CDataObj& object) const
{
    uint8_t block[kTimeAndFlagsSize] = {};
    uint8_t flags = 0;
    if (const CVelmoraDoc* doc = g_pDoc; doc && doc->GetSprayOn())
        flags |= kFlagSprayOn;
    object.AddFlags(flags);
    block[0] = flags;
    PutUint32Le(&block[1], GetReportTime(m_writer));
    Prepend(message, block, sizeof block);
}
