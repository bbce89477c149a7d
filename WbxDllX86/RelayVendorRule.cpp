/*
 * Finds the modules' vendor id in udev rule text. The text is split at newlines and each line is
 * scanned for an idVendor match key whose value is a quoted hex number; the first line that yields
 * one decides. The file is read up to a size limit before it is parsed.
 */
#include "WbxDllX86/RelayVendorRule.h"

#include <fstream>

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // OR-ing 0x20 lowers an upper-case letter, e.g. 'C' becomes 'c' and gives 12; callers check
    // IsHexDigit first.
    return (c | 0x20) - 'a' + 10;
}

void SkipBlanks(std::string_view line, size_t& at)
{
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;
}

// The id a line's match key names, or -1 when it names none.
int VendorIdOfLine(std::string_view line)
{
    size_t at = 0;
    SkipBlanks(line, at);
    if (at < line.size() && line[at] == '#')
        return -1;
    for (const std::string_view key : {std::string_view("ATTR{idVendor}"), std::string_view("ATTRS{idVendor}")}) {
        // Every occurrence of a key is tried, so one followed by "=" or "!=" is passed over for a
        // later one on the same line.
        for (size_t found = line.find(key); found != std::string_view::npos; found = line.find(key, found + 1)) {
            size_t p = found + key.size();
            SkipBlanks(line, p);
            if (line.substr(p, 3) != "==\"")
                continue;
            p += 3;
            int value = 0;
            size_t digits = 0;
            // At most four digits are taken: "1a2b" gives 0x1A2B, while a fifth digit leaves p on
            // a digit instead of the quote and the match is rejected.
            while (p < line.size() && IsHexDigit(line[p]) && digits < 4) {
                value = value * 16 + HexValue(line[p]);
                ++p;
                ++digits;
            }
            if (digits > 0 && p < line.size() && line[p] == '"')
                return value;
        }
    }
    return -1;
}

}  // namespace

uint16_t RelayVendorRule::VendorIdOf(std::string_view ruleText)
{
    size_t start = 0;
    while (start < ruleText.size()) {
        size_t end = ruleText.find('\n', start);
        if (end == std::string_view::npos)
            end = ruleText.size();
        const int id = VendorIdOfLine(ruleText.substr(start, end - start));
        if (id >= 0)
            return static_cast<uint16_t>(id);
        // After the last line end equals the size, so start passes it and the loop ends; a last
        // line without a newline is still read.
        start = end + 1;
    }
    return 0;
}

uint16_t RelayVendorRule::ReadVendorId(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    // Reads at most kMaxFileSize bytes; gcount trims the string to what arrived, so a file shorter
    // than the buffer is read whole.
    std::string text(kMaxFileSize, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return VendorIdOf(text);
}
