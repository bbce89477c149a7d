#pragma once
// Text as a UTF-16LE file holds it, after its byte-order mark unless told otherwise.
#include <string>
#include <string_view>

inline std::string Utf16Le(std::u16string_view text, bool mark = true)
{
    std::string bytes = mark ? "\xFF\xFE" : "";
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Each byte a character of its own (ASCII, code page 1252's Latin-1 range).
inline std::string Utf16Le(std::string_view text, bool mark = true)
{
    std::u16string wide;
    for (const char c : text)
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return Utf16Le(wide, mark);
}
