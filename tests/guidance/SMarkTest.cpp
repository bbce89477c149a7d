// MARKS.DAT: the records as the writer lays them out and rewrites the file, and as the reader
// takes them back, on real files in a temp drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "guidance/CMarks.h"
#include "guidance/PatternFactory.h"
#include "guidance/SMark.h"
#include "tests/support/TempDrive.h"

namespace {

// Each test points the global g_Marks at a MARKS.DAT in the data folder of a fresh temp drive and
// restores the previous path afterwards. The global is shared, so a test that skipped TearDown
// would leave it aimed at the temp drive.
class MarksFile : public ::testing::Test {
protected:
    TempDrive drive;

    void SetUp() override
    {
        // Creates the data folder on the temp drive that the C: path resolves to.
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        // Saves the global's path so TearDown can hand it back.
        savedPath = CMarks::GetPath();
        g_Marks.Init("C:\\Corvane\\Data\\MARKS.DAT");
    }
    void TearDown() override
    {
        g_Marks.Init(savedPath);
        // Empties the global's list so no records read in this test reach the next one.
        g_Marks.ClearList();
    }

    // The native path on the temp drive of a file in the data folder, MARKS.DAT by default.
    std::string Native(const std::string& name = "MARKS.DAT") const { return drive.OnC("Corvane/Data/" + name); }
    std::string File() const { return TempDrive::Read(Native()); }
    void Put(const std::string& text) const { TempDrive::Write(Native(), text); }

    // The file's lines without their CR LF.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        const std::string text = File();
        // Splits on LF and drops a CR before it. A last line without LF is kept, and a final LF
        // adds no empty line, so "a\r\nb\r\n" gives {"a", "b"}.
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }
    // The record headers of the file, in order.
    std::vector<std::string> Headers() const
    {
        std::vector<std::string> headers;
        for (const std::string& line : Lines())
            if (line.rfind(".RET", 0) == 0 || line.rfind(".MAR", 0) == 0)
                headers.push_back(line);
        return headers;
    }

    // Writes a minimal record with a fixed longitude and returns Write's result, 0 on success, so
    // callers can assert on it.
    static int Store(int n, double latitude, double heading = 90.0)
    {
        SMark record;
        record.m_number = n;
        record.m_position.latitude = latitude;
        record.m_position.longitude = -119.1;
        record.m_heading = heading;
        return record.Write(false);
    }

    std::string savedPath;
};

TEST_F(MarksFile, AFirstMarkFollowsTheVersionLineDirectlyWithItsKeywordsInOrder)
{
    SMark record;
    record.m_number = 5;
    record.m_position.latitude = 46.2;
    record.m_position.longitude = -119.1;
    record.m_position.altitude = 120.5f;
    record.m_jobName = "North";
    record.m_jobNumber = 7;
    record.m_logFile = "C:\\Corvane\\Data\\06140907.log";
    record.m_manualSwath = 4;
    record.m_heading = 270.0;
    record.m_fieldArea = 12.5;
    record.m_sprayTime = 600.0f;
    ASSERT_EQ(record.Write(false), 0);
    // The header's number is written with two digits ("05"). The position line has seven decimals
    // for latitude and longitude and three for altitude. Keywords follow in a fixed order, each
    // indented three spaces.
    const std::vector<std::string> expected = {
        ".VER 3",
        ".RET 05",
        "   46.2000000  -119.1000000  120.500",
        "   JOBNAME  \"North\"",
        "   JOB  7",
        "   LOGFILE  \"C:\\Corvane\\Data\\06140907.log\"",
        "   SWATH  4",
        "   HEADING  270.000000",
        "   FIELDAREA  12.500000",
        "   SPTIME  600.0",
    };
    EXPECT_EQ(Lines(), expected);
    EXPECT_NE(File().find(".VER 3\r\n.RET 05\r\n"), std::string::npos) << "CR LF line ends";
}

