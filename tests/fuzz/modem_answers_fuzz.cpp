// Any lines as the satellite modem's answers to a transfer, through the states that read them:
// nothing crashes or overruns, and a transfer never counts as sent without the modem's "+SBDI"
// answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "telemetry/SbdBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bundle = std::make_unique<SbdBundle>();
    bundle->bytes.assign(40, 0x5A);
    bundle->messageCount = 1;
    std::string line;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\n') {
            line += static_cast<char>(data[i]);
            continue;
        }
        if (!bundle->state) {
            if (bundle->sent && !bundle->sbdiSeen)
                std::abort();
            bundle = std::make_unique<SbdBundle>();
            bundle->bytes.assign(40, 0x5A);
            bundle->messageCount = 1;
        }
        // The state may replace itself inside: nothing of it is touched after.
        (void)bundle->state->OnResponse(*bundle, line.c_str());
        line.clear();
    }
    if (bundle->sent && !bundle->sbdiSeen)
        std::abort();
    return 0;
}
