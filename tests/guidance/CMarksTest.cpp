// Storing a mark from the live state, loading one back into the swathing controller, and the
// return to a mark by each return/mark mode on the real logging controller, the log writer and
// the log playback, in a temp drive with the simulated GPS.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppMessages.h"
#include "foundation/SMsg.h"
#include "guidance/CMarks.h"
#include "guidance/CSwathing.h"
#include "guidance/PatternFactory.h"
#include "guidance/SMark.h"
#include "logging/FlightLogFile.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/PrivateProfile.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/logging/LogWriterFixture.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/TimedMessageSpy.h"

namespace {

constexpr const char* kProfile = "C:\\Corvane\\Data\\Ornwell.ini";
// The flight the marks were stored in, and the one being flown.
constexpr const char* kMarkLog = "03050500";
constexpr const char* kCurrentLog = "03050606";
// The GPS's local time names a new log after it.
constexpr const char* kTimeLog = "03050607";

// Every test works on global state: the marks store, g_Swathing, g_Logging and the document. SetUp
// points them into the temp drive's Corvane data folder, and TearDown puts each one back, so no
// test leaks into another.
class Marks : public LogWriterFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, so the temp drive exists before the profile and MARKS.DAT
        // are pointed into it.
        LogWriterFixture::SetUp();
        ASSERT_TRUE(plat::testing::StartUi());
        plat::SetProfileFile(kProfile);
        doc.SetDataFolder("C:\\Corvane\\Data\\");
        g_Marks.Init("C:\\Corvane\\Data\\MARKS.DAT");
        // Init alone would keep any list left in memory; clearing it means GetCount sees only this
        // test's marks.
        g_Marks.ClearList();
        ASSERT_TRUE(main.MakePopup(0, 0, 200, 100));
        // Only ID_LOG posts are recorded, and IdLogPosts counts those.
        main.watched = {ID_LOG};
        // Made the main window, so messages posted to it land in main.log.
        AfxSetMainWnd(&main);
        g_Swathing.ResetPattern();
        // Remembered because FlyWithLog and the tests switch logging, and TearDown restores it.
        savedLogging = g_Logging.IsLoggingOn();
    }
    void TearDown() override
    {
        // The log is closed before logging is restored, so no test leaves a file open on the
        // drive.
        g_Logging.CloseLog();
        g_Logging.SetLoggingOn(savedLogging);
        g_Logging.SetError(0);
        g_Swathing.ResetPattern();
        g_Swathing.SetTypeAndDirection(PT_BACK_TO_BACK, PD_RIGHT);
        g_Swathing.SetSwathWidth(19.812);
        doc.SetCoverageLimit(0);
        doc.m_markReturnMode = 0;
        // Cleared before the window is destroyed, so the main window never names a dead window.
        AfxSetMainWnd(nullptr);
        main.DestroyWindow();
        g_Marks.ClearList();
        // Pointed back at a bare name so the store no longer reaches into the temp drive.
        g_Marks.Init("MARKS.DAT");
        plat::SetProfileFile("");
        LogWriterFixture::TearDown();
    }

    // A log of sprayed positions along a line, as the writer writes it.
    void WriteLog(const std::string& name, int records)
    {
        // The header is laid down first, ended by a NUL, so the records written below follow it as
        // in a log the writer made.
        TempDrive::Write(Native(name + ".log"), FlightLogFile::HeaderText(false, "1.0.0.0") + '\0');
        SLogOut out;
        ASSERT_EQ(out.OpenFile(name, true), 0);
        for (int i = 0; i < records; ++i) {
            STime t;
            t.Set(2010, 3, 5, 5, 0, i * 1.0);
            SPosGps fix;
            // Records step north 0.0001 degrees a second, so the 30-record log runs from 46.2 to
            // 46.2029.
            fix.latitude = 46.2 + i * 0.0001;
            fix.longitude = -119.1;
            fix.speed = 50.0f;
            fix.heading = 0.0f;
            ASSERT_EQ(out.WritePosition(t, fix, 0.0, 1.0, true), 0);
        }
        out.CloseFile();
    }

    // Mark 5 at a usable place, naming a log.
    static void StoreRecord(int n, const std::string& logFile, double latitude = 46.21, double longitude = -119.1)
    {
        SMark record;
        record.m_number = n;
        record.m_position.latitude = latitude;
        record.m_position.longitude = longitude;
        record.m_heading = 90.0;
        record.m_logFile = logFile;
        record.m_jobName = "North";
        // Written to MARKS.DAT. The default place is the latitude the return tests expect back;
        // 0.5, 0.5 serves as a place the return refuses.
        ASSERT_EQ(record.Write(false), 0);
    }

    // The flight being flown has its log open, logging on.
    static void FlyWithLog()
    {
        g_Logging.SetLoggingOn(true);
        // Switched on before the open, so the named log becomes the one in use. An ASSERT failure
        // here ends only this helper.
        ASSERT_EQ(g_Logging.OpenLogNamed(kCurrentLog, false), 0);
    }

    int IdLogPosts(WPARAM wParam)
    {
        // Pumped first so that posted messages reach main.log before they are counted.
        plat::testing::Pump();
        int n = 0;
        for (const auto& e : main.log)
            n += e.message == ID_LOG && e.wParam == wParam;
        return n;
    }

    // Sums point pairs over every coverage strip, so any pair above zero means the replay painted
    // coverage.
    int PaintedPairs() const
    {
        int pairs = 0;
        for (int i = 0; i < doc.GetCoverageStripCount(); ++i)
            pairs += doc.GetCoverageStrip(i)->pairCount;
        return pairs;
    }

    RecordingWindow main;
    bool savedLogging = true;
};

