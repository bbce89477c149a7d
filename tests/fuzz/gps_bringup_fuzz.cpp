// Any bytes as the receiver's talk while it is brought up, through the reply matchers of the
// baud and the application exchanges: the matcher stays inside its buffer, and a reply is heard
// only where the bytes hold it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/GpsBringUp.h"
#include "devices/SComm.h"
#include "tests/fuzz/FuzzRequire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SComm port;  // never opened: the matchers alone are fed
    GpsBringUp baud(port);
    GpsBringUp application(port);
    baud.ClearReply();
    application.ClearReply();
    for (size_t i = 0; i < size; ++i) {
        const std::string_view heard = bytes.substr(0, i + 1);
        if (baud.OnBaudByte(data[i]) == GpsBringUp::Heard::Reply)
            Require(heard.find("$>JBAUD") != std::string_view::npos);
        // As the exchange does: an answer, or anything else said, starts the next cycle.
        switch (application.OnAppByte(data[i])) {
        case GpsBringUp::Heard::Waas:
            Require(heard.find("$>JAPP,WAAS") != std::string_view::npos);
            application.ClearReply();
            break;
        case GpsBringUp::Heard::AutoDiff:
            Require(heard.find("$>JAPP,AUTODIFF") != std::string_view::npos);
            application.ClearReply();
            break;
        case GpsBringUp::Heard::NewCycle:
            application.ClearReply();
            break;
        default:
            break;
        }
    }
    return 0;
}
