#pragma once
// The aerial position report: the position with the heading, sent on schedule and at every
// spray on/off change.
#include <array>
#include <cstdint>
#include <vector>

#include "telemetry/CPositionObj.h"

class CAerPositionObj : public CPositionObj {
public:
    static constexpr size_t kBlockSize = 16;

    CAerPositionObj() : CPositionObj(DATAOBJ_AERIAL_POSITION) {}

    void Update() override;
    void Pack(std::vector<uint8_t>& buffer) override;

    // The heading in 256ths of a turn, rounded: 0..255 for 0..360 degrees.
    static uint8_t HeadingCode(float heading);

private:
    float m_heading = 0.0f;
};