// Rewrites of a file holding other records, lines before the first record and lines of other
// kinds.
TEST_F(MarksFile, ARewriteReplacesOnlyItsOwnRecordAndKeepsEverythingElseInOrder)
{
    // The file starts with a note before any record and an old .VER 2. It holds records 3 and 5, a
    // .WPT record and a .MAR record. Record 5 carries a pattern block that includes the word
    // "old".
    Put("; kept notes\r\n.VER 2\r\n.RET 03\r\n   46.1  -119.1  0\r\n   HEADING  10\r\n\r\n"
        ".WPT 9 gate\r\n   46.3 -119.3\r\n\r\n.RET 05\r\n   46.5  -119.5  0\r\n   PATTERN  1 old\r\n"
        "   BACK_TO_BACK\r\n   RIGHT\r\n\r\n.MAR 8 WEST\r\n   46.8  -119.8  0\r\n");
    ASSERT_EQ(Store(5, 46.55), 0);
    // The rewritten record 5 moves to the end, and the others keep their relative order.
    EXPECT_EQ(Headers(), (std::vector<std::string>{".RET 03", ".MAR 8 WEST", ".RET 05"}));
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    // The version line always comes first. A note that stood before the old version line now
    // follows the new one.
    EXPECT_EQ(lines[0], ".VER 3");
    EXPECT_EQ(lines[1], "; kept notes") << "lines before the first record stay";
    EXPECT_NE(std::find(lines.begin(), lines.end(), ".WPT 9 gate"), lines.end()) << "other kinds stay";
    EXPECT_EQ(File().find("old"), std::string::npos) << "the old record 5 went whole, its pattern block too";
    EXPECT_EQ(File().find(".VER 2"), std::string::npos);
    SMark back;
    ASSERT_EQ(back.Read(5), 0);
    EXPECT_DOUBLE_EQ(back.m_position.latitude, 46.55);

    // Deleting a mark the file does not hold changes only the version line.
    const std::string before = File();
    SMark absent;
    absent.m_number = 42;
    // A record holding only a number, once saved, is treated as a deletion request. Mark 42 is not
    // in the file, so the text stays unchanged when it already reads .VER 3.
    ASSERT_EQ(absent.Save(), 0);
    EXPECT_EQ(File(), before);
    // The substring after the first LF drops the old first line, so ".VER 1" replaces ".VER 3" and
    // the rest stays.
    Put(".VER 1\r\n" + before.substr(before.find('\n') + 1));
    ASSERT_EQ(absent.Save(), 0);
    EXPECT_EQ(File(), before) << "an older version line becomes .VER 3, the notes after it stay";

    SMark gone;
    gone.m_number = 3;
    // Deleting 3 removes its whole record and leaves the other two headers in order.
    ASSERT_EQ(gone.Save(), 0);
    EXPECT_EQ(Headers(), (std::vector<std::string>{".MAR 8 WEST", ".RET 05"}));
}

