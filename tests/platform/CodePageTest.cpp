/*
 * Tests the plat conversions between code page 1252, UTF-8 and UTF-16. A conversion into 1252
 * takes a default character and an optional flag, and sets the flag when any character had to be
 * replaced. Decoding malformed UTF-8 never stops early: invalid sequences become U+FFFD, and the
 * valid characters after them are kept.
 */
#include <gtest/gtest.h>

#include "platform/kernel/CodePage.h"

namespace {

TEST(CodePage1252, EveryByteSurvivesARoundTripThroughUtf8)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = plat::Cp1252ToUtf8(all);
    // The flag starts true, so the check proves the call clears it rather than leaving it as it
    // was.
    bool replaced = true;
    EXPECT_EQ(plat::Utf8ToCp1252(utf8, '#', &replaced), all);
    EXPECT_FALSE(replaced);
}

TEST(CodePage1252, CharactersMapAsWindowsMapsThem)
{
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"\x80", "\u20AC"},  {"\x92", "\u2019"},  {"\x9F", "\u0178"},
        {"\xE9", "\u00E9"},  {"\xB0", "\u00B0"},  {"\xFF", "\u00FF"},
        {"\x81", "\u0081"},  {"A\xE9z", "A\u00E9z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::Cp1252ToUtf8(c.bytes), c.utf8);
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.bytes);
    }
}

TEST(CodePage1252, CharactersItCannotHoldBecomeTheDefault)
{
    bool replaced = false;
    // The four-byte emoji becomes one default character, the same as the three-byte character.
    EXPECT_EQ(plat::Utf8ToCp1252("a\u4E2Db\U0001F600c", '#', &replaced), "a#b#c");
    EXPECT_TRUE(replaced);
    // CP_ACP converts as 1252 here, so a character outside it becomes '#'.
    EXPECT_EQ(plat::Utf16ToBytes(u"x\u0100y", CP_ACP, &replaced), "x#y");
    EXPECT_TRUE(replaced);
}

TEST(Utf8, MalformedInputBecomesReplacementCharactersAndNeverStops)
{
    const struct {
        std::string in;
        std::u16string out;
    } cases[] = {
        {"\xC3", u"\uFFFD"},                  // cut short at the end
        {"\xC3(", u"\uFFFD("},                // bad continuation
        {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
        {"\xFF", u"\uFFFD"},
        {"ok\xE2\x82\xAC", u"ok\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::Utf8ToUtf16(c.in), c.out) << c.in;
}

TEST(Utf16, SurrogatePairsAndLoneSurrogatesConvert)
{
    EXPECT_EQ(plat::Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(plat::Utf16ToUtf8(lone), "a\uFFFDb\uFFFD");
}

TEST(Utf16, LittleEndianBytesRoundTrip)
{
    const std::string text = "Gr\u00FC\u00DFe \u20AC \U0001F600";
    const std::string bytes = plat::Utf8ToUtf16LeBytes(text);
    EXPECT_EQ(bytes.substr(0, 4), std::string("G\0r\0", 4));
    EXPECT_EQ(plat::Utf16LeBytesToUtf8(bytes), text);
    EXPECT_EQ(plat::Utf16LeBytesToUtf8(bytes + "X"), text);  // an odd byte is dropped
}

TEST(CodePage, Utf8PageConvertsWithoutDefaults)
{
    EXPECT_EQ(plat::BytesToUtf16("\xC3\xA9", CP_UTF8), u"\u00E9");
    // Under CP_ACP each byte is one 1252 character, so a two-byte UTF-8 sequence gives two
    // characters.
    EXPECT_EQ(plat::BytesToUtf16("\xC3\xA9", CP_ACP), u"\u00C3\u00A9");
    EXPECT_EQ(plat::Utf16ToBytes(u"\u4E2D", CP_UTF8), "\u4E2D");
    EXPECT_EQ(GetACP(), 1252);
}

}  // namespace
