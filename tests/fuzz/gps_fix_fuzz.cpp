// Position messages of any content, each in a well-formed block, through the block reader and
// the fix decoder: nothing crashes, a decoded location is always within limits, the quality
// and differential type stay in their ranges, and no fix is usable before a position came.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "devices/GpsBin1Decoder.h"
#include "devices/GpsBinBlock.h"
#include "foundation/SPos.h"
#include "tests/fuzz/FuzzRequire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GpsBin1Decoder decoder;
    SPosGps fix;
    for (size_t at = 0; at + GpsBinBlock::kBin1PayloadSize <= size; at += GpsBinBlock::kBin1PayloadSize) {
        const std::vector<uint8_t> block =
            GpsBinBlock::Encode(GpsBinBlock::kBin1Id, std::span(data + at, GpsBinBlock::kBin1PayloadSize));
        GpsBin1 message;
        Require(GpsBinBlock::ReadBin1(block.data(), block.size(), message));

        const bool hadPosition = decoder.HasPosition();
        decoder.TakeFixMode(message);
        const int quality = decoder.GetQuality();
        Require(quality >= 0 && quality <= 3);
        const int type = decoder.GetDifferentialType();
        Require(type >= 0 && type <= 2);
        const bool carries = GpsBin1Decoder::FixMode(message.FixMode()).carriesPosition;
        if (!hadPosition && !carries)
            Require(quality < 2);

        const SPosGps before = fix;
        if (decoder.DecodeLocation(message, fix))
            Require(SPos::IsValidLoc(fix.latitude, fix.longitude, fix.altitude));
        else
            Require(fix.latitude == before.latitude && fix.longitude == before.longitude);

        double course = 0.0;
        double speed = 0.0;
        if (GpsBin1Decoder::CourseAndSpeed(message, course, speed) && std::isfinite(message.velocityNorth) &&
            std::isfinite(message.velocityEast)) {
            Require(course >= 0.0 && course <= 360.0);
            Require(speed > 0.0);
        }
    }
    // The satellite reader on the same bytes as a block of its own.
    const std::vector<uint8_t> bin2 = GpsBinBlock::Encode(GpsBinBlock::kBin2Id, std::span(data, size < 502 ? size : 502));
    GpsBin2 sats;
    Require(GpsBinBlock::ReadBin2(bin2.data(), bin2.size(), sats) == (std::min<size_t>(size, 502) >= 14));
    return 0;
}
