// The laser altimeter's byte stream through its record framer and the averaging: no input may
// overrun the record, hand on a record that is not nine characters and a carriage return, or
// publish a height that is not a number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "devices/AltivexRecord.h"
#include "devices/CAltivexDev.h"
#include "tests/fuzz/FuzzRequire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No document: the spray is off, so readings are averaged in fives.
    static CAltivexDev* laser = CAltivexDev::Instance();
    AltivexRecord record;
    record.Clear();
    for (size_t i = 0; i < size; ++i) {
        const AltivexParserState state = record.PushByte(data[i]);
        Require(state != ALTIVEX_IDLE);
        Require(record.Length() < AltivexRecord::kSize || state == ALTIVEX_RECORD_COMPLETE);
        if (state != ALTIVEX_RECORD_COMPLETE)
            continue;
        Require(record.Length() == AltivexRecord::kSize);
        Require(record.Bytes()[AltivexRecord::kSize - 1] == AltivexRecord::kEnd);
        for (size_t j = 0; j + 1 < AltivexRecord::kSize; ++j)
            Require(record.Bytes()[j] != AltivexRecord::kEnd);
        laser->AddSample(record.Reading());
        Require(record.PushByte('7') == ALTIVEX_RECORD_COMPLETE);  // held until taken
        record.Clear();
        Require(std::isfinite(laser->GetAltitude()));
        Require(laser->GetAltitude() >= -laser->GetOffset() && laser->GetAltitude() < CAltivexDev::kMaxReading);
    }
    return 0;
}
