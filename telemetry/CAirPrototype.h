#pragma once
// The satellite link's message: the type byte, a flags byte (spray on, the custom sub-type) and
// the report time in front of the payload.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/GpsClock.h"
#include "telemetry/CBasePrototype.h"

class SLogOut;

// The time every message of one flight log carries: the local time at which the writer opened
// its most recent log, in seconds since 1970 (low 32 bits); 315964800 before any log.
uint32_t GetReportTime(const SLogOut& writer);

class CAirPrototype : public CBasePrototype {
public:
    static constexpr size_t kTimeAndFlagsSize = 5;
    static constexpr uint8_t kFlagSprayOn = 0x01;

    // The report time from the program's flight-log writer.
    CAirPrototype();
    explicit CAirPrototype(const SLogOut& writer) : m_writer(writer) {}

protected:
    void AddHeader(std::vector<uint8_t>& message, CDataObj& object, uint8_t& typeByte) const override;
    void PrependTimeAndFlags(std::vector<uint8_t>& message, CDataObj& object) const;

private:
    const SLogOut& m_writer;
};