// A rewrite that cannot finish leaves MARKS.DAT whole, and the backup holds the file as it
// was before the last rewrite that did.
TEST_F(MarksFile, AFailedRewriteLeavesTheMarksFileAndItsBackupAsTheyWere)
{
    ASSERT_EQ(Store(1, 46.1), 0);
    // The backup is made only from a file that already exists.
    EXPECT_FALSE(std::filesystem::exists(Native("MARKS.BAK"))) << "nothing to keep on the first write";
    ASSERT_EQ(Store(2, 46.2), 0);
    const std::string withTwo = File();
    EXPECT_EQ(Headers(), (std::vector<std::string>{".RET 01", ".RET 02"}));
    // After the second write, the backup holds the file as it was with record 1 alone.
    const std::string backup = TempDrive::Read(Native("MARKS.BAK"));
    EXPECT_NE(backup.find(".RET 01"), std::string::npos);
    EXPECT_EQ(backup.find(".RET 02"), std::string::npos) << "the backup is the previous file";

    struct Failure {
        const char* name;
        std::function<void()> make;
        std::function<void()> undo;
    };
    // The temporary beside MARKS.DAT that the rewrite writes to before the file is replaced.
    const std::string temporary = Native("MARKS.$$$");
    const std::string backupPath = Native("MARKS.BAK");
    // Each entry blocks one step of the rewrite by putting a directory where a file must go, then
    // takes it away again.
    const Failure failures[] = {
        {"the temporary cannot be made", [&] { std::filesystem::create_directory(temporary); },
         [&] { std::filesystem::remove(temporary); }},
        {"the backup cannot be made",
         [&] {
             std::filesystem::remove(backupPath);
             // The subdirectory makes the directory non-empty, so a plain remove cannot clear the
             // backup path.
             std::filesystem::create_directories(backupPath + "/inside");
         },
         [&] {
             std::filesystem::remove_all(backupPath);
             TempDrive::Write(backupPath, backup);
         }},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        f.make();
        // A write and a deletion both fail with MARK_FILE_ERROR while MARKS.DAT keeps the
        // two-record text.
        EXPECT_EQ(Store(3, 46.3), MARK_FILE_ERROR);
        SMark gone;
        gone.m_number = 1;
        EXPECT_EQ(gone.Save(), MARK_FILE_ERROR);
        EXPECT_EQ(File(), withTwo);
        f.undo();
        // In the first case this shows the failed rewrite left the backup untouched. In the second
        // case, undo writes the saved copy back.
        EXPECT_EQ(TempDrive::Read(backupPath), backup);
        // is_regular_file rather than exists: no file of that name may remain once the blocking
        // directory is gone.
        EXPECT_FALSE(std::filesystem::is_regular_file(temporary)) << "no leftover beside the file";
    }
    ASSERT_EQ(Store(3, 46.3), 0);
    // The first rewrite to succeed again turns the two-record file into the backup.
    EXPECT_EQ(TempDrive::Read(Native("MARKS.BAK")), withTwo);
}

TEST_F(MarksFile, TheBackupIsNamedAfterTheFilesOwnNameAndNotAFoldersDot)
{
    EXPECT_EQ(SMark::BackupPath("C:\\Corvane\\Data\\MARKS.DAT"), "C:\\Corvane\\Data\\MARKS.BAK");
    // Only the file name's extension is replaced, so the dot in "Data.v2" is left alone. A name
    // without an extension gets ".BAK" appended.
    EXPECT_EQ(SMark::BackupPath("C:\\Data.v2\\MARKS.DAT"), "C:\\Data.v2\\MARKS.BAK");
    EXPECT_EQ(SMark::BackupPath("C:\\Data\\MARKS"), "C:\\Data\\MARKS.BAK");
}

