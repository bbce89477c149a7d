/*
 * Checks SMsg, the table of numbered message texts grouped in sections. It covers entry-line
 * parsing, section headers, loading one section on demand versus whole files, fallback to an
 * English file with caching, result codes, encodings and lookups from several threads. Each test
 * gets a temporary drive and an SMsg given g_MsgSectionNames, which links section numbers to
 * header names. Get(section, number) returns the text, or "@[section:number]" when none is found.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "tests/support/TempDrive.h"
#include "tests/support/Utf16.h"

namespace {

// A message table over its own temp drive, with the program's section names.
class SMsgTest : public ::testing::Test {
protected:
    SMsgTest() { msg.SetSectionNames(g_MsgSectionNames); }

    void Write(const std::string& relative, const std::string& text) { TempDrive::Write(drive.OnC(relative), text); }

    TempDrive drive;
    SMsg msg;
};

TEST_F(SMsgTest, EntryLinesAreReadAsTheFileSyntaxSays)
{
    const std::string x299(299, 'x');
    const std::string y350(350, 'y');
    const struct {
        std::string line;
        uint16_t number;
        std::string text;
    } cases[] = {
        {R"(30601, 0, "a\nb")", 30601, "a\r\nb"},
        {R"(2, 5, "abcdefgh")", 2, "abcde"},
        {R"(3, 0, abc "def")", 3, "abc \"def\""},
        {R"(4, 0, "a\qb")", 4, "ab"},
        {"5", 5, ""},
        {"6, 0", 6, ""},
        {R"(7, 0, "say \"hi\" \\ ok\tx" and more)", 7, "say \"hi\" \\ ok\tx"},
        {R"(8,3,"ab")", 8, "ab"},
        {R"(9, 2, "a\nb")", 9, "a"},                // the escape's partner lies past maxlen
        {R"(70001, 0, "wrapped")", 70001 & 0xFFFF, "wrapped"},
        {R"(-1, 0, "minus one")", 65535, "minus one"},
        {R"(10, 400, ")" + y350 + "\"", 10, std::string(301, 'y')},  // never more than 301
        {R"(11, 0, ")" + y350 + "\"", 11, std::string(299, 'y')},
        {R"(12, -3, "negative maxlen")", 12, "negative maxlen"},
        {"13,0,unquoted text   ", 13, "unquoted text"},
        {R"(14, 301, ")" + x299 + R"(\n")", 14, x299 + "\r\n"},
        {R"(15, 400, ")" + x299 + R"(y\n")", 15, x299 + "y"},  // a line break that does not fit
        {R"(   16,  0 ,   "blanks around")", 16, "blanks around"},
        {R"(17,,"empty maxlen")", 17, "empty maxlen"},
        {R"(18, 0, "unterminated)", 18, "unterminated"},
        {R"(19, 0, "trailing backslash\)", 19, "trailing backslash"},
        {R"(20, 0, "%s %n %d")", 20, "%s %n %d"},
    };
    // The header ends in "\n" and the entries in "\r\n", so both line endings must parse.
    std::string file = "[PROMPT]\n";
    for (const auto& c : cases)
        file += c.line + "\r\n";
    Write("lang/ENGLISH.MSG", file);
    msg.SetFileName("C:\\lang\\ENGLISH.MSG");
    for (const auto& c : cases)
        EXPECT_EQ(msg.Get(MSG_PROMPT, c.number), c.text) << c.line;

    // A text used as a format goes through the checked formatter: bad specifiers come out as
    // the placeholder, never as a crash.
    EXPECT_EQ(plat::Format(msg.Get(MSG_PROMPT, 20), "x"), std::string("x ") + plat::kFormatPlaceholder + " " +
                                                               plat::kFormatPlaceholder);
}

TEST_F(SMsgTest, LaterEntriesReplaceEarlierOnesAndCommentsAreSkipped)
{
    Write("lang/ENGLISH.MSG", "[PROMPT]\n1, 0, \"first\"\n; 2, 0, \"comment\"\n* 3, 0, \"star\"\n\n"
                              "1, 0, \"second\"\n  ;4, 0, \"indented comment\"\n");
    msg.SetFileName("C:\\lang\\ENGLISH.MSG");
    EXPECT_EQ(msg.Get(17, 1), "second");
    EXPECT_EQ(msg.Get(17, 2), "@[17:2]");
    EXPECT_EQ(msg.Get(17, 3), "@[17:3]");
    EXPECT_EQ(msg.Get(17, 4), "@[17:4]");
}

TEST_F(SMsgTest, WholeFileLoadsMatchHeadersByPrefixAndLazyLoadsExactly)
{
    Write("ENGLISH.MSG", "[SETUP]\n100, 0, \"english setup\"\n[MAIN]\n1, 0, \"english one\"\n");
    Write("lang/Mine.msg", "1, 0, \"before any header\"\n"
                           "[setup]\n100, 0, \"lower-case setup\"\n"
                           "[SETUPPAGES]\n101, 0, \"setup pages\"\n"
                           "  [MAIN]   \n5, 0, \"main five\"\n"
                           "[UNKNOWN]\n6, 0, \"ignored\"\n"
                           "[PROMPT\n7, 0, \"prompt without bracket\"\n");
    // The whole-file and on-demand columns differ: a whole load matches headers by prefix without
    // case and files entries before any header under section 0. On-demand loading needs the exact
    // header name and otherwise falls back to the English file.
    const struct {
        uint16_t section, number;
        const char* whole;  // after LoadFile
        const char* lazy;   // sections loaded one by one from the same file
    } cases[] = {
        {0, 1, "before any header", "english one"},
        {0, 5, "main five", "main five"},
        {1, 100, "lower-case setup", "english setup"},  // [setup] is not the exact header
        {1, 101, "setup pages", "@[1:101]"},
        {0, 6, "@[0:6]", "@[0:6]"},
        {17, 7, "prompt without bracket", "prompt without bracket"},
    };
    ASSERT_EQ(msg.LoadFile("C:\\lang\\Mine.msg", false), 0);
    EXPECT_EQ(msg.GetFileName(), "C:\\lang\\Mine.msg");
    for (const auto& c : cases)
        EXPECT_EQ(msg.Get(c.section, c.number), c.whole) << c.section << "/" << c.number;

    SMsg lazy;
    lazy.SetSectionNames(g_MsgSectionNames);
    lazy.SetFileName("C:\\lang\\Mine.msg");
    for (const auto& c : cases)
        EXPECT_EQ(lazy.Get(c.section, c.number), c.lazy) << c.section << "/" << c.number;
    // This file has no exact SETUP header, so the section loads empty and returns -1.
    EXPECT_EQ(lazy.LoadSection("C:\\lang\\Mine.msg", "", MSG_SETUP, false), -1);
    EXPECT_EQ(lazy.LoadSection("C:\\lang\\Mine.msg", "SETUPPAGES", 0, false), 0);
    EXPECT_EQ(lazy.Get(1, 101), "setup pages");
}

TEST_F(SMsgTest, AnotherLanguageFallsBackToEnglishOnceAndThenFromTheCache)
{
    Write("Velmora/ENGLISH.MSG", "[WEATHER]\n5, 0, \"Probe temperature\"\n");
    Write("Velmora/FRENCH.MSG", "[WEATHER]\n4, 0, \"Sonde\"\n");
    msg.SetEnglishFile("C:\\Velmora\\ENGLISH.MSG");
    msg.SetFileName("C:\\Velmora\\FRENCH.MSG");
    // Number 4 comes from the French file; number 5 is missing there, so it is read from the
    // English file named above.
    EXPECT_EQ(msg.Get(MSG_WEATHER, 4), "Sonde");
    EXPECT_EQ(msg.Get(MSG_WEATHER, 5), "Probe temperature");
    // The English file is gone: the text found before comes from the cache.
    std::filesystem::remove(drive.OnC("Velmora/ENGLISH.MSG"));
    EXPECT_EQ(msg.Get(MSG_WEATHER, 5), "Probe temperature");
    // A number never found before cannot come from the cache, and with the English file gone it
    // shows the placeholder. 20 is WEATHER's section number.
    EXPECT_EQ(msg.Get(MSG_WEATHER, 6), "@[20:6]");

    // By default the English file is the one in the current folder.
    SMsg other;
    other.SetSectionNames(g_MsgSectionNames);
    Write("ENGLISH.MSG", "[GPS]\n9, 0, \"english nine\"\n");
    other.SetFileName("C:\\Velmora\\FRENCH.MSG");
    EXPECT_EQ(other.Get(MSG_GPS, 9), "english nine");
}

TEST_F(SMsgTest, AnEnglishFileShowsThePlaceholderWithoutOpeningAnotherFile)
{
    Write("ENGLISH.MSG", "[PROMPT]\n99, 0, \"in the current folder\"\n");
    Write("lang/English.msg", "[PROMPT]\n1, 0, \"one\"\n");
    msg.SetFileName("C:\\lang\\English.msg");
    EXPECT_EQ(msg.Get(17, 1), "one");
    // The current file is itself the English one, whatever its path, so a miss shows the
    // placeholder rather than reading ENGLISH.MSG in the current folder.
    EXPECT_EQ(msg.Get(17, 99), "@[17:99]");
    EXPECT_EQ(msg.Get(21, 1), "@[21:1]");  // no section 21
    EXPECT_EQ(msg.GetPacked(SMsg::Key(MSG_PROMPT, 1)), "one");
    // Key packs the section into the high 16 bits and the number into the low 16.
    EXPECT_EQ(SMsg::Key(MSG_BUTTONS, 18000), (19u << 16) | 18000u);
}

TEST_F(SMsgTest, ResultCodesOfLoadingAndUnloading)
{
    Write("lang/ENGLISH.MSG", "[FLOW]\n1, 0, \"flow one\"\n[POLY]\n2, 0, \"poly two\"\n");
    msg.SetFileName("C:\\lang\\ENGLISH.MSG");
    // A section never loaded cannot be unloaded. An unknown section number, an unknown name and a
    // missing file each give their own error.
    EXPECT_EQ(msg.UnloadSection(MSG_FLOW), ERR_MSG_NO_SECTION);
    EXPECT_EQ(msg.LoadSection("C:\\lang\\ENGLISH.MSG", "", 21, false), ERR_MSG_NO_SECTION);
    EXPECT_EQ(msg.LoadSection("C:\\lang\\ENGLISH.MSG", "NOSUCH", 0, false), ERR_MSG_NO_SECTION);
    EXPECT_EQ(msg.LoadSection("C:\\lang\\missing.msg", "", MSG_FLOW, false), ERR_MSG_FILE_OPEN);
    // A section absent from the file loads empty and returns -1, yet it counts as loaded:
    // GetSection is true and it can be unloaded.
    EXPECT_EQ(msg.LoadSection("C:\\lang\\ENGLISH.MSG", "", MSG_GPS, false), -1);
    EXPECT_TRUE(msg.GetSection(MSG_GPS));  // found empty, not loaded again
    EXPECT_EQ(msg.UnloadSection(MSG_GPS), 0);

    EXPECT_EQ(msg.Get(MSG_FLOW, 1), "flow one");
    EXPECT_EQ(msg.ReplaceText(MSG_FLOW, 1, "replaced"), 0);
    // ReplaceText returns 0 even when the number or the section is not loaded. Those replacements
    // are not stored, as the placeholder and the later "poly two" show.
    EXPECT_EQ(msg.ReplaceText(MSG_FLOW, 77, "not loaded"), 0);
    EXPECT_EQ(msg.ReplaceText(MSG_POLY, 2, "not loaded"), 0);
    EXPECT_EQ(msg.Get(MSG_FLOW, 1), "replaced");
    EXPECT_EQ(msg.Get(MSG_FLOW, 77), "@[9:77]");
    EXPECT_EQ(msg.UnloadSection(MSG_FLOW), 0);
    // Unloading discards the replacement, and the next Get reloads the file's text.
    EXPECT_EQ(msg.Get(MSG_FLOW, 1), "flow one");  // loaded again

    // The prefix rule lets "flowsetup" unload a section. After that, "flow" finds nothing loaded
    // and returns ERR_MSG_NO_SECTION.
    EXPECT_EQ(msg.UnloadSectionByName("flowsetup"), 0);  // prefix rule
    EXPECT_EQ(msg.UnloadSectionByName("flow"), ERR_MSG_NO_SECTION);
    EXPECT_EQ(msg.UnloadSectionByName("nothing"), ERR_MSG_NO_SECTION);

    // A failed whole-file load keeps what is loaded; keep adds to it.
    EXPECT_EQ(msg.Get(MSG_POLY, 2), "poly two");
    EXPECT_EQ(msg.LoadFile("C:\\lang\\none.msg", false), ERR_MSG_FILE_OPEN);
    EXPECT_EQ(msg.GetFileName(), "C:\\lang\\ENGLISH.MSG");
    Write("lang/more.msg", "[GPS]\n3, 0, \"gps three\"\n");
    EXPECT_EQ(msg.LoadFile("C:\\lang\\more.msg", true), 0);
    EXPECT_EQ(msg.LookupInFile("C:\\lang\\none.msg", "", MSG_POLY, 2), std::nullopt);
    EXPECT_EQ(msg.Get(MSG_POLY, 2), "poly two");
    EXPECT_EQ(msg.Get(MSG_GPS, 3), "gps three");
    // Loading without keep replaces everything, so POLY is no longer loaded afterwards.
    EXPECT_EQ(msg.LoadFile("C:\\lang\\more.msg", false), 0);
    EXPECT_EQ(msg.UnloadSection(MSG_POLY), ERR_MSG_NO_SECTION);
    EXPECT_EQ(msg.UnloadAll(), 0);
    EXPECT_EQ(msg.UnloadSection(MSG_GPS), ERR_MSG_NO_SECTION);

    // LookupInFile reads one text and adds it to the loaded tables.
    EXPECT_EQ(msg.LookupInFile("C:\\lang\\ENGLISH.MSG", "POLY", 0, 2), "poly two");
    EXPECT_EQ(msg.UnloadSection(MSG_POLY), 0);
    EXPECT_EQ(msg.LookupInFile("C:\\lang\\ENGLISH.MSG", "", MSG_POLY, 3), std::nullopt);
}

TEST_F(SMsgTest, AFileThatCannotBeOpenedIsTriedAgainAtTheNextLookup)
{
    msg.SetFileName("C:\\lang\\ENGLISH.MSG");
    // The failed open is not remembered, so the lookup after the file is written reads it.
    EXPECT_FALSE(msg.GetSection(MSG_LOG));
    EXPECT_EQ(msg.Get(MSG_LOG, 1), "@[4:1]");
    Write("lang/ENGLISH.MSG", "[LOG]\n1, 0, \"log one\"\n");
    EXPECT_TRUE(msg.GetSection(MSG_LOG));
    EXPECT_EQ(msg.Get(MSG_LOG, 1), "log one");
}

TEST_F(SMsgTest, WithoutSectionNamesNothingResolves)
{
    SMsg bare;
    Write("lang/ENGLISH.MSG", "1, 0, \"before\"\n[MAIN]\n2, 0, \"main\"\n");
    bare.SetFileName("C:\\lang\\ENGLISH.MSG");
    // Without section names, no section number can be turned into a header, so lookups and loads
    // by number alone fail.
    EXPECT_EQ(bare.Get(0, 2), "@[0:2]");
    EXPECT_EQ(bare.LoadSection("C:\\lang\\ENGLISH.MSG", "", 0, false), ERR_MSG_NO_SECTION);
    // The name with a number given needs no table.
    EXPECT_EQ(bare.LoadSection("C:\\lang\\ENGLISH.MSG", "MAIN", 3, false), 0);
    EXPECT_EQ(bare.Get(3, 2), "main");
    // A whole-file load needs no names and files entries before any header under section 0.
    EXPECT_EQ(bare.LoadFile("C:\\lang\\ENGLISH.MSG", false), 0);
    EXPECT_EQ(bare.Get(0, 1), "before");
}

TEST_F(SMsgTest, Utf16FilesAndCodePageFilesCountCharactersNotBytes)
{
    // "Température" in UTF-16LE with a byte-order mark, and in code page 1252.
    const std::u16string text = u"[PROMPT]\r\n1, 4, \"\u00e9t\u00e9s!\"\r\n2, 0, \"Temp\u00e9rature\"\r\n";
    // Both files hold the same texts. In each, a limit of 4 keeps four characters of "étés!",
    // which take six bytes as UTF-8.
    Write("lang/ENGLISH.MSG", Utf16Le(text));
    Write("cp/ENGLISH.MSG", "[PROMPT]\n1, 4, \"\xE9t\xE9s!\"\n2, 0, \"Temp\xE9rature\"\n");
    for (const char* file : {"C:\\lang\\ENGLISH.MSG", "C:\\cp\\ENGLISH.MSG"}) {
        SMsg table;
        table.SetSectionNames(g_MsgSectionNames);
        table.SetFileName(file);
        // Texts come back as UTF-8 whether the file was UTF-16LE or a single-byte code page.
        EXPECT_EQ(table.Get(17, 1), "\xC3\xA9t\xC3\xA9s") << file;
        EXPECT_EQ(table.Get(17, 2), "Temp\xC3\xA9rature") << file;
    }
}

// The draw thread and the flow cycle look texts up while the user-interface thread closes
// dialogs (unloading their sections) and switches the language.
TEST_F(SMsgTest, LookupsFromSeveralThreadsWhileSectionsAreUnloaded)
{
    std::string english, french;
    for (const char* section : {"MAIN", "VIEW", "FLOW", "PROMPT"}) {
        english += std::string("[") + section + "]\n";
        french += std::string("[") + section + "]\n";
        for (int n = 1; n <= 20; ++n) {
            english += std::to_string(n) + ", 0, \"" + section + " " + std::to_string(n) + "\"\n";
            // The French file holds only odd numbers, so every even lookup must fall back to the
            // English file.
            if (n % 2)
                french += std::to_string(n) + ", 0, \"" + section + " " + std::to_string(n) + "\"\n";
        }
    }
    Write("ENGLISH.MSG", english);
    Write("FRENCH.MSG", french);
    msg.SetFileName("C:\\FRENCH.MSG");
    const struct {
        uint16_t section;
        const char* name;
    } sections[] = {{0, "MAIN"}, {2, "VIEW"}, {9, "FLOW"}, {17, "PROMPT"}};

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&, r] {
            for (int i = 0; i < 3000; ++i) {
                const auto& s = sections[(i + r) % 4];
                const int n = 1 + (i * 7 + r) % 20;
                // Every lookup must return its exact text, even while the section it needs is
                // being unloaded or the whole file reloaded. Any mismatch is counted.
                if (msg.Get(s.section, static_cast<uint16_t>(n)) != std::string(s.name) + " " + std::to_string(n))
                    ++wrong;
            }
        });
    }
    std::thread ui([&] {
        for (int i = 0; !stop; ++i) {
            // The interface thread alternately unloads FLOW and VIEW. Every 50 rounds it reloads
            // the whole French file, and every 70 it unloads everything.
            msg.UnloadSection(i % 2 ? MSG_FLOW : MSG_VIEW);
            if (i % 50 == 0)
                msg.LoadFile("C:\\FRENCH.MSG", false);
            if (i % 70 == 0)
                msg.UnloadAll();
            std::this_thread::yield();
        }
    });
    for (auto& reader : readers)
        reader.join();
    // The interface thread runs until every reader has finished, so all lookups overlap with
    // unloading.
    stop = true;
    ui.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
