// The document's services: data clearing after the pilot's answer, the report rates of the
// tracking service, the modem byte counts, the controller warnings, the crew check and the texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "foundation/Geodesy.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CWaypoints.h"
#include "guidance/PatternFactory.h"
#include "guidance/PatternType.h"
#include "guidance/SPMap.h"
#include "logging/SLogging.h"
#include "platform/kernel/Format.h"
#include "telemetry/CTelemetryManager.h"
#include "flow/CFlowControl.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/TempDrive.h"
#include "tests/ui/PromptFixture.h"
#include "ui/ConfirmBox.h"
#include "ui/DConfirm.h"
#include "ui/SMsgBox.h"
#include "ui/TimedMessage.h"

using namespace std::string_literals;

namespace {

TEST(DocTexts, InchFractions)
{
    struct Case {
        unsigned value;
        unsigned divisor;
        const char* text;
    };
    const Case cases[] = {
        {53, 16, "3\" 5/16\""}, {48, 16, "3\""},   {5, 16, "5/16\""},         {0, 16, "0\""},
        {479, 16, "29\" 15/16\""}, {480, 16, "Error"}, {1000, 16, "Error"}, {7, 0, "Error"},
        {40, 32, "1\" 1/2\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatInchFraction(c.value, c.divisor), c.text) << c.value << "/" << c.divisor;

    const char* sixteenths[] = {"0",   "1/16", "1/8", "3/16",  "1/4", "5/16",  "3/8", "7/16",
                                "1/2", "9/16", "5/8", "11/16", "3/4", "13/16", "7/8", "15/16"};
    for (unsigned n = 0; n < 16; ++n)
        EXPECT_EQ(SixteenthText(n), sixteenths[n]);
    EXPECT_EQ(SixteenthText(16), "");
    EXPECT_EQ(SixteenthText(~0u), "");

    EXPECT_EQ(CVelmoraDoc::GetInchDivisor(1), 1000);
    EXPECT_EQ(CVelmoraDoc::GetInchDivisor(2), 32);
    EXPECT_EQ(CVelmoraDoc::GetInchDivisor(0), 16);
    EXPECT_EQ(CVelmoraDoc::GetInchDivisor(3), 16);

    EXPECT_STREQ(FileErrorText(2), "File not found");
    EXPECT_STREQ(FileErrorText(5), "Access denied");
    EXPECT_STREQ(FileErrorText(14), "End of file");
    EXPECT_STREQ(FileErrorText(3), "Drive error");
}

// The controller named as the setup page shows it; the second-generation families stand for
// the unit whatever kind the link detected.
TEST(DocTexts, ControllerTypeByKindAndFamily)
{
    UseEnglishTexts();
    struct Case {
        int family;
        int kind;
        bool rv2Detected;
        uint16_t section;
        uint16_t number;
    };
    const Case cases[] = {
        {2, FCK_CORVANE, false, MSG_FLOW, 6301},   {2, FCK_DUAL_RIVULON, false, MSG_FLOW, 6394},
        {2, FCK_TRANSLAND, false, MSG_FLOW, 6304}, {2, FCK_NODATA, false, MSG_LOG, 5601},
        {2, FCK_UNKNOWN, false, MSG_LOG, 5601},    {2, FCK_RV2, true, MSG_FLOW, 6399},
        {0, FCK_CORVANE, true, MSG_FLOW, 6305},    {1, FCK_UNKNOWN, true, MSG_FLOW, 6307},
        {3, FCK_UNKNOWN, true, MSG_FLOW, 6306},    {3, FCK_UNKNOWN, false, MSG_FLOW, 6308},
    };
    TempDrive drive;
    CVelmoraDoc doc;
    for (const Case& c : cases) {
        theApp.m_flowCtrlFamily = c.family;
        g_FlowControl.m_ctrlKind = c.kind;
        g_FlowControl.m_rv2Detected = c.rv2Detected;
        EXPECT_EQ(doc.GetControllerTypeText(), g_MsgTable.Get(c.section, c.number)) << c.family << " " << c.kind;
    }
    theApp.m_flowCtrlFamily = 0;
    g_FlowControl.m_ctrlKind = FCK_UNKNOWN;
    g_FlowControl.m_rv2Detected = false;
}

TEST(DocLists, WarningBandsAndOneEntryPerCode)
{
    const std::pair<int, int> bands[] = {{1, 0}, {300, 0}, {301, 1}, {600, 1}, {601, 2},
                                         {900, 2}, {901, 3}, {0, 3},  {-4, 3}};
    for (const auto& [code, band] : bands)
        EXPECT_EQ(RV2WarningBand(code), band) << code;

    TempDrive drive;
    CVelmoraDoc doc;
    EXPECT_FALSE(doc.GetLatestRV2Warning().has_value());
    doc.AddRV2Warning(305);
    doc.AddRV2Warning(12);
    doc.AddRV2Warning(305);
    ASSERT_EQ(doc.GetRV2Warnings().size(), 2u);
    EXPECT_EQ(doc.GetLatestRV2Warning()->code, 305) << "a known code becomes the latest again";
    EXPECT_EQ(doc.GetLatestRV2Warning()->band, 1);
    doc.AddRV2Warning(950);
    EXPECT_EQ(doc.GetLatestRV2Warning()->code, 950);
    EXPECT_EQ(doc.GetLatestRV2Warning()->band, 3);
    doc.ClearRV2Warnings();
    EXPECT_TRUE(doc.GetRV2Warnings().empty());
    EXPECT_FALSE(doc.GetLatestRV2Warning().has_value());
}

TEST(DocCrew, OneBlankCountsAsMissing)
{
    struct Case {
        const char* aircraft;
        const char* pilot;
        bool missing;
    };
    const Case cases[] = {{"N402AT", "J. Ortega", false}, {"", "J. Ortega", true}, {" ", "J. Ortega", true},
                          {"  ", "J. Ortega", false},     {"N402AT", "", true},    {"N402AT", " ", true}};
    TempDrive drive;
    CVelmoraDoc doc;
    for (const Case& c : cases) {
        doc.SetAircraftName(c.aircraft);
        doc.SetPilotName(c.pilot);
        EXPECT_EQ(doc.IsCrewMissing(), c.missing) << "'" << c.aircraft << "' '" << c.pilot << "'";
    }
}

// The modem's thread and the TCP channel's thread count at once: no byte is lost.
TEST(DocTelemetry, ModemBytesFromTwoThreadsAddUp)
{
    TempDrive drive;
    CVelmoraDoc doc;
    const int totalBefore = CVelmoraDoc::GetTotalModemBytes();
    constexpr int kSends = 100000;
    auto send = [&] {
        for (int i = 0; i < kSends; ++i)
            doc.AddModemBytes(2.9);  // whole bytes only
    };
    std::thread modem(send);
    std::thread tcp(send);
    modem.join();
    tcp.join();
    EXPECT_EQ(doc.GetModemBytes(), 2 * 2 * kSends);
    EXPECT_EQ(CVelmoraDoc::GetTotalModemBytes() - totalBefore, 2 * 2 * kSends);
}

TEST(DocTelemetry, ReportRatesByMessageName)
{
    TempDrive drive;
    TempDrive::Write(drive.OnC("Corvane/Data/OrnwellHQ.ini"), "[HQ Data]\r\n"
                                                              "Connection=0\r\n"
                                                              "JobMsgRate=OFF\r\n"
                                                              "AerialMsgRate=30\r\n"
                                                              "IPJobMsgRate=0\r\n"
                                                              "PosMsgRate=10\r\n"
                                                              "WindMsgRate=5\r\n"
                                                              "[Other]\r\n"
                                                              "JobMsgRate=5\r\n");
    DeleteTelemetryManager();
    CVelmoraDoc doc;
    doc.LoadReportRates();
    CTelemetryManager& manager = *GetTelemetryManager();
    EXPECT_EQ(manager.GetReportIntervalByName("AerialMsg"), 30);
    EXPECT_EQ(manager.GetReportIntervalByName("JobMsg"), -1) << "OFF, and only [HQ Data] counts";
    EXPECT_EQ(manager.GetReportIntervalByName("IPJobMsg"), -1) << "0 would send on every tick";
    EXPECT_EQ(manager.GetReportIntervalByName("PosMsg"), -1) << "the position report is not scheduled by name";
    EXPECT_EQ(manager.GetReportIntervalByName("WindMsg"), -1);
    DeleteTelemetryManager();
}

// The clearing commands ask first; the test answers the box with the keypad.
class DocClearTest : public PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        theApp.InputMode = INPUT_KEYPAD;
        std::filesystem::create_directories(drive.OnC("Corvane/Data"));
        g_Logging.SetLoggingOn(true);
        g_Logging.SetError(0);
    }

    void TearDown() override
    {
        g_Logging.m_LogOut.CloseFile();
        g_Logging.SetError(0);
        g_Logging.SetLoggingOn(true);
        g_Waypoints.FreeAllRoutes();
        g_Marks.ClearList();
        PromptFixture::TearDown();
    }

    // Runs a clearing command with the pilot answering YES or NO; the question it showed.
    int Answer(bool yes, int (CVelmoraDoc::*command)(), std::string* question = nullptr)
    {
        Later([=] {
            ASSERT_NE(g_Menus.m_pConfirm, nullptr);
            if (question)
                *question = DConfirm::Open()->GetDlgItem(DConfirm::kQuestion)->GetWindowText();
            g_Menus.m_pConfirm->DispatchKey(yes ? static_cast<int>(VK_RIGHT) : static_cast<int>(VK_F4));
        });
        return (doc.*command)();
    }

    std::string Data(const std::string& name) const { return drive.OnC("Corvane/Data/" + name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Data(name)); }
};

// The remote switch on the parallel-port thread: the change waits for the user-interface
// thread, which takes the switches in the order they came.
TEST_F(DocClearTest, RemoteSwitchChangesOnTheUserInterfaceThread)
{
    g_FlowControl.m_boomOn = 0;
    std::thread([this] {
        doc.SetSprayState(true);
        doc.SetSprayState(false);
        doc.SetSprayState(true);
    }).join();
    EXPECT_FALSE(doc.GetSprayOn()) << "nothing changed on the worker";
    EXPECT_EQ(g_FlowControl.m_boomOn, 0);
    plat::testing::Pump();
    EXPECT_TRUE(doc.GetSprayOn());
    EXPECT_EQ(g_FlowControl.m_boomOn, 1);
    doc.SetSprayState(false);  // on this thread: at once
    EXPECT_FALSE(doc.GetSprayOn());
    EXPECT_EQ(g_FlowControl.m_boomOn, 0);
}

TEST_F(DocClearTest, MissionsAnsweredYesChangeNothing)
{
    std::string question;
    EXPECT_EQ(Answer(true, &CVelmoraDoc::ClearMissions, &question), 0);
    EXPECT_EQ(question, "Delete all missions?");
    EXPECT_EQ(Answer(false, &CVelmoraDoc::ClearMissions), -1);
}

TEST_F(DocClearTest, WaypointsGoOnlyAfterYes)
{
    g_Waypoints.SetWaypoint(1, 1, tagLOC2{46.2, -119.1}, "W1");
    ASSERT_EQ(g_Waypoints.Save(), 0);
    ASSERT_TRUE(Exists("WAYPTS.DAT"));
    EXPECT_EQ(Answer(false, &CVelmoraDoc::ClearWaypoints), -1);
    EXPECT_NE(g_Waypoints.GetWaypoint(1, 1), nullptr);
    EXPECT_TRUE(Exists("WAYPTS.DAT"));
    EXPECT_EQ(Answer(true, &CVelmoraDoc::ClearWaypoints), 0);
    EXPECT_EQ(g_Waypoints.GetWaypoint(1, 1), nullptr);
    EXPECT_FALSE(Exists("WAYPTS.DAT"));
}

TEST_F(DocClearTest, MarksAndJobs)
{
    SPosGps fix;
    fix.latitude = 46.2;
    fix.longitude = -119.1;
    g_Marks.AddMark(3, fix);
    TempDrive::Write(Data("7.job"), "job");
    TempDrive::Write(Data("12.JOB"), "job");
    EXPECT_EQ(Answer(false, &CVelmoraDoc::ClearMarks), -1);
    EXPECT_EQ(g_Marks.GetCount(), 1);
    EXPECT_EQ(Answer(true, &CVelmoraDoc::ClearMarks), 0);
    EXPECT_EQ(g_Marks.GetCount(), 0);
    EXPECT_EQ(Answer(false, &CVelmoraDoc::ClearJobs), -1);
    EXPECT_TRUE(Exists("7.job"));
    doc.GetJob()->SetNumber(7);
    EXPECT_EQ(Answer(true, &CVelmoraDoc::ClearJobs), 0);
    EXPECT_FALSE(Exists("7.job"));
    EXPECT_FALSE(Exists("12.JOB"));
    EXPECT_EQ(doc.GetJob()->GetNumber(), -1);
}

// Every log but the one being written goes; a disk-full stop is lifted by the freed space.
TEST_F(DocClearTest, LogsGoButTheCurrentOne)
{
    for (const char* name : {"06140907.log", "06140930.LOG", "06151200.log", "notes.txt"})
        TempDrive::Write(Data(name), "x");
    std::filesystem::create_directories(Data("old.log"));
    doc.SetCurrentLogFileName("06151200.log");
    g_Logging.SetError(FLR_BLOCKED);
    EXPECT_EQ(doc.DeleteLogFiles(), 0);
    EXPECT_FALSE(Exists("06140907.log"));
    EXPECT_FALSE(Exists("06140930.LOG"));
    EXPECT_TRUE(Exists("06151200.log"));
    EXPECT_TRUE(Exists("notes.txt"));
    EXPECT_TRUE(Exists("old.log")) << "a folder is not a log";
    EXPECT_EQ(g_Logging.GetError(), 0);
    EXPECT_TRUE(g_Logging.IsLoggingOn()) << "logging comes back as it was";

    // Clearing the logs closes the current one first; logging stays as it was.
    ASSERT_EQ(g_Logging.m_LogOut.OpenFile("06151200", true), 0);
    g_Logging.SetLoggingOn(false);
    EXPECT_EQ(Answer(false, &CVelmoraDoc::ClearLogs), -1);
    EXPECT_TRUE(g_Logging.m_LogOut.IsOpen());
    EXPECT_EQ(Answer(true, &CVelmoraDoc::ClearLogs), 0);
    EXPECT_FALSE(g_Logging.m_LogOut.IsOpen());
    EXPECT_TRUE(Exists("06151200.log")) << "its name is still the current one";
    EXPECT_FALSE(g_Logging.IsLoggingOn());
}

// Everything at once: logs but the current one, the marks list, the routes and the job files;
// the marks and waypoint files and the current job stay.
TEST_F(DocClearTest, AllDataLeavesTheCurrentLogJobAndFiles)
{
    TempDrive::Write(Data("06140907.log"), "x");
    TempDrive::Write(Data("06151200.log"), "x");
    TempDrive::Write(Data("7.job"), "job");
    doc.SetCurrentLogFileName("06151200.log");
    g_Waypoints.SetWaypoint(1, 1, tagLOC2{46.2, -119.1}, "W1");
    ASSERT_EQ(g_Waypoints.Save(), 0);
    SPosGps fix;
    fix.latitude = 46.2;
    fix.longitude = -119.1;
    g_Marks.AddMark(3, fix);
    doc.GetJob()->SetNumber(7);
    EXPECT_EQ(Answer(true, &CVelmoraDoc::ClearAllData), 0);
    EXPECT_FALSE(Exists("06140907.log"));
    EXPECT_TRUE(Exists("06151200.log"));
    EXPECT_FALSE(Exists("7.job"));
    EXPECT_TRUE(Exists("WAYPTS.DAT"));
    EXPECT_EQ(g_Waypoints.GetWaypoint(1, 1), nullptr);
    EXPECT_EQ(g_Marks.GetCount(), 0);
    EXPECT_EQ(doc.GetJob()->GetNumber(), 7);
}

// Jobs in the data folder of a temporary drive; timed notices are counted, not waited for.
class DocJobTest : public DocClearTest {
protected:
    std::vector<uint32_t> notices;
    std::function<void(uint32_t)> m_noticesBefore;