// One table of records as a file may hold them and what the reader takes from each.
TEST_F(MarksFile, TheReaderTakesEachKeywordAsTheRecordGivesIt)
{
    // Each case holds a record's text, the number to read, Read's expected result and a check on
    // the record and both pass-count arrays.
    struct Case {
        const char* name;
        std::string record;  // after ".VER 3"
        int number;
        int result;
        std::function<void(const SMark&, const std::vector<uint8_t>& right, const std::vector<uint8_t>& left)> check;
    };
    // Digit k, counted from 1, is k % 10, so the 10th, 20th and later multiples of ten are 0.
    const std::string digits50 = "12345678901234567890123456789012345678901234567890";
    auto count = [](const std::vector<uint8_t>& v, uint8_t value) {
        return static_cast<int>(std::count(v.begin(), v.end(), value));
    };
    const Case cases[] = {
        {".MAR with a name word", ".MAR 7 WEST\r\n   46.2  -119.1  10\r\n", 7, 0,
         [](const SMark& m, auto&, auto&) {
             EXPECT_EQ(m.m_number, 7);
             EXPECT_EQ(m.m_name, "WEST");
             EXPECT_DOUBLE_EQ(m.m_position.latitude, 46.2);
             EXPECT_FLOAT_EQ(m.m_position.altitude, 10.0f);
         }},
        {"SPRAY -1000 fills left swaths 1000 down to 951", ".RET 01\r\n 46.2 -119.1 0\r\n   SPRAY -1000 " + digits50 + "\r\n",
         1, 0,
         [&](const SMark&, auto& right, auto& left) {
             EXPECT_EQ(left[999], 1);
             EXPECT_EQ(left[998], 2);
             EXPECT_EQ(left[950], 0) << "the 50th digit";
             EXPECT_EQ(left[949], 0);
             EXPECT_EQ(count(right, 0), 1000);
         }},
        {"SPRAY 1 fills right swaths 1 to 50", ".RET 01\r\n 46.2 -119.1 0\r\n   SPRAY   1 " + digits50 + "\r\n", 1, 0,
         [&](const SMark&, auto& right, auto& left) {
             EXPECT_EQ(right[0], 1);
             EXPECT_EQ(right[49], 0);
             EXPECT_EQ(right[48], 9);
             EXPECT_EQ(count(left, 0), 1000);
         }},
        {"SPRAY 0: the digit before swath 1 is dropped, the rest stored",
         ".RET 01\r\n 46.2 -119.1 0\r\n   SPRAY   0 " + digits50 + "\r\n", 1, 0,
         [&](const SMark&, auto& right, auto&) {
             EXPECT_EQ(right[0], 2);
             EXPECT_EQ(right[48], 0);
             EXPECT_EQ(right[49], 0) << "nothing past the row";
         }},
        {"SPRAY 980: only swaths up to 1000", ".RET 01\r\n 46.2 -119.1 0\r\n   SPRAY 980 " + digits50 + "\r\n", 1, 0,
         [&](const SMark&, auto& right, auto&) {
             EXPECT_EQ(right[979], 1);
             EXPECT_EQ(right[999], 1) << "the 21st digit";
             EXPECT_EQ(count(right, 0), 1000 - 21 + 2);  // the row's two zeros among its 21 digits
         }},
        {"SPRAY -30: left swaths 30 to 1", ".RET 01\r\n 46.2 -119.1 0\r\n   SPRAY -30 " + digits50 + "\r\n", 1, 0,
         [&](const SMark&, auto&, auto& left) {
             EXPECT_EQ(left[29], 1);
             EXPECT_EQ(left[0], 0) << "the 30th digit";
             EXPECT_EQ(left[1], 9);
         }},
        {"HEADING 0 reads 360", ".RET 02\r\n 46.2 -119.1 0\r\n   HEADING  0\r\n", 2, 0,
         [](const SMark& m, auto&, auto&) { EXPECT_EQ(m.m_heading, 360.0); }},
        {"HEADING 90000 folds into a turn", ".RET 02\r\n 46.2 -119.1 0\r\n   HEADING  90000\r\n", 2, 0,
         [](const SMark& m, auto&, auto&) { EXPECT_EQ(m.m_heading, 360.0); }},
        {"HEADING -90010 folds into a turn", ".RET 02\r\n 46.2 -119.1 0\r\n   HEADING  -90010\r\n", 2, 0,
         [](const SMark& m, auto&, auto&) { EXPECT_NEAR(m.m_heading, 350.0, 1e-9); }},
        {"SPTIME 1000000 is ignored, 999999 taken",
         ".RET 02\r\n 46.2 -119.1 0\r\n   SPTIME  1000000\r\n   FIELDAREA  3.5\r\n", 2, 0,
         [](const SMark& m, auto&, auto&) {
             EXPECT_EQ(m.m_sprayTime, 0.0f);
             EXPECT_EQ(m.m_fieldArea, 3.5);
         }},
        {"SPTIME below a million sets both spray times", ".RET 02\r\n 46.2 -119.1 0\r\n   SPTIME  999999.5\r\n", 2, 0,
         [](const SMark& m, auto&, auto&) {
             EXPECT_EQ(m.m_sprayTime, 999999.5f);
             EXPECT_EQ(m.m_previousSprayTime, 999999.5f);
         }},
        {"a JOBNAME of 20 characters reads as 11",
         ".RET 02\r\n 46.2 -119.1 0\r\n   JOBNAME  \"ABCDEFGHIJKLMNOPQRST\"\r\n   JOB  12\r\n"
         "   LOGFILE  \"C:\\Corvane\\Data\\06140907.log\"\r\n",
         2, 0,
         [](const SMark& m, auto&, auto&) {
             EXPECT_EQ(m.m_jobName, "ABCDEFGHIJK");
             EXPECT_EQ(m.m_jobNumber, 12);
             EXPECT_EQ(m.m_logFile, "C:\\Corvane\\Data\\06140907.log");
         }},
        {"MANUAL_SWATH with its pass and maximum", ".RET 02\r\n 46.2 -119.1 0\r\n   MANUAL_SWATH  4 PAT 6 MAX 12\r\n", 2,
         0,
         [](const SMark& m, auto&, auto&) {
             EXPECT_EQ(m.m_manualSwath, 4);
             EXPECT_EQ(m.m_pass, 6);
             EXPECT_EQ(m.m_maxSwath, 12);
         }},
        {"an unusable position: the keywords are ignored",
         ".RET 04\r\n   0.5  0.5  0\r\n   HEADING  90\r\n   JOB  3\r\n   SPRAY   1 999\r\n.RET 06\r\n 46.2 -119.1 0\r\n", 4,
         0,
         [&](const SMark& m, auto& right, auto&) {
             EXPECT_EQ(m.m_position.latitude, 0.0);
             EXPECT_EQ(m.m_heading, 0.0);
             EXPECT_EQ(m.m_jobNumber, -1);
             EXPECT_EQ(count(right, 0), 1000);
         }},
        {"a position that is no number: the keywords are ignored",
         ".RET 04\r\n   9x  -119.1\r\n   JOB  3\r\n", 4, 0,
         [](const SMark& m, auto&, auto&) { EXPECT_EQ(m.m_jobNumber, -1); }},
        {"a record without a position line keeps its keywords", ".RET 04\r\n   JOB  3\r\n", 4, 0,
         [](const SMark& m, auto&, auto&) {
             EXPECT_EQ(m.m_jobNumber, 3);
             EXPECT_EQ(m.m_position.latitude, 0.0);
         }},
        {"a header on the last line", ".RET 09", 9, MARK_FILE_ERROR, [](const SMark&, auto&, auto&) {}},
        {"no record of that number", ".RET 09\r\n 46.2 -119.1 0\r\n", 10, MARK_NOT_FOUND, [](const SMark&, auto&, auto&) {}},
        {"an indented header, the record's end at the next one",
         "   .RET 11\r\n 46.2 -119.1 0\r\n   JOB  5\r\n.RET 12\r\n   JOB  6\r\n", 11, 0,
         [](const SMark& m, auto&, auto&) { EXPECT_EQ(m.m_jobNumber, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(".VER 3\r\n" + c.record);
        // Read fills the caller's arrays through the raw pointers, so they must be sized
        // kPassCountLength and outlive the call.
        std::vector<uint8_t> right(SMark::kPassCountLength, 0), left(SMark::kPassCountLength, 0);
        SMark record;
        record.m_rightCounts = right.data();
        record.m_leftCounts = left.data();
        record.m_countLength = SMark::kPassCountLength;
        EXPECT_EQ(record.Read(c.number), c.result);
        c.check(record, right, left);
    }

    std::filesystem::remove(Native());
    SMark none;
    // Without the file, Read reports a file error and the number list is empty.
    EXPECT_EQ(none.Read(1), MARK_FILE_ERROR) << "no marks file";
    EXPECT_TRUE(ListMarkNumbers(100).empty());
}

// A whole record with its pass counts and pattern block comes back as it was written.
TEST_F(MarksFile, ARecordWithPassCountsAndItsPatternBlockRoundTrips)
{
    std::vector<uint8_t> right(SMark::kPassCountLength, 0), left(SMark::kPassCountLength, 0);
    right[0] = 1;
    right[57] = 9;
    // 12 does not fit one digit; the check after reading expects 9.
    right[999] = 12;  // a count above 9 is written as 9
    left[0] = 2;
    left[950] = 3;
    SMark record;
    record.m_number = 12;
    record.m_position.latitude = 46.2;
    record.m_position.longitude = -119.1;
    record.m_heading = 45.0;
    record.m_rightCounts = right.data();
    record.m_leftCounts = left.data();
    record.m_countLength = SMark::kPassCountLength;
    record.m_totalAreaSprayed = 31.25;
    record.m_altitude = 152.4;
    record.m_pattern = CreatePattern(PT_RACETRACK);
    record.m_pattern->SetId(4);
    record.m_pattern->SetName("East");
    record.m_pattern->SetDirection(PD_LEFT);
    record.m_pattern->SetSwathWidth(25.0);
    tagLOC3 a;
    a.latitude = 46.2;
    a.longitude = -119.1;
    tagLOC3 b = a;
    b.latitude = 46.205;
    record.m_pattern->SetABPoint(0, a);
    record.m_pattern->SetABPoint(1, b);
    record.m_pattern->SetPatternSwathNumber(3);
    ASSERT_EQ(record.Write(false), 0);
    const std::string text = File();
    // Rows hold 50 swaths each, and rows holding only zeros are skipped. right[57] is swath 58,
    // the 8th digit of the row for swaths 51 to 100.
    EXPECT_NE(text.find("   SPRAY   1 1" + std::string(49, '0') + "\r\n"), std::string::npos);
    EXPECT_NE(text.find("   SPRAY  51 0000000900"), std::string::npos);
    EXPECT_NE(text.find("   SPRAY 951 " + std::string(49, '0') + "9\r\n"), std::string::npos);
    // The row for left swaths 1000 down to 951 ends with swath 951, which is left[950] = 3. The
    // row from 50 down ends with swath 1, which is left[0] = 2.
    EXPECT_NE(text.find("   SPRAY -1000 " + std::string(49, '0') + "3\r\n"), std::string::npos);
    EXPECT_NE(text.find("   SPRAY -50 " + std::string(49, '0') + "2\r\n"), std::string::npos);
    EXPECT_EQ(text.find("SPRAY -950"), std::string::npos) << "rows of zeros are not written";
    EXPECT_NE(text.find("   PATTERN  4 East\r\n"), std::string::npos);

    // Both arrays are prefilled with 7. Matching the written arrays afterwards means Read set
    // every slot, including zeros outside the written rows.
    std::vector<uint8_t> right2(SMark::kPassCountLength, 7), left2(SMark::kPassCountLength, 7);
    SMark back;
    back.m_rightCounts = right2.data();
    back.m_leftCounts = left2.data();
    back.m_countLength = SMark::kPassCountLength;
    ASSERT_EQ(back.Read(12), 0);
    right[999] = 9;
    EXPECT_EQ(right2, right);
    EXPECT_EQ(left2, left);
    ASSERT_NE(back.m_pattern, nullptr);
    EXPECT_EQ(back.m_pattern->GetType(), PT_RACETRACK);
    EXPECT_EQ(back.m_pattern->GetName(), "East");
    EXPECT_EQ(back.m_pattern->GetDirection(), PD_LEFT);
    EXPECT_EQ(back.GetSwathWidth(), 25.0);
    EXPECT_DOUBLE_EQ(back.m_totalAreaSprayed, 31.25);
    EXPECT_DOUBLE_EQ(back.m_altitude, 152.4);
    // The pass comes back as the pattern's swath number, 3.
    EXPECT_EQ(back.m_pass, 3);
    EXPECT_EQ(back.m_heading, 45.0);
}

TEST_F(MarksFile, TheNumbersListedAreThoseOfTheRecordHeadersUpToTheMaximum)
{
    Put(".VER 3\r\n.RET 05\r\n.MAR 7 WEST\r\n.WPT 3\r\n  .RET 09\r\n.RET 00\r\n");
    // Indented headers count, and .WPT does not. Numbers are listed in file order, and "00" reads
    // as 0.
    EXPECT_EQ(ListMarkNumbers(100), (std::vector<int>{5, 7, 9, 0}));
    // The argument caps how many numbers are listed, so 2 gives the first two.
    EXPECT_EQ(ListMarkNumbers(2), (std::vector<int>{5, 7}));
}

}  // namespace
