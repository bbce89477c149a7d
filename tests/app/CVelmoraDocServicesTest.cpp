// The document's services: data clearing after the pilot's answer, the report rates of the
// tracking service, the modem byte counts, the controller warnings, the crew check and the texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/CVelmoraDoc.h"
#include "guidance/CJob.h"
#include "guidance/CMarks.h"
#include "guidance/CWaypoints.h"
#include "logging/SLogging.h"
#include "telemetry/CTelemetryManager.h"
#include "flow/CFlowControl.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/TempDrive.h"
#include "tests/ui/PromptFixture.h"
#include "ui/ConfirmBox.h"
#include "ui/DConfirm.h"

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

    CVelmoraDoc doc;
    EXPECT_EQ(doc.GetLatestRV2Warning(), nullptr);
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
    EXPECT_EQ(doc.GetLatestRV2Warning(), nullptr);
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
                                                              "PosMsgRate=\r\n"
                                                              "WxMsgRate=600\r\n"
                                                              "[Other]\r\n"
                                                              "FarMsgRate=5\r\n");
    GetTelemetryManager()->ClearReportIntervals();
    CVelmoraDoc doc;
    doc.LoadReportRates();
    EXPECT_EQ(GetTelemetryManager()->GetReportInterval("AerialMsg"), 30);
    EXPECT_EQ(GetTelemetryManager()->GetReportInterval("WxMsg"), 600);
    EXPECT_EQ(GetTelemetryManager()->GetReportInterval("JobMsg"), -1) << "OFF sets none";
    EXPECT_EQ(GetTelemetryManager()->GetReportInterval("PosMsg"), -1) << "an empty value is skipped";
    EXPECT_EQ(GetTelemetryManager()->GetReportInterval("FarMsg"), -1) << "only [HQ Data]";
    EXPECT_EQ(GetTelemetryManager()->GetReportInterval("Connec"), -1);
    GetTelemetryManager()->ClearReportIntervals();
}

// The clearing commands ask first; the test answers the box with the keypad.
class DocClearTest : public PromptFixture {
protected:
    TempDrive drive;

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

}  // namespace
