/*
 * Checks how SDebug sends formatted trace lines to a debugger hook and to DEBUG.LST. It covers
 * level filtering, line numbers, time and label prefixes, suspend and resume, appending, flushing
 * and hex dumps. Each test builds its own SDebug inside a fixture that collects debugger text in a
 * string and supplies a temporary drive for the trace file. TearDown clears the debugger hook and
 * the tick and clock sources, so fake time installed by one test never reaches the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>

#include "foundation/SDebug.h"
#include "platform/kernel/DebugOutput.h"
#include "platform/kernel/SysTime.h"
#include "tests/support/TempDrive.h"

namespace {

class SDebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook appends rather than replaces, so `debugger` holds everything written during the
        // test, and each expectation compares the whole sequence.
        plat::SetDebugOutputHook([this](const std::string& text) { debugger += text; });
    }
    void TearDown() override
    {
        plat::SetDebugOutputHook(nullptr);
        plat::SetTickSource(nullptr);
        plat::SetClockSource(nullptr);
    }
    // Tests read the file only after Close, after the SDebug is destroyed, or after a tenth write,
    // because the flush test shows that earlier lines may still be held back.
    std::string Trace() const { return TempDrive::Read(drive.OnC("DEBUG.LST")); }

    TempDrive drive;  // C:\ is the current folder, where DEBUG.LST goes
    std::string debugger;
};

TEST_F(SDebugTest, InitiallyOnlyTheDebuggerGetsLevelZero)
{
    SDebug debug;
    // A fresh object sends level 0 to the debugger and drops level 1. The last check shows that it
    // creates no trace file.
    EXPECT_EQ(debug.Print(0, "fix %d\n", 1), 0);
    EXPECT_EQ(debug.Print(1, "dropped\n"), 0);
    EXPECT_EQ(debugger, "fix 1\n");
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("DEBUG.LST")));
    debug.SetLevel(-1);
    debug.Print(0, "dropped too\n");
    EXPECT_EQ(debugger, "fix 1\n");
    // SetLevel returns the level it replaces, here the -1 set above. At -1 even level 0 was
    // dropped.
    EXPECT_EQ(debug.SetLevel(2), -1);
    debug.SetFlags(0);
    // With no output selected, Print reports ERR_DEBUG_OFF instead of 0.
    EXPECT_EQ(debug.Print(0, "nowhere\n"), ERR_DEBUG_OFF);
}

TEST_F(SDebugTest, LineNumbersCountFromZeroAndLinesGoToTheFile)
{
    SDebug debug;
    // SetFlags returns the flags it replaces, so 0x0002 is the fresh object's setting, which sends
    // text to the debugger only.
    EXPECT_EQ(debug.SetFlags(0x8001), 0x0002);
    EXPECT_EQ(debug.PrintEx(0, "GPS", "fix %d\n", 7), 0);
    EXPECT_EQ(debug.PrintEx(0, "Flow", "rate %.1f\n", 2.5), 0);
    debug.Print(0, "plain\n");
    debug.PrintEx(0, "Log", "x\n");
    debug.Close();
    // Plain Print also advances the line counter without showing it, so the fourth line shows 3.
    // Every "\n" is written to the file as "\r\n", and the debugger receives nothing.
    EXPECT_EQ(Trace(), "   0 - GPS: fix 7\r\n   1 - Flow: rate 2.5\r\nplain\r\n   3 - Log: x\r\n");
    EXPECT_EQ(debugger, "");
}

TEST_F(SDebugTest, PrefixesComeInTheirOrder)
{
    // Forcing UTC makes the formatted time independent of the host's zone. TZ is restored at the
    // end of the test.
    setenv("TZ", "UTC0", 1);
    tzset();
    // The SYSTEMTIME fields are year, month, day of week, day, hour, minute, second and
    // milliseconds. The 25 ms shows up as ". 25" in the prefix.
    SYSTEMTIME t{2017, 9, 2, 5, 14, 3, 7, 25};
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&t, &ft));
    // These are static so that the captureless lambdas used as sources can read them. The tick is
    // 1000 at construction and 2500 at the print, and the expected "(1.500)" is that 1500 ms
    // difference in seconds.
    static uint64_t clock;
    clock = plat::FileTimeToUint64(ft);
    plat::SetClockSource([] { return clock; });
    static uint32_t tick;
    tick = 1000;
    plat::SetTickSource([] { return tick; });

    SDebug debug;
    tick = 2500;
    debug.SetLevel(3);
    debug.SetFlags(0x0002 | 0x2000 | 0x4000 | 0x1000 | 0x0100);
    debug.PrintEx(2, "Label", "msg\n");
    // The expected text fixes the prefix order: date and time, elapsed seconds, level in angle
    // brackets, then the indented label and the message.
    EXPECT_EQ(debugger, "Sep 05 14:03:07. 25 (1.500) <2>       Label: msg\n");
    debugger.clear();
    debug.SetFlags(0x0002 | 0x0100);
    debug.PrintEx(0, "L", "m");
    EXPECT_EQ(debugger, " L: m");  // level 0 still indents by one blank
    unsetenv("TZ");
    tzset();
}

TEST_F(SDebugTest, SuspendAndResume)
{
    SDebug debug;
    EXPECT_EQ(debug.Suspend(true), ERR_DEBUG_OFF);  // nothing configured yet
    debug.SetFlags(0x0001);
    // Resuming an object that was never suspended is reported as ERR_DEBUG_NOT_SUSPENDED, not
    // treated as a no-op.
    EXPECT_EQ(debug.Suspend(false), ERR_DEBUG_NOT_SUSPENDED);
    EXPECT_EQ(debug.Suspend(true), 0);
    // While suspended, Print still returns 0 but writes nothing, as the final file content shows.
    EXPECT_EQ(debug.Print(0, "held back\n"), 0);
    EXPECT_EQ(debug.SetFlags(0x0001), 0x0001);  // stays suspended
    EXPECT_EQ(debug.Print(0, "still held\n"), 0);
    EXPECT_EQ(debug.Suspend(false), 0);
    debug.Print(0, "written\n");
    debug.Close();
    EXPECT_EQ(Trace(), "written\r\n");
}

TEST_F(SDebugTest, AppendKeepsAnExistingFileOtherwiseItStartsEmpty)
{
    TempDrive::Write(drive.OnC("DEBUG.LST"), "earlier\r\n");
    {
        SDebug debug;
        // Each SDebug lives in its own block, so its destructor closes the file before Trace reads
        // it. With 0x0011 the earlier content is kept; with 0x0001 alone the file starts empty.
        debug.SetFlags(0x0011);
        debug.Print(0, "more\n");
    }
    EXPECT_EQ(Trace(), "earlier\r\nmore\r\n");
    {
        SDebug debug;
        debug.SetFlags(0x0001);
        debug.Print(0, "fresh\n");
    }
    EXPECT_EQ(Trace(), "fresh\r\n");
}

TEST_F(SDebugTest, TheFileIsFlushedEveryTenWrites)
{
    SDebug debug;
    debug.SetFlags(0x0001);
    // Nine lines stay buffered and the file reads empty. The tenth Print flushes all ten without
    // any Close.
    for (int i = 0; i < 9; ++i)
        debug.Print(0, "%d\n", i);
    EXPECT_EQ(Trace(), "");
    debug.Print(0, "9\n");
    EXPECT_EQ(Trace(), "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
}

TEST_F(SDebugTest, AFileThatCannotBeOpenedGives32002UnlessTheDebuggerTakesIt)
{
    SDebug debug;
    // SetFileName accepts a path whose folder does not exist, and the failure appears only at the
    // first Print.
    EXPECT_EQ(debug.SetFileName("C:\\No\\Such\\DEBUG.LST"), 0);
    debug.SetFlags(0x0001);
    EXPECT_EQ(debug.Print(0, "x\n"), ERR_DEBUG_OPEN);
    debug.SetFlags(0x0003);
    // Once the debugger also takes the text, the unopenable file no longer makes Print fail.
    EXPECT_EQ(debug.Print(0, "y\n"), 0);
    EXPECT_EQ(debugger, "y\n");
}

TEST_F(SDebugTest, HexDumpRowsOfSixteenBytes)
{
    SDebug debug;
    debug.SetFlags(0x0002);
    debug.SetLevel(-1);  // ignored by the dump
    unsigned char data[20];
    for (int i = 0; i < 20; ++i)
        data[i] = static_cast<unsigned char>(i < 16 ? 0x41 + i : 0xF0 + i - 16);
    debug.HexDump("Block", data, 20);
    const std::string expectedStart = "  Block\n";
    ASSERT_EQ(debugger.compare(0, expectedStart.size(), expectedStart), 0);
    std::vector<std::string> rows;
    size_t from = expectedStart.size();
    for (size_t at; (at = debugger.find('\n', from)) != std::string::npos; from = at + 1)
        rows.push_back(debugger.substr(from, at - from));
    ASSERT_EQ(rows.size(), 2u);
    // Each row holds an address, two groups of eight hex bytes and a character column. The second
    // pattern shows that bytes outside the printable range appear as '.'.
    const std::regex full(R"(  0x[0-9a-f]+: 41 42 43 44 45 46 47 48  49 4A 4B 4C 4D 4E 4F 50  ABCDEFGH IJKLMNOP)");
    EXPECT_TRUE(std::regex_match(rows[0], full)) << rows[0];
    const std::regex part(R"(  0x[0-9a-f]+: F0 F1 F2 F3 +\.\.\.\.)");
    EXPECT_TRUE(std::regex_match(rows[1], part)) << rows[1];
    EXPECT_EQ(rows[0].find("ABCD"), rows[1].find("...."));  // one character column
    debugger.clear();
    // A zero-length dump writes nothing, not even its title line.
    debug.HexDump("", data, 0);
    EXPECT_EQ(debugger, "");
}

}  // namespace
