#include "app/AppMessages.h"  // first: the registered ids before this file's fixtures

// Jobs in the data folder of a temporary drive, with the document, the map view and a main
// window that records the gate notices: the job file's line ends and blocks, the gate-profile
// blocks and the cancel a reset sends to a gate peer, a save whose last rename fails, the zones
// under a position and the recorded boundary, and the job list with its pick and delete.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CVLMenus.h"
#include "app/CVelmoraDoc.h"
#include "flow/CFlowControl.h"
#include "flowsetup/DGateInput.h"
#include "guidance/CJob.h"
#include "guidance/CJobs.h"
#include "guidance/PatternFactory.h"
#include "guidance/PatternType.h"
#include "logging/SLogging.h"
#include "platform/kernel/CodePage.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CListBox.h"
#include "tests/flow/ControllerTraffic.h"
#include "tests/peers/ControllerPeer.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TempDrive.h"
#include "tests/ui/PromptFixture.h"
#include "ui/DList.h"
#include "ui/DStartSky.h"
#include "ui/TimedMessage.h"

namespace {

// A closed triangle's block, corners south-west, north-west and north-east of a square.
std::string Triangle(int id, const char* type, double lat, double lon, double size, const char* eol = "\r\n")
{
    return plat::Format("%s.POL %d T%d%s   %s%s   %.6f %.6f%s   %.6f %.6f%s   %.6f %.6f%s", eol, id, id, eol, type,
                        eol, lat, lon, eol, lat + size, lon, eol, lat + size, lon + size, eol);
}

class JobsTest : public PromptFixture {
protected:
    std::vector<uint32_t> notices;
    std::function<void(uint32_t)> m_noticesBefore;

    void SetUp() override
    {
        PromptFixture::SetUp();
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        frame.watched = {ID_PU_DLG};
        m_noticesBefore = SetTimedMessageWait([this](uint32_t ms) { notices.push_back(ms); });
        m_kind = g_FlowControl.m_ctrlKind.load();
        m_leadOn = g_FlowControl.EdgeLeadTimeOn.load();
        m_leadOff = g_FlowControl.EdgeLeadTimeOff.load();
        g_FlowControl.ClearGateProfileIds();
        g_Logging.SetError(0);
        g_Logging.SetLoggingOn(true);
        doc.GetJob()->Reset();
    }
    void TearDown() override
    {
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        plat::testing::Pump();
        doc.GetJob()->Reset();
        doc.GetJob()->ClearBoundaryPoints();
        g_FlowControl.ClearGateProfileIds();
        g_FlowControl.m_ctrlKind = m_kind;
        g_FlowControl.EdgeLeadTimeOn = m_leadOn;
        g_FlowControl.EdgeLeadTimeOff = m_leadOff;
        g_FlowControl.m_gateCancelWait = false;
        g_Logging.m_LogOut.CloseFile();
        g_Logging.SetError(0);
        g_Logging.SetLoggingOn(true);
        SetTimedMessageWait(std::move(m_noticesBefore));
        PromptFixture::TearDown();
    }

    std::string Data(const std::string& name) const { return drive.OnC("Corvane/Data/" + name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Data(name)); }
    CJob& Job() { return *doc.GetJob(); }

    // The gate notices posted to the main window since the last call.
    std::vector<WPARAM> GateNotices()
    {
        plat::testing::Pump();
        std::vector<WPARAM> posted;
        for (const RecordingWindow::Entry& e : frame.log)
            posted.push_back(e.wParam);
        frame.log.clear();
        return posted;
    }

private:
    int m_kind = FCK_UNKNOWN;
    double m_leadOn = 0.0;
    double m_leadOff = 0.0;
};

// ---- The job file ----

// LF-only files read as CR LF ones do; a pattern of an unknown type is passed over and the
// blocks after it are read.
TEST_F(JobsTest, LineEndsAndAnUnknownPatternType)
{
    const std::string body = Triangle(2, "EXC", 46.204, -119.096, 0.002) + Triangle(1, "INC", 46.2, -119.1, 0.01);
    std::string lf = ".JOB 3 West\n.VERSION 2\n" + Triangle(2, "EXC", 46.204, -119.096, 0.002, "\n") +
                     Triangle(1, "INC", 46.2, -119.1, 0.01, "\n");
    TempDrive::Write(Data("3.job"), ".JOB 3 West\r\n.VERSION 2\r\n" + body);
    TempDrive::Write(Data("4.job"), lf);
    TempDrive::Write(Data("5.job"), ".JOB 5 Bad\r\n" + body + "\r\n.PAT 1 x\r\n   TYPE 99\r\n" +
                                        Triangle(7, "INC", 46.3, -119.1, 0.01));
    struct Case {
        long n;
        const char* name;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {3, "West", {1, 2}},
        {4, "West", {1, 2}},
        {5, "Bad", {1, 2, 7}},  // the polygon after the pattern too
    };
    double area = -1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(Job().LoadJob(doc.GetDataFolder().c_str(), c.n), 0);
        EXPECT_EQ(Job().GetName(), c.name);
        std::vector<int> ids;
        for (const auto& p : Job().GetPolygons())
            ids.push_back(p->GetId());
        EXPECT_EQ(ids, c.ids);
        ASSERT_EQ(Job().GetPolygonCount(), static_cast<int>(c.ids.size()));
        EXPECT_EQ(Job().GetPolygons()[0]->GetCornerCount(), 4) << "closed again";
        if (c.ids.size() == 2) {
            if (area < 0.0)
                area = Job().GetArea();
            EXPECT_DOUBLE_EQ(Job().GetArea(), area);
        }
    }
}

