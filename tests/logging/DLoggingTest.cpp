// The Logging page: a new log, and the transfer of every flight log to drive D: with the
// offer to delete the logs it copied.
#include <string>

#include "logging/DLogging.h"
#include "platform/kernel/Files.h"
#include "tests/logging/LoggingPagesTest.h"

namespace {

using namespace keys;

// Screen number that Open uses for this page and that Screen() reports while it is open.
constexpr int kLoggingScreen = 29;

class LoggingPage : public LoggingPages {
protected:
    DLogging* OpenLogging(int input = INPUT_KEYPAD) { return Open<DLogging>(kLoggingScreen, input); }
    // The transfer by the keypad: focus on Transfer Logs (the hidden entry passed over), SAVE.
    void TransferByKeypad() { Press({DEC, SAVE}); }
};

// Opened with logging off and the error FLR_BLOCKED. SAVE starts a new log: the open log closes,
// the error clears, and logging turns on in both the controller and the document.
TEST_F(LoggingPage, StartNewLogClosesTheLogAndTurnsLoggingOn)
{
    ASSERT_EQ(g_Logging.OpenLogNamed("12010101", false), 0);
    g_Logging.SetLoggingOn(false);
    g_Logging.SetError(FLR_BLOCKED);
    doc->m_loggingOn = false;
    DLogging* page = OpenLogging();
    ASSERT_NE(page, nullptr);
    // While logging is off, the logging-off button is hidden and disabled.
    EXPECT_FALSE(Visible(page, DLogging::kLoggingOffButton));
    EXPECT_FALSE(Enabled(page, DLogging::kLoggingOffButton));
    Press({SAVE});
    EXPECT_FALSE(g_Logging.m_LogOut.IsOpen()) << "the next fix opens a new one";
    EXPECT_TRUE(g_Logging.IsLoggingOn());
    EXPECT_EQ(g_Logging.GetError(), 0);
    EXPECT_TRUE(doc->m_loggingOn);
    EXPECT_EQ(Screen(), kLoggingScreen) << "the page stays";
}

TEST_F(LoggingPage, WithoutDriveDOrLogsNothingIsCopiedAndLoggingStaysOff)
{
    TempDrive::Write(OnData("12010101.log"), "log");
    {
        g_Logging.SetLoggingOn(true);
        doc->m_loggingOn = true;
        OpenLogging();
        // Answers the coming message box with ENTER; its text is recorded in questions.
        AnswerWith(ENTER);
        TransferByKeypad();
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_EQ(questions[0], "No USB stick or card in drive D:");
        // The controller stops logging even though nothing was copied.
        EXPECT_FALSE(g_Logging.IsLoggingOn());
        EXPECT_TRUE(doc->m_loggingOn) << "the switch is left: a new log or the settings turn it on";
        EXPECT_TRUE(TempDrive::Exists(OnData("12010101.log")));
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
    // With the data folder now holding no log and D: present, the transfer only shows a timed
    // message for 3000 ms.
    std::filesystem::remove(OnData("12010101.log"));
    const std::string d = WithDriveD();
    g_Logging.SetLoggingOn(true);
    TimedMessageSpy spy("logging_no_logs");
    OpenLogging();
    TransferByKeypad();
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, "No files to transfer");
    EXPECT_EQ(spy.shown()[0].ms, 3000u);
    EXPECT_TRUE(Names(d).empty());
    EXPECT_FALSE(g_Logging.IsLoggingOn());
}

TEST_F(LoggingPage, TransferCopiesEveryLogThenDeletesThoseCopiedOnYes)
{
    const std::string d = WithDriveD();
    for (const char* name : {"12010101.log", "12010202.log", "12010303.log"})
        TempDrive::Write(OnData(name), std::string("bytes of ") + name);
    // A non-log file, which the transfer must neither copy nor delete.
    TempDrive::Write(OnData("1.job"), "job");
    TempDrive::Write(d + "/12010202.log", "older copy");
    // An open log being written, which the transfer must close before copying.
    ASSERT_EQ(g_Logging.OpenLogNamed("12010303", true), 0);

    DLogging* page = OpenLogging();
    ASSERT_NE(page, nullptr);
    auto* bar = static_cast<CProgressCtrl*>(page->GetDlgItem(DLogging::kProgress));
    std::vector<int> positions;
    // Replaces the transfer's pauses and records each pause's length and the bar's position at
    // that moment.
    SetTransferPauseForTest([&](uint32_t ms) {
        pauses.push_back(ms);
        positions.push_back(bar->GetPos());
    });
    AnswerWith(ENTER);
    TransferByKeypad();

    EXPECT_FALSE(g_Logging.m_LogOut.IsOpen()) << "the log being written was closed first";
    EXPECT_EQ(Names(d), (std::vector<std::string>{"12010101.log", "12010202.log", "12010303.log"}));
    EXPECT_EQ(TempDrive::Read(d + "/12010202.log"), "bytes of 12010202.log") << "replaced";
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Logs copied to drive D:. Delete them from the data folder?");
    EXPECT_EQ(Names(drive.OnC("Corvane/Data")), (std::vector<std::string>{"1.job"}));
    // 300 ms after each of the three copies, then 200 ms after each of the three deletions.
    EXPECT_EQ(pauses, (std::vector<uint32_t>{300, 300, 300, 200, 200, 200}));
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3, 1, 2, 3})) << "the bar runs with each copy, then each deletion";
    EXPECT_EQ(bar->GetPos(), 0);
    int low = -1, high = -1;
    bar->GetRange(low, high);
    // The bar's top equals the number of logs, three, and it returns to 0 at the end.
    EXPECT_EQ(high, 3);
}

