// Any bytes as the satellite modem's stream while a transfer runs, before they are cut into
// lines: the line assembly stays inside its buffer, and the transfer never counts as sent
// without the modem's "+SBDI" answer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "telemetry/CIridiumModem.h"
#include "telemetry/SbdBundle.h"
#include "tests/fuzz/FuzzRequire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CIridiumModem modem;  // its port is never opened, its threads never started
    std::vector<uint8_t> message(40, 0x5A);
    Require(modem.Enqueue(message));
    modem.BuildBundle();
    modem.ResetState();
    for (size_t i = 0; i < size; ++i) {
        modem.FeedByte(data[i]);
        modem.WithBundle([](SbdBundle* bundle) {
            if (bundle)
                Require(!bundle->sent || bundle->sbdiSeen);
        });
    }
    return 0;
}