    void SetUp() override
    {
        DocClearTest::SetUp();
        m_noticesBefore = SetTimedMessageWait([this](uint32_t ms) { notices.push_back(ms); });
        doc.GetJob()->Reset();
    }
    void TearDown() override
    {
        SetTimedMessageWait(std::move(m_noticesBefore));
        doc.GetJob()->Reset();
        DocClearTest::TearDown();
    }

    static std::unique_ptr<SPolygon> Square(int id, int type, double lat, double lon, double size, int corners = 4)
    {
        auto polygon = std::make_unique<SPolygon>();
        polygon->SetId(id);
        polygon->SetType(type);
        polygon->SetName("Zone " + std::to_string(id));
        PolygonCorner* c = polygon->AllocCorners(corners);
        // Extra corners lie along the south edge, so the outline stays the square.
        for (int i = 0; i < corners; ++i) {
            const int k = i < 3 ? i : 3;
            const double along = i >= 3 ? size * (corners - i) / (corners - 2) : 0.0;
            const double lats[4] = {lat, lat + size, lat + size, lat};
            const double lons[4] = {lon, lon, lon + size, lon + size - along};
            c[i].latitude = lats[k];
            c[i].longitude = lons[k];
        }
        polygon->SetCornerCount(corners);
        polygon->SetInUse(true);
        polygon->UpdateGeometry();
        polygon->ComputeArea();
        return polygon;
    }

