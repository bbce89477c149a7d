#include "WbxDllX86/UsbDescriptors.h"

#include <algorithm>
#include <string>

#include "platform/kernel/CodePage.h"

namespace {

// The bytes of a descriptor of the given type that both its length byte and the transfer
// cover; empty when the header is missing or names another type.
std::span<const uint8_t> Body(std::span<const uint8_t> bytes, uint8_t type)
{
    if (bytes.size() < 2 || bytes[1] != type || bytes[0] < 2)
        return {};
    return bytes.subspan(2, std::min<size_t>(bytes[0], bytes.size()) - 2);
}

uint16_t Le16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

std::optional<uint16_t> UsbDescriptors::ProductId(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kDeviceSize || bytes[0] < kDeviceSize || bytes[1] != kDeviceType)
        return std::nullopt;
    return Le16(bytes, 10);
}

std::optional<uint16_t> UsbDescriptors::FirstLanguage(std::span<const uint8_t> bytes)
{
    const std::span<const uint8_t> body = Body(bytes, kStringType);
    if (body.size() < 2)
        return std::nullopt;
    return Le16(body, 0);
}

std::optional<std::string> UsbDescriptors::Text(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 2 || bytes[1] != kStringType || bytes[0] < 2)
        return std::nullopt;
    const std::span<const uint8_t> body = Body(bytes, kStringType);
    std::u16string units;
    units.reserve(body.size() / 2);
    for (size_t at = 0; at + 1 < body.size(); at += 2)
        units += static_cast<char16_t>(Le16(body, at));
    return plat::Utf16ToBytes(units, CP_1252);
}
