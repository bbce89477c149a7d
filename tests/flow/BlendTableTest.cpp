// The blend-profile table reader against real dBASE III tables made by two independent tools
// (python3-dbf and shapelib, see data/blends/make_tables.sh), and against crafted tables for
// what the tools do not make: other layouts, short files, odd fields, the backup and a table
// another process holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "flow/HProfBlendsObject.h"
#include "flow/HReadDbfFiles.h"
#include "platform/kernel/CFile.h"
#include "tests/flow/CraftedBlendTable.h"
#include "tests/support/OtherProcess.h"
#include "tests/support/TempDrive.h"

namespace {

// The path handed to the reader. OnDrive names the same file under the temporary drive, so files
// placed there are the ones opened.
constexpr const char* kTable = "C:\\Corvane\\Data\\BlendProfiles\\BlendProfiles.dbf";

// The tool-made tables live in the source tree, under the directory given by
// VELMORA_TEST_SOURCE_DIR.
std::string DataFile(const std::string& name)
{
    return std::string(VELMORA_TEST_SOURCE_DIR) + "/tests/flow/data/blends/" + name;
}

class BlendTableTest : public ::testing::Test {
protected:
    TempDrive drive;
    CVelmoraDoc doc;

    // The reader stores profiles in the document through g_pDoc, so the test's own document is
    // swapped in here and the previous one is restored in TearDown.
    void SetUp() override
    {
        std::filesystem::create_directories(drive.OnC("Corvane/Data/BlendProfiles"));
        m_savedDoc = g_pDoc;
        g_pDoc = &doc;
    }
    void TearDown() override { g_pDoc = m_savedDoc; }

