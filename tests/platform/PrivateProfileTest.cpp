/*
 * Checks a Win32-style INI layer against raw files on a temporary drive: single-key reads and
 * writes, section and key listings, the integer parser, line ends, and code page 1252, UTF-16 and
 * UTF-8-with-mark encodings. The tests also check the error codes failed writes leave. The
 * fixture's Store and Stored plant and inspect the exact bytes behind kIni. Counters for reads,
 * parses and rewrites prove a file is parsed once until it changes, and rewritten only when a
 * value changes. Later tests define which bytes make a file damaged and whether damage can hide a
 * value. They also check that a save with ProfileDamage::Dropped removes damaged lines and keeps
 * everything a look-up sees.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/Files.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/kernel/WinError.h"
#include "tests/support/TempDrive.h"
#include "tests/support/Utf16.h"

namespace {

// The path as the program passes it; Native() names the same file on the host, so bytes stored
// through one are read through the other.
const char* const kIni = "C:\\Data\\Test.ini";

class PrivateProfile : public ::testing::Test {
protected:
    std::string Native() const { return drive.OnC("Data/Test.ini"); }
    void Store(const std::string& bytes) const { TempDrive::Write(Native(), bytes); }
    std::string Stored() const { return TempDrive::Read(Native()); }
    // gtest builds a new fixture, and with it a new TempDrive, for every test, so no file written
    // by one test is seen by another.
    TempDrive drive;
};

// Each line serves one rule in the next two tests: blanks around a value, a quoted, single-quoted
// or unmatched value, a commented key, a repeated key, numbers with trailing text or past 32 bits,
// a 1252 byte, and a second section spelled in another case.
const char* const kSample =
    "; settings\r\n"
    "top=before any section\r\n"
    "[Application]\r\n"
    "Language = English \r\n"
    "Quoted=\"  padded  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "; Commented=yes\r\n"
    "Diff=1\r\n"
    "Diff=2\r\n"
    "Gain=  -12abc\r\n"
    "Text=abc\r\n"
    "Big=4294967297\r\n"
    "Plus=+7\r\n"
    "\r\n"
    "[SwathDoc]\r\n"
    "Pilot Name=J\xFCrgen\r\n"
    "[application]\r\n"
    "Later=hidden by the first section\r\n";

TEST_F(PrivateProfile, ReadingFollowsTheWin32Rules)
{
    Store(kSample);
    // buffer plays the size argument of the Win32 call: at most buffer - 1 characters come back,
    // so 4 gives "Eng" from "English", and 1 or 0 give an empty string.
    const struct {
        const char* section;
        const char* key;
        const char* def;
        uint32_t buffer;
        const char* expected;
    } cases[] = {
        {"Application", "Language", "x", 260, "English"},       // trimmed
        {"APPLICATION", "language", "x", 260, "English"},       // names without regard to case
        {"Application", "Quoted", "x", 260, "  padded  "},      // one pair of quotes goes
        {"Application", "Single", "x", 260, "x"},
        {"Application", "Half", "x", 260, "\"open"},             // no pair, nothing goes
        {"Application", "Empty", "x", 260, ""},                 // present but empty
        {"Application", "Commented", "dflt", 260, "dflt"},      // comments are not keys
        {"Application", "Diff", "x", 260, "1"},                 // first key wins
        {"Application", "Later", "dflt", 260, "dflt"},          // first section wins
        {"Application", "top", "dflt", 260, "dflt"},            // lines before a section
        {"Application", "Missing", "default  ", 260, "default"},  // trailing blanks dropped
        {"Application", "Missing", "  lead", 260, "  lead"},      // leading ones kept
        {"Application", "Missing", nullptr, 260, ""},
        {"Nowhere", "Language", "dflt", 260, "dflt"},
        {"Application", "Language", "x", 4, "Eng"},             // buffer - 1 characters
        {"Application", "Language", "x", 1, ""},
        {"Application", "Language", "x", 0, ""},
        {"SwathDoc", "pilot name", "", 260, "J\u00FCrgen"},     // code page 1252 to UTF-8
    };
    // The section/key label names the failing case, since every case shares one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, kIni, c.buffer), c.expected)
            << c.section << "/" << c.key;
}

TEST_F(PrivateProfile, IntegersAreTheNumberTheValueBeginsWith)
{
    Store(kSample);
    // The value's optional sign and leading digits are parsed and the rest ignored: "  -12abc"
    // gives -12. A key with no digits gives 0, not the default, while an empty value gives the
    // default. 4294967297 is 2^32 + 1, so it wraps to 1.
    const struct {
        const char* key;
        int32_t def;
        int32_t expected;
    } cases[] = {
        {"Diff", 9, 1},       {"Gain", 9, -12},  {"Text", 9, 0},
        {"Missing", 9, 9},    {"Empty", 9, 9},   {"Big", 9, 1},  // wraps at 32 bits
        {"Plus", 9, 7},       {"Language", -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("Application", c.key, c.def, kIni), c.expected) << c.key;
}

TEST_F(PrivateProfile, AMissingFileGivesDefaultsAndIsNotCreated)
{
    // Every read kind falls back to its default or an empty list when the file is absent.
    EXPECT_EQ(GetPrivateProfileString("A", "k", "d", kIni), "d");
    EXPECT_EQ(GetPrivateProfileInt("A", "k", 5, kIni), 5);
    EXPECT_TRUE(GetPrivateProfileSection("A", kIni).empty());
    EXPECT_TRUE(GetPrivateProfileSectionNames(kIni).empty());
    EXPECT_TRUE(WritePrivateProfileString("A", "k", nullptr, kIni));  // deleting creates nothing
    EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, kIni));
    // Both the file and its folder are checked, since a delete that created either would leave a
    // trace.
    EXPECT_FALSE(TempDrive::Exists(Native()));
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Data")));
}

TEST_F(PrivateProfile, WritingKeepsEveryOtherLineAndPlacesNewOnesAtTheEnd)
{
    const std::string start =
        "; header comment\r\n"
        "[First]\r\n"
        "Alpha = 1\r\n"
        "; keep me\r\n"
        "\r\n"
        "[Second]\r\n"
        "Beta=2\r\n";
    // In the first case the stored spelling "Alpha" is kept, but the blanks around '=' are not. In
    // the last case each CR and LF in the value becomes a space, so the value stays on one line
    // and cannot open a section or key.
    const struct {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string expected;
    } cases[] = {
        {"replace keeps the stored spelling", "FIRST", "ALPHA", "9",
         "; header comment\r\n[First]\r\nAlpha=9\r\n; keep me\r\n\r\n[Second]\r\nBeta=2\r\n"},
        {"new key goes after the section's last line, before the blank", "first", "Gamma", "3",
         "; header comment\r\n[First]\r\nAlpha = 1\r\n; keep me\r\nGamma=3\r\n\r\n[Second]\r\nBeta=2\r\n"},
        {"new section goes at the end", "Third", "Delta", "4",
         start + "[Third]\r\nDelta=4\r\n"},
        {"a null value deletes the key", "Second", "beta", nullptr,
         "; header comment\r\n[First]\r\nAlpha = 1\r\n; keep me\r\n\r\n[Second]\r\n"},
        {"a null key deletes the section", "first", nullptr, nullptr,
         "; header comment\r\n[Second]\r\nBeta=2\r\n"},
        {"deleting what is not there changes nothing", "First", "Nothing", nullptr, start},
        {"a line break cannot forge a key", "Second", "Beta", "x\r\n[First]\r\nAlpha=0",
         "; header comment\r\n[First]\r\nAlpha = 1\r\n; keep me\r\n\r\n[Second]\r\nBeta=x  [First]  Alpha=0\r\n"},
    };
    for (const auto& c : cases) {
        // Each case starts again from start, so each expected text differs from it by a single
        // edit.
        Store(start);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, kIni)) << c.what;
        EXPECT_EQ(Stored(), c.expected) << c.what;
    }
}

TEST_F(PrivateProfile, WritingCreatesTheFileButNotItsFolder)
{
    // Cleared first, so the check below sees the error this write sets and not one left by an
    // earlier call.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "v", kIni));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectory("C:\\Data"));
    EXPECT_TRUE(WritePrivateProfileString("A", "k", "v", kIni));
    EXPECT_EQ(Stored(), "[A]\r\nk=v\r\n");
    // The 1252 letter is stored as its single byte, and a character 1252 has no byte for is stored
    // as '#'.
    EXPECT_TRUE(WritePrivateProfileString("A", "name", "J\u00FCrgen \u4E2D", kIni));
    EXPECT_EQ(Stored(), "[A]\r\nk=v\r\nname=J\xFCrgen #\r\n");  // code page 1252 on disk
}

TEST_F(PrivateProfile, LineEndsOfEveryKindAreRead)
{
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"CR LF", "[S]\r\na=1\r\nb=2\r\n"},
        {"LF", "[S]\na=1\nb=2\n"},
        {"CR only", "[S]\ra=1\rb=2\r"},
    };
    for (const auto& c : cases) {
        Store(c.bytes);
        EXPECT_EQ(GetPrivateProfileString("S", "a", "", kIni), "1") << c.what;
        EXPECT_EQ(GetPrivateProfileString("S", "b", "", kIni), "2") << c.what;
        // Whatever line ends the file had, the write rewrites every line with CR LF.
        ASSERT_TRUE(WritePrivateProfileString("S", "c", "3", kIni)) << c.what;
        EXPECT_EQ(Stored(), "[S]\r\na=1\r\nb=2\r\nc=3\r\n") << c.what;
    }
}

TEST_F(PrivateProfile, Utf16FilesAreReadAndWrittenInUtf16)
{
    Store(Utf16Le(u"[Hq Data]\r\nIMEI=300234\r\nName=\u4E2D\r\n"));
    EXPECT_EQ(GetPrivateProfileString("HQ DATA", "imei", "", kIni), "300234");
    // Reads from a UTF-16 file return UTF-8, and section names still match regardless of case.
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "Name", "", kIni), "\u4E2D");
    ASSERT_TRUE(WritePrivateProfileString("HQ Data", "HQPort", "50001", kIni));
    const std::string stored = Stored();
    // The write keeps the FF FE mark and UTF-16LE. The last six bytes are '1', CR and LF as
    // little-endian code units, the end of the new HQPort=50001 line.
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(stored.substr(stored.size() - 6), std::string("\x31\0\r\0\n\0", 6));
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "HQPort", "", kIni), "50001");
    EXPECT_EQ(GetPrivateProfileString("HQ Data", "Name", "", kIni), "\u4E2D");
}

TEST_F(PrivateProfile, AFileEditedByHandBetweenTwoReadsIsSeen)
{
    Store("[S]\r\nk=1\r\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, kIni), 1);
    // The edit changes one digit, so the file keeps its size, and the read must still see the new
    // value.
    Store("[S]\r\nk=2\r\n");
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, kIni), 2);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "3", kIni));
    EXPECT_EQ(GetPrivateProfileInt("S", "k", 0, kIni), 3);
}

// A start reads hundreds of keys: the file is parsed once, and again only when it changed,
// however it changed (in place within one tick of the file clock, with its times set back, by
// rename, by the program itself, removed).
TEST_F(PrivateProfile, AFileIsParsedOnceUntilItChanges)
{
    // The value of [Application] k sits at byte 17, after the 15 bytes of "[Application]\r\n" and
    // "k=". Every change below replaces that one byte with a single digit, keeping the file's
    // size.
    std::string big = "[Application]\r\nk=1\r\n";
    for (int i = 0; i < 2000; ++i)
        big += "[Field " + std::to_string(i) + "]\r\nname=north forty\r\n";
    Store(big);
    // The counter is read as a difference from this snapshot, so only parses made by this test
    // count.
    const uint64_t before = plat::ProfileParses();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(GetPrivateProfileInt("Application", "k", 0, kIni), 1);
    // 300 look-ups of an unchanged file cost one parse between them.
    EXPECT_EQ(plat::ProfileParses() - before, 1u);

    // Sets access and modification times to the same fixed past time, so a changed file can carry
    // the very times of the copy read before it.
    const auto setTimesBack = [this] {
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        utimensat(AT_FDCWD, Native().c_str(), old, 0);
    };
    struct Case {
        const char* name;
        std::function<void(int)> change;
    };
    const Case cases[] = {
        {"in place, same size", [this, &big](int k) { Store(std::string(big).replace(17, 1, std::to_string(k))); }},
        {"in place, times set back", [&, this](int k) {
             // The look-up between the two time resets caches the file at the old time. The edit
             // then keeps both size and times, and the change must still be seen.
             setTimesBack();
             GetPrivateProfileInt("Application", "k", 0, kIni);
             Store(std::string(big).replace(17, 1, std::to_string(k)));
             setTimesBack();
         }},
        {"renamed over", [this, &big](int k) {
             // Replaces the file by rename, so the path now names a different file than the one
             // read before.
             TempDrive::Write(Native() + ".new", std::string(big).replace(17, 1, std::to_string(k)));
             std::filesystem::rename(Native() + ".new", Native());
         }},
        {"through a hard link, same size", [this, &big](int k) {
             // Writes through a second name of the same file, so its content changes without the
             // program's path being touched.
             std::filesystem::remove(Native() + ".link");
             std::filesystem::create_hard_link(Native(), Native() + ".link");
             TempDrive::Write(Native() + ".link", std::string(big).replace(17, 1, std::to_string(k)));
         }},
        {"by the program", [](int k) { WritePrivateProfileString("Application", "k", std::to_string(k).c_str(), kIni); }},
    };
    // ++value gives 2 through 6, one per case, so each case expects a digit no earlier case
    // stored.
    int value = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(++value);
        EXPECT_EQ(GetPrivateProfileInt("Application", "k", 0, kIni), value);
        // A key far from the edited byte must still read correctly after the file is parsed again.
        EXPECT_EQ(GetPrivateProfileString("Field 1999", "name", "", kIni), "north forty");
    }
    // Once the file is gone the look-up falls back to the default 0, so nothing cached outlives
    // the file.
    std::filesystem::remove(Native());
    EXPECT_EQ(GetPrivateProfileInt("Application", "k", 0, kIni), 0);
}

// A save of many keys goes to the file in one rewrite, so a reader or a kill finds the save
// whole or not at all; keys that change nothing write nothing.
TEST_F(PrivateProfile, ASaveOfManyKeysIsOneRewriteAndOneThatChangesNothingIsNone)
{
    using Keys = std::vector<plat::ProfileKey>;
    Store("[A]\r\nk = 1\r\nold=x\r\n\r\n[B]\r\nm=2\r\n");
    // "k = 1" becomes "k=9" in its stored spelling. new=n goes after old=x, before the blank line,
    // and B loses its only key but keeps its header. C is added at the end.
    const std::string saved = "[A]\r\nk=9\r\nold=x\r\nnew=n\r\n\r\n[B]\r\n[C]\r\nc=3\r\n";
    // rewrites is the number of file writes a case may cost. A save whose net result is already on
    // disk costs none, even when it sets k to 1 before setting it to 9.
    const struct {
        const char* what;
        Keys keys;
        std::string expected;
        uint64_t rewrites;
    } cases[] = {
        {"set, added, deleted, a new section", {{"A", "K", "9"}, {"a", "new", "n"}, {"B", "m", std::nullopt}, {"C", "c", "3"}},
         saved, 1},
        {"the same save again", {{"A", "K", "9"}, {"a", "new", "n"}, {"B", "m", std::nullopt}, {"C", "c", "3"}}, saved, 0},
        {"a key set twice keeps the last", {{"A", "k", "1"}, {"A", "k", "9"}}, saved, 0},
        {"a line break cannot forge a key", {{"C", "c", "3\r\n[A]\r\nk=0"}},
         "[A]\r\nk=9\r\nold=x\r\nnew=n\r\n\r\n[B]\r\n[C]\r\nc=3  [A]  k=0\r\n", 1},
    };
    for (const auto& c : cases) {
        const uint64_t before = plat::ProfileRewrites();
        EXPECT_TRUE(plat::WriteProfileKeys(kIni, c.keys)) << c.what;
        EXPECT_EQ(Stored(), c.expected) << c.what;
        EXPECT_EQ(plat::ProfileRewrites() - before, c.rewrites) << c.what;
    }
    std::filesystem::remove(Native());
    // A save that only deletes, on a missing file, succeeds without creating it.
    EXPECT_TRUE(plat::WriteProfileKeys(kIni, {{"A", "k", std::nullopt}}));
    EXPECT_FALSE(TempDrive::Exists(Native())) << "deleting creates nothing";
    // With the folder gone, the two-key save fails with ERROR_PATH_NOT_FOUND, and the read
    // afterwards shows neither key reached the disk.
    std::filesystem::remove_all(drive.OnC("Data"));
    SetLastError(0);
    EXPECT_FALSE(plat::WriteProfileKeys(kIni, {{"A", "k", "1"}, {"A", "j", "2"}}));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(GetPrivateProfileString("A", "k", "none", kIni), "none") << "nothing of a failed save is kept";
}

// The work that costs what a whole settings file costs.
struct Work {
    // Counts of file reads, parses and file rewrites. Comparing whole Work values makes one
    // failure report all three.
    uint64_t reads, parses, rewrites;
    bool operator==(const Work&) const = default;
};

// gtest finds this overload by lookup in the type's namespace and uses it to print Work values in
// failure messages.
void PrintTo(const Work& w, std::ostream* os)
{
    *os << w.reads << " reads, " << w.parses << " parses, " << w.rewrites << " rewrites";
}

// A settings file of a megabyte is read and parsed once: its keys read, and written with the
// values they hold, cost what the key costs, however soon after the file changed; a changed key
// writes the file once, and the program's own write is not read back.
TEST_F(PrivateProfile, AKeyOfALargeFileCostsTheKeyNotTheFile)
{
    std::string big = "[Application]\r\nk=1\r\n";
    for (int section = 0; section < 1300; ++section) {
        big += "[Field " + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 20; ++key)
            big += "Point" + std::to_string(key) + "=45.1234567 -117.1234567 812.5\r\n";
    }
    // Makes sure the file really exceeds a megabyte, since the costs measured below are only
    // meaningful for a large file.
    ASSERT_GT(big.size(), 1000000u);
    Store(big);
    // work snapshots the three counters, and since subtracts a snapshot from the current values.
    const auto work = [] { return Work{plat::ProfileReads(), plat::ProfileParses(), plat::ProfileRewrites()}; };
    const auto since = [&work](const Work& then) {
        const Work now = work();
        return Work{now.reads - then.reads, now.parses - then.parses, now.rewrites - then.rewrites};
    };
    Work start = work();
    ASSERT_EQ(GetPrivateProfileInt("Application", "k", 0, kIni), 1);
    // The first look-up costs one read and one parse.
    EXPECT_EQ(since(start), (Work{1, 1, 0})) << "read once";

    start = work();
    for (int i = 0; i < 300; ++i) {
        // i * 7 % 1300 spreads the 300 look-ups over the whole file: i = 200 gives 1400 % 1300,
        // which is Field 100.
        const std::string section = "Field " + std::to_string(i * 7 % 1300);
        const std::string key = "Point" + std::to_string(i % 20);
        ASSERT_EQ(GetPrivateProfileString(section.c_str(), key.c_str(), "", kIni), "45.1234567 -117.1234567 812.5");
        // Writing the value a key already holds is no change, so it must cost no rewrite.
        ASSERT_TRUE(WritePrivateProfileString(section.c_str(), key.c_str(), "45.1234567 -117.1234567 812.5", kIni));
        ASSERT_EQ(GetPrivateProfileKeyNames(section.c_str(), kIni).size(), 20u);
    }
    EXPECT_EQ(since(start), (Work{0, 0, 0})) << "keys read and written unchanged";

    start = work();
    ASSERT_TRUE(WritePrivateProfileString("Field 1299", "Point19", "1 2 3", kIni));
    EXPECT_EQ(GetPrivateProfileString("Field 1299", "Point19", "", kIni), "1 2 3");
    // The new value is written once, and the read that follows costs no read or parse.
    EXPECT_EQ(since(start), (Work{0, 0, 1})) << "a changed key: one rewrite, not read back";

    start = work();
    // An outside edit at byte 17 keeps the size. The two look-ups after it cost one read and one
    // parse between them.
    Store(std::string(big).replace(17, 1, "2"));
    EXPECT_EQ(GetPrivateProfileInt("Application", "k", 0, kIni), 2);
    EXPECT_EQ(GetPrivateProfileInt("Application", "k", 0, kIni), 2);
    EXPECT_EQ(since(start), (Work{1, 1, 0})) << "a change from outside: read once";
}

// Every byte from 0x80 up, in order.
std::string EveryHighByte()
{
    std::string bytes;
    // An int counter can reach 0x100 and end the loop; an unsigned char would wrap to 0 and never
    // reach it.
    for (int c = 0x80; c <= 0xFF; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

// What tells a settings file damaged: what no text editor writes in one.
TEST_F(PrivateProfile, AFileIsWholeUnlessItHoldsWhatNoEditorWrites)
{
    // whole is true for anything an editor writes: any line end, tabs, DEL, every byte from 0x80
    // up, UTF-16's NULs, a missing last line end, lines of no kind, and 0x1A as the last byte. It
    // is false for a NUL in 8-bit text, other control bytes, 0x1A before the end, bytes that do
    // not decode after a UTF-8 mark, and a control character in UTF-16.
    const struct {
        const char* what;
        std::string bytes;
        bool whole;
    } cases[] = {
        {"CR LF", "; note\r\n[S]\r\nk=1\r\n\r\n[T]\r\n a = \"x\" \r\n", true},
        {"LF", "[S]\nk=1\n", true},
        {"CR", "[S]\rk=1\r", true},
        {"a tab and code page 1252 letters", "[S]\r\nPilot Name=J\xFCrgen\tM\xFCller\r\n", true},
        {"every byte from 0x80 up", "[S]\r\nk=" + EveryHighByte() + "\r\n", true},
        {"DEL", "[S]\r\nk=\x7F\r\n", true},
        {"UTF-16 with its NUL bytes", Utf16Le("[S]\r\nk=1\r\n"), true},
        {"UTF-8 with its mark, a C1 character", "\xEF\xBB\xBF[S]\r\nk=\xC2\x81\r\n", true},
        {"empty", "", true},
        {"the last line without its end", "[S]\r\nk=1\r\nm=30.4", true},
        {"a header without its ']'", "[S]\r\nk=1\r\n[Uni\r\n", true},
        {"a '#' note", "[S]\r\n# changed by hand\r\nk=1\r\n", true},
        {"a stray word", "[S]\r\nk=1\r\nSwathWid\r\n", true},
        {"DOS's end-of-file mark at the end", "[S]\r\nk=1\r\n\x1A", true},
        {"DOS's end-of-file mark after a last line without its end", "[S]\r\nk=1\x1A", true},
        {"a NUL", std::string("[S]\r\nk=1\0\r\n", 10), false},
        {"a NUL-filled tail", "[S]\r\nk=1\r\n" + std::string(64, '\0'), false},
        {"a control byte", "[S]\r\nk=\x10\r\n", false},
        {"a terminal's escape", "[S]\r\nk=1\r\n\x1B[2J\r\n", false},
        {"DOS's end-of-file mark before the end", "[S]\r\nk=1\x1A\r\n", false},
        {"bytes that do not decode after a UTF-8 mark", "\xEF\xBB\xBF[S]\r\nk=J\xFCrgen\r\n", false},
        {"UTF-16 with a control character", Utf16Le("[S]\r\nk=1\x02\r\n"), false},
    };
    for (const auto& c : cases) {
        Store(c.bytes);
        EXPECT_EQ(plat::IsProfileWhole(kIni), c.whole) << c.what;
    }
    // A missing file counts as not whole.
    std::filesystem::remove(Native());
    EXPECT_FALSE(plat::IsProfileWhole(kIni)) << "missing";
}

// A file as a text editor leaves it reads as Windows reads it, and a write of another key keeps
// every line of it: the last line without its line end is a line (a rewrite ends it), a line of
// no kind is no setting and stays, every byte of code page 1252 is a character that comes back
// as it was (UTF-8 without its mark is such text), DOS's end-of-file mark stays at the end. A
// value written back as it was read leaves the file as it is.
TEST_F(PrivateProfile, WhatAnEditorWritesReadsAsOnWindowsAndIsKept)
{
    // Written back as the value's bytes on disk, so the 1252 conversion must turn every character
    // back into its byte.
    const std::string everyHighByte = EveryHighByte();
    std::string everyHighCharacter;
    // Code page 1252 as Windows converts it, the five bytes it leaves undefined as C1 controls.
    for (const char16_t c : std::u16string(u"\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160"
                                           u"\u2039\u0152\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022"
                                           u"\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178")) {
        // Each UTF-16 unit becomes two UTF-8 bytes below 0x800 and three from there up; every unit
        // here is below 0x10000. For example, U+0081 gives 0xC0 | 2 = C2, then 0x80 | 1 = 81.
        if (c < 0x800) {
            everyHighCharacter += static_cast<char>(0xC0 | (c >> 6));
        } else {
            everyHighCharacter += static_cast<char>(0xE0 | (c >> 12));
            everyHighCharacter += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        }
        everyHighCharacter += static_cast<char>(0x80 | (c & 0x3F));
    }
    // Bytes 0xA0 to 0xFF stand for the same code points in 1252, so each is encoded directly: 0xFC
    // gives 0xC0 | 3 = C3, then 0x80 | 0x3C = BC.
    for (int c = 0xA0; c <= 0xFF; ++c) {
        everyHighCharacter += static_cast<char>(0xC0 | (c >> 6));
        everyHighCharacter += static_cast<char>(0x80 | (c & 0x3F));
    }
    // In the UTF-8 case each byte reads as its 1252 character, so C3 A9 reads as C3 83 C2 A9. It
    // is still written back as C3 A9.
    const struct {
        const char* what;
        std::string bytes;
        const char* section;
        const char* key;
        std::string value;  // as read; "<none>" when a look-up finds none
        std::string saved;  // after [S] m=9 is written
    } cases[] = {
        {"the last line without its end", "[S]\r\nm=5\r\nk=30.4", "S", "k", "30.4", "[S]\r\nm=9\r\nk=30.4\r\n"},
        {"the last line without its end, in UTF-16", Utf16Le("[S]\r\nm=5\r\nk=30.4"), "S", "k", "30.4",
         Utf16Le("[S]\r\nm=9\r\nk=30.4\r\n")},
        {"the last line without its end, in UTF-8 with its mark", "\xEF\xBB\xBF[S]\r\nm=5\r\nk=30.4", "S", "k", "30.4",
         "\xEF\xBB\xBF[S]\r\nm=9\r\nk=30.4\r\n"},
        {"a '#' note", "[S]\r\n# changed by hand\r\nm=5\r\nk=4\r\n", "S", "k", "4",
         "[S]\r\n# changed by hand\r\nm=9\r\nk=4\r\n"},
        {"a '#' note is no key", "[S]\r\n# changed by hand\r\nm=5\r\n", "S", "# changed by hand", "<none>",
         "[S]\r\n# changed by hand\r\nm=9\r\n"},
        {"a stray word is no key", "[S]\r\nm=5\r\ndraft\r\n", "S", "draft", "<none>", "[S]\r\nm=9\r\ndraft\r\n"},
        {"a line of no kind that begins with the key", "[S]\r\nk junk\r\nm=5\r\n", "S", "k", "<none>",
         "[S]\r\nk junk\r\nm=9\r\n"},
        {"a header without its ']'", "[S]\r\nm=5\r\n[T\r\nk=4\r\n", "T", "k", "4", "[S]\r\nm=9\r\n[T\r\nk=4\r\n"},
        {"every byte from 0x80 up", "[S]\r\nm=5\r\nk=" + everyHighByte + "\r\n", "S", "k", everyHighCharacter,
         "[S]\r\nm=9\r\nk=" + everyHighByte + "\r\n"},
        {"UTF-8 without its mark", "[S]\r\nm=5\r\nk=Jos\xC3\xA9 \xC3\x81lvarez\r\n", "S", "k",
         "Jos\xC3\x83\xC2\xA9 \xC3\x83\xC2\x81lvarez", "[S]\r\nm=9\r\nk=Jos\xC3\xA9 \xC3\x81lvarez\r\n"},
        {"DEL", "[S]\r\nm=5\r\nk=a\x7F" "b\r\n", "S", "k", "a\x7F" "b", "[S]\r\nm=9\r\nk=a\x7F" "b\r\n"},
        {"DOS's end-of-file mark", "[S]\r\nm=5\r\nk=4\r\n\x1A", "S", "k", "4", "[S]\r\nm=9\r\nk=4\r\n\x1A"},
        {"DOS's end-of-file mark after a last line without its end", "[S]\r\nm=5\r\nk=4\x1A", "S", "k", "4",
         "[S]\r\nm=9\r\nk=4\r\n\x1A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.bytes);
        EXPECT_TRUE(plat::IsProfileWhole(kIni));
        const std::string value = GetPrivateProfileString(c.section, c.key, "<none>", kIni);
        EXPECT_EQ(value, c.value);
        // Writing back exactly what was read must cost no rewrite and leave every byte, including
        // the unended last line and the 0x1A, as it was.
        if (value != "<none>") {
            const uint64_t rewrites = plat::ProfileRewrites();
            ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, value.c_str(), kIni));
            EXPECT_EQ(plat::ProfileRewrites(), rewrites) << "written back as read, nothing changes";
            EXPECT_EQ(Stored(), c.bytes);
        }
        // A change to another key rewrites the file. The unended last line gains CR LF, and 0x1A
        // stays the last byte.
        ASSERT_TRUE(WritePrivateProfileString("S", "m", "9", kIni));
        EXPECT_EQ(Stored(), c.saved);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "<none>", kIni), c.value);
        // Every case here is whole, so a save that drops damage must leave the file as the
        // previous write left it.
        ASSERT_TRUE(plat::WriteProfileKeys(kIni, {}, plat::ProfileDamage::Dropped));
        EXPECT_EQ(Stored(), c.saved) << "nothing to drop";
    }
    // A section the write adds goes before the end-of-file mark.
    Store("[S]\r\nm=5\x1A");
    // m=5 gains its line end before the new section, and 0x1A stays after it.
    ASSERT_TRUE(WritePrivateProfileString("T", "n", "1", kIni));
    EXPECT_EQ(Stored(), "[S]\r\nm=5\r\n[T]\r\nn=1\r\n\x1A");
}

// Whether a damaged file's damage may have cost a look-up a value, which a start tells: damage
// on lines no look-up reads costs none.
TEST_F(PrivateProfile, DamageThatMayHaveCostAValueIsTold)
{
    const std::string nuls(4, '\0');
    // lost is true only when damage sits where a look-up reads: inside a value or key name, in a
    // header's name, start or line end, or in a block of NULs with settings or a comment after it.
    // NULs after the last line, a damaged comment and bytes after a header's ']' cost nothing.
    const struct {
        const char* what;
        std::string bytes;
        bool lost;
    } cases[] = {
        {"a whole file", "[S]\r\nk=1\r\n", false},
        {"NULs after the last line", "[S]\r\nk=1\r\n" + nuls, false},
        {"NULs after the last line and a line end", "[S]\r\nk=1\r\n" + nuls + "\r\n\r\n" + nuls, false},
        {"a terminal's escape among settings", "[S]\r\nk=1\r\n\x1B[2J\r\nm=5\r\n", false},
        {"a control byte after a header's ']'", "[S]\x01\r\nk=1\r\n", false},
        {"a damaged comment", "[S]\r\n; note\x02\r\nk=1\r\n", false},
        {"NULs inside a value", "[S]\r\nk=1" + nuls + "5\r\n", true},
        {"a control byte in a key's name", "[S]\r\nSwa\x01th=1\r\n", true},
        {"a header's name reached", "[S]\r\nk=1\r\n[Un\x01its]\r\nm=5\r\n", true},
        {"a header behind a control byte", "[S]\r\nk=1\r\n\x1B[Units]\r\nm=5\r\n", true},
        {"a header's start zeroed", "[S]\r\nk=1\r\n" + nuls + "nits]\r\nm=5\r\n", true},
        {"a header's line end zeroed", "[S]\r\nk=1\r\n[T]" + nuls + "m=5\r\n", true},
        {"a key zeroed from before its '='", "[S]\r\nk=1\r\nSwath" + nuls + "\r\n", true},
        {"a block of NULs amid the settings", "[S]\r\nk=1\r\n" + nuls + "\r\nm=5\r\n", true},
        {"a block of NULs before a comment", "[S]\r\nk=1\r\n" + nuls + "\r\n; note\r\n", true},
        {"UTF-16, a control character in a value", Utf16Le("[S]\r\nk=1\x02\r\n"), true},
    };
    for (const auto& c : cases) {
        Store(c.bytes);
        EXPECT_EQ(plat::ProfileDamageMayHaveLostValues(kIni), c.lost) << c.what;
        // Every case but the whole file is damaged, whether or not its damage cost a value.
        EXPECT_EQ(plat::IsProfileWhole(kIni), std::string_view(c.what) == "a whole file") << c.what;
    }
}

// A save that drops damage writes the file as a look-up saw it: what no writer leaves goes, every
// line a look-up finds stays, and so do comments, blank lines and keys the save does not name.
TEST_F(PrivateProfile, ASaveThatDropsDamageLeavesTheFileWhole)
{
    // A damaged line goes entirely, not only its damaged bytes: "name=ab" goes, and "m=30" cut by
    // NULs goes too. A header whose name holds a control byte goes with its keys, while kept=yes,
    // [V] and "%%" stay. When no [S] survives, the save adds it after the last kept line.
    const struct {
        const char* what;
        std::string bytes;
        std::string saved;  // after the save of [S] k=2
    } cases[] = {
        {"a NUL-filled tail", "[S]\r\nk=1\r\n" + std::string(64, '\0'), "[S]\r\nk=2\r\n"},
        {"NULs inside a line", "[S]\r\nk=1\r\nname=ab" + std::string(2, '\0') + "cd\r\nkept=yes\r\n",
         "[S]\r\nk=2\r\nkept=yes\r\n"},
        {"a control byte in the value saved", "[S]\r\nk=1\x01\r\n", "[S]\r\nk=2\r\n"},
        {"garbage among comments, blank lines and lines of no kind",
         "; note\r\n[S]\r\n}{ garbage\r\nk=1\r\n\x1B[2J\r\n\r\n[T]\r\nu=3\r\n",
         "; note\r\n[S]\r\n}{ garbage\r\nk=2\r\n\r\n[T]\r\nu=3\r\n"},
        {"a section whose name holds a control byte, with its keys", "[S]\r\nk=1\r\n[T\x02]\r\nu=3\r\n[V]\r\nw=4\r\n",
         "[S]\r\nk=2\r\n[V]\r\nw=4\r\n"},
        {"a header with a control byte after its ']'", "[S]\x01\r\nk=1\r\nm=5\r\n", "[S]\r\nk=2\r\nm=5\r\n"},
        {"the last line cut by NULs", "[S]\r\nk=1\r\nm=30" + std::string(3, '\0'), "[S]\r\nk=2\r\n"},
        {"the last line cut by NULs, the key saved", "[S]\r\nm=5\r\nk=30" + std::string(3, '\0'),
         "[S]\r\nm=5\r\nk=2\r\n"},
        {"a key before any section", "top=1\r\n\x05\r\n[S]\r\nk=1\r\n", "top=1\r\n[S]\r\nk=2\r\n"},
        {"only damage and a line of no kind", std::string(300, '\0') + "\xA5\x01\r\n%%", "%%\r\n[S]\r\nk=2\r\n"},
        {"UTF-16", Utf16Le("[S]\r\nk=1\r\nx\x01\r\n"), Utf16Le("[S]\r\nk=2\r\n")},
        {"a whole file", "; note\r\n[S]\r\nk=1\r\n\r\n[T]\r\n a = \"x\" \r\n", "; note\r\n[S]\r\nk=2\r\n\r\n[T]\r\n a = \"x\" \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.bytes);
        EXPECT_EQ(plat::IsProfileWhole(kIni), std::string_view(c.what) == "a whole file");
        // The first save both sets k and drops the damage. The check that follows requires the
        // result to be whole.
        ASSERT_TRUE(plat::WriteProfileKeys(kIni, {{"S", "k", "2"}}, plat::ProfileDamage::Dropped));
        EXPECT_EQ(Stored(), c.saved);
        EXPECT_TRUE(plat::IsProfileWhole(kIni));
        // The second save names no keys, and after the first there is no damage left, so it must
        // write nothing.
        const uint64_t rewrites = plat::ProfileRewrites();
        EXPECT_TRUE(plat::WriteProfileKeys(kIni, {}, plat::ProfileDamage::Dropped));
        EXPECT_EQ(plat::ProfileRewrites(), rewrites) << "nothing left to drop, nothing written";
    }
    // An ordinary save keeps every line, as the file may be one the program restores from a copy.
    Store("[S]\r\nk=1\r\nx\x01\r\n");
    ASSERT_TRUE(plat::WriteProfileKeys(kIni, {{"S", "k", "2"}}));
    EXPECT_EQ(Stored(), "[S]\r\nk=2\r\nx\x01\r\n");
    EXPECT_TRUE(plat::WriteProfileKeys(kIni, {}, plat::ProfileDamage::Dropped));
    EXPECT_EQ(Stored(), "[S]\r\nk=2\r\n") << "a save of no keys drops the damage alone";
}

// A line that makes a file damaged is read as if it were not there, by every look-up: its key
// reads as a missing one, never as the part of its value before the damage, and a save that
// drops the damage leaves the file reading as it did. A write of that key takes its line.
TEST_F(PrivateProfile, ADamagedLineGivesNoValue)
{
    // Twenty keys a0 to a19 put the damaged line far from its header. Every entry starting with
    // 'a' is filtered out of the checks below.
    std::string longSection;
    for (int i = 0; i < 20; ++i)
        longSection += "a" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    const std::string nuls(3, '\0');
    // A damaged line reads as absent, so a later whole line of the same key wins, as in the cases
    // where k reads 2, 3 or 7.
    const struct {
        const char* what;
        std::string bytes;
        const char* value;  // [S] k as read; null when it reads as missing
        std::vector<std::string> entries;  // of [S] other than the long section's
    } cases[] = {
        {"NULs inside a value", "[S]\r\nk=2" + nuls + "4.38400\r\nm=5\r\n", nullptr, {"m=5"}},
        {"NULs inside an address", "[S]\r\nk=1" + nuls + "0.1.2.3\r\nm=5\r\n", nullptr, {"m=5"}},
        {"NULs before a value", "[S]\r\nk=" + nuls + "2\r\nm=5\r\n", nullptr, {"m=5"}},
        {"a control byte after a value", "[S]\r\nk=10\x01\r\nm=5\r\n", nullptr, {"m=5"}},
        {"DOS's end-of-file mark inside a value", "[S]\r\nk=1\x1A" "5\r\nm=5\r\n", nullptr, {"m=5"}},
        {"the last line cut by NULs", "[S]\r\nm=5\r\nk=30" + nuls, nullptr, {"m=5"}},
        {"a damaged line before a whole one", "[S]\r\nk=1\x02\r\nk=2\r\nm=5\r\n", "2", {"k=2", "m=5"}},
        {"a header with a control byte after its ']'", "[S]\x01\r\nk=3\r\nm=5\r\n", "3", {"k=3", "m=5"}},
        {"a section whose name holds a control byte", "[S]\r\nm=5\r\n[S\x02]\r\nk=3\r\n", nullptr, {"m=5"}},
        {"UTF-16 with a control character", Utf16Le("[S]\r\nk=4\x01\r\nm=5\r\n"), nullptr, {"m=5"}},
        {"in a long section", "[S]\r\n" + longSection + "k=2" + nuls + "4\r\nm=5\r\n", nullptr, {"m=5"}},
        {"in a long section, before a whole line", "[S]\r\n" + longSection + "k=2" + nuls + "4\r\nk=7\r\nm=5\r\n",
         "7", {"k=7", "m=5"}},
        {"a whole file", "[S]\r\nk=4\r\nm=5\r\n", "4", {"k=4", "m=5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store(c.bytes);
        // Checks every kind of look-up against one expectation: string and int reads, the
        // section's entries, its key names, and the section list. A header such as "[S\x02]" must
        // not appear in that list.
        const auto readsAsBefore = [&c] {
            EXPECT_EQ(GetPrivateProfileString("S", "k", "<missing>", kIni), c.value ? c.value : "<missing>");
            // The int read uses -1 as its default and std::stoi of the expected text, so a missing
            // key and a value both resolve to a definite number.
            EXPECT_EQ(GetPrivateProfileInt("S", "k", -1, kIni), c.value ? std::stoi(c.value) : -1);
            std::vector<std::string> entries = GetPrivateProfileSection("S", kIni);
            std::erase_if(entries, [](const std::string& entry) { return entry[0] == 'a'; });
            EXPECT_EQ(entries, c.entries);
            std::vector<std::string> keys;
            for (const std::string& entry : c.entries)
                keys.push_back(entry.substr(0, entry.find('=')));
            std::vector<std::string> listed = GetPrivateProfileKeyNames("S", kIni);
            std::erase_if(listed, [](const std::string& key) { return key[0] == 'a'; });
            EXPECT_EQ(listed, keys);
            EXPECT_EQ(GetPrivateProfileSectionNames(kIni), std::vector<std::string>{"S"});
        };
        // Run before and after a save that drops damage, so dropping it changes nothing any
        // look-up returns.
        readsAsBefore();
        ASSERT_TRUE(plat::WriteProfileKeys(kIni, {}, plat::ProfileDamage::Dropped));
        EXPECT_TRUE(plat::IsProfileWhole(kIni));
        readsAsBefore();
    }
    // A write of the key, damage kept, puts its value in the key's first line.
    Store("[S]\r\nk=2" + nuls + "4.38400\r\nm=5\r\n");
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "7", kIni));
    EXPECT_EQ(Stored(), "[S]\r\nk=7\r\nm=5\r\n");
    // An unended last line cut by NULs is replaced by the new value, which gains its line end.
    Store("[S]\r\nm=5\r\nk=30" + nuls);
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "7", kIni));
    EXPECT_EQ(Stored(), "[S]\r\nm=5\r\nk=7\r\n");
}

TEST_F(PrivateProfile, AReadOnlyFolderGivesAClearErrorAndLeavesTheOldFile)
{
    Store("[S]\r\nk=1\r\n");
    // With the folder read-only, the write must fail. It runs without privileges, because root
    // ignores mode bits.
    chmod(drive.OnC("Data").c_str(), 0555);
    EXPECT_TRUE(drive.RunUnprivileged([] {
        SetLastError(0);
        return !WritePrivateProfileString("S", "k", "2", kIni) && GetLastError() == ERROR_ACCESS_DENIED;
    }));
    // The failed write leaves the old bytes in place.
    EXPECT_EQ(Stored(), "[S]\r\nk=1\r\n");
    chmod(drive.OnC("Data").c_str(), 0755);
    // With the folder writable again, the Windows read-only attribute stops the write with the
    // same error.
    ASSERT_TRUE(SetFileAttributes(kIni, FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "2", kIni));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Stored(), "[S]\r\nk=1\r\n");
}

TEST_F(PrivateProfile, AFileThatCannotBeReadIsNeverOverwritten)
{
    // other=keep is the line an overwrite from a failed read would lose.
    Store("[S]\r\nk=1\r\nother=keep\r\n");
    chmod(drive.OnC("Data").c_str(), 0777);
    chmod(Native().c_str(), 0200);  // writable, not readable
    if (geteuid() == 0)
        (void)!chown(Native().c_str(), 65534, 65534);  // for the unprivileged run below
    // The write fails rather than replacing the file with only the new key, and the read falls
    // back to its default.
    EXPECT_TRUE(drive.RunUnprivileged([] {
        return !WritePrivateProfileString("S", "k", "2", kIni) &&
               GetPrivateProfileString("S", "k", "d", kIni) == "d";
    }));
    // Made readable again only so the test can check the bytes are untouched.
    chmod(Native().c_str(), 0644);
    EXPECT_EQ(Stored(), "[S]\r\nk=1\r\nother=keep\r\n");
}

TEST_F(PrivateProfile, SectionsAndKeysAreListed)
{
    Store(kSample);
    // Keys before the first section give no name, and the second "[application]" adds none either.
    EXPECT_EQ(GetPrivateProfileSectionNames(kIni), (std::vector<std::string>{"Application", "SwathDoc"}));
    // Key names leave out the comment and list Diff once. Later, from the second section, is not
    // listed.
    EXPECT_EQ(GetPrivateProfileKeyNames("application", kIni),
              (std::vector<std::string>{"Language", "Quoted", "Single", "Half", "Empty", "Diff", "Gain",
                                        "Text", "Big", "Plus"}));
    EXPECT_EQ(GetPrivateProfileSection("SwathDoc", kIni), (std::vector<std::string>{"Pilot Name=J\u00FCrgen"}));
    Store("[HQ Data]\r\nHQStatus = 0\r\nHQConnection=CEL\r\n; note\r\nJobMsgRate=30\r\n");
    // Entries come back as key=value, with the blanks around '=' removed and the comment left out.
    EXPECT_EQ(GetPrivateProfileSection("hq data", kIni),
              (std::vector<std::string>{"HQStatus=0", "HQConnection=CEL", "JobMsgRate=30"}));
    // A buffer of 20 is filled to 20 - 2 characters ("HQStatus=0\0" and 7 more) before the
    // two closing zeros.
    EXPECT_EQ(GetPrivateProfileSection("HQ Data", kIni, 20),
              (std::vector<std::string>{"HQStatus=0", "HQConne"}));
    EXPECT_EQ(GetPrivateProfileSection("HQ Data", kIni, 12), (std::vector<std::string>{"HQStatus=0"}));
}

TEST_F(PrivateProfile, TheApplicationProfileIsTheFileItWasSetTo)
{
    ASSERT_TRUE(CreateDirectory("C:\\Data"));
    // Points the Profile calls at kIni; the folder was created first, since a write does not
    // create it.
    plat::SetProfileFile(kIni);
    // The int is stored as its decimal text, so "Left=-3" is what reaches the file.
    EXPECT_TRUE(plat::WriteProfileInt("Window Size", "Left", -3));
    EXPECT_TRUE(plat::WriteProfileString("Window Size", "State", "max"));
    EXPECT_EQ(plat::GetProfileInt("window size", "left", 0), -3);
    EXPECT_EQ(plat::GetProfileString("Window Size", "State", ""), "max");
    EXPECT_EQ(Stored(), "[Window Size]\r\nLeft=-3\r\nState=max\r\n");
    // An empty name leaves no file set, so the read gives its default even though kIni still holds
    // the key.
    plat::SetProfileFile("");
    EXPECT_EQ(plat::GetProfileString("Window Size", "State", "none"), "none");
}

}  // namespace
