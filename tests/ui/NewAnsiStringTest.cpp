#include <gtest/gtest.h>

#include <string>

#include "ui/NewAnsiString.h"

namespace {

// The whole buffer, 2 x length + 2 bytes: reading it all lets the address checker prove its size.
TEST(NewAnsiString, CodePageTextInAZeroFilledBufferOfTwiceTheLengthAndTwo)
{
    const struct {
        const char* text;
        size_t units;  // UTF-16 units
        std::string expected;
    } cases[] = {
        {"", 0, std::string("\0\0", 2)},
        {"ABC", 3, std::string("ABC\0\0\0\0\0", 8)},
        {"J\xC3\xBCrgen", 6, std::string("J\xFCrgen", 6) + std::string(8, '\0')},
        {"\xE2\x82\xAC" "5", 2, std::string("\x80" "5\0\0\0\0", 6)},
        // Characters the code page lacks cost only themselves, not the text.
        {"\xE6\x97\xA5" "A", 2, std::string("#A\0\0\0\0", 6)},
        {"x\xF0\x9F\x98\x80", 3, std::string("x#\0\0\0\0\0\0", 8)},
    };
    for (const auto& c : cases) {
        auto buffer = NewAnsiString(c.text);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(std::string(buffer.get(), 2 * c.units + 2), c.expected) << c.text;
    }
}

}  // namespace