// A job read while the program starts up says so on the start-up window; one that cannot be
// read leaves the window's line as it was.
TEST_F(JobsTest, AJobReadDuringTheStartUpSaysSoOnTheStartUpWindow)
{
    TempDrive::Write(Data("3.job"), ".JOB 3 West\r\n" + Triangle(1, "INC", 46.2, -119.1, 0.01));
    DStartSky sky(nullptr);
    ASSERT_TRUE(sky.m_hWnd);
    theApp.m_pStartSky = &sky;
    sky.SetStatusText("Reading");
    const std::string before = sky.GetDlgItemText(DStartSky::kStatus);
    EXPECT_EQ(Job().LoadJob(doc.GetDataFolder().c_str(), 4), JOB_FILE_ERROR);
    EXPECT_EQ(sky.GetDlgItemText(DStartSky::kStatus), before);
    EXPECT_EQ(Job().LoadJob(doc.GetDataFolder().c_str(), 3), 0);
    EXPECT_EQ(sky.GetDlgItemText(DStartSky::kStatus).rfind("Just Loaded JOB file", 0), 0u);
    theApp.m_pStartSky = nullptr;
}

// The last rename of a save fails: the save says so, the previous job is under the job's name
// and no temporary stays.
std::string g_spoiledJob;
void (*g_spoil)() = nullptr;