TEST_F(Marks, LoadMarkPutsThePatternThePassAndBothSidesPassCountsIntoTheSwathingController)
{
    std::vector<uint8_t> right(SMark::kPassCountLength, 0), left(SMark::kPassCountLength, 0);
    right[0] = 2;
    right[3] = 1;
    // Values at index 0, 3 and 999 on the right and 5 on the left show that each side comes back
    // whole and that the sides are not swapped.
    right[999] = 9;
    left[5] = 4;
    SMark stored;
    stored.m_number = 6;
    stored.m_position.latitude = 46.21;
    stored.m_position.longitude = -119.1;
    // The arrays belong to the vectors; the mark points at them only while Write copies them to
    // disk.
    stored.m_rightCounts = right.data();
    stored.m_leftCounts = left.data();
    stored.m_countLength = SMark::kPassCountLength;
    stored.m_pattern = CreatePattern(PT_BACK_TO_BACK);
    tagLOC3 a;
    a.latitude = 46.2;
    a.longitude = -119.1;
    tagLOC3 b = a;
    b.latitude = 46.205;
    stored.m_pattern->SetSwathWidth(24.0);
    stored.m_pattern->SetABPoint(0, a);
    stored.m_pattern->SetABPoint(1, b);
    stored.m_pattern->SetPatternSwathNumber(3);
    // Written to MARKS.DAT, so LoadMark reads mark 6 from the file rather than from this object.
    ASSERT_EQ(stored.Write(false), 0);

    SMark record;
    ASSERT_TRUE(g_Marks.LoadMark(6, record));
    ASSERT_NE(g_Swathing.GetCurrentPattern(), nullptr);
    EXPECT_EQ(g_Swathing.GetPatternType(), PT_BACK_TO_BACK);
    EXPECT_EQ(g_Swathing.GetPatternSwathNumber(), 3);
    EXPECT_EQ(g_Swathing.GetSwathWidth(), 24.0);
    EXPECT_TRUE(g_Swathing.IsEngaged());
    EXPECT_EQ(std::vector<uint8_t>(g_Swathing.GetPassCounts(0), g_Swathing.GetPassCounts(0) + 1000), right);
    EXPECT_EQ(std::vector<uint8_t>(g_Swathing.GetPassCounts(1), g_Swathing.GetPassCounts(1) + 1000), left);
    EXPECT_EQ(record.m_rightCounts, nullptr) << "the arrays are released";
    EXPECT_EQ(g_Marks.GetReturnFlag(), 0);
    ASSERT_EQ(g_Marks.GetCount(), 1);
    // The list entry is named "M" followed by the mark number.
    EXPECT_EQ(g_Marks.GetEntry(0)->name, "M6");

    // Guidance only: the pattern in use stays as it is.
    g_Swathing.ResetPattern();
    const SPattern* const before = g_Swathing.GetCurrentPattern();
    // In this mode a mark gives guidance only, so the pointer is unchanged afterwards.
    doc.m_markReturnMode = CMarks::RM_CURRENT_LOG_GUIDANCE;
    SMark guidance;
    ASSERT_TRUE(g_Marks.LoadMark(6, guidance));
    EXPECT_EQ(g_Swathing.GetCurrentPattern(), before);

    // A mark the file lacks: the status line says so, and the return flag is down again.
    SMark missing;
    // The two failures have two texts: a mark absent from an existing file, formatted with its
    // number 9, and a missing file.
    EXPECT_FALSE(g_Marks.LoadMark(9, missing));
    EXPECT_EQ(view.GetStatusMessage(), plat::Format(g_MsgTable.Get(MSG_PROMPT, 30608), 9));
    EXPECT_EQ(g_Marks.GetReturnFlag(), 0);
    std::filesystem::remove(Native("MARKS.DAT"));
    EXPECT_FALSE(g_Marks.LoadMark(6, missing));
    EXPECT_EQ(view.GetStatusMessage(), g_MsgTable.Get(MSG_PROMPT, 30610));
}

