#pragma once
// The short-burst-data message: framed exactly as the satellite link's.
#include "telemetry/CAirPrototype.h"

class CSBDPrototype : public CAirPrototype {
public:
    using CAirPrototype::CAirPrototype;
};