    static constexpr double kSeventyFeet = 21.336;
    using Damage = std::function<void(std::string&)>;
    std::string WriteJob12();
    void WriteDamaged12(const std::string& written, const Damage& damage);
    std::vector<int> PatternIds();
    std::vector<std::string> OpenTold(long n);
    static std::string DamagedNotice(long n, size_t polygons, size_t patterns);
    static size_t In(const std::string& file, const std::string& header, const std::string& text);

    static std::unique_ptr<SPattern> Racetrack(int id, double width)
    {
        std::unique_ptr<SPattern> pattern = CreatePattern(PT_RACETRACK);
        pattern->SetId(id);
        pattern->SetSwathWidth(width);
        tagLOC3 a, b, c;
        a.latitude = 46.20;
        a.longitude = -119.10;
        b.latitude = 46.21;
        b.longitude = -119.10;
        c.latitude = 46.205;
        c.longitude = -119.095;
        pattern->SetABPoint(0, a);
        pattern->SetABPoint(1, b);
        pattern->SetABPoint(2, c);
        return pattern;
    }
};

// What is saved under a number opens again under it: polygons, patterns, name and area, and
// the document takes the number and the name.
TEST_F(DocJobTest, SavedJobOpensAsItWasSaved)
{
    CJob& job = *doc.GetJob();
    job.SetName("North 40");
    job.AddPolygon(Square(2, POLY_EXCLUSION, 46.2040, -119.0960, 0.002));
    job.AddPolygon(Square(1, POLY_INCLUSION, 46.20, -119.10, 0.01));
    job.AddPattern(Racetrack(4, 25.0));
    job.RecomputeArea();
    const double area = job.GetArea();
    ASSERT_EQ(job.GetPatternCount(), 1);
    const double a = job.GetPatterns()[0]->GetABLine(0)->A.latitude;
    ASSERT_GT(area, 0.0);

    ASSERT_EQ(doc.SaveJobAs(12), 0);
    EXPECT_EQ(doc.m_currentJob, 12);
    EXPECT_TRUE(Exists("12.job"));
    EXPECT_FALSE(Exists("12.$$$"));
    EXPECT_TRUE(notices.empty());

    doc.SetJobName("");
    ASSERT_EQ(doc.OpenJob(12), 0);
    EXPECT_EQ(job.GetNumber(), 12);
    EXPECT_EQ(job.GetName(), "North 40");
    EXPECT_EQ(doc.GetJobName(), "North 40");
    EXPECT_EQ(doc.m_currentJob, 12);
    ASSERT_EQ(job.GetPolygonCount(), 2);
    EXPECT_EQ(job.GetPolygons()[0]->GetId(), 1);
    EXPECT_EQ(job.GetPolygons()[0]->GetType(), POLY_INCLUSION);
    EXPECT_EQ(job.GetPolygons()[0]->GetName(), "Zone 1");
    EXPECT_EQ(job.GetPolygons()[1]->GetType(), POLY_EXCLUSION);
    EXPECT_NEAR(job.GetArea(), area, area * 1e-4);
    ASSERT_EQ(job.GetPatternCount(), 1);
    const SPattern& pattern = *job.GetPatterns()[0];
    EXPECT_EQ(pattern.GetId(), 4);
    EXPECT_EQ(pattern.GetType(), PT_RACETRACK);
    EXPECT_DOUBLE_EQ(pattern.GetSwathWidth(), 25.0);
    EXPECT_NEAR(pattern.GetABLine(0)->A.latitude, a, 1e-6);
    EXPECT_FALSE(job.IsModified());
    // Inside the exclusion zone nothing is sprayed; inside the field the field's id.
    EXPECT_EQ(doc.FindJobPolygonAt(tagLOC2{46.2050, -119.0950}), -1);
    EXPECT_EQ(doc.FindJobPolygonAt(tagLOC2{46.2010, -119.0990}), 1);
}

// The codes of opening and saving, and what each leaves of the job.
TEST_F(DocJobTest, OpenAndSaveCodes)
{
    CJob& job = *doc.GetJob();
    job.AddPolygon(Square(1, POLY_INCLUSION, 46.2, -119.1, 0.01));
    EXPECT_EQ(doc.SaveJobAs(1000), JOB_BAD_NUMBER);
    EXPECT_EQ(doc.SaveJobAs(-1), JOB_BAD_NUMBER);
    EXPECT_EQ(doc.m_currentJob, -1) << "a refused number is not taken";
    EXPECT_TRUE(notices.empty());

    TempDrive::Write(Data("5.job"), ".JOB 7 North\r\n.VERSION 2\r\n");
    TempDrive::Write(Data("6.job"), ".JOB 6 Bad\r\n.PAT 1 x\r\n   TYPE 99\r\n");
    TempDrive::Write(Data("8.job"), ".JOB 1234 Far\r\n\r\n.POL 1 A\r\n INC\r\n 46.2 -119.1\r\n 46.3 -119.1\r\n"
                                    " 46.3 -119.0\r\n");
    struct Case {
        long n;
        int result;
        int number;
        const char* name;
    };
    const Case cases[] = {
        {1000, JOB_BAD_NUMBER, -1, ""},
        {-1, JOB_BAD_NUMBER, -1, ""},
        {3, JOB_FILE_ERROR, -1, ""},   // no file
        {5, 0, 7, "North"},            // the file's own number wins
        {6, 0, 6, "Bad"},              // the pattern block cannot be read: passed over, told
        {8, 0, 1234, ""},              // reading stops at a number beyond 999
    };
    for (const Case& c : cases) {
        job.AddPolygon(Square(1, POLY_INCLUSION, 46.2, -119.1, 0.01));
        EXPECT_EQ(doc.OpenJob(c.n), c.result) << c.n;
        EXPECT_EQ(job.GetNumber(), c.number) << c.n;
        EXPECT_EQ(job.GetName(), c.name) << c.n;
        EXPECT_EQ(job.GetPolygonCount(), 0) << c.n;
    }
    EXPECT_EQ(notices, std::vector<uint32_t>{5000}) << "job 6's unreadable pattern block";

    // A folder that is not there: the writer's code and the pilot told.
    doc.SetDataFolder("C:\\Corvane\\Missing\\");
    EXPECT_EQ(doc.SaveJobAs(9), JOB_FILE_ERROR);
    EXPECT_EQ(notices, std::vector<uint32_t>(2, 5000));
    EXPECT_EQ(doc.m_currentJob, 9);
}

// A polygon of more corners than a job file keeps is cut: the job opens, the pilot is told.
TEST_F(DocJobTest, CutPolygonOpensWithANotice)
{
    CJob& job = *doc.GetJob();
    job.AddPolygon(Square(1, POLY_INCLUSION, 46.2, -119.1, 0.01, 1100));
    job.AddPolygon(Square(3, POLY_INCLUSION, 46.3, -119.1, 0.01));
    ASSERT_EQ(doc.SaveJobAs(4), 0);
    EXPECT_EQ(doc.OpenJob(4), 0);
    EXPECT_EQ(notices, std::vector<uint32_t>{5000});
    ASSERT_EQ(job.GetPolygonCount(), 2);
    EXPECT_EQ(job.GetPolygons()[0]->GetCornerCount(), kMaxPolygonFileCorners + 1) << "kept corners, closed";
    EXPECT_EQ(doc.m_currentJob, 4);
}

// A job file that is there but is no whole job: the pilot is told which file it is and what of it
// was kept, for as long as a job notice stands.
TEST_F(DocJobTest, DamagedJobFilesAreNamedWithWhatWasKept)
{
    std::vector<std::string> shown;
    SetTimedMessageWait([&](uint32_t ms) {
        notices.push_back(ms);
        shown.push_back(GetDlgItemText(GetTopWindow(nullptr), SMsgBox::kText));
    });
    const std::string polygon = ".POL 1 A\r\n INC\r\n 46.2 -119.1\r\n 46.3 -119.1\r\n 46.3 -119.0\r\n";
    const std::string pattern = ".PAT 1 x\r\n   TYPE 99\r\n";
    const char garbage[] = "\x1f\x8b\x08\0\xff garbage\r\n\x01\x02\x03";
    const struct {
        long n;
        const char* name;
        std::string file;
        int polygons;
        const char* notice;  // null: none
    } cases[] = {
        {30, "empty", "", 0, "Job file 30.job is empty:\r\nnothing was loaded"},
        {31, "blank lines", "\r\n  \r\n\r\n", 0, "Job file 31.job is empty:\r\nnothing was loaded"},
        {32, "garbage", std::string(garbage, sizeof garbage - 1), 0,
         "Job file 32.job is damaged:\r\n0 polygons and 0 patterns kept"},
        {33, "its head cut off", polygon, 1, "Job file 33.job is damaged:\r\n1 polygons and 0 patterns kept"},
        {34, "a pattern block garbled", ".JOB 34 North\r\n" + polygon + pattern, 1,
         "Job file 34.job is damaged:\r\n1 polygons and 0 patterns kept"},
        {35, "whole", ".JOB 35 North\r\n" + polygon, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        TempDrive::Write(Data(std::to_string(c.n) + ".job"), c.file);
        doc.OpenJob(c.n);
        EXPECT_EQ(doc.GetJob()->GetPolygonCount(), c.polygons);
        EXPECT_EQ(shown, c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
    }
    EXPECT_EQ(notices, std::vector<uint32_t>(5, 5000));
}

// A job of three polygons (field 1, exclusion 2 inside it, field 3) and four racetracks 70 ft
// wide, as the program writes it under number 12; the file's text.
std::string DocJobTest::WriteJob12()
{
    CJob& job = *doc.GetJob();
    job.Reset();
    job.SetName("North");
    job.AddPolygon(Square(1, POLY_INCLUSION, 46.20, -119.10, 0.01));
    job.AddPolygon(Square(2, POLY_EXCLUSION, 46.204, -119.096, 0.002));
    job.AddPolygon(Square(3, POLY_INCLUSION, 46.30, -119.10, 0.01));
    for (int id = 1; id <= 4; ++id)
        job.AddPattern(Racetrack(id, kSeventyFeet));
    EXPECT_EQ(doc.SaveJobAs(12), 0);
    return TempDrive::Read(Data("12.job"));
}

// Job 12's file as written, with a damage done to it.
void DocJobTest::WriteDamaged12(const std::string& written, const Damage& damage)
{
    std::string file = written;
    damage(file);
    TempDrive::Write(Data("12.job"), file);
}

std::vector<int> DocJobTest::PatternIds()
{
    std::vector<int> ids;
    for (const auto& p : doc.GetJob()->GetPatterns())
        ids.push_back(p->GetId());
    return ids;
}

// Opens job n: the texts of the notices it showed.
std::vector<std::string> DocJobTest::OpenTold(long n)
{
    std::vector<std::string> shown;
    SetTimedMessageWait([&](uint32_t) { shown.push_back(GetDlgItemText(GetTopWindow(nullptr), SMsgBox::kText)); });
    doc.m_currentJob = -1;  // the job opened becomes the current one
    doc.OpenJob(n);
    SetTimedMessageWait([this](uint32_t ms) { notices.push_back(ms); });
    return shown;
}

std::string DocJobTest::DamagedNotice(long n, size_t polygons, size_t patterns)
{
    return plat::Format("Job file %ld.job is damaged:\r\n%zu polygons and %zu patterns kept", n, polygons, patterns);
}

// Where a text first stands after a block's header line.
size_t DocJobTest::In(const std::string& file, const std::string& header, const std::string& text)
{
    const size_t block = file.find(header + "\r\n");
    EXPECT_NE(block, std::string::npos) << header;
    const size_t at = file.find(text, block);
    EXPECT_NE(at, std::string::npos) << header << ": " << text;
    return at;
}

// Damage a reader can tell (bytes no writer leaves, a line cut short, a pattern without lines a
// written one has) is told with what was kept; no pattern is flown from a damaged line, no
// corner is taken from one, and a polygon whose head is damaged is left out. What was kept is
// whole: saved again, it opens without a notice.
TEST_F(DocJobTest, DamagedLinesAreToldAndNothingIsFlownFromThem)
{
    const std::string written = WriteJob12();
    EXPECT_TRUE(OpenTold(12).empty());
    std::set<std::pair<double, double>> writtenCorners;  // as read from the written file
    for (const auto& p : doc.GetJob()->GetPolygons())
        for (int i = 0; i < p->GetCornerCount(); ++i)
            writtenCorners.insert({p->GetCorner(i)->latitude, p->GetCorner(i)->longitude});
    const std::string noise = "\x9c\x07\xe1Zq\0\x1b]\x84\xf3 7\r\n"s;
    const auto cutAfter = [](std::string& f, size_t at) { f.erase(at); };
    const auto lineEnd = [](const std::string& f, size_t at) { return f.find("\r\n", at) + 2; };
    struct Case {
        const char* name;
        Damage damage;
        std::vector<int> patterns;                 // ids kept
        std::vector<std::pair<int, int>> corners;  // id and corners (the closing one too) kept
        bool told;
    };
    const std::vector<std::pair<int, int>> all = {{1, 5}, {2, 5}, {3, 5}};
    const Case cases[] = {
        {"as written", [](std::string&) {}, {1, 2, 3, 4}, all, false},
        {"cut in the middle of a line",
         [&](std::string& f) { cutAfter(f, In(f, ".PAT 3 3", "SWIDTH 21.3") + 11); }, {1, 2}, all, true},
        {"cut at a line end inside a pattern",
         [&](std::string& f) { cutAfter(f, lineEnd(f, In(f, ".PAT 3 3", "SWIDTH"))); }, {1, 2}, all, true},
        {"64 NULs before a point line",
         [&](std::string& f) { f.insert(In(f, ".PAT 2 2", "   A  "), std::string(64, '\0')); }, {1, 3, 4}, all,
         true},
        {"64 NULs on the line between two patterns",
         [&](std::string& f) { f.insert(f.find("\r\n.PAT 3 3"), std::string(64, '\0')); }, {1, 2, 3, 4}, all,
         true},
        {"a control byte in the swath width",
         [&](std::string& f) { f.insert(In(f, ".PAT 2 2", "SWIDTH 21.3") + 11, "\x01"); }, {1, 3, 4}, all, true},
        {"random bytes between two lines of a pattern",
         [&](std::string& f) { f.insert(In(f, ".PAT 3 3", "   SINDEX"), noise); }, {1, 2, 4}, all, true},
        {"random bytes between two corner lines",
         [&](std::string& f) { f.insert(In(f, ".POL 1 Zone 1", "   46.210000"), noise); }, {1, 2, 3, 4}, all,
         true},
        {"a pattern without its A/B points",
         [&](std::string& f) {
             const size_t a = In(f, ".PAT 4 4", "   A  ");
             f.erase(a, In(f, ".PAT 4 4", "   C  ") - a);
         },
         {1, 2, 3}, all, true},
        {"a control byte in a corner's longitude",
         [&](std::string& f) { f.insert(In(f, ".POL 3 Zone 3", "46.310000 -119.0") + 16, "\x01"); },
         {1, 2, 3, 4}, {{1, 5}, {2, 5}, {3, 4}}, true},
        {"a NUL in an exclusion zone's type",
         [&](std::string& f) { f.insert(In(f, ".POL 2 Zone 2", "   EXC") + 4, "\0"s); }, {1, 2, 3, 4},
         {{1, 5}, {3, 5}}, true},
        {"a NUL in the job's name", [](std::string& f) { f.insert(f.find("North") + 2, "\0"s); }, {1, 2, 3, 4},
         all, true},
    };
    CJob& job = *doc.GetJob();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDamaged12(written, c.damage);
        for (const long n : {12L, 13L}) {
            SCOPED_TRACE(n == 12 ? "damaged" : "saved again");
            const std::vector<std::string> shown = OpenTold(n);
            EXPECT_EQ(shown, c.told && n == 12 ? std::vector<std::string>{DamagedNotice(
                                                     n, c.corners.size(), c.patterns.size())}
                                               : std::vector<std::string>{});
            EXPECT_EQ(doc.m_currentJob, n);
            EXPECT_EQ(job.GetName(), "North");
            EXPECT_EQ(PatternIds(), c.patterns);
            for (const auto& p : job.GetPatterns()) {
                EXPECT_DOUBLE_EQ(p->GetSwathWidth(), kSeventyFeet) << p->GetId();
                EXPECT_TRUE(p->GetABLine(0)->isASet && p->GetABLine(0)->isBSet) << p->GetId();
            }
            std::vector<std::pair<int, int>> corners;
            for (const auto& p : job.GetPolygons())
                corners.emplace_back(p->GetId(), p->GetCornerCount());
            EXPECT_EQ(corners, c.corners);
            for (const auto& p : job.GetPolygons())
                for (int i = 0; i < p->GetCornerCount(); ++i)
                    EXPECT_TRUE(writtenCorners.count({p->GetCorner(i)->latitude, p->GetCorner(i)->longitude}))
                        << "polygon " << p->GetId() << " corner " << i << " is none of the written ones";
            if (n == 12)
                ASSERT_EQ(doc.SaveJobAs(13), 0);
        }
    }
}

// A pattern block that cannot be read (a type no pattern has, or one without a kind) is passed
// over to the next block: the good patterns before and after it are kept and told, the job is
// the current one, and two saves keep every good pattern on the disk.
TEST_F(DocJobTest, ABadPatternBlockKeepsEveryGoodPattern)
{
    const std::string written = WriteJob12();
    const auto retype = [](std::string& f, int id, const char* type) {
        const std::string header = plat::Format(".PAT %d %d", id, id);
        f.replace(In(f, header, "RACETRACK"), 9, type);
    };
    struct Case {
        const char* name;
        Damage damage;
        std::vector<int> patterns;
    };
    const Case cases[] = {
        {"the first", [&](std::string& f) { retype(f, 1, "RACEXRACK"); }, {2, 3, 4}},
        {"one in the middle", [&](std::string& f) { retype(f, 2, "RACEXRACK"); }, {1, 3, 4}},
        {"the last", [&](std::string& f) { retype(f, 4, "RACEXRACK"); }, {1, 2, 3}},
        {"a type without a kind", [&](std::string& f) { retype(f, 3, "AUTOLOCK"); }, {1, 2, 4}},
        {"two in a row",
         [&](std::string& f) {
             retype(f, 2, "RACEXRACK");
             retype(f, 3, "RACEXRACK");
         },
         {1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteDamaged12(written, c.damage);
        EXPECT_EQ(OpenTold(12), std::vector<std::string>{DamagedNotice(12, 3, c.patterns.size())});
        EXPECT_EQ(doc.m_currentJob, 12);
        EXPECT_EQ(PatternIds(), c.patterns);
        for (int save = 0; save < 2; ++save)
            ASSERT_EQ(doc.SaveJobAs(12), 0);
        EXPECT_TRUE(OpenTold(12).empty());
        EXPECT_EQ(PatternIds(), c.patterns);
        EXPECT_EQ(doc.GetJob()->GetPolygonCount(), 3);
    }
}

// A second save keeps the first as the backup; a failed write leaves both files alone.
TEST_F(DocJobTest, SaveKeepsThePreviousVersion)
{
    CJob& job = *doc.GetJob();
    job.SetName("First");
    ASSERT_EQ(doc.SaveJobAs(12), 0);
    job.SetName("Second");
    ASSERT_EQ(doc.SaveJobAs(12), 0);
    EXPECT_NE(TempDrive::Read(Data("12.job")).find(".JOB 12 Second"), std::string::npos);
    EXPECT_NE(TempDrive::Read(Data("12.bak")).find(".JOB 12 First"), std::string::npos);
    EXPECT_FALSE(Exists("12.$$$"));
    EXPECT_EQ(TempDrive::Read(Data("12.job")).substr(0, 28), ".JOB 12 Second\r\n.VERSION 2\r\n");
}

// Killed at any step of a save, the job file is whole, old or new: the backup is copied from it
// and the new file renamed over it, never moved away first. A backup that cannot be made fails
// the save and leaves the old job.
std::vector<std::string> g_seenAtSteps;
std::string g_savedJob;

TEST_F(DocJobTest, TheJobFileIsWholeAtEveryStepOfASave)
{
    CJob& job = *doc.GetJob();
    job.SetName("First");
    ASSERT_EQ(doc.SaveJobAs(12), 0);
    const std::string first = TempDrive::Read(Data("12.job"));
    job.SetName("Second");
    g_seenAtSteps.clear();
    g_savedJob = Data("12.job");
    CJob::SetSaveStepHook([](CJob::JobSaveStep) {
        g_seenAtSteps.push_back(std::filesystem::exists(g_savedJob) ? TempDrive::Read(g_savedJob) : "<none>");
    });
    const int saved = doc.SaveJobAs(12);
    CJob::SetSaveStepHook(nullptr);
    ASSERT_EQ(saved, 0);
    const std::string second = TempDrive::Read(Data("12.job"));
    EXPECT_EQ(g_seenAtSteps, (std::vector<std::string>{first, first, second}));
    EXPECT_EQ(TempDrive::Read(Data("12.bak")), first);

    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"the backup's name is a folder", [this] { std::filesystem::create_directory(Data("12.bak")); }},
        {"the job file is read-only", [this] { std::filesystem::permissions(Data("12.job"),
                                                   std::filesystem::perms::owner_write,
                                                   std::filesystem::perm_options::remove); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Data("12.bak"));
        c.spoil();
        job.SetName("Third");
        EXPECT_EQ(doc.SaveJobAs(12), JOB_FILE_ERROR);
        EXPECT_EQ(TempDrive::Read(Data("12.job")), second);
        EXPECT_FALSE(Exists("12.$$$"));
        std::filesystem::permissions(Data("12.job"), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add);
        std::filesystem::remove_all(Data("12.bak"));
    }
}

// What a job file may hold beyond one job's worth: the limit on polygons, the same id twice,
// and no ".JOB" line at all.
TEST_F(DocJobTest, FileLimitsAndDuplicates)
{
    std::string many = ".JOB 20 Many\r\n";
    for (int i = 1; i <= 600; ++i)
        many += plat::Format("\r\n.POL %d P%d\r\n INC\r\n 46.2 -119.1\r\n 46.3 -119.1\r\n 46.3 -119.0\r\n", i, i);
    many += "\r\n.POL 700 Last\r\n INC\r\n 46.2 -119.1\r\n 46.3 -119.1\r\n 46.3 -119.0\r\n";
    TempDrive::Write(Data("20.job"), many);
    TempDrive::Write(Data("21.job"), ".JOB 21 Twice\r\n.POL 3 Old\r\n INC\r\n 46.2 -119.1\r\n 46.3 -119.1\r\n"
                                     " 46.3 -119.0\r\n.POL 3 New\r\n EXC\r\n 46.2 -119.1\r\n 46.3 -119.1\r\n"
                                     " 46.3 -119.0\r\n.POL 1 First\r\n INC\r\n 46.2 -119.1\r\n 46.3 -119.1\r\n"
                                     " 46.3 -119.0\r\n");
    TempDrive::Write(Data("22.job"), ".VERSION 2\n.POL 1 A\n INC\n 46.2 -119.1\n 46.3 -119.1\n 46.3 -119.0\n");

    CJob& job = *doc.GetJob();
    EXPECT_EQ(doc.OpenJob(20), 0);
    ASSERT_EQ(job.GetPolygonCount(), kMaxJobFileItems);
    EXPECT_EQ(job.GetPolygons().back()->GetId(), 500) << "the rest passed over";

    EXPECT_EQ(doc.OpenJob(21), 0);
    ASSERT_EQ(job.GetPolygonCount(), 2);
    EXPECT_EQ(job.GetPolygons()[0]->GetName(), "First") << "ordered by id";
    EXPECT_EQ(job.GetPolygons()[1]->GetName(), "New") << "the later block wins";
    EXPECT_EQ(job.GetPolygons()[1]->GetType(), POLY_EXCLUSION);

    EXPECT_EQ(doc.OpenJob(22), 0);
    EXPECT_EQ(job.GetNumber(), -1);
    EXPECT_EQ(job.GetPolygonCount(), 1);
    EXPECT_EQ(doc.m_currentJob, 22);
}

// Closing a job empties it and restarts the spray time; with one log per job the log closes.
TEST_F(DocJobTest, CloseEmptiesTheJob)
{
    CJob& job = *doc.GetJob();
    job.SetNumber(3);
    job.AddPolygon(Square(1, POLY_INCLUSION, 46.2, -119.1, 0.01));
    doc.m_sprayTime = 90.0f;
    doc.m_logPerJob = false;
    ASSERT_EQ(g_Logging.m_LogOut.OpenFile("06140907", true), 0);
    EXPECT_EQ(doc.CloseJob(), 0);
    EXPECT_EQ(job.GetNumber(), -1);
    EXPECT_EQ(job.GetPolygonCount(), 0);
    EXPECT_EQ(doc.m_sprayTime, 0.0f);
    EXPECT_TRUE(g_Logging.m_LogOut.IsOpen()) << "one log for every job";

    doc.m_logPerJob = true;
    EXPECT_EQ(doc.CloseJob(), 0);
    EXPECT_FALSE(g_Logging.m_LogOut.IsOpen());
}

// A prescription map in the data folder: header and grid, one field zone with a rate.
class DocMapTest : public DocJobTest {
protected:
    void TearDown() override
    {
        plat::testing::Pump();
        doc.GetPrescriptionMap()->Reset();
        g_FlowControl.CtrlMode = FCM_LIQUID;
        DocJobTest::TearDown();
    }

    // units: the header's rate-units code (1 US gallons, 2 pounds, 7 litres, 9 kilograms).
    void WriteMap(const std::string& name, int units, const std::string& body)
    {
        TempDrive::Write(Data(name + ".PMH"), "North block\r\n46.21\r\n-119.10\r\n0.001\r\n0.001\r\n10\r\n10\r\n"
                                              "3\r\n1\r\nWater\r\n10 5 20\r\nC:\\maps\r\n" +
                                                  std::to_string(units) + "\r\n" + body);
        TempDrive::Write(Data(name + ".PMD"), std::string(100, '\x01'));
    }

    // A box that should not be there is answered, so the test fails instead of waiting.
    void FailOnErrorBox()
    {
        Later([] {
            if (g_Menus.m_pConfirm) {
                ADD_FAILURE() << "an error box was shown";
                g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_RIGHT));
            }
        });
    }

    static std::string MapPath(const std::string& name) { return "C:\\Corvane\\Data\\" + name + ".PMH"; }

    static std::string Zone(const char* header)
    {
        return std::string(header) + "\r\n INC\r\n 46.20 -119.10\r\n 46.21 -119.10\r\n 46.21 -119.09\r\n"
                                     " 46.20 -119.09\r\n";
    }
};

// A liquid map for a liquid controller is loaded and logged; its zones answer the flow cycle.
TEST_F(DocMapTest, SuitableMapLoadsAndIsLogged)
{
    WriteMap("field7", 1, Zone(".POL 0042 12.5") + ".END\r\n");
    g_FlowControl.CtrlMode = FCM_LIQUID;
    ASSERT_EQ(g_Logging.m_LogOut.OpenFile("06140907", true), 0);
    FailOnErrorBox();
    doc.LoadPrescriptionMap(MapPath("field7").c_str());
    const SPMap& map = *doc.GetPrescriptionMap();
    ASSERT_TRUE(map.IsLoaded());
    EXPECT_EQ(map.GetName(), "field7");
    EXPECT_EQ(map.GetTitle(), "North block");
    EXPECT_GT(map.GetArea(), 0.0);
    EXPECT_EQ(doc.FindMapPolygonAt(tagLOC2{46.205, -119.095}), 1) << "numbered by place in the map";
    EXPECT_EQ(doc.FindMapPolygonAt(tagLOC2{46.25, -119.095}), -1);
    g_Logging.m_LogOut.CloseFile();
    EXPECT_NE(TempDrive::Read(Data("06140907.log")).find("field7"), std::string::npos);
    EXPECT_TRUE(notices.empty());
}

// A map in pounds for a liquid controller is put away again; the box tells why meanwhile.
TEST_F(DocMapTest, MapOfTheOtherProductIsRefused)
{
    // A dry map (pounds per acre, kilograms per hectare) on a liquid controller, and a liquid
    // one (litres per hectare) on a dry controller.
    const struct {
        int units;
        int refusedBy;
        int suits;
    } cases[] = {{2, FCM_LIQUID, FCM_DRY}, {9, FCM_LIQUID, FCM_DRY}, {7, FCM_DRY, FCM_LIQUID}};
    std::string shown;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        const std::string name = "units" + std::to_string(c.units);
        WriteMap(name, c.units, Zone(".POL 0001 80") + ".END\r\n");
        g_FlowControl.CtrlMode = c.refusedBy;
        shown.clear();
        FailOnErrorBox();
        Later([&] {
            HWND box = GetTopWindow(nullptr);
            shown = GetDlgItemText(box, SMsgBox::kText);
        });
        doc.LoadPrescriptionMap(MapPath(name).c_str());
        EXPECT_NE(shown.find("does not suit"), std::string::npos) << shown;
        EXPECT_FALSE(doc.GetPrescriptionMap()->IsLoaded());
        EXPECT_EQ(doc.FindMapPolygonAt(tagLOC2{46.205, -119.095}), -1);

        // The same map suits the other controller.
        g_FlowControl.CtrlMode = c.suits;
        FailOnErrorBox();
        doc.LoadPrescriptionMap(MapPath(name).c_str());
        EXPECT_TRUE(doc.GetPrescriptionMap()->IsLoaded());
        doc.GetPrescriptionMap()->Reset();
    }
}