TEST_F(Marks, AddMarkStoresTheLiveStateAndSavesTheTotalAreaSprayed)
{
    // The log must be open for the mark to record its name.
    FlyWithLog();
    doc.SetJobName("North 40 Field");
    doc.m_currentJob = 7;
    doc.m_totalAreaSprayed = 12.75;
    doc.m_fieldArea = 30.5;
    doc.m_sprayTime = 321.0f;
    g_Swathing.SetSwathWidth(22.0);
    // Gives the right-hand counts a non-zero entry, so the comparison below shows that they were
    // stored.
    g_Swathing.IncrementPassCount(PD_RIGHT, 2);
    SPosGps fix;
    fix.latitude = 46.25;
    fix.longitude = -119.05;
    // Headings are stored in 0..360, so -90 reads back as 270 both from the file and in the list
    // entry.
    fix.heading = -90.0f;
    EXPECT_EQ(g_Marks.AddMark(4, fix), 0);

    // Only the first five characters are compared because the profile may write more digits.
    EXPECT_EQ(GetPrivateProfileString("SwathDoc", "Total Area Sprayed", "", kProfile).substr(0, 5), "12.75");
    SMark back;
    std::vector<uint8_t> right(SMark::kPassCountLength, 0), left(SMark::kPassCountLength, 0);
    back.m_rightCounts = right.data();
    back.m_leftCounts = left.data();
    // Read fills arrays the caller supplies, with their length.
    back.m_countLength = SMark::kPassCountLength;
    ASSERT_EQ(back.Read(4), 0);
    EXPECT_DOUBLE_EQ(back.m_position.latitude, 46.25);
    EXPECT_EQ(back.m_heading, 270.0);
    // The stored job name is cut to 11 characters: "North 40 Field" comes back as "North 40 Fi".
    EXPECT_EQ(back.m_jobName, "North 40 Fi");
    EXPECT_EQ(back.m_jobNumber, 7);
    EXPECT_EQ(back.m_logFile, Windows(std::string(kCurrentLog) + ".log"));
    EXPECT_DOUBLE_EQ(back.m_fieldArea, 30.5);
    EXPECT_EQ(back.m_sprayTime, 321.0f);
    EXPECT_EQ(right, std::vector<uint8_t>(g_Swathing.GetPassCounts(0), g_Swathing.GetPassCounts(0) + 1000));
    ASSERT_EQ(g_Marks.GetCount(), 1);
    EXPECT_EQ(g_Marks.GetEntry(0)->heading, 270.0);
}

