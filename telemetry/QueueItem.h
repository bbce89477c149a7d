#pragma once
// One framed telemetry message waiting to go out. Whoever holds the item owns its bytes.
#include <cstdint>
#include <vector>

struct QueueItem {
    std::vector<uint8_t> data;

    uint32_t Length() const { return static_cast<uint32_t>(data.size()); }
};