TEST_F(JobsTest, ASaveWhoseLastRenameFailsKeepsThePreviousJob)
{
    Job().SetName("First");
    ASSERT_EQ(doc.SaveJobAs(12), 0);
    const std::string first = TempDrive::Read(Data("12.job"));
    g_spoiledJob = Data("12");
    struct Case {
        const char* name;
        void (*spoil)();
    };
    const Case cases[] = {
        {"the temporary is gone", [] { std::filesystem::remove(g_spoiledJob + ".$$$"); }},
        {"the job file turned read-only",
         [] {
             std::filesystem::permissions(g_spoiledJob + ".job", std::filesystem::perms::owner_write,
                                          std::filesystem::perm_options::remove);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Job().SetName("Second");
        g_spoil = c.spoil;
        CJob::SetSaveStepHook([](CJob::JobSaveStep step) {
            if (step == CJob::JobSaveStep::BackedUp)
                g_spoil();
        });
        const int saved = doc.SaveJobAs(12);
        CJob::SetSaveStepHook(nullptr);
        std::filesystem::permissions(Data("12.job"), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        EXPECT_EQ(saved, JOB_FILE_ERROR);
        EXPECT_EQ(TempDrive::Read(Data("12.job")), first);
        EXPECT_FALSE(Exists("12.$$$"));
    }
}

// A job saved as it was read loads again whole: one read from a damaged file that gave it no job
// number (a ".JOB" line after its blocks carrying none of 0..999) is written without a number,
// so the reader does not stop at the first line and lose the blocks.
TEST_F(JobsTest, ADamagedJobSavedAsItStandsLoadsAgainWhole)
{
    const std::string triangle = Triangle(1, "INC", 46.2, -119.1, 0.01);
    const std::string pattern = "\r\n.PAT 4 P\r\n   BACK-TO-BACK\r\n   LEFT\r\n   SWIDTH 18.2880 M\r\n"
                                "   OFFSET 0.0000 M\r\n   SNUMBER 0\r\n   SINDEX 0\r\n   SMAX 0\r\n   SNBIAS 0\r\n"
                                "   ALTITUDE 0.0000 M\r\n   AREA_SPRAYED 0.0000 Ha\r\n"
                                "   ABLINES 1\r\n   A  46.2000000  -119.1000000  0.000\r\n"
                                "   B  46.2100000  -119.1000000  0.000\r\n";
    struct Case {
        const char* name;
        std::string file;
        int number;  // read and read again
        const char* jobName;
        int polygons;
        int patterns;
    };
    const Case cases[] = {
        {"numbered", ".JOB 7 North\r\n" + triangle + pattern, 7, "North", 1, 1},
        {"-1 after the blocks", triangle + pattern + "\r\n.JOB -1 Lost\r\n", -1, "", 1, 1},
        {"1234 after the blocks", triangle + pattern + "\r\n.JOB 1234\r\n", -1, "", 1, 1},
        {"no .JOB line", triangle + pattern, -1, "", 1, 1},
        // The name has no line of its own to go on.
        {"a numbered .JOB line, then one without a number",
         ".JOB 3 Gate\r\n" + triangle + pattern + "\r\n.JOBPOL 2\r\n", -1, "", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDrive::Write(Data("1.job"), c.file);
        ASSERT_EQ(Job().LoadJob(doc.GetDataFolder().c_str(), 1), 0);
        ASSERT_EQ(Job().SaveJob(doc.GetDataFolder().c_str(), "2.job"), 0);
        ASSERT_EQ(Job().LoadJob(doc.GetDataFolder().c_str(), 2), 0) << TempDrive::Read(Data("2.job"));
        EXPECT_EQ(Job().GetNumber(), c.number);
        EXPECT_EQ(Job().GetName(), c.jobName);
        EXPECT_EQ(Job().GetPolygonCount(), c.polygons);
        EXPECT_EQ(Job().GetPatternCount(), c.patterns);
    }
}

// ---- Gate-profile blocks ----

// With a gate controller and the gate level page open and active, a save ends with the .OTF
// block of the document's gate values, without a final line end, and loads them as the job's
// profile; read back, the block's level count is the count of dry polygons. Any other
// controller, or the page not open, writes no block.
TEST_F(JobsTest, SavedWithTheGateLevelPageOpenTheJobEndsWithItsGateBlock)
{
    GateSettings gate = doc.GetGateSettings();
    gate.BaseSpeed = 12;
    gate.EverySpeed = 3;
    doc.SetGateSettings(gate);
    doc.SetPolygonBufferEnabled(true);
    g_FlowControl.EdgeLeadTimeOn = 0.25;
    g_FlowControl.EdgeLeadTimeOff = 0.4009;
    const std::string block = "\r\n.OTF\r\n   D\r\n   1\r\n   E\r\n   0\r\n   12\r\n   3\r\n   1\r\n   8\r\n   250\r\n"
                              "   400\r\n   2";
    struct Case {
        const char* name;
        int kind;
        bool page;
        bool written;
    };
    const Case cases[] = {
        {"SLUICOR with the page", FCK_SLUICOR, true, true},
        {"PWX2 with the page", FCK_PWX2, true, true},
        {"SLUICOR without the page", FCK_SLUICOR, false, false},
        {"RIVULON with the page", FCK_RIVULON, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_FlowControl.m_ctrlKind = c.kind;
        g_FlowControl.ClearGateProfileIds();
        if (c.page)
            ASSERT_EQ(g_Menus.GotoMenuScreen(58), 0);
        CJob& job = Job();
        job.Reset();
        const tagLOC2 field[] = {{46.2, -119.1}, {46.21, -119.1}, {46.21, -119.09}};
        const tagLOC2 other[] = {{46.3, -119.1}, {46.31, -119.1}, {46.31, -119.09}};
        job.CreatePolygon(1, POLY_INCLUSION, field, 3, "A", 12.5, PBK_OTF, true);
        job.CreatePolygon(2, POLY_INCLUSION, other, 3, "B", 6.0, PBK_OTF, true);
        job.SetDryPolygonCount(2);
        GateNotices();
        ASSERT_EQ(doc.SaveJobAs(8), 0);
        const std::string file = TempDrive::Read(Data("8.job"));
        const bool ends = file.size() > block.size() && file.compare(file.size() - block.size(), block.size(), block) == 0;
        EXPECT_EQ(ends, c.written) << file;
        const GateProfile written = g_FlowControl.GetGateProfile();
        EXPECT_EQ(written.jobProfile, c.written);
        EXPECT_EQ(GateNotices(), c.written ? std::vector<WPARAM>{JOB_GATE_LOADED} : std::vector<WPARAM>{});
        g_Menus.CloseCurrentPage();
        plat::testing::Pump();
        if (!c.written)
            continue;
        EXPECT_EQ(written.LevelCount, 2);
        EXPECT_EQ(written.LeadTimeOffMs, 400);

        g_FlowControl.ClearGateProfileIds();
        ASSERT_EQ(doc.OpenJob(8), 0);
        EXPECT_FALSE(Job().GetLoadDamage().Any()) << "the block's last value is written without a line end";
        const GateProfile read = g_FlowControl.GetGateProfile();
        EXPECT_EQ(Job().GetDryPolygonCount(), 2);
        EXPECT_EQ(read.LevelCount, Job().GetDryPolygonCount());
        EXPECT_EQ(read.ApCode, 'D');
        EXPECT_EQ(read.UCode, 'E');
        EXPECT_EQ(read.BaseSpeed, 12);
        EXPECT_EQ(read.LeadTimeOnMs, 250);
        EXPECT_TRUE(read.jobProfile);
        EXPECT_EQ(GateNotices(), std::vector<WPARAM>{JOB_GATE_LOADED});
    }
}

// The blocks a job file may carry, read into the gate profile: a .PWX block's rate in pounds per
// acre becomes kilograms per hectare and its level count 1; a block cut short keeps what it
// gave and says so, and the next block stays whole; a map's profile wins over the job's.
TEST_F(JobsTest, GateBlocksAreReadIntoTheGateProfile)
{
    const std::string pwx = ".PWX\r\n   D\r\n   1\r\n   E\r\n   0\r\n   1 2\r\n   3\r\n   1\r\n   8\r\n   250\r\n"
                            "   400\r\n   100.5\r\n   96\r\n";
    struct Case {
        const char* name;
        std::string file;
        bool mapProfile;
        std::vector<WPARAM> notices;
        std::function<void(const GateProfile&)> check;
    };
    const Case cases[] = {
        {"a whole .PWX block", ".JOB 2 Pwx\r\n" + pwx, false, {JOB_GATE_LOADED},
         [](const GateProfile& p) {
             EXPECT_EQ(p.ApCode, 'D');
             EXPECT_EQ(p.MCode, 1);
             EXPECT_EQ(p.UCode, 'E');
             EXPECT_EQ(p.GateUnitType, 0);
             EXPECT_EQ(p.BaseSpeed, 12) << "blanks inside a value are dropped";
             EXPECT_EQ(p.EverySpeed, 3);
             EXPECT_EQ(p.AjCode, 1);
             EXPECT_EQ(p.MaxLevel, 8);
             EXPECT_EQ(p.LeadTimeOnMs, 250);
             EXPECT_EQ(p.LeadTimeOffMs, 400);
             EXPECT_FLOAT_EQ(p.jobTargetRate, static_cast<float>(100.5 * 1.1208512));
             EXPECT_EQ(p.gateLevel, 96);
             EXPECT_EQ(p.LevelCount, 1);
             EXPECT_TRUE(p.jobProfile);
         }},
        {"a .OTF block cut short before a polygon",
         ".JOB 2 Cut\r\n.OTF\r\n   D\r\n   1\r\n   E\r\n   0\r\n   15\r\n" + Triangle(4, "INC", 46.2, -119.1, 0.01),
         false, {JOB_GATE_CUT_SHORT},
         [this](const GateProfile& p) {
             EXPECT_EQ(p.ApCode, 'D');
             EXPECT_EQ(p.BaseSpeed, 15);
             EXPECT_EQ(p.EverySpeed, 0);
             EXPECT_FALSE(p.jobProfile);
             EXPECT_NE(Job().FindPolygonById(4), nullptr) << "the polygon after the block is read";
         }},
        {"a .PWX block cut short at the end", ".JOB 2 End\r\n.PWX\r\n   D\r\n   1\r\n", false, {JOB_GATE_CUT_SHORT},
         [](const GateProfile& p) {
             EXPECT_EQ(p.MCode, 1);
             EXPECT_EQ(p.UCode, 0);
             EXPECT_FALSE(p.jobProfile);
         }},
        {"a map profile loaded", ".JOB 2 Map\r\n" + pwx, true, {JOB_GATE_MAP_WINS},
         [](const GateProfile& p) {
             EXPECT_EQ(p.ApCode, 0);
             EXPECT_EQ(p.BaseSpeed, 0);
             EXPECT_FALSE(p.jobProfile);
             EXPECT_TRUE(p.mapProfile);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_FlowControl.ClearGateProfileIds();
        g_FlowControl.UpdateGateProfile([&c](GateProfile& p) { p.mapProfile = c.mapProfile; });
        TempDrive::Write(Data("2.job"), c.file);
        GateNotices();
        EXPECT_EQ(Job().LoadJob(doc.GetDataFolder().c_str(), 2), 0);
        EXPECT_EQ(GateNotices(), c.notices);
        c.check(g_FlowControl.GetGateProfile());
    }
}

// Emptying a job whose gate profile is loaded cancels it on the gate (record 20, sent from
// "JOB"); a map's profile in its place, or no job profile, sends nothing.
TEST_F(JobsTest, ResetCancelsTheJobsGateProfileOnTheGate)
{
    peers::ControllerPeer gate;
    gate.PlayGate(peers::ControllerGate::Sluicor);
    gate.SetGateAcknowledgements(false);
    ASSERT_EQ(g_FlowControl.OpenPort(38400), SCOMM_OK);
    g_FlowControl.m_ctrlKind = FCK_SLUICOR;
    theApp.m_cmdFLCM = 1;
    struct Case {
        const char* name;
        bool jobProfile;
        bool mapProfile;
        bool cancelled;
    };
    const Case cases[] = {
        {"a job profile", true, false, true},
        {"a map profile over it", true, true, false},
        {"no job profile", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_FlowControl.ClearGateProfileIds();
        g_FlowControl.UpdateGateProfile([&c](GateProfile& p) {
            p.jobProfile = c.jobProfile;
            p.mapProfile = c.mapProfile;
        });
        const size_t from = gate.Units().size();
        Job().SetNumber(5);
        Job().Reset();
        std::vector<std::string> sent;
        for (const peers::ControllerUnit& u : UnitsSince(g_FlowControl, gate, from))
            sent.push_back(u.text);
        const std::string cancel("\xA5\x11\x47\x08\x00\x14\x19\x01", 8);
        EXPECT_EQ(sent, c.cancelled ? std::vector<std::string>{cancel} : std::vector<std::string>{});
        const GateProfile p = g_FlowControl.GetGateProfile();
        EXPECT_FALSE(p.jobProfile && !p.mapProfile);
        EXPECT_EQ(p.jobCancel, c.cancelled ? 1 : 0);
        EXPECT_EQ(Job().GetNumber(), -1);
    }
    g_FlowControl.CloseCommandLog();
    theApp.m_cmdFLCM = 0;
    g_FlowControl.ClosePort();
    const std::string log = plat::Utf16LeBytesToUtf8(TempDrive::Read(Data("FLOWCMDS.LST")));
    EXPECT_NE(log.find("Cancel CFG Profile, sent from JOB"), std::string::npos) << log;
}

// ---- Zones and the recorded boundary ----

// Which zone of the job holds a position: an exclusion inside an inclusion holds nothing, an
// open line never matches, of two overlapping inclusions the higher id wins, an exclusion
// without an id is passed over; inside no zone but inside a boundary of 3 points being recorded the
// recorder's own zone. The area is the inclusions' less the exclusion inside one.
TEST_F(JobsTest, ZonesUnderAPosition)
{
    CJob& job = Job();
    const tagLOC2 field[] = {{46.20, -119.10}, {46.21, -119.10}, {46.21, -119.09}, {46.20, -119.09}};
    const tagLOC2 hole[] = {{46.204, -119.096}, {46.206, -119.096}, {46.206, -119.094}, {46.204, -119.094}};
    ASSERT_NE(job.CreatePolygon(1, POLY_INCLUSION, field, 4, "", 0.0, PBK_NONE, false), nullptr);
    ASSERT_NE(job.CreatePolygon(2, POLY_EXCLUSION, hole, 4, "", 0.0, PBK_NONE, false), nullptr);
    const double fieldArea = job.FindPolygonById(1)->ComputeArea();
    const double holeArea = job.FindPolygonById(2)->ComputeArea();
    EXPECT_NEAR(job.GetArea(), fieldArea - holeArea, 1e-9);

    const tagLOC2 overlap[] = {{46.208, -119.092}, {46.215, -119.092}, {46.215, -119.085}, {46.208, -119.085}};
    const tagLOC2 line[] = {{46.22, -119.10}, {46.23, -119.10}, {46.23, -119.09}};
    const tagLOC2 unnamed[] = {{46.201, -119.099}, {46.203, -119.099}, {46.203, -119.097}, {46.201, -119.097}};
    job.CreatePolygon(3, POLY_INCLUSION, overlap, 4, "", 0.0, PBK_NONE, false);
    job.CreatePolygon(4, POLY_OPEN, line, 3, "", 0.0, PBK_NONE, false);
    job.CreatePolygon(6, POLY_EXCLUSION, unnamed, 4, "", 0.0, PBK_NONE, false);
    job.FindPolygonById(6)->SetId(-6);
    // A boundary being recorded west of the fields.
    for (const tagLOC2& p : {tagLOC2{46.20, -119.12}, tagLOC2{46.21, -119.12}, tagLOC2{46.21, -119.11}})
        ASSERT_EQ(job.AddBoundaryPoint(p.latitude, p.longitude), 0);
    struct Case {
        const char* name;
        tagLOC2 at;
        int id;
    };
    const Case cases[] = {
        {"the field", {46.2085, -119.0995}, 1},
        {"the hole in the field", {46.205, -119.095}, -1},
        {"the two fields overlap", {46.209, -119.091}, 3},
        {"inside the open line's corners", {46.228, -119.098}, -1},
        {"an exclusion without an id in the field", {46.202, -119.098}, 1},
        {"the boundary being recorded", {46.208, -119.118}, kRecordedBoundaryZone},
        {"nowhere", {46.30, -119.0}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(job.FindPolygonAtLoc(c.at.latitude, c.at.longitude), c.id) << c.name;
        EXPECT_EQ(doc.FindJobPolygonAt(c.at), c.id) << c.name;
    }
    // Two points are no zone yet.
    job.RemoveLastBoundaryPoint();
    EXPECT_EQ(job.HasBoundary(), -1);
    EXPECT_EQ(job.FindPolygonAtLoc(46.208, -119.118), -1);
}

// A loaded job's area is the one worked out afresh from its polygons: inclusions listed either
// way round, exclusions reaching into one of them or lying outside, an open line, a polygon
// whose id comes twice (the later block wins) and one cut at its corner limit.
TEST_F(JobsTest, ALoadedJobsAreaIsTheAreaWorkedOutAfresh)
{
    std::string file = ".JOB 17 Areas\r\n.VERSION 2\r\n";
    file += Triangle(1, "INC", 46.20, -119.10, 0.01);
    file += "\r\n.POL 2 Clockwise\r\n   INC\r\n   46.220000 -119.100000\r\n   46.230000 -119.090000\r\n"
            "   46.220000 -119.080000\r\n   46.212000 -119.088000\r\n";
    file += Triangle(3, "EXC", 46.205, -119.099, 0.002);
    file += Triangle(4, "EXC", 46.30, -119.0, 0.002);
    file += Triangle(5, "OPEN", 46.24, -119.10, 0.01);
    file += Triangle(6, "INC", 46.25, -119.10, 0.004);
    file += Triangle(6, "INC", 46.26, -119.10, 0.006);
    file += "\r\n.POL 7 Cut\r\n   INC\r\n";
    for (int i = 0; i < 1100; ++i) {
        const double a = 2.0 * M_PI * i / 1100;
        file += plat::Format("   %.6f %.6f\r\n", 46.28 + 0.004 * std::sin(a), -119.09 + 0.006 * std::cos(a));
    }
    TempDrive::Write(Data("17.job"), file);
    CJob& job = Job();
    ASSERT_EQ(job.LoadJob(doc.GetDataFolder().c_str(), 17), POLY_TOO_MANY_CORNERS);
    ASSERT_EQ(job.GetPolygonCount(), 7);
    const double loaded = job.GetArea();
    std::vector<double> areas;
    for (const auto& p : job.GetPolygons())
        areas.push_back(p->GetArea());
    job.RecomputeArea();
    EXPECT_EQ(job.GetArea(), loaded);
    EXPECT_GT(loaded, 0.0);
    for (size_t i = 0; i < areas.size(); ++i)
        EXPECT_EQ(job.GetPolygons()[i]->ComputeArea(), areas[i]) << "polygon " << job.GetPolygons()[i]->GetId();
    EXPECT_TRUE(job.FindPolygonById(2)->IsClockwise());
}

// The recorder: points dropped from the end, a boundary of 3 points closed into the polygon of
// the id asked, with the buffer value, kind and flag set for it (the flag as its dry flag).
TEST_F(JobsTest, ARecordedBoundaryBecomesAPolygon)
{
    CJob& job = Job();
    EXPECT_EQ(job.HasBoundary(), -1);
    EXPECT_EQ(job.CloseBoundary(1, POLY_INCLUSION), -1) << "nothing recorded";
    for (const tagLOC2& p : {tagLOC2{46.20, -119.10}, tagLOC2{46.21, -119.10}, tagLOC2{46.21, -119.09},
                             tagLOC2{46.30, -119.00}})
        ASSERT_EQ(job.AddBoundaryPoint(p.latitude, p.longitude), 0);
    EXPECT_EQ(job.RemoveLastBoundaryPoint(), 0);
    EXPECT_EQ(job.GetBoundaryPointCount(), 3);
    EXPECT_EQ(view.GetStatusMessage().rfind("Boundary points: 3  ", 0), 0u) << view.GetStatusMessage();
    EXPECT_EQ(job.HasBoundary(), 0);
    EXPECT_EQ(job.CloseBoundary(-1, POLY_INCLUSION), -1);
    EXPECT_EQ(job.GetBoundaryPointCount(), 3) << "a refused close keeps the points";

    job.SetBoundaryBufferWidth(12.5);
    job.SetBoundaryBufferKind(PBK_OTF);
    job.SetBoundaryBufferFlag(true);
    ASSERT_EQ(job.CloseBoundary(9, POLY_INCLUSION), 0);
    EXPECT_EQ(job.GetBoundaryPointCount(), 0);
    const SPolygon* closed = job.FindPolygonById(9);
    ASSERT_NE(closed, nullptr);
    EXPECT_DOUBLE_EQ(closed->GetBufferValue(), 12.5);
    EXPECT_EQ(closed->GetBufferKind(), PBK_OTF);
    EXPECT_TRUE(closed->IsDry());
    EXPECT_EQ(closed->GetCornerCount(), 4) << "closed";
    EXPECT_GT(job.GetArea(), 0.0);
    EXPECT_TRUE(job.IsModified());
}

// The lists by id: found, at a position, deleted, a pattern copied in.
TEST_F(JobsTest, PolygonsAndPatternsById)
{
    CJob& job = Job();
    const tagLOC2 field[] = {{46.20, -119.10}, {46.21, -119.10}, {46.21, -119.09}};
    for (int id : {5, 2, 8})
        job.CreatePolygon(id, POLY_INCLUSION, field, 3, "", 0.0, PBK_NONE, false);
    EXPECT_EQ(job.GetPolygonAt(-3)->GetId(), 2);
    EXPECT_EQ(job.GetPolygonAt(2)->GetId(), 8);
    EXPECT_EQ(job.GetPolygonAt(3), nullptr);
    EXPECT_EQ(job.DeletePolygon(7), -1);
    EXPECT_EQ(job.DeletePolygon(5), 0);
    EXPECT_EQ(job.FindPolygonById(5), nullptr);
    EXPECT_EQ(job.GetPolygonCount(), 2);

    std::unique_ptr<SPattern> pattern = CreatePattern(PT_RACETRACK);
    pattern->SetId(3);
    pattern->SetSwathWidth(22.0);
    EXPECT_EQ(job.AddPattern(pattern.get()), 0);
    EXPECT_EQ(job.AddPattern(static_cast<const SPattern*>(nullptr)), -1);
    SPattern* copy = job.FindPatternById(3);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, pattern.get()) << "the job holds its own copy";
    EXPECT_DOUBLE_EQ(copy->GetSwathWidth(), 22.0);
    EXPECT_EQ(job.FindPatternById(-1), nullptr);
    EXPECT_EQ(job.DeletePattern(4), -1);
    EXPECT_EQ(job.DeletePattern(3), 0);
    EXPECT_EQ(job.GetPatternCount(), 0);
}

// ---- The job list ----

class JobListTest : public JobsTest {
protected:
    void WriteJob(const std::string& file, const std::string& text) { TempDrive::Write(Data(file), text); }

    std::vector<std::string> ShownRows()
    {
        std::vector<std::string> rows;
        auto* page = dynamic_cast<DList*>(g_Menus.m_pPage.load());
        EXPECT_EQ(g_Menus.m_nScreen, MENU_LIST);
        if (!page)
            return rows;
        EXPECT_EQ(page->GetWindowText(), "Jobs");
        auto* list = dynamic_cast<CListBox*>(page->GetDlgItem(DList::kList));
        for (int i = 0; list && i < list->GetCount(); ++i)
            rows.push_back(list->GetText(i));
        return rows;
    }
};

// Jobs above 0 named by their number are listed in order, with names cut to 10 characters and
// the header keywords counted whatever their case; a file whose first line has no number lists
// without a name.
TEST_F(JobListTest, TheListShowsTheNumberedJobsInOrder)
{
    const std::string triangle = Triangle(1, "INC", 46.2, -119.1, 0.01);
    WriteJob("0.job", ".JOB 0 Zero\r\n" + triangle);
    WriteJob("12.job", ".JOB 12 East\r\n" + triangle + "\r\n.PAT 1 A\r\n.PAT 2 B\r\n");
    WriteJob("7.job", ".JOB 7 North Forty Acres\r\n" + triangle + "\r\n.pol 2 lower\r\n");
    WriteJob("north.job", ".JOB 9 Letters\r\n");
    // A first line that ends at its keyword or just after it gives no name.
    WriteJob("5.job", ".JOB\r\n" + triangle);
    WriteJob("6.job", ".JOB ");
    g_Jobs.ShowJobList();
    ASSERT_NE(CJobs::GetJobList(), nullptr);
    {
        SavedWindow saved(CJobs::GetJobList()->m_hWnd, "job_list");
        EXPECT_TRUE(saved.ok());
    }
    EXPECT_EQ(ShownRows(), (std::vector<std::string>{"   5                0     1", "   6                0     0",
                                                     "   7  North Fort    0     2", "  12  East          2     1"}));

    // Of more files than the list takes, the first found are listed.
    std::filesystem::remove(Data("0.job"));
    std::filesystem::remove(Data("north.job"));
    for (int n = 100; n < 220; ++n)
        WriteJob(plat::Format("%d.job", n), plat::Format(".JOB %d J\r\n", n));
    CJobs::ScanJobs(doc.GetDataFolder());
    EXPECT_EQ(g_JobScan.size(), static_cast<size_t>(kMaxListedJobs));
    EXPECT_TRUE(std::is_sorted(g_JobScan.begin(), g_JobScan.end(),
                               [](const JOBSCAN& a, const JOBSCAN& b) { return a.number < b.number; }));
}

// Picking a line opens its job under the list's number; one whose file has gone tells why, and
// with a log per job the picked job's flight starts a log of its own.
TEST_F(JobListTest, PickingAJobOpensIt)
{
    WriteJob("7.job", ".JOB 9 Renamed\r\n" + Triangle(1, "INC", 46.2, -119.1, 0.01));
    WriteJob("12.job", ".JOB 12 East\r\n");
    struct Case {
        const char* name;
        bool logPerJob;
        bool fileGone;
        int number;
        std::string status;
    };
    const Case cases[] = {
        {"one log for all", false, false, 7, "Job 7 loaded"},
        {"a log per job", true, false, 7, "Job 7 loaded"},
        {"the file gone", false, true, -1, "Job not loaded (the job file cannot be opened): job 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.m_logPerJob = c.logPerJob;
        doc.m_loggingOn = false;
        ASSERT_EQ(g_Logging.m_LogOut.OpenFile("06140907", true), 0);
        g_Jobs.ShowJobList();
        ASSERT_EQ(ShownRows().size(), 2u);
        std::string selected;
        CJobs::GetJobList()->GetSelectedText(selected);
        EXPECT_EQ(selected.substr(0, 4), "   7") << "the first line is preselected";
        if (c.fileGone)
            std::filesystem::rename(Data("7.job"), Data("7.old"));
        CJobs::OnJobSelected(0);
        EXPECT_EQ(Job().GetNumber(), c.number);
        EXPECT_EQ(view.GetStatusMessage(), c.status);
        EXPECT_EQ(view.GetStatusMessageMs(), 5000);
        EXPECT_EQ(doc.m_loggingOn.load(), c.logPerJob) << "the document's switch starts the next log";
        EXPECT_EQ(g_Logging.m_LogOut.IsOpen(), !c.logPerJob);
        EXPECT_TRUE(g_Logging.IsLoggingOn());
        if (c.fileGone)
            std::filesystem::rename(Data("7.old"), Data("7.job"));
        else
            EXPECT_EQ(Job().GetPolygonCount(), 1);
        g_Menus.CloseCurrentPage();
        plat::testing::Pump();
        EXPECT_EQ(CJobs::GetJobList(), nullptr) << "the closed list is not used again";
        g_Logging.m_LogOut.CloseFile();
    }
    doc.m_logPerJob = true;
    doc.m_loggingOn = true;
}

// Deleting a job removes its file; the current job is emptied first; a number outside 0..999
// touches nothing.
TEST_F(JobListTest, DeletingAJob)
{
    WriteJob("7.job", ".JOB 7 North\r\n" + Triangle(1, "INC", 46.2, -119.1, 0.01));
    WriteJob("8.job", ".JOB 8 South\r\n");
    ASSERT_EQ(doc.OpenJob(7), 0);
    EXPECT_EQ(g_Jobs.DeleteJob(1000), JOB_BAD_NUMBER);
    EXPECT_EQ(g_Jobs.DeleteJob(-1), JOB_BAD_NUMBER);
    EXPECT_EQ(g_Jobs.DeleteJob(8), 0);
    EXPECT_FALSE(Exists("8.job"));
    EXPECT_EQ(Job().GetNumber(), 7) << "another job's file";
    EXPECT_EQ(g_Jobs.DeleteJob(7), 0);
    EXPECT_FALSE(Exists("7.job"));
    EXPECT_EQ(Job().GetNumber(), -1);
    EXPECT_EQ(Job().GetPolygonCount(), 0);
    EXPECT_EQ(g_Jobs.DeleteJob(7), -1) << "no file";
}

}  // namespace