TEST_F(LoggingPage, NoKeepsTheLogsAndAFailedCopyIsNamedAndNeverDeleted)
{
    const std::string d = WithDriveD();
    for (const char* name : {"12010101.log", "12010202.log"})
        TempDrive::Write(OnData(name), name);
    // NO: copied, nothing deleted.
    OpenLogging();
    // EXIT answers NO: both logs are copied and both stay in the data folder.
    AnswerWith(EXIT);
    TransferByKeypad();
    EXPECT_EQ(Names(drive.OnC("Corvane/Data")).size(), 2u);
    EXPECT_EQ(Names(d).size(), 2u);
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    // A copy that fails (a read-only file of that name on D:) is named; YES deletes only the
    // log whose copy is on D:.
    TempDrive::Write(d + "/12010101.log", "kept");
    // A read-only file of the same name on D: makes that one copy fail.
    ASSERT_TRUE(SetFileAttributes("D:\\12010101.log", FILE_ATTRIBUTE_READONLY));
    TimedMessageSpy spy("logging_copy_failed");
    // Cleared so the count covers only this transfer's question.
    questions.clear();
    OpenLogging();
    AnswerWith(ENTER);
    TransferByKeypad();
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, "Could not copy C:\\Corvane\\Data\\12010101.log");
    EXPECT_EQ(questions.size(), 1u);
    // 12010202.log was copied and deleted; 12010101.log was not copied, so it stays.
    EXPECT_EQ(Names(drive.OnC("Corvane/Data")), (std::vector<std::string>{"12010101.log"}))
        << "the log without a copy stays";
    // Writable again so the drive's files can be removed later.
    SetFileAttributes("D:\\12010101.log", FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(TempDrive::Read(d + "/12010101.log"), "kept");
}

TEST_F(LoggingPage, BackReturnsToSetupOnlyWhenTheSetupPageOpenedIt)
{
    // Set when the setup page opened this one; CLEAR returns there and clears the flag. With the
    // flag clear, the second CLEAR goes to the map.
    doc->m_loggingPageOrigin = true;
    OpenLogging();
    Press({CLEAR});
    EXPECT_EQ(Screen(), MENU_SETUP1);
    EXPECT_FALSE(doc->m_loggingPageOrigin);

    OpenLogging();
    Press({CLEAR});
    EXPECT_EQ(Screen(), MENU_NONE);
    EXPECT_EQ(g_KeypadDlgOpen, 0) << "no on-screen keypad in keypad input";

    DLogging* page = OpenLogging(INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    finger.Tap(*page, SVLDialog::kBackButton);
    EXPECT_EQ(Screen(), MENU_NONE);
    EXPECT_NE(g_KeypadDlgOpen, 0) << "the on-screen keypad comes up in touch input";
}

TEST_F(LoggingPage, ThePageByDayAndByNight)
{
    SavePictures<DLogging>(kLoggingScreen, "logging_page", DLogging::kStartButton);
}

}  // namespace

namespace {

TEST_F(LoggingPage, TheMapsLogKeyOpensTheLoggingPageAndInfoLogTheLogViewPage)
{
    using namespace keys;
    Press({LOG});
    EXPECT_EQ(Screen(), kLoggingScreen);
    // m_pPage is read through load(), so the current page is checked to be a DLogging.
    EXPECT_NE(dynamic_cast<DLogging*>(g_Menus.m_pPage.load()), nullptr);
    Press({EXIT});
    EXPECT_EQ(Screen(), MENU_NONE);
    // INFO, then LOG, opens screen 32 instead of the Logging page.
    Press({INFO, LOG});
    EXPECT_EQ(Screen(), 32);
    Press({DEC, DEC, DEC, DEC, DEC, ENTER});  // CANCEL
    EXPECT_EQ(Screen(), MENU_NONE);
}

}  // namespace
