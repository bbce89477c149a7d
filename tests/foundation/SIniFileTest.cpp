/*
 * Checks SIniFile, which moves variables described by INIITEM rows to and from a private profile
 * file. It covers reading with defaults and range limits, writing, applying defaults, enum names,
 * number formats and saves that survive a kill. The fixture creates the profile's folder on a
 * temporary drive, points the profile layer at kProfile, and reads stored values back through
 * GetPrivateProfileString. A table runs from its section row up to a row with a null name. Process
 * reads for any mode except 1, which writes, and 2, which applies defaults.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/SIniFile.h"
#include "platform/kernel/PrivateProfile.h"
#include "tests/support/TempDrive.h"

namespace {

const char* const kProfile = "C:\\Corvane\\Data\\Ornwell.ini";
const char* const kDayNight[] = {"Day", "Night"};
// The trailing nullptr lets FindNameIndex, given a count of 0, stop at the end of this list.
const char* const kOpenList[] = {"OFF", "Iridium SATMODEM", "NMEA Output", nullptr};

class SIniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Writing an empty file creates the folder, so the profile file can later be created
        // inside it.
        TempDrive::Write(drive.OnC("Corvane/Data/.keep"), "");
        plat::SetProfileFile(kProfile);
    }
    void TearDown() override { plat::SetProfileFile(""); }
    void Store(const std::string& text) const { TempDrive::Write(drive.OnC("Corvane/Data/Ornwell.ini"), text); }
    std::string Stored() const { return TempDrive::Read(drive.OnC("Corvane/Data/Ornwell.ini")); }
    std::string Value(const char* section, const char* key) const
    {
        // "<missing>" as the default distinguishes an absent key from a key stored with an empty
        // value.
        return GetPrivateProfileString(section, key, "<missing>", kProfile);
    }

    TempDrive drive;
    SIniFile ini;
};

TEST_F(SIniFileTest, ParseBoolTextAndFindNameIndex)
{
    const struct {
        const char* text;
        bool value;
    } bools[] = {
        {"ON", true}, {"on", true}, {"On and on", true}, {"1", true}, {"T", true}, {"t", true},
        {"Y", true},  {"yes", true}, {"N", false}, {"F", false}, {"0", false}, {"O", false},
        {"", false},  {nullptr, false}, {"OFF", false}, {" Y", false},
    };
    // These cases show ParseBoolText checks only the first characters: "On and on" is true, "OFF"
    // and "O" are false, a leading blank makes " Y" false, and null is false.
    for (const auto& b : bools)
        EXPECT_EQ(SIniFile::ParseBoolText(b.text), b.value) << (b.text ? b.text : "(null)");

    // Names are compared with case. A count of 1 or more limits the search to that many names, and
    // a null name or a null list gives -1.
    EXPECT_EQ(SIniFile::FindNameIndex("Night", kDayNight, 2), 1);
    EXPECT_EQ(SIniFile::FindNameIndex("night", kDayNight, 2), -1);
    EXPECT_EQ(SIniFile::FindNameIndex("Night", kDayNight, 1), -1);  // stops after count names
    EXPECT_EQ(SIniFile::FindNameIndex("NMEA Output", kOpenList, 0), 2);
    EXPECT_EQ(SIniFile::FindNameIndex("NULL", kOpenList, 0), -1);    // stops at the null entry
    EXPECT_EQ(SIniFile::FindNameIndex(nullptr, kDayNight, 2), -1);
    EXPECT_EQ(SIniFile::FindNameIndex("Day", nullptr, 2), -1);
}

// Every type: what a stored text reads as, what a missing key reads as (the default), and
// what the variable's value is written as.
TEST_F(SIniFileTest, EveryTypeIsReadDefaultedAndWritten)
{
    unsigned char flag = 7;
    int32_t yesNo = 7, integer = 7, longValue = 7, index = 7;
    uint32_t ulongValue = 7;
    float single = 7;
    double dbl = 7;
    char buffer[8] = "zzzzzzz";
    std::string text = "old";
    int32_t pair[2] = {7, 7};
    int32_t pair2[2] = {7, 7};

    // Every stored value differs from its default and from the starting 7, so each assertion shows
    // which path set the variable.
    Store("[Types]\r\nBool=1\r\nYesNo=Yes\r\nInt=-42\r\nLong=123456\r\nULong=4000000000\r\n"
          "Float=2.5\r\nDouble=402.336\r\nBuf=abcdef\r\nText=Hello world\r\nPair=3,-4\r\n"
          "Pair2=10,20\r\nEnum=Night\r\n");
    // The fifth column carries the byte width for INI_WCHARBUF and the name list for INI_ENUM. The
    // sixth carries decimals for floats and doubles and the name count for enums. The last two
    // hold min and max texts.
    const INIITEM table[] = {
        {"Types", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"Bool", INI_BOOL, &flag, "N", 0, 0, nullptr, nullptr},
        {"YesNo", INI_YESNO, &yesNo, "N", 0, 0, nullptr, nullptr},
        {"Int", INI_INT, &integer, "5", 0, 0, nullptr, nullptr},
        {"Long", INI_LONG, &longValue, "6", 0, 0, nullptr, nullptr},
        {"ULong", INI_ULONG, &ulongValue, "8", 0, 0, nullptr, nullptr},
        {"Float", INI_FLOAT, &single, "1.5", 0, 1, nullptr, nullptr},
        {"Double", INI_DOUBLE, &dbl, "0.25", 0, 5, nullptr, nullptr},
        {"Buf", INI_WCHARBUF, buffer, "xy", 3, 0, nullptr, nullptr},
        {"Text", INI_CSTRING, &text, "English", 0, 0, nullptr, nullptr},
        {"Pair", INI_INTPAIR, pair, "1,2", 0, 0, nullptr, nullptr},
        {"Pair2", INI_INTPAIR2, pair2, "5,6", 0, 0, nullptr, nullptr},
        {"Enum", INI_ENUM, &index, "Day", kDayNight, 2, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };

    // Mode 0 reads the file. Width 3 cuts "abcdef" to "abc", and 4000000000 fits INI_ULONG's
    // unsigned target.
    ASSERT_TRUE(ini.Process(table, 0));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(yesNo, 1);
    EXPECT_EQ(integer, -42);
    EXPECT_EQ(longValue, 123456);
    EXPECT_EQ(ulongValue, 4000000000u);
    EXPECT_FLOAT_EQ(single, 2.5f);
    EXPECT_DOUBLE_EQ(dbl, 402.336);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(text, "Hello world");
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], -4);
    EXPECT_EQ(pair2[1], 20);
    EXPECT_EQ(index, 1);

    // Mode 1 writes the variables back. INI_BOOL writes "1" but INI_YESNO writes "Y", and
    // precision 5 turns 402.336 into "402.33600".
    ASSERT_TRUE(ini.Process(table, 1));
    const struct {
        const char* key;
        const char* stored;
    } written[] = {
        {"Bool", "1"},       {"YesNo", "Y"},        {"Int", "-42"},    {"Long", "123456"},
        {"ULong", "4000000000"}, {"Float", "2.5"},  {"Double", "402.33600"},
        {"Buf", "abc"},      {"Text", "Hello world"}, {"Pair", "3,-4"}, {"Pair2", "10,20"},
        {"Enum", "Night"},
    };
    for (const auto& w : written)
        EXPECT_EQ(Value("Types", w.key), w.stored) << w.key;

    // Mode 2 ignores the file and sets each variable from its default text: "N" gives 0, and "Day"
    // gives index 0.
    ASSERT_TRUE(ini.Process(table, 2));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(yesNo, 0);
    EXPECT_EQ(integer, 5);
    EXPECT_EQ(longValue, 6);
    EXPECT_EQ(ulongValue, 8u);
    EXPECT_FLOAT_EQ(single, 1.5f);
    EXPECT_DOUBLE_EQ(dbl, 0.25);
    EXPECT_STREQ(buffer, "xy");
    EXPECT_EQ(text, "English");
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(pair[1], 2);
    EXPECT_EQ(index, 0);

    // A file without the section: every row reads its default.
    Store("[Other]\r\n");
    // The 9s make it visible that the read really replaced the values with the defaults.
    flag = yesNo = 9;
    ASSERT_TRUE(ini.Process(table, 7));  // any mode but 1 and 2 reads
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(yesNo, 0);
    EXPECT_EQ(integer, 5);
    EXPECT_EQ(text, "English");
    EXPECT_EQ(pair2[0], 5);
    EXPECT_EQ(index, 0);
}

TEST_F(SIniFileTest, BooleansAreStoredAsNumbersAndDefaultByTheirText)
{
    Store("[S]\r\nStoredY=Y\r\nStored2=2\r\n");
    const struct {
        const char* key;
        const char* def;
        unsigned char expected;
    } cases[] = {
        {"StoredY", "Y", 0},  // the stored form is a number
        {"Stored2", "N", 1},
        {"Missing", "ON", 1}, {"Missing", "on", 1}, {"Missing", "1", 1}, {"Missing", "T", 1},
        {"Missing", "t", 1},  {"Missing", "yes", 1}, {"Missing", "N", 0}, {"Missing", "F", 0},
        {"Missing", "0", 0},  {"Missing", "O", 0},  {"Missing", "", 0},  {"Missing", nullptr, 0},
    };
    for (const auto& c : cases) {
        unsigned char flag = 5;
        ini.ReadValue("S", c.key, INI_BOOL, &flag, c.def, 0, 0, nullptr, nullptr);
        EXPECT_EQ(flag, c.expected) << c.key << " / " << (c.def ? c.def : "(null)");
    }
}

TEST_F(SIniFileTest, OutOfRangeNumbersFallBackAsTheirTypeSays)
{
    // Out-of-range values are chosen against bounds of 0 to 359 and 0 to 1000. "abc" and "nan"
    // test parsing, and 1e400 overflows a double.
    Store("[R]\r\nDIR360=360\r\nDIRm1=-1\r\nDIR359=359\r\nAbc=abc\r\nBig=5000\r\nULneg=-1\r\n"
          "Tenth=0.1\r\nSmall=0.05\r\nNan=nan\r\nHuge=1e400\r\n");
    const struct {
        const char* what;
        INITYPE type;
        const char* key;
        const char* def;
        const char* min;
        const char* max;
        double previous;
        double expected;
    } cases[] = {
        {"int above max", INI_INT, "DIR360", "0", "0", "359", 7, 0},
        {"int below min", INI_INT, "DIRm1", "0", "0", "359", 7, 0},
        {"int at max", INI_INT, "DIR359", "0", "0", "359", 7, 359},
        {"int from text is 0, then tested", INI_INT, "Abc", "12", nullptr, nullptr, 7, 0},
        {"int 0 below min falls back", INI_INT, "Abc", "12", "1", nullptr, 7, 12},
        {"long out of range with default", INI_LONG, "Big", "100", "0", "1000", 7, 100},
        {"long out of range, no default, stays", INI_LONG, "Big", nullptr, "0", "1000", 7, 5000},
        {"long unparsable keeps the old value", INI_LONG, "Abc", "100", nullptr, nullptr, 7, 7},
        {"long old value then range-tested", INI_LONG, "Abc", "100", "10", nullptr, 7, 100},
        {"ulong -1 wraps and is above max", INI_ULONG, "ULneg", "3", "0", "1000", 7, 3},
        {"ulong no bounds keeps the wrap", INI_ULONG, "ULneg", "3", nullptr, nullptr, 7, 4294967295.0},
        {"double bound inclusive", INI_DOUBLE, "Tenth", "1", "0.1", nullptr, 7, 0.1},
        {"double below min", INI_DOUBLE, "Small", "1", "0.1", nullptr, 7, 1},
        {"double unparsable keeps", INI_DOUBLE, "Abc", "1", nullptr, nullptr, 7.5, 7.5},
        {"double too large is infinite, above max", INI_DOUBLE, "Huge", "2", nullptr, "100", 7, 2},
        {"float below min", INI_FLOAT, "Small", "1", "0.1", "2", 7, 1},
        {"float missing key reads the default", INI_FLOAT, "Missing", "1.25", nullptr, nullptr, 7, 1.25},
    };
    for (const auto& c : cases) {
        double got = 0;
        switch (c.type) {
        case INI_INT:
        case INI_LONG: {
            // The previous value is converted to the target's own type before the call, because
            // unparsable input leaves exactly that value in place.
            int32_t v = static_cast<int32_t>(c.previous);
            ini.ReadValue("R", c.key, c.type, &v, c.def, 0, 0, c.min, c.max);
            got = v;
            break;
        }
        case INI_ULONG: {
            uint32_t v = static_cast<uint32_t>(c.previous);
            ini.ReadValue("R", c.key, c.type, &v, c.def, 0, 0, c.min, c.max);
            got = v;
            break;
        }
        case INI_FLOAT: {
            float v = static_cast<float>(c.previous);
            ini.ReadValue("R", c.key, c.type, &v, c.def, 0, 0, c.min, c.max);
            got = static_cast<double>(v);
            break;
        }
        default: {
            double v = c.previous;
            ini.ReadValue("R", c.key, c.type, &v, c.def, 0, 0, c.min, c.max);
            got = v;
            break;
        }
        }
        // Float results are compared with the expectation rounded through float first, so the
        // check does not depend on the float's lost precision.
        EXPECT_DOUBLE_EQ(got, c.type == INI_FLOAT ? static_cast<double>(static_cast<float>(c.expected)) : c.expected)
            << c.what;
    }
    double nan = 0;
    ini.ReadValue("R", "Nan", INI_DOUBLE, &nan, "1", 0, 0, "0", "10");
    // Both bound comparisons are false for NaN, so it is neither below 0 nor above 10 and is kept.
    EXPECT_TRUE(std::isnan(nan));  // NaN passes the range test
}

TEST_F(SIniFileTest, ChoicesAreReadAndWrittenByName)
{
    Store("[View]\r\nA=Night\r\nB=night\r\nC=NMEA Output\r\nD=NULL\r\n");
    const struct {
        const char* key;
        const char* const* names;
        int count;
        const char* def;
        int32_t expected;
    } reads[] = {
        {"A", kDayNight, 2, "Day", 1},
        {"B", kDayNight, 2, "Day", 0},        // compared with case
        {"Missing", kDayNight, 2, "Day", 0},
        {"Missing", kDayNight, 2, "Night", 1},
        {"B", kDayNight, 2, "Dusk", 0},        // a default not in the list is index 0
        {"C", kOpenList, 0, "OFF", 2},         // count below 1: up to the null entry
        {"D", kOpenList, 0, "Iridium SATMODEM", 1},
        {"A", nullptr, 2, "Night", 0},          // no list: the default index only
    };
    for (const auto& r : reads) {
        int32_t index = 9;
        ini.ReadValue("View", r.key, INI_ENUM, &index, r.def, r.names, r.count, nullptr, nullptr);
        EXPECT_EQ(index, r.expected) << r.key << " / " << r.def;
    }

    const struct {
        int32_t index;
        const char* const* names;
        int count;
        const char* stored;
    } writes[] = {
        {1, kDayNight, 2, "Night"}, {0, kDayNight, 2, "Day"}, {2, kDayNight, 2, "<missing>"},
        {-1, kDayNight, 2, "<missing>"}, {2, kOpenList, 0, "NMEA Output"},
        {3, kOpenList, 0, "<missing>"}, {0, nullptr, 2, "<missing>"},
    };
    for (const auto& w : writes) {
        // A null key deletes the whole section, so a write that stores nothing reads back as
        // "<missing>" rather than a previous row's name.
        WritePrivateProfileString("Out", nullptr, nullptr, kProfile);
        // An index outside the list, or a missing list, writes no key at all.
        ini.WriteValue("Out", "Mode", INI_ENUM, &w.index, w.names, w.count);
        EXPECT_EQ(Value("Out", "Mode"), w.stored) << w.index;
    }
}

TEST_F(SIniFileTest, NumbersAreWrittenInTheFormatsOfWidthAndPrecision)
{
    const struct {
        double value;
        int width;
        int precision;
        bool isFloat;
        const char* stored;
    } cases[] = {
        {402.336, 0, 5, false, "402.33600"},
        {5.0, 0, 1, true, "5.0"},           // "GPS_Mask_Angle"
        {1.0, 0, 4, true, "1.0000"},        // "Logging Interval"
        {45.123456789, 0, 8, false, "45.12345679"},
        {2.5, 0, 0, false, "2.500000"},
        {2.5, 10, 0, false, "2.500000"},    // width pads with blanks, trimmed when read back
        {2.5, 6, 2, true, "2.50"},
        {-0.5, 0, 2, false, "-0.50"},
    };
    for (const auto& c : cases) {
        if (c.isFloat) {
            const float f = static_cast<float>(c.value);
            ini.WriteValue("N", "v", INI_FLOAT, &f, c.width, c.precision);
        } else {
            ini.WriteValue("N", "v", INI_DOUBLE, &c.value, c.width, c.precision);
        }
        EXPECT_EQ(Value("N", "v"), c.stored) << c.value << " " << c.width << " " << c.precision;
    }
    const double fix = 12.5;
    ini.WriteValue("N", "w", INI_DOUBLE, &fix, 10, 2);
    // The raw file shows the padding: 12.5 at width 10 and 2 decimals is stored as five blanks
    // then "12.50".
    EXPECT_NE(Stored().find("w=     12.50\r\n"), std::string::npos);
}

TEST_F(SIniFileTest, ATableIsRunFromItsSectionRowToItsEndRowOnly)
{
    int32_t before = 1, inside = 2, after = 3;
    const INIITEM table[] = {
        {"Before", INI_INT, &before, "10", 0, 0, nullptr, nullptr},  // before the section row, still in it
        {"Weather", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"Inside", INI_INT, &inside, "20", 0, 0, nullptr, nullptr},
        {"Ignored", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"NoTarget", INI_INT, nullptr, "0", 0, 0, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"After", INI_INT, &after, "30", 0, 0, nullptr, nullptr},
    };
    std::string section;
    EXPECT_TRUE(SIniFile::GetSectionName(table, section));
    EXPECT_EQ(section, "Weather");
    ASSERT_TRUE(ini.WriteTable(table));
    // Only rows with a target are written, all under the first section name.
    EXPECT_EQ(Stored(), "[Weather]\r\nBefore=1\r\nInside=2\r\n");
    ASSERT_TRUE(ini.ApplyDefaults(table));
    EXPECT_EQ(before, 10);
    EXPECT_EQ(inside, 20);
    // ApplyDefaults sets Before and Inside from their texts, but After lies past the end row and
    // keeps 3.
    EXPECT_EQ(after, 3);
    ASSERT_TRUE(ini.ReadTable(table));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(inside, 2);
    EXPECT_EQ(after, 3);

    const INIITEM noSection[] = {
        {"Key", INI_INT, &inside, "0", 0, 0, nullptr, nullptr},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    // A table without a section row reports false and an empty name. WriteTable still succeeds and
    // writes its keys under the empty section name.
    EXPECT_FALSE(SIniFile::GetSectionName(noSection, section));
    EXPECT_EQ(section, "");
    ASSERT_TRUE(ini.WriteTable(noSection));
    EXPECT_EQ(GetPrivateProfileString("", "Key", "", kProfile), "2");
}

TEST_F(SIniFileTest, SingleValuesWithoutATargetDoNothing)
{
    Store("[S]\r\nk=1\r\n");
    // A null target makes each single-value call return false without touching the file, as the
    // unchanged content shows.
    EXPECT_FALSE(ini.ReadValue("S", "k", INI_INT, nullptr, "0", 0, 0, nullptr, nullptr));
    EXPECT_FALSE(ini.WriteValue("S", "k", INI_INT, nullptr, 0, 0));
    EXPECT_FALSE(ini.ApplyDefault("S", "k", INI_INT, nullptr, "0", 0, 0));
    EXPECT_EQ(Stored(), "[S]\r\nk=1\r\n");
}

TEST_F(SIniFileTest, PairsAndDefaultsThatDoNotParseLeaveWhatDidNot)
{
    Store("[P]\r\nHalf=5\r\nNone=x,3\r\nSpaced=7, 8\r\n");
    const struct {
        const char* key;
        int32_t first;
        int32_t second;
    } cases[] = {{"Half", 5, 2}, {"None", 1, 2}, {"Spaced", 7, 8}};
    for (const auto& c : cases) {
        int32_t pair[2] = {1, 2};
        ini.ReadValue("P", c.key, INI_INTPAIR, pair, "", 0, 0, nullptr, nullptr);
        EXPECT_EQ(pair[0], c.first) << c.key;
        EXPECT_EQ(pair[1], c.second) << c.key;
    }
    double d = 3.5;
    ini.ApplyDefault("P", "x", INI_DOUBLE, &d, nullptr, 0, 0);
    EXPECT_EQ(d, 3.5);  // a row without a default text leaves the double
    uint32_t u = 4;
    // An unparsable default leaves an unsigned variable unchanged, just as a missing default
    // leaves the double.
    ini.ApplyDefault("P", "x", INI_ULONG, &u, "none", 0, 0);
    EXPECT_EQ(u, 4u);
}

TEST_F(SIniFileTest, ATextBufferWithoutAWidthIsNeverWritten)
{
    Store("[B]\r\nName=a long pilot name\r\nAccent=\xE9\xE9\xE9\r\n");
    char buffer[8] = "keep";
    // With width 0 the buffer is never written, even from a stored value, and a width of -1 does
    // the same for the default.
    ini.ReadValue("B", "Name", INI_WCHARBUF, buffer, "", 0, 0, nullptr, nullptr);
    EXPECT_STREQ(buffer, "keep");
    ini.ApplyDefault("B", "Name", INI_WCHARBUF, buffer, "a very long default", -1, 0);
    EXPECT_STREQ(buffer, "keep");
    // A width in bytes never splits a character.
    ini.ReadValue("B", "Accent", INI_WCHARBUF, buffer, "", 5, 0, nullptr, nullptr);
    EXPECT_STREQ(buffer, "\u00E9\u00E9");
}

// A process killed while it saves a table, at any moment, leaves the file holding one save's
// values: the save before or this one, never a mix (a pilot's, aircraft's and job's names of
// one save with the "Smiley CD" of another).
TEST_F(SIniFileTest, ASaveKilledAtAnyMomentLeavesOneSavesValues)
{
    // Each Save numbered n has values unique to n, so a file mixing two saves is detectable.
    struct Save {
        std::string job, aircraft, pilot;
        double smiley = 0.0;
        explicit Save(int n)
            : job("Job " + std::to_string(n)),
              aircraft("Aircraft " + std::to_string(n)),
              pilot("Pilot " + std::to_string(n)),
              smiley(100.0 + n)
        {
        }
        std::vector<INIITEM> Table()
        {
            return {
                {"SwathDoc", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
                {"Job Name", INI_CSTRING, &job, "", 0, 0, nullptr, nullptr},
                {"Aircraft Name", INI_CSTRING, &aircraft, "", 0, 0, nullptr, nullptr},
                {"Pilot Name", INI_CSTRING, &pilot, "", 0, 0, nullptr, nullptr},
                {"Smiley CD", INI_DOUBLE, &smiley, "150.0", 0, 1, nullptr, nullptr},
                {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
            };
        }
    };
    // Sections before and after SwathDoc check that a save of one section never damages the others
    // in the file.
    Store("[Application]\r\nLanguage=English\r\n[SwathDoc]\r\nJob Name=Job 0\r\nAircraft Name=Aircraft 0\r\n"
          "Pilot Name=Pilot 0\r\nSmiley CD=100.0\r\n[Units]\r\nArea Unit=Metric\r\n");
    // The fixed seed makes the kill timing and the choice of save reproducible from run to run.
    std::mt19937 random(20261213);
    int saves = 0;
    for (int round = 0; round < 40; ++round) {
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        // Numbering continues from the last save started in earlier rounds, so every save writes
        // values not seen before.
        const int first = saves + 1;
        const pid_t saver = fork();
        // The child writes its number to the pipe just before each save and never returns; it only
        // ever ends by SIGKILL.
        if (saver == 0) {
            // Saves every 50 ms, saying when each begins.
            close(started[0]);
            for (int n = first;; ++n) {
                Save save(n);
                (void)!write(started[1], &n, sizeof n);
                SIniFile().WriteTable(save.Table().data());
                usleep(50000);
            }
        }
        close(started[1]);
        // Killed at a random moment of a random one of its first saves.
        const int saveToHit = std::uniform_int_distribution<int>(1, 2)(random);
        // Reading one or two numbers waits until that save has begun, and `saves` ends up holding
        // the newest save started.
        for (int n = 0, i = 0; i < saveToHit && read(started[0], &n, sizeof n) == sizeof n; ++i)
            saves = n;
        // The random delay of up to 6 ms lands the kill somewhere inside or shortly after the
        // chosen save.
        usleep(std::uniform_int_distribution<useconds_t>(0, 6000)(random));
        kill(saver, SIGKILL);
        waitpid(saver, nullptr, 0);
        close(started[0]);

        const std::string job = Value("SwathDoc", "Job Name");
        // If the job name is not "Job ", the file was left unreadable. Printing the whole file
        // helps diagnose such a failure.
        ASSERT_EQ(job.rfind("Job ", 0), 0u) << Stored();
        const int n = std::stoi(job.substr(4));
        // The surviving save can be no later than the newest one started, and the other three
        // values must come from the same save.
        EXPECT_LE(n, saves);
        const Save expected(n);
        EXPECT_EQ(Value("SwathDoc", "Aircraft Name"), expected.aircraft) << Stored();
        EXPECT_EQ(Value("SwathDoc", "Pilot Name"), expected.pilot) << Stored();
        EXPECT_EQ(std::stod(Value("SwathDoc", "Smiley CD")), expected.smiley) << Stored();
        EXPECT_EQ(Value("Units", "Area Unit"), "Metric") << Stored();
        // The loop stops at the first bad round so one failure does not flood the output.
        if (HasFailure())
            break;
    }
}

}  // namespace
