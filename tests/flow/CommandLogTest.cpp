/*
 * Tests the flow controller's command log, which writes each entry as "Now: " plus the seconds of
 * the UTC day, then the text, in UTF-16LE. The log writes to the current flight log's .LST file
 * when one is open and logging is on, and to FLOWCMDS.LST otherwise. The tests cover the file's
 * name, its reopening after CloseCommandLog, how it gets switched off on a failed open or write,
 * concurrent writers, and the gate-state record. Every test shares the one global writer, so SetUp
 * and TearDown put its logging switch, the FLCM setting and the free-space source back.
 */
#include "app/AppMessages.h"  // first: the registered ids before this file's fixtures

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "flow/CFlowControl.h"
#include "logging/SLogging.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "tests/logging/LogWriterFixture.h"

namespace {

// The flight-log world of the writer's tests (clock at 13:07:08.437 UTC, the data folder on a
// temp drive), with the one logging controller's writer back to no log afterwards.
class CommandLogTest : public LogWriterFixture {
protected:
    // A reference to the global writer, not a copy: what a test does to it lasts into later tests
    // unless TearDown undoes it.
    SLogOut& writer = g_Logging.m_LogOut;

    void SetUp() override
    {
        LogWriterFixture::SetUp();
        // The last test's document switched logging off as it went.
        writer.SetLoggingOn(true);
    }

    void TearDown() override
    {
        // The command log is closed first so that the next test's first entry picks its file again
        // and does not keep this test's open file.
        g_FlowControl.CloseCommandLog();
        writer.CloseFile();
        writer.SetLoggingOn(true);
        theApp.m_cmdFLCM = 0;
        plat::SetFreeSpaceSource(nullptr);
        LogWriterFixture::TearDown();
    }

    std::string Entries(const std::string& fileName) const
    {
        // The file holds 16-bit characters with the low byte first; converting to UTF-8 lets the
        // tests compare against plain string literals.
        return plat::Utf16LeBytesToUtf8(TempDrive::Read(Native(fileName)));
    }

    // The entries of a file split at their line ends.
    std::vector<std::string> Lines(const std::string& fileName) const
    {
        std::vector<std::string> lines;
        const std::string all = Entries(fileName);
        size_t from = 0;
        // Text after the last CRLF is dropped, so an entry that was only partly written does not
        // count as a line.
        for (size_t end; (end = all.find("\r\n", from)) != std::string::npos; from = end + 2)
            lines.push_back(all.substr(from, end - from));
        return lines;
    }
};

TEST_F(CommandLogTest, EntryIsTheSecondsOfTheUtcDayAndTheTextInSixteenBitCharacters)
{
    CFlowControl flow;
    flow.LogCommand(">> $FA*07\r\n");
    flow.LogCommand("rate 12.5 l/ha \xC2\xB0\r\n");  // a degree sign goes as one 16-bit character
    StartGps(2010, 3, 6, 0, 0, 5, 250);
    flow.LogCommand("<<after midnight\r\n");
    flow.CloseCommandLog();

    // 13:07:08.437 gives 13*3600 + 7*60 + 8 = 47228 seconds, and .437 rounds to .44, so the entry
    // reads 047228.44 with six whole digits. The clock restarted at 00:00:05.250 gives 000005.25.
    EXPECT_EQ(Entries("FLOWCMDS.LST"), "Now: 047228.44 >> $FA*07\r\n"
                                       "Now: 047228.44 rate 12.5 l/ha \xC2\xB0\r\n"
                                       "Now: 000005.25 <<after midnight\r\n");
    const std::string bytes = TempDrive::Read(Native("FLOWCMDS.LST"));
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("N\0o\0", 4)) << "no byte-order mark, low byte first";
    // The degree sign, two bytes in UTF-8, is stored as the single character B0 00, followed by CR
    // 00 LF 00.
    EXPECT_NE(bytes.find(std::string("\xB0\0\r\0\n\0", 6)), std::string::npos);
}

