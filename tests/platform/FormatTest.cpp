/*
 * Checks plat::Format, a printf-style formatter, against what printf gives for the specifiers the
 * program uses. It also checks how argument types interact with length modifiers, the "<?>"
 * placeholder for bad or mismatched specifiers, and independence from the process locale. Each
 * test builds a table of produced and expected strings and compares them pair by pair.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/kernel/Format.h"

namespace {

using plat::Format;

TEST(Format, FormatsOfTheProgramGiveWhatPrintfGives)
{
    int32_t n = 42;
    uint32_t big = 4000000000u;
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {Format("%ld", int32_t{-7}), "-7"},
        {Format("%lu", big), "4000000000"},
        {Format("%d,%d", 3, -4), "3,-4"},
        {Format("%5.1lfMB", 1.5), "  1.5MB"},
        {Format("%5.0lfKB", 10.0), "   10KB"},
        {Format("%*.*lf", 0, 5, 402.336), "402.33600"},
        {Format("%*f", 8, 1.0), "1.000000"},
        {Format("%.*f", 4, 1.0), "1.0000"},
        {Format("%02d%c%02d", 9, '-', 5), "09-05"},
        {Format("%02.0lf", 7.25), "07"},
        {Format("%4ld - ", 0), "   0 - "},
        {Format("(%.3lf) ", 1.5), "(1.500) "},
        {Format("<%ld> ", 3), "<3> "},
        {Format("%*s", 3, " "), "   "},
        {Format("%.15s.%3hu ", "Tue Sep 05 14:03:07 2017", uint16_t{7}), "Tue Sep 05 14:0.  7 "},
        {Format(" %02X", uint8_t{0xAB}), " AB"},
        {Format("0x%08lx", 0x102u), "0x00000102"},
        {Format("%-6s|", "ab"), "ab    |"},
        {Format("%s", std::string("text")), "text"},
        {Format("%%d %d%%", n), "%d 42%"},
        {Format("no specifiers"), "no specifiers"},
        {Format("%s", static_cast<const char*>(nullptr)), "(null)"},
        {Format("$JBIN,1,%d\r\n", 10), "$JBIN,1,10\r\n"},
        {Format("%g", 0.5), "0.5"},
        {Format("%e", 1500.0), "1.500000e+03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Format, ArgumentsKeepTheirOwnWidthAndPrintfsReinterpretation)
{
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {Format("%u", -5), "4294967291"},           // an int seen as unsigned
        {Format("%x", int16_t{-1}), "ffff"},        // at its own 16 bits
        {Format("%hu", 70000), "4464"},             // h narrows
        {Format("%hhd", 300), "44"},                // hh narrows
        {Format("%hd", 40000), "-25536"},
        {Format("%d", 0xFFFFFFFFu), "4294967295"},  // an unsigned keeps its value
        {Format("%lld", int64_t{-1} << 40), "-1099511627776"},
        {Format("%ld", int64_t{5000000000}), "5000000000"},
        {Format("%d", true), "1"},
        {Format("%f", 2), "2.000000"},              // an integer where a double is asked
        {Format("%c", u'\u00B0'), "\u00B0"},         // a wide character comes out as UTF-8
        {Format("%-3c|", 'x'), "x  |"},
        {Format("%.3s|", "\u00E9t\u00E9s"), "\u00E9t\u00E9|"},  // precision counts characters
        {Format("%5s|", "\u00E9"), "    \u00E9|"},
        {Format("%*d", -4, 7), "7   "},              // negative '*' width left-justifies
        {Format("%.*f", -1, 0.5), "0.500000"},       // negative '*' precision is none
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Format, BadOrMismatchedSpecifiersGiveThePlaceholder)
{
    double d = 1.5;
    int i = 3;
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {Format("%d", d), "<?>"},
        {Format("%s", i), "<?>"},
        {Format("%f", "text"), "<?>"},
        {Format("%p", i), "<?>"},
        {Format("%d and %d", 1), "1 and <?>"},
        {Format("%s"), "<?>"},
        {Format("%n", &i), "<?>"},
        {Format("%y|%d", i, 4), "<?>|4"},
        {Format("ends with %", i), "ends with <?>"},
        {Format("%l", i), "<?>"},
        {Format("%*d", "wide", 4), "<?>"},
        {Format("%99999999d", i), "<?>"},
        {Format("%.99999999f", d), "<?>"},
        {Format("%*d", 1000000, 4), "<?>"},
        {Format("%c", 0xD800), "<?>"},
        {Format("%d %s %d", 1, "two", 3, "extra"), "1 two 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(Format, NumbersUseAPointWhateverTheProcessLocale)
{
    // The toolkit sets the process locale from the environment; a German one writes "1,25".
    // The locale is compiled into a temporary folder when the machine has its sources.
    const std::string folder = std::filesystem::temp_directory_path().string() + "/velmora-locale-" +
                               std::to_string(getpid());
    // If localedef is missing or fails, the test still restores everything and then skips.
    const std::string build = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
    std::filesystem::create_directories(folder);
    const bool built = std::system(build.c_str()) == 0;
    // The current locale is saved so it can be restored, because setlocale changes the whole
    // process.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    setenv("LOCPATH", folder.c_str(), 1);
    const bool german = built && std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (german) {
        char c[16];
        std::snprintf(c, sizeof c, "%.2f", 1.25);
        // The snprintf check proves the comma locale is really in force, so the point from Format
        // means something.
        EXPECT_STREQ(c, "1,25");  // the locale is in force
        EXPECT_EQ(Format("%.2f", 1.25), "1.25");
        EXPECT_EQ(Format("%5.1lfMB", 1.5), "  1.5MB");
    }
    // Cleanup runs before the skip because GTEST_SKIP returns from the test body.
    std::setlocale(LC_ALL, before.c_str());
    unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
    if (!german)
        GTEST_SKIP() << "no German locale could be built here";
}

TEST(Format, PointersUseThePlatformNotation)
{
    int x = 0;
    const std::string text = Format("%p", static_cast<const void*>(&x));
    // Pointers print with a leading "0x", and a null pointer literal formats like a null void
    // pointer.
    EXPECT_EQ(text.rfind("0x", 0), 0u);
    EXPECT_EQ(Format("%p", nullptr), Format("%p", static_cast<const void*>(nullptr)));
}

}  // namespace
