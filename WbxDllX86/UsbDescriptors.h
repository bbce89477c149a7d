#pragma once
// Reads the standard USB descriptors a relay module sends: the product id from the device
// descriptor, the languages of string descriptor 0, and the texts of the module's string
// descriptors as the library's callers take them (8-bit, code page 1252). The bytes come from
// the device and are checked before anything is read from them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class UsbDescriptors {
public:
    static constexpr uint8_t kDeviceType = 1;
    static constexpr uint8_t kStringType = 3;
    static constexpr size_t kDeviceSize = 18;
    // A descriptor's length is one byte.
    static constexpr size_t kMaxSize = 255;
    // Asked for when a device lists no language.
    static constexpr uint16_t kEnglishUs = 0x0409;

    // idProduct; none unless the bytes hold a whole device descriptor.
    static std::optional<uint16_t> ProductId(std::span<const uint8_t> bytes);
    // The first language string descriptor 0 lists; none when it lists none.
    static std::optional<uint16_t> FirstLanguage(std::span<const uint8_t> bytes);
    // The text of a string descriptor: its UTF-16LE characters, each made one byte of code page
    // 1252, '#' for what that page cannot hold. The descriptor ends at its own length or at the
    // last byte that arrived, whichever comes first; none when the bytes are no string
    // descriptor.
    static std::optional<std::string> Text(std::span<const uint8_t> bytes);
};