    std::string OnDrive(const std::string& name) const { return drive.OnC("Corvane/Data/BlendProfiles/" + name); }
    void Place(const std::string& name, const std::string& bytes) const { TempDrive::Write(OnDrive(name), bytes); }
    size_t Profiles() const { return doc.GetBlendProfiles().size(); }
    const HProfBlendsObject& Profile(size_t i) const { return *doc.GetBlendProfiles().at(i); }

private:
    CVelmoraDoc* m_savedDoc = nullptr;
};

// What a test expects of one profile.
struct Expected {
    std::string name;
    char ap;
    int m;
    char u;
    int unit, base, every, aj, maxLevel, leadOn, leadOff;
    double defaultRate;
    int defaultLevel, levelCount;
    double rates[7];
    int gates[7];
};

// Names are compared with their trailing blanks: a name comes back at the full width of its field,
// e.g. "Gypsum" as "Gypsum" plus nine spaces.
void ExpectProfile(const HProfBlendsObject& p, const Expected& e)
{
    SCOPED_TRACE(e.name);
    EXPECT_EQ(p.Name, e.name);
    EXPECT_EQ(p.ApCode, e.ap);
    EXPECT_EQ(p.MCode, e.m);
    EXPECT_EQ(p.UCode, e.u);
    EXPECT_EQ(p.GateUnitType, e.unit);
    EXPECT_EQ(p.BaseSpeed, e.base);
    EXPECT_EQ(p.EverySpeed, e.every);
    EXPECT_EQ(p.AjCode, e.aj);
    EXPECT_EQ(p.MaxLevel, e.maxLevel);
    EXPECT_EQ(p.LeadTimeOnMs, e.leadOn);
    EXPECT_EQ(p.LeadTimeOffMs, e.leadOff);
    EXPECT_DOUBLE_EQ(p.DefaultRate, e.defaultRate);
    EXPECT_EQ(p.DefaultLevel, e.defaultLevel);
    EXPECT_EQ(p.LevelCount, e.levelCount);
    for (int level = 0; level < 7; ++level) {
        EXPECT_DOUBLE_EQ(p.LevelRates[level], e.rates[level]) << "level " << level + 1;
        EXPECT_EQ(p.LevelGates[level], e.gates[level]) << "level " << level + 1;
    }
    // Slots 8 and up to kLevelSlots must stay zero, since neither the tool tables nor the crafted
    // tables fill them.
    for (int level = 7; level < HProfBlendsObject::kLevelSlots; ++level) {
        EXPECT_EQ(p.LevelRates[level], 0.0) << "level " << level + 1;
        EXPECT_EQ(p.LevelGates[level], 0) << "level " << level + 1;
    }
}

TEST_F(BlendTableTest, TablesMadeByTwoDbaseToolsAreReadAsTheToolsWroteThemDeletedRecordsIncluded)
{
    const struct {
        const char* file;
        std::vector<Expected> profiles;
    } cases[] = {
        {"python_dbf.dbf",
         {
             {"Urea 46        ", 'A', 3, 'E', 1, 100, 5, 2, 950, 120, 80, 102.5, 300, 7,
              {50.0, 75.5, 100.0, 125.0, 150.0, 175.0, 200.0}, {100, 150, 200, 250, 300, 350, 400}},
             // The record the tool deleted.
             {"Potash         ", 'B', 12, 'M', 2, 90, 10, 0, 32, 0, 0, 0.0, 8, 2,
              {60.0, 120.0, 0, 0, 0, 0, 0}, {10, 20, 0, 0, 0, 0, 0}},
             {"Seed mix fine  ", 'C', 0, 'E', 0, 110, 0, 7, 16, 250, 250, 8.5, 4, 1,
              {8.5, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0, 0, 0, 0}},
         }},
        {"shapelib.dbf",
         {
             {"Lime coarse    ", 'L', 4, 'E', 2, 95, 5, 1, 40, 150, 90, 102.5, 12, 3,
              {80.5, 102.5, 130.0, 0, 0, 0, 0}, {10, 12, 14, 0, 0, 0, 0}},
             {"Gypsum         ", 'G', 0, 'M', 1, 105, 0, 0, 1200, 0, 0, 250.0, 500, 2,
              {200.0, 250.0, 0, 0, 0, 0, 0}, {400, 500, 0, 0, 0, 0, 0}},
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared so that the count holds only this table's profiles.
        doc.ClearBlendProfiles();
        std::filesystem::copy_file(DataFile(c.file), OnDrive("BlendProfiles.dbf"),
                                   std::filesystem::copy_options::overwrite_existing);
        HReadDbfFiles reader;
        // Open gives 0 on success and -1 on failure. The header's field count is read at the open,
        // before any record.
        ASSERT_EQ(reader.Open(kTable), 0);
        EXPECT_EQ(reader.GetHeader().fieldCount, 28);
        ASSERT_EQ(reader.ReadBlendProfiles(), 0);
        // A successful read closes the file itself.
        EXPECT_FALSE(reader.IsOpen());
        ASSERT_EQ(Profiles(), c.profiles.size());
        for (size_t i = 0; i < c.profiles.size(); ++i)
            ExpectProfile(Profile(i), c.profiles[i]);
        // After a read, the current profile is the last one read.
        EXPECT_EQ(doc.GetCurrentBlendProfile(), &Profile(c.profiles.size() - 1));
    }
}

TEST_F(BlendTableTest, CraftedTablesAreCountedByTheirDescriptorsAndGiveTheirProfilesOrAreRefusedWithoutAny)
{
    const auto two = std::vector<std::vector<std::string>>{BlendRecord("First"), BlendRecord("Second")};
    // Each record is padded with "1" up to the table's field count, so a table with more fields
    // than a profile uses still has complete records.
    auto withWidths = [&](std::vector<int> widths) {
        CraftedTable t;
        t.widths = std::move(widths);
        for (const char* name : {"First", "Second"}) {
            std::vector<std::string> record = BlendRecord(name);
            record.resize(t.widths.size(), "1");
            t.records.push_back(record);
        }
        return t;
    };
    // Descriptors as dBASE writers fill them: each field's address (a load address plus its
    // place in the record) in bytes 12 to 15, and bytes between the terminator and the records.
    auto addressed = [&](std::vector<int> widths, uint32_t base, size_t padding) {
        CraftedTable t = withWidths(std::move(widths));
        t.fieldAddresses = true;
        t.addressBase = base;
        t.headerPadding = padding;
        return t;
    };
    // Copies the standard widths and changes just one field, so a case fails or passes for that
    // width alone.
    auto widthsWith = [](size_t field, int width) {
        std::vector<int> w = BlendWidths();
        w[field] = width;
        return w;
    };
    std::vector<int> fewer = BlendWidths();
    fewer.pop_back();
    std::vector<int> more = BlendWidths();
    more.push_back(5);
    // The header claims 5 records while only 3 follow the descriptors.
    CraftedTable shortByTwo;
    shortByTwo.records = {BlendRecord("One"), BlendRecord("Two"), BlendRecord("Three")};
    shortByTwo.headerRecordCount = 5;
    CraftedTable noMarker;
    noMarker.records = two;
    noMarker.endMarker = false;
    CraftedTable empty;
    CraftedTable blanks;
    // Checked after the loop, since this is the last case: a blank-led gate reads as 12, and empty
    // MCode and DefaultRate fields read as 0.
    std::vector<std::string> blankFields = BlendRecord("Blanks");
    blankFields[15] = "  12";  // level 1's gate
    blankFields[2] = "";       // MCode
    blankFields[11] = "";      // DefaultRate
    blanks.records = {blankFields};
    // Tables as dBASE III writers make them that are no blend tables: the field count is the
    // header's all the same.
    CraftedTable eightFirst13;
    eightFirst13.widths = {13, 8, 1, 10, 4, 2, 6, 5};
    eightFirst13.records = {{"Name", "19990101", "T", "Comment", "12", "3", "Place", "7"}};
    CraftedTable nineteenFifthAt13;
    nineteenFifthAt13.widths = std::vector<int>(19, 3);  // the fifth field starts at byte 13
    nineteenFifthAt13.fieldAddresses = true;
    nineteenFifthAt13.records = {std::vector<std::string>(19, "ab")};

    const struct {
        const char* name;
        CraftedTable table;
        int fields;
        int result;
        size_t profiles;
    } cases[] = {
        {"27 fields", withWidths(fewer), 27, -1, 0},
        {"29 fields", withWidths(more), 29, -1, 0},
        {"first field 14 wide", withWidths(widthsWith(0, 14)), 28, -1, 0},
        {"first field 16 wide", withWidths(widthsWith(0, 16)), 28, -1, 0},
        {"a field 20 wide", withWidths(widthsWith(5, 20)), 28, -1, 0},
        {"a width byte of 128", withWidths(widthsWith(5, 128)), 28, -1, 0},
        {"a width byte of 200", withWidths(widthsWith(27, 200)), 28, -1, 0},
        {"a field 0 wide", withWidths(widthsWith(3, 0)), 28, -1, 0},
        {"a field 19 wide", withWidths(widthsWith(5, 19)), 28, 0, 2},
        // A 0x0D inside a descriptor ends no count: only one where a descriptor would start.
        {"the default rate 13 wide", withWidths(widthsWith(11, 13)), 28, 0, 2},
        {"field addresses holding 0x0D", addressed(BlendWidths(), 0x0D00, 0), 28, 0, 2},
        {"bytes between the terminator and the records", addressed(BlendWidths(), 0, 263), 28, 0, 2},
        {"8 fields, the first 13 wide", eightFirst13, 8, -1, 0},
        {"19 fields, the fifth at byte 13", nineteenFifthAt13, 19, -1, 0},
        {"5 records said, 3 and the marker there", shortByTwo, 28, 0, 3},
        {"no byte after the last record", noMarker, 28, -1, 2},
        {"0 records", empty, 28, 0, 0},
        {"blank-led and empty fields", blanks, 28, 0, 1},
    };
    // BlendRecord fills every record except its name with these values, so any intact record can
    // be compared against them.
    const Expected second = {"Second         ", 'A', 3, 'E', 1, 100, 5, 2, 950, 120, 80, 102.5, 300, 7,
                             {50.0, 75.5, 100.0, 125.0, 150.0, 175.0, 200.0}, {100, 150, 200, 250, 300, 350, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.ClearBlendProfiles();
        Place("BlendProfiles.dbf", c.table.Bytes());
        HReadDbfFiles reader;
        ASSERT_EQ(reader.Open(kTable), 0);
        EXPECT_EQ(reader.GetHeader().fieldCount, c.fields);
        EXPECT_EQ(reader.ReadBlendProfiles(), c.result);
        EXPECT_EQ(Profiles(), c.profiles);
        // The file is known to be closed only after a successful read, so only then is this
        // checked.
        if (c.result == 0)
            EXPECT_FALSE(reader.IsOpen());
        // Comparing only when two profiles were both expected and found keeps at() from throwing
        // when the count is wrong.
        if (c.result == 0 && c.profiles == 2 && Profiles() == 2)
            ExpectProfile(Profile(1), second);
    }
    // What remains is the last case's single profile, the one from the blanks table.
    ASSERT_EQ(Profiles(), 1u);
    EXPECT_EQ(Profile(0).LevelGates[0], 12);
    EXPECT_EQ(Profile(0).MCode, 0);
    EXPECT_EQ(Profile(0).DefaultRate, 0.0);
    EXPECT_EQ(Profile(0).Name, "Blanks         ");
}

TEST_F(BlendTableTest, ATableCutInsideARecordKeepsTheProfilesBeforeIt)
{
    CraftedTable t;
    t.records = {BlendRecord("Whole"), BlendRecord("Cut")};
    const std::string bytes = t.Bytes();
    // Cutting 40 bytes from the end leaves the first record whole and stops inside the second.
    Place("BlendProfiles.dbf", bytes.substr(0, bytes.size() - 40));
    HReadDbfFiles reader;
    ASSERT_EQ(reader.Open(kTable), 0);
    // The read fails, but the whole profile before the cut is kept and becomes the current one.
    EXPECT_EQ(reader.ReadBlendProfiles(), -1);
    ASSERT_EQ(Profiles(), 1u);
    EXPECT_EQ(Profile(0).Name, "Whole          ");
    EXPECT_EQ(doc.GetCurrentBlendProfile(), &Profile(0));
}

TEST_F(BlendTableTest, HeadersCutShortWithoutTheirTerminatorOrPastTheirLengthAreRefusedAtTheOpen)
{
    CraftedTable t;
    t.records = {BlendRecord("One")};
    const std::string whole = t.Bytes();
    // 32 header bytes plus 28 descriptors of 32 bytes each, cut just before the terminator.
    std::string noTerminator = whole.substr(0, 32 + 32 * 28);
    CraftedTable shortHeaderLength = t;
    // 32 + 32 * 20 + 1 = 673, which ends one byte into the 21st descriptor. 32 + 32 * 28 = 928
    // ends exactly at the terminator, leaving the terminator out.
    shortHeaderLength.headerLengthAsWritten = 32 + 32 * 20 + 1;
    CraftedTable atTerminator = t;
    atTerminator.headerLengthAsWritten = 32 + 32 * 28;
    CraftedTable zeroHeaderLength = t;
    zeroHeaderLength.headerLengthAsWritten = 0;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"11 bytes", whole.substr(0, 11)},
        {"no descriptors", whole.substr(0, 32)},
        {"no terminator", noTerminator},
        {"a header length that ends inside the descriptors", shortHeaderLength.Bytes()},
        {"a header length that ends at the terminator", atTerminator.Bytes()},
        {"a header length of 0", zeroHeaderLength.Bytes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place("BlendProfiles.dbf", c.bytes);
        HReadDbfFiles reader;
        // A refused open makes a later read fail too, and no profiles are added.
        EXPECT_EQ(reader.Open(kTable), -1);
        EXPECT_EQ(reader.ReadBlendProfiles(), -1);
    }
    EXPECT_EQ(Profiles(), 0u);
}

TEST_F(BlendTableTest, TheBackupIsReadWhenTheTableIsMissingOrHeldByAnotherProcess)
{
    CraftedTable table;
    table.records = {BlendRecord("Table")};
    CraftedTable backup;
    backup.records = {BlendRecord("Backup"), BlendRecord("Backup two")};

    {
        SCOPED_TRACE("missing table");
        // With no table present at all, the .Bak file beside it is read in its place.
        Place("BlendProfiles.Bak", backup.Bytes());
        HReadDbfFiles reader;
        ASSERT_EQ(reader.Open(kTable), 0);
        ASSERT_EQ(reader.ReadBlendProfiles(), 0);
        ASSERT_EQ(Profiles(), 2u);
        EXPECT_EQ(Profile(0).Name, "Backup         ");
    }
    Place("BlendProfiles.dbf", table.Bytes());
    const std::string held = OnDrive("BlendProfiles.dbf");
    // The lambda runs in another process. Its CFile is never deleted, so the exclusive share lasts
    // until that process ends.
    OtherProcess holder([] {
        auto* file = new CFile;  // held until the process ends
        return file->Open(kTable, CFile::modeRead | CFile::shareExclusive);
    });
    ASSERT_TRUE(holder.StepSucceeded());
    {
        SCOPED_TRACE("held, with a backup");
        doc.ClearBlendProfiles();
        HReadDbfFiles reader;
        ASSERT_EQ(reader.Open(kTable), 0);
        ASSERT_EQ(reader.ReadBlendProfiles(), 0);
        ASSERT_EQ(Profiles(), 2u);
        EXPECT_EQ(Profile(1).Name, "Backup two     ");
    }
    {
        SCOPED_TRACE("held, without a backup");
        // Without a backup, a table held by another process cannot be opened at all.
        std::filesystem::remove(OnDrive("BlendProfiles.Bak"));
        HReadDbfFiles reader;
        EXPECT_EQ(reader.Open(kTable), -1);
    }
    {
        SCOPED_TRACE("let go");
        // Killing the process ends its hold, so the table itself is read again and the backup is
        // no longer used.
        holder.Kill();
        doc.ClearBlendProfiles();
        HReadDbfFiles reader;
        ASSERT_EQ(reader.Open(kTable), 0);
        ASSERT_EQ(reader.ReadBlendProfiles(), 0);
        ASSERT_EQ(Profiles(), 1u);
        EXPECT_EQ(Profile(0).Name, "Table          ");
    }
}

TEST_F(BlendTableTest, ClearingTheProfilesEmptiesTheListAndForgetsTheCurrentOne)
{
    CraftedTable t;
    t.records = {BlendRecord("One"), BlendRecord("Two")};
    Place("BlendProfiles.dbf", t.Bytes());
    HReadDbfFiles reader;
    ASSERT_EQ(reader.Open(kTable), 0);
    ASSERT_EQ(reader.ReadBlendProfiles(), 0);
    // After a read, a current profile is set. Clearing must both empty the list and reset the
    // current profile to null.
    ASSERT_NE(doc.GetCurrentBlendProfile(), nullptr);
    doc.ClearBlendProfiles();
    EXPECT_TRUE(doc.GetBlendProfiles().empty());
    EXPECT_EQ(doc.GetCurrentBlendProfile(), nullptr);
}

}  // namespace
