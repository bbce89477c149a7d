/*
 * Converts text between code page 1252, UTF-8, UTF-16 and little-endian UTF-16 bytes. Decoding
 * goes through NextUtf8 or NextUtf16 to code points, and encoding through AppendUtf8, AppendUtf16
 * or CharToCp1252. Malformed input decodes to U+FFFD, and a character with no 1252 byte becomes a
 * default character. The 1252 and UTF-8 conversions copy ASCII runs unchanged, eight bytes at a
 * time.
 */
#include "platform/kernel/CodePage.h"

#include <cstring>

namespace plat {

namespace {

// 0x80-0x9F of code page 1252. The five bytes without a character map to the C1 control of
// the same value, as Windows' conversion does, so every byte survives a round trip.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t cp)
{
    // As an example, U+00E9 takes the two-byte branch: 0xC0 | 3 gives 0xC3, and 0x80 | 0x29 gives
    // 0xA9. The callers pass only code points up to 0x10FFFF.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at text[i], advancing i; malformed input gives U+FFFD and skips one
// byte, so the decoder always moves on.
char32_t NextUtf8(std::string_view text, size_t& i)
{
    // This requires i < text.size().
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra;
    char32_t cp;
    char32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // The last continuation byte is at i + extra, so a sequence cut short by the end of the text
    // is malformed.
    if (i + static_cast<size_t>(extra) >= text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
        // Only the lead byte is skipped, so the byte that broke the sequence is decoded again on
        // its own.
        if ((c & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms are rejected, as are values past U+10FFFF and surrogates. For example, C0 80
    // decodes to 0, which is below the 0x80 minimum.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

char32_t NextUtf16(std::u16string_view text, size_t& i)
{
    const char16_t unit = text[i++];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high surrogate pairs only with a following low one. For example, D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (i < text.size() && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
            const char16_t low = text[i++];
            return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
        }
        // An unpaired high surrogate consumes only itself, so the next unit is decoded as a
        // character of its own.
        return kReplacement;
    }
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return kReplacement;
    return unit;
}

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        // This is the inverse of the pairing in NextUtf16: the upper ten bits go to the high
        // surrogate and the lower ten to the low one.
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// How far from `i` the text runs in ASCII, which both forms write alike; eight bytes a step.
size_t AsciiRunEnd(std::string_view text, size_t i)
{
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    for (uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
        // memcpy allows an unaligned read. A word that holds any byte with its high bit set ends
        // the fast loop, and the byte loop then finds the exact position. Byte order does not
        // matter because all eight bytes are tested.
        std::memcpy(&word, text.data() + i, sizeof word);
        if (word & kHighBits)
            break;
    }
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80)
        ++i;
    return i;
}

}  // namespace

char16_t Cp1252ToChar(unsigned char byte)
{
    // Bytes 0x00-0x7F and 0xA0-0xFF have the code point of the same value; only 0x80-0x9F go
    // through the table, at index byte - 0x80.
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char16_t>(byte);
}

int CharToCp1252(char32_t ch)
{
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<int>(ch);
    // A code point in 0x80-0x9F maps back only when the table holds it, and anything else gives
    // -1.
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == ch)
            return 0x80 + k;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t run = AsciiRunEnd(bytes, i);
        out.append(bytes.substr(i, run - i));
        if (run < bytes.size())
            AppendUtf8(out, Cp1252ToChar(static_cast<unsigned char>(bytes[run])));
        // When run reaches the end, i becomes size + 1 and the loop stops. The reserve is only a
        // lower bound, since each non-ASCII byte grows to two or three bytes.
        i = run + 1;
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text, char defaultChar, bool* usedDefault)
{
    std::string out;
    out.reserve(text.size());
    bool replaced = false;
    for (size_t i = 0; i < text.size();) {
        const size_t run = AsciiRunEnd(text, i);
        out.append(text.substr(i, run - i));
        if ((i = run) == text.size())
            break;
        // U+FFFD has no 1252 byte, so malformed UTF-8 also turns into defaultChar and sets
        // usedDefault.
        const int byte = CharToCp1252(NextUtf8(text, i));
        if (byte < 0) {
            out += defaultChar;
            replaced = true;
        } else {
            out += static_cast<char>(byte);
        }
    }
    if (usedDefault)
        *usedDefault = replaced;
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        AppendUtf8(out, NextUtf16(text, i));
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();)
        AppendUtf16(out, NextUtf8(text, i));
    return out;
}

std::string Utf16LeBytesToUtf8(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // A trailing odd byte is dropped. For example, the bytes 41 00 decode to 'A'.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       (static_cast<unsigned char>(bytes[i + 1]) << 8));
    return Utf16ToUtf8(units);
}

std::string Utf8ToUtf16LeBytes(std::string_view text)
{
    const std::u16string units = Utf8ToUtf16(text);
    std::string out;
    out.reserve(units.size() * 2);
    for (char16_t unit : units) {
        // The low byte goes first.
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

std::u16string BytesToUtf16(std::string_view bytes, int codePage)
{
    // Any code page other than CP_UTF8 is treated as 1252.
    if (codePage == CP_UTF8)
        return Utf8ToUtf16(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out += Cp1252ToChar(static_cast<unsigned char>(c));
    return out;
}

std::string Utf16ToBytes(std::u16string_view text, int codePage, bool* usedDefault)
{
    if (codePage == CP_UTF8) {
        // UTF-8 can encode every character, so nothing is ever replaced.
        if (usedDefault)
            *usedDefault = false;
        return Utf16ToUtf8(text);
    }
    std::string out;
    out.reserve(text.size());
    bool replaced = false;
    for (size_t i = 0; i < text.size();) {
        const int byte = CharToCp1252(NextUtf16(text, i));
        if (byte < 0) {
            // Here the replacement is always '#', whereas Utf8ToCp1252 takes it as a parameter.
            out += '#';
            replaced = true;
        } else {
            out += static_cast<char>(byte);
        }
    }
    if (usedDefault)
        *usedDefault = replaced;
    return out;
}

}  // namespace plat

int GetACP()
{
    // The answer is always 1252, whatever the system locale.
    return CP_1252;
}
