// Message-file texts are used as formats: any text must format without a crash or an overrun.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/kernel/Format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view format(reinterpret_cast<const char*>(data), size);
    static const int local = 0;
    (void)plat::Format(format, 42, -7, 3.25, "text", static_cast<const void*>(&local), 'x',
                       uint64_t{18446744073709551615ull}, int16_t{-1}, std::string_view("view"));
    (void)plat::Format(format);
    return 0;
}