// One table over the six modes with the mark's log on disk and without it.
TEST_F(Marks, ReturnToMarkRestoresLoggingByTheReturnModeAndReplaysTheMarksLog)
{
    WriteLog(kMarkLog, 30);
    // Kept so that every case starts from the same mark log, whatever an earlier case wrote into
    // it.
    const std::string markLogBytes = TempDrive::Read(Native(std::string(kMarkLog) + ".log"));
    // Which log is in use after the return: none until the next fix, the flight's own log, the
    // mark's log, or a copy of the mark's log under the GPS time name.
    enum Log { NEW_AT_NEXT_FIX, PREVIOUS, MARK_LOG, COPY };
    struct Case {
        int mode;
        bool markLogPresent;
        Log log;
        bool painted;
        bool missingNotice;  // 4/5412
        // The expected number of ID_LOG posts with wParam 3.
        int idLog3;
    };
    // Six modes, each run with the mark's log on disk and without it. For example, mode 0 copies
    // the log when it is present and keeps the flight's own log when it is not.
    const Case cases[] = {
        {0, true, COPY, true, false, 0},          {0, false, PREVIOUS, false, false, 0},
        {1, true, NEW_AT_NEXT_FIX, false, false, 0}, {1, false, NEW_AT_NEXT_FIX, false, false, 0},
        {2, true, NEW_AT_NEXT_FIX, false, false, 0}, {2, false, NEW_AT_NEXT_FIX, false, true, 0},
        {3, true, MARK_LOG, true, false, 1},      {3, false, PREVIOUS, false, false, 0},
        {4, true, PREVIOUS, false, false, 0},     {4, false, PREVIOUS, false, false, 0},
        {5, true, PREVIOUS, false, false, 0},     {5, false, PREVIOUS, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.markLogPresent ? ", mark log present" : ", no mark log"));
        std::filesystem::remove(Native(std::string(kTimeLog) + ".log"));
        // Both are removed so that the COPY check and the "does not exist" check see only this
        // case's output.
        std::filesystem::remove(Native(std::string(kCurrentLog) + ".log"));
        TempDrive::Write(Native(std::string(kMarkLog) + ".log"), markLogBytes);
        // The absent case names a log that is never written; its base name appears in the expected
        // notice.
        StoreRecord(5, c.markLogPresent ? Windows(std::string(kMarkLog) + ".log") : Windows("04010101.log"));
        doc.m_markReturnMode = c.mode;
        doc.ResetCoverage();
        doc.m_aircraftHidden = true;
        // Coverage, the hidden flag and main.log are reset so that painting, unhiding and posts
        // are seen per case.
        main.log.clear();
        FlyWithLog();
        // Catches the timed notices shown during this case only.
        TimedMessageSpy spy("mark_return_" + std::to_string(c.mode));

        tagLOC2 at;
        ASSERT_TRUE(g_Marks.ReturnToMark(5, at));
        EXPECT_DOUBLE_EQ(at.latitude, 46.21);
        EXPECT_FALSE(doc.m_aircraftHidden);
        EXPECT_EQ(g_Logging.GetError(), 0);
        EXPECT_FALSE(doc.GetSprayOn()) << "the spray flag is back as it was";

        EXPECT_TRUE(g_Logging.IsLoggingOn());
        switch (c.log) {
        case NEW_AT_NEXT_FIX:
            EXPECT_FALSE(g_Logging.m_LogOut.IsOpen());
            EXPECT_TRUE(doc.m_loggingOn);
            break;
        case PREVIOUS:
            EXPECT_TRUE(g_Logging.m_LogOut.IsOpen());
            EXPECT_EQ(g_Logging.GetLogName(), kCurrentLog);
            break;
        case MARK_LOG:
            EXPECT_TRUE(g_Logging.m_LogOut.IsOpen());
            EXPECT_EQ(g_Logging.GetLogName(), kMarkLog);
            break;
        case COPY:
            EXPECT_TRUE(g_Logging.m_LogOut.IsOpen());
            EXPECT_EQ(g_Logging.GetLogName(), kTimeLog);
            EXPECT_TRUE(g_Logging.m_LogOut.IsRecentLogName(kTimeLog));
            EXPECT_EQ(TempDrive::Read(Native(std::string(kTimeLog) + ".log")).substr(0, markLogBytes.size()),
                      markLogBytes);
            break;
        }
        // Only a COPY case may create the time-named log.
        if (c.log != COPY)
            EXPECT_FALSE(std::filesystem::exists(Native(std::string(kTimeLog) + ".log")));
        EXPECT_EQ(PaintedPairs() > 0, c.painted);
        EXPECT_EQ(IdLogPosts(3), c.idLog3);
        std::vector<std::string> expectedNotices;
        if (c.missingNotice)
            expectedNotices.push_back(plat::Format(g_MsgTable.Get(MSG_LOG, 5412), "04010101", 5));
        std::vector<std::string> notices;
        for (const auto& shown : spy.shown())
            notices.push_back(shown.text);
        EXPECT_EQ(notices, expectedNotices);
        // Closed so that the next case's FlyWithLog opens the flight's log afresh.
        g_Logging.CloseLog();
    }
}