// The map keeps the box of its zones in use, which the map's camera fits; a zone left out (two
// corners) stretches it nowhere, and without a map the box is no valid one.
TEST_F(DocMapTest, TheMapKeepsTheBoxOfItsZonesInUse)
{
    SPMap& map = *doc.GetPrescriptionMap();
    EXPECT_FALSE(IsLocRectValid(map.GetBounds())) << "before any load";
    WriteMap("two", 1,
             Zone(".POL 0001 10") +
                 ".POL 0002 20\r\n INC\r\n 46.22 -119.08\r\n 46.23 -119.08\r\n 46.23 -119.07\r\n"
                 " 46.22 -119.07\r\n.POL 0003 30\r\n INC\r\n 10.0 10.0\r\n 10.1 10.0\r\n.END\r\n");
    FailOnErrorBox();
    ASSERT_EQ(map.LoadPMap(MapPath("two")), 0);
    ASSERT_TRUE(map.IsLoaded());
    EXPECT_DOUBLE_EQ(map.GetMinLat(), 46.20);
    EXPECT_DOUBLE_EQ(map.GetMaxLat(), 46.23);
    EXPECT_DOUBLE_EQ(map.GetMinLon(), -119.10);
    EXPECT_DOUBLE_EQ(map.GetMaxLon(), -119.07);
    map.Reset();
    EXPECT_FALSE(IsLocRectValid(map.GetBounds())) << "after the map is put away";
}

