// Descriptor bytes of any content, as a relay module or anything posing as one may send them,
// through the relay library's decoding; the same bytes as the installation's udev rule. Nothing
// crashes or reads past the bytes, a text has one byte per UTF-16 unit at most and none past
// what the length byte and the transfer both cover, and a product id needs a whole device
// descriptor.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "WbxDllX86/RelayVendorRule.h"
#include "WbxDllX86/UsbDescriptors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);

    const std::optional<uint16_t> product = UsbDescriptors::ProductId(bytes);
    if (product && !(size >= UsbDescriptors::kDeviceSize && data[0] >= UsbDescriptors::kDeviceSize &&
                     data[1] == UsbDescriptors::kDeviceType && *product == (data[10] | data[11] << 8)))
        std::abort();

    const bool isString = size >= 2 && data[1] == UsbDescriptors::kStringType && data[0] >= 2;
    const std::optional<std::string> text = UsbDescriptors::Text(bytes);
    if (text.has_value() != isString)
        std::abort();
    if (text && text->size() > ((data[0] < size ? data[0] : size) - 2) / 2)
        std::abort();

    const std::optional<uint16_t> language = UsbDescriptors::FirstLanguage(bytes);
    if (language && !(isString && *language == (data[2] | data[3] << 8)))
        std::abort();

    (void)RelayVendorRule::VendorIdOf(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