TEST_F(Marks, AReturnKeepsOtherLogsAndOnlyAUsableMarkTouchesLogging)
{
    WriteLog(kMarkLog, 10);
    StoreRecord(5, Windows(std::string(kMarkLog) + ".log"));
    tagLOC2 at;

    // Mode 4 after "<No Log>" switches logging on.
    doc.m_markReturnMode = CMarks::RM_CURRENT_LOG_JOB;
    g_Logging.CloseLog();
    g_Logging.SetLoggingOn(false);
    doc.m_loggingOn = false;
    // With logging off and no log open, this mode switches logging on in both places but opens no
    // file.
    ASSERT_TRUE(g_Marks.ReturnToMark(5, at));
    EXPECT_TRUE(g_Logging.IsLoggingOn());
    EXPECT_TRUE(doc.m_loggingOn);
    EXPECT_FALSE(g_Logging.m_LogOut.IsOpen());

    // Mode 0: the time name is taken by another flight's log, which stays; the logging state
    // before the return comes back.
    doc.m_markReturnMode = CMarks::RM_NEW_LOG_ALL;
    // A foreign log already holds the time name; the return must leave it byte for byte and must
    // not log into it.
    TempDrive::Write(Native(std::string(kTimeLog) + ".log"), "another year's flight");
    FlyWithLog();
    ASSERT_TRUE(g_Marks.ReturnToMark(5, at));
    EXPECT_EQ(TempDrive::Read(Native(std::string(kTimeLog) + ".log")), "another year's flight");
    EXPECT_TRUE(g_Logging.IsLoggingOn());
    EXPECT_NE(g_Logging.GetLogName(), kTimeLog);

    // Mode 3 with the entry flag set: the flag is cleared and the mark log is not taken up.
    doc.m_markReturnMode = CMarks::RM_MARK_LOG_ALL;
    doc.SetEntryFlag(true);
    main.log.clear();
    // With the entry flag set, a mark-log return clears the flag, leaves the mark log unopened and
    // posts nothing.
    ASSERT_TRUE(g_Marks.ReturnToMark(5, at));
    EXPECT_FALSE(doc.GetEntryFlag());
    EXPECT_NE(g_Logging.GetLogName(), kMarkLog);
    EXPECT_EQ(IdLogPosts(3), 0);

    // A mark at no usable place: not returned to, and logging is left as it was.
    StoreRecord(8, Windows(std::string(kMarkLog) + ".log"), 0.5, 0.5);
    FlyWithLog();
    // A mark at an unusable place, or one never stored, is refused, and the flight's log stays
    // open.
    EXPECT_FALSE(g_Marks.ReturnToMark(8, at));
    EXPECT_TRUE(g_Logging.m_LogOut.IsOpen());
    EXPECT_EQ(g_Logging.GetLogName(), kCurrentLog);
    EXPECT_FALSE(g_Marks.ReturnToMark(42, at)) << "no such mark";
    EXPECT_EQ(g_Logging.GetLogName(), kCurrentLog);
}

TEST_F(Marks, AReplayThatFailsIsToldAndTheReturnGoesOn)
{
    WriteLog(kMarkLog, 30);
    // A text file under a log's name, so the replay fails on its content.
    TempDrive::Write(Native("03050501.log"), "This is a text file, not a flight log.\n");
    struct Case {
        const char* name;
        const char* log;
        int coverageLimit;
        int text;  // of section 4
    };
    // The first case fails because the file is not a log; the second fails because a coverage
    // limit of 1 stops the store from growing. Each failure has its own text.
    const Case cases[] = {
        {"not a log", "03050501", 0, 5402},
        {"the coverage store cannot grow", kMarkLog, 1, 5401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreRecord(5, Windows(std::string(c.log) + ".log"));
        doc.m_markReturnMode = CMarks::RM_MARK_LOG_ALL;
        doc.ResetCoverage();
        doc.SetCoverageLimit(c.coverageLimit);
        TimedMessageSpy spy("mark_replay_failed");
        tagLOC2 at;
        // The return still succeeds after a failed replay.
        EXPECT_TRUE(g_Marks.ReturnToMark(5, at));
        // The replay's own notice of a full coverage store may come first; the return's is last.
        ASSERT_FALSE(spy.shown().empty());
        EXPECT_EQ(spy.shown().back().text, c.text == 5401 ? g_MsgTable.Get(MSG_LOG, 5401) : g_MsgTable.Get(MSG_LOG, 5402));
        // The return's notice stays up for 5000 ms.
        EXPECT_EQ(spy.shown().back().ms, 5000u);
        // Reset before the next case, so only the case that needs the limit has it.
        doc.SetCoverageLimit(0);
        g_Logging.CloseLog();
    }
}

}  // namespace
