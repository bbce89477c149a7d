#include "telemetry/CAerPositionObj.h"

#include <cmath>
#include <cstdint>

void CAerPositionObj::Update()
{
    CPositionObj::Update();
    m_heading = GetFix().heading;
}

void CAerPositionObj::Pack(std::vector<uint8_t>& buffer)
{
    CPositionObj::Pack(buffer);
    std::array<uint8_t, kBlockSize> block{};
    block[0] = HeadingCode(m_heading);
    Append(buffer, block.data(), block.size());
}

uint8_t CAerPositionObj::HeadingCode(float heading)
{
    // 360 rounds to 255.5 and stays 255; only the low 8 bits are sent, so a heading outside
    // 0..360 wraps. A heading that is no number gives 0.
    const float code = heading / 360.0f * 255.0f + 0.5f;
    if (!std::isfinite(code))
        return 0;
    return static_cast<uint8_t>(static_cast<int64_t>(std::fmod(std::trunc(code), 256.0f)));
}