// Map files that cannot be used: not loaded, nothing left of an earlier map.
TEST_F(DocMapTest, BrokenMapsAreNotLoaded)
{
    WriteMap("good", 1, Zone(".POL 0001 10") + ".END\r\n");
    WriteMap("noend", 1, Zone(".POL 0001 10"));
    WriteMap("nozone", 1, ".END\r\n");
    TempDrive::Write(Data("short.PMH"), "Title\r\n46.2\r\n.END\r\n");
    WriteMap("nogrid", 1, Zone(".POL 0001 10") + ".END\r\n");
    std::filesystem::remove(Data("nogrid.PMD"));

    SPMap& map = *doc.GetPrescriptionMap();
    EXPECT_EQ(map.LoadPMap("NONE"), -1);
    EXPECT_EQ(map.LoadPMap(""), -1);
    for (const char* name : {"noend", "nozone", "short", "nogrid"}) {
        ASSERT_EQ(map.LoadPMap(MapPath("good")), 0);
        ASSERT_TRUE(map.IsLoaded());
        // The pilot's YES closes the error box.
        Later([] { g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_RIGHT)); });
        EXPECT_EQ(map.LoadPMap(MapPath(name)), 0) << name;
        EXPECT_FALSE(map.IsLoaded()) << name;
        EXPECT_EQ(map.GetPolygonCount(), 0) << name;
        plat::testing::Pump();
    }
}

}  // namespace
