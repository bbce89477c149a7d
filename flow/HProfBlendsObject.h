#pragma once
// One blend profile of the gate controller, as the blend table holds it: the gate settings
// that give each application rate of one product blend, the speed basis of those settings and
// the codes the controller itself interprets. The document's blend-profile list owns the
// records the reader completes.
#include <cstdint>
#include <string>

#include "platform/kernel/CObject.h"

class HProfBlendsObject : public CObject {
public:
    static constexpr int kLevelSlots = 10;

    HProfBlendsObject() = default;
    ~HProfBlendsObject() override = default;

    std::string Name;  // as the table holds it, trailing blanks included
    int16_t ApCode = 0;  // a character code
    int32_t MCode = 0;
    int16_t UCode = 0;  // a character code
    // The unit of all gate levels: 1 thousandths of an inch, 2 thirty-seconds, else sixteenths.
    int32_t GateUnitType = 0;
    int32_t BaseSpeed = 0;  // miles per hour
    int32_t EverySpeed = 0;
    int32_t AjCode = 0;
    int32_t MaxLevel = 0;  // gate units
    int32_t LeadTimeOnMs = 0;
    int32_t LeadTimeOffMs = 0;
    double DefaultRate = 0.0;  // pounds per acre
    int32_t DefaultLevel = 0;
    int32_t LevelCount = 0;
    // The table fills the first seven levels; the rest stay 0.
    double LevelRates[kLevelSlots] = {};
    int32_t LevelGates[kLevelSlots] = {};
};
