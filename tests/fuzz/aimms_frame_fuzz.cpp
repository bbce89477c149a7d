// The weather probe's byte stream through its frame reader and the air-data decoder: no input
// may overrun the payload, hand on a frame that is not one, or leave a value outside what its
// field can carry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "devices/AimmsFrame.h"
#include "devices/SWeatherAventec.h"
#include "tests/fuzz/FuzzRequire.h"

namespace {

// The field's range, widened by the float's rounding of its ends.
bool Within(float value, double low, double high)
{
    return value >= low - 1e-3 && value <= high + 1e-3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AimmsFrame frame;
    for (size_t i = 0; i < size; ++i) {
        if (!frame.Feed(data[i]))
            continue;
        // A frame handed on is exactly the bytes that ended here, header to sum.
        Require(frame.Id() <= AimmsFrame::kMaxId);
        const std::vector<uint8_t> whole = AimmsFrame::Encode(frame.Id(), frame.Payload());
        Require(frame.Payload().size() <= AimmsFrame::kMaxPayload);
        Require(whole.size() <= i + 1);
        Require(std::memcmp(whole.data(), data + i + 1 - whole.size(), whole.size()) == 0);
        Require(frame.GetState() == AimmsFrame::WAIT_START);
    }

    static SWeatherAventec* probe = SWeatherAventec::Instance();
    probe->ParseBytes({data, size});
    Require(Within(probe->GetTemperature(), -327.68, 327.67));
    Require(Within(probe->GetHumidity(), 0.0, 6553.5));
    Require(Within(probe->GetPressure(), 0.0, 131.07));
    Require(Within(probe->GetWindDirection(), 0.0, 655.35));
    Require(Within(probe->GetWindSpeed(), -327.68, 327.67));
    Require(probe->IsWindValid() || (probe->GetWindSpeed() == 0.0f && probe->GetWindDirection() == 0.0f));
    return 0;
}
