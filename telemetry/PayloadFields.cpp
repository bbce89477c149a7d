/*
 * Writes report fields byte by byte: integers least significant byte first, and text cut to a
 * character limit, converted to code page 1252 and zero-padded.
 */
#include "telemetry/PayloadFields.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel/CodePage.h"

void PutUint16Le(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value);
    // For example, 0x1234 is written as 0x34 then 0x12.
    out[1] = static_cast<uint8_t>(value >> 8);
}

void PutUint32Le(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

void PutTextField(uint8_t* field, size_t fieldSize, const std::string& text, size_t maxChars)
{
    std::u16string wide = plat::Utf8ToUtf16(text);
    if (wide.size() > maxChars)
        wide.resize(maxChars);
    const std::string bytes = plat::Utf16ToBytes(wide, CP_1252);
    // Cleared whole, so a shorter text never leaves the end of the previous one behind.
    std::memset(field, 0, fieldSize);
    // At most fieldSize - 1 bytes are copied, so the last byte stays zero. For a 10-byte field and
    // a 15-character text, 9 bytes are copied.
    std::memcpy(field, bytes.data(), std::min({bytes.size(), maxChars, fieldSize - 1}));
}