TEST_F(CommandLogTest, FileIsNamedAfterTheFlightLogBeingWritten)
{
    struct Case {
        const char* name;
        std::function<void(SLogOut&)> arrange;
        const char* file;
    };
    const Case cases[] = {
        {"no log yet", [](SLogOut&) {}, "FLOWCMDS.LST"},
        {"a log open", [](SLogOut& w) { ASSERT_EQ(w.StartNewLog(), 0); }, "03050607.LST"},
        {"the log closed again",
         [](SLogOut& w) {
             ASSERT_EQ(w.StartNewLog(), 0);
             w.CloseFile();
         },
         "FLOWCMDS.LST"},
        {"logging switched off with a log open",
         [](SLogOut& w) {
             ASSERT_EQ(w.StartNewLog(), 0);
             w.SetLoggingOn(false);
         },
         "FLOWCMDS.LST"},
        // A start that failed leaves a status text in place of the name.
        {"no GPS time at the start",
         [](SLogOut& w) {
             // With no GPS, StartNewLog fails and the log name holds a status text, yet the entry
             // still goes to FLOWCMDS.LST.
             theApp.g_pGps = nullptr;
             EXPECT_EQ(w.StartNewLog(), FLR_NO_GPS_TIME);
             EXPECT_EQ(w.GetLogName(), "<No GPS Time>");
         },
         "FLOWCMDS.LST"},
        {"low disk at the start",
         [](SLogOut& w) {
             plat::SetFreeSpaceSource([](const std::string&) { return std::optional<uint64_t>(100'000); });
             EXPECT_NE(w.StartNewLog(), 0);
             EXPECT_EQ(w.GetLogName(), "C:\\Corvane\\Data\\<Low Disk Space>");
         },
         "FLOWCMDS.LST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(writer);
        // The path is asked for before any entry is written, so it comes from the writer's state
        // alone.
        EXPECT_EQ(g_FlowControl.GetCommandLogPath(), Windows(c.file));
        CFlowControl flow;
        flow.LogCommand(std::string(c.name) + "\r\n");
        flow.CloseCommandLog();
        EXPECT_FALSE(flow.IsCommandLogDisabled());
        const std::vector<std::string> lines = Lines(c.file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::string("Now: 047228.44 ") + c.name);
        // Each case ends by undoing its arrangement: it closes the flight log, turns logging back
        // on, drops the free-space source, removes the file and restarts the clock.
        writer.CloseFile();
        writer.SetLoggingOn(true);
        plat::SetFreeSpaceSource(nullptr);
        std::filesystem::remove(Native(c.file));
        // This is needed after the no-GPS case, which cleared the GPS pointer; the next case's
        // entries again expect 047228.44.
        StartGps(2010, 3, 5, 13, 7, 8, 437);
    }
}

TEST_F(CommandLogTest, ClosingLetsTheNextEntryFollowTheNewLogAndAppendsToWhatIsThere)
{
    TempDrive::Write(Native("03050607.LST"), plat::Utf8ToUtf16LeBytes("Now: 000001.00 earlier flight\r\n"));
    CFlowControl flow;
    flow.LogCommand("before the log\r\n");
    ASSERT_EQ(writer.StartNewLog(), 0);
    // The open command log keeps its file until it is closed, even though a flight log now exists.
    flow.LogCommand("still the old file\r\n");
    flow.CloseCommandLog();
    // After the close, the next entry opens the flight log's file and appends to the earlier
    // flight's line rather than truncating it.
    flow.LogCommand("in the log's file\r\n");
    flow.CloseCommandLog();
    flow.CloseCommandLog();  // closing a closed log does nothing

    EXPECT_EQ(Lines("FLOWCMDS.LST"),
              (std::vector<std::string>{"Now: 047228.44 before the log", "Now: 047228.44 still the old file"}));
    EXPECT_EQ(Lines("03050607.LST"),
              (std::vector<std::string>{"Now: 000001.00 earlier flight", "Now: 047228.44 in the log's file"}));
}

TEST_F(CommandLogTest, AFileThatDoesNotOpenSwitchesTheLogOffForGood)
{
    doc.SetDataFolder("C:\\Corvane\\Missing\\");
    CFlowControl flow;
    flow.LogCommand("lost\r\n");
    EXPECT_TRUE(flow.IsCommandLogDisabled());
    std::filesystem::create_directories(drive.OnC("Corvane/Missing"));
    flow.CloseCommandLog();
    flow.LogCommand("still lost\r\n");
    // Once disabled, the log stays off: creating the folder and closing does not bring it back.
    EXPECT_TRUE(flow.IsCommandLogDisabled());
    EXPECT_FALSE(TempDrive::Exists(drive.OnC("Corvane/Missing/FLOWCMDS.LST")));
}

TEST_F(CommandLogTest, AFileThatCannotBeWrittenSwitchesTheLogOff)
{
    // Every write to /dev/full fails for lack of space.
    ASSERT_EQ(symlink("/dev/full", Native("FLOWCMDS.LST").c_str()), 0);
    CFlowControl flow;
    // Up to 500 entries are written, since the failure may only appear when buffered bytes reach
    // the file.
    for (int i = 0; i < 500 && !flow.IsCommandLogDisabled(); ++i)
        flow.LogCommand("a line that the disk has no room for\r\n");
    EXPECT_TRUE(flow.IsCommandLogDisabled());
    flow.LogCommand("after\r\n");
    flow.CloseCommandLog();
}

TEST_F(CommandLogTest, EveryHundredAndFirstEntryReachesTheDisk)
{
    CFlowControl flow;
    for (int i = 0; i < 101; ++i)
        flow.LogCommand(plat::Format("entry %d\r\n", i));
    // Read while the log is still open, as after a power cut.
    const std::vector<std::string> lines = Lines("FLOWCMDS.LST");
    // All 101 lines are on disk while the file is still open.
    ASSERT_EQ(lines.size(), 101u);
    EXPECT_EQ(lines.back(), "Now: 047228.44 entry 100");
}

TEST_F(CommandLogTest, EntriesFromSeveralThreadsAreNeitherLostNorMixed)
{
    constexpr int kEntries = 400;
    CFlowControl flow;
    auto logging = [&flow](char who) {
        for (int i = 0; i < kEntries; ++i)
            flow.LogCommand(plat::Format("%c%04d\r\n", who, i));
    };
    std::thread timer(logging, 'T');
    std::thread ui(logging, 'U');
    // These closes race the two writers; every entry must still arrive, whichever file handle it
    // lands on.
    for (int i = 0; i < 200; ++i)
        flow.CloseCommandLog();  // the logging controller closing the log as a flight log opens
    timer.join();
    ui.join();
    flow.CloseCommandLog();

    const std::vector<std::string> lines = Lines("FLOWCMDS.LST");
    ASSERT_EQ(lines.size(), 2u * kEntries);
    int next[2] = {0, 0};
    for (const std::string& line : lines) {
        // The 15-character "Now: 047228.44 " prefix, the thread letter and four digits make 20
        // characters; the letter at index 15 picks which counter to check, so each thread's own
        // order is kept.
        ASSERT_EQ(line.size(), 20u) << line;
        const int who = line[15] == 'T' ? 0 : 1;
        EXPECT_EQ(line.substr(16), plat::Format("%04d", next[who]++)) << line;
    }
}

TEST_F(CommandLogTest, GateStateRecordIsCopiedAsALineWithTheDiagnosticsSwitch)
{
    GateStatus g;
    g.M = 1;
    g.U = 'E';
    g.R = 1;
    g.Ls = 3;
    g.TKgMin = 50.0f;
    g.AKgHa = 112.5f;
    g.AKgMin = 49.75f;
    g.GL = 400;
    g.EPos = 410;
    g.TEPos = 12;
    g.GT = 7;
    g.MT = -3;
    g.flags = 0;
    g_FlowControl.SetGateStatus(g);
    ASSERT_EQ(writer.StartNewLog(), 0);

    // With FLCM at 0 the call succeeds but writes nothing, so no flight-log file appears.
    EXPECT_EQ(writer.WriteGateState(), 0);
    g_FlowControl.CloseCommandLog();
    EXPECT_FALSE(TempDrive::Exists(Native("03050607.LST"))) << "nothing without FLCM";

    theApp.m_cmdFLCM = 1;
    EXPECT_EQ(writer.WriteGateState(), 0);
    g_FlowControl.CloseCommandLog();
    EXPECT_EQ(Entries("03050607.LST"),
              "Now: 047228.44 <<Logged: M:1, U:M, R:1, Ls:3, TKgMin:  50.00, AKgHa: 112.50, AKgMin:  49.75, "
              "GL:400, EPos:410, TEPos:12, GT:7, MT:-3\r\n");
}

}  // namespace
