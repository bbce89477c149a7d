#pragma once
// Text conversions at the edges: files and devices hold 8-bit code page 1252 or UTF-16LE, the
// program holds UTF-8. Malformed input never stops a conversion: a bad UTF-8 or UTF-16
// sequence becomes U+FFFD, a character that code page 1252 cannot hold becomes the default
// character ('#').
#include <cstdint>
#include <string>
#include <string_view>

constexpr int CP_ACP = 0;
constexpr int CP_1252 = 1252;
constexpr int CP_UTF8 = 65001;

// The system's ANSI code page: always 1252 here.
int GetACP();

namespace plat {

std::string Cp1252ToUtf8(std::string_view bytes);
// usedDefault, when given, tells whether some character was replaced.
std::string Utf8ToCp1252(std::string_view text, char defaultChar = '#', bool* usedDefault = nullptr);

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// UTF-16 little-endian bytes (no byte-order mark) and back; an odd last byte is dropped.
std::string Utf16LeBytesToUtf8(std::string_view bytes);
std::string Utf8ToUtf16LeBytes(std::string_view text);

// Bytes of a code page (CP_ACP, 1252, CP_UTF8; any other page is read as 1252) to UTF-16, and
// back with the default character for what the page cannot hold (none for UTF-8).
std::u16string BytesToUtf16(std::string_view bytes, int codePage);
std::string Utf16ToBytes(std::u16string_view text, int codePage, bool* usedDefault = nullptr);

// The character code page 1252 gives a byte, and the byte for a character (-1: none).
char16_t Cp1252ToChar(unsigned char byte);
int CharToCp1252(char32_t ch);

}  // namespace plat
