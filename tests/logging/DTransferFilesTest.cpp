// The Transfer Logs/Files page and its prompt: each file type both ways between the data folder
// and drive D:, the overwrite question, the map headers, the blend database's folder and the
// settings file read or written around its copy.
#include <algorithm>
#include <string>

#include "logging/DTransferFiles.h"
#include "logging/DTransferMscl.h"
#include "platform/ui/CRect.h"
#include "tests/logging/LoggingPagesTest.h"

namespace {

using namespace keys;

// Screen number that the fixture's Open takes to bring up the transfer page; every test here opens
// the page through OpenTransfer.
constexpr int kTransferScreen = 62;

class TransferPage : public LoggingPages {
protected:
    void SetUp() override
    {
        LoggingPages::SetUp();
        // Every test copies between the data folder and this folder, which stands for drive D:, so
        // it is made before any page opens.
        d = WithDriveD();
    }

    // Opens the page by screen number with touch input unless a test asks for the keypad. A null
    // result means the page did not come up, and each test asserts against that before going on.
    DTransferFiles* OpenTransfer(int input = INPUT_TOUCH) { return Open<DTransferFiles>(kTransferScreen, input); }

    // What the prompt showed when it came up.
    struct PromptSeen {
        std::string caption;
        std::string text;
        // Whether the prompt's second button could be pressed: YES TO ALL on the overwrite
        // question for a set of files.
        bool secondEnabled = false;
        // Whether the NO button showed: the direction prompt hides it and the overwrite question
        // shows it.
        bool noVisible = false;
    };
    // The prompt's next showing is answered by a touch on its button (0 first, 1 second, 2 NO).
    void PromptAnswers(int button, std::vector<PromptSeen>* seen = nullptr)
    {
        // Each call queues one script step, and steps are taken in the order they were queued, one
        // per showing of the prompt. A test therefore queues the direction answer before the
        // overwrite answer. The seen vector is captured by pointer, so it must outlive the
        // transfer.
        script.Then(DTransferMscl::kTemplate, [=](CDialog& prompt) {
            if (seen)
                seen->push_back({prompt.GetWindowText(), prompt.GetDlgItemText(DTransferMscl::kText),
                                 prompt.GetDlgItem(DTransferMscl::kSecondButton)->IsWindowEnabled(),
                                 prompt.GetDlgItem(DTransferMscl::kNoButton)->IsWindowVisible()});
            // The button argument indexes this table, so the page's answer constants (kToDrive,
            // kYesToAll, kNo and the rest) serve here as the positions 0 to 2.
            const int ids[3] = {DTransferMscl::kFirstButton, DTransferMscl::kSecondButton, DTransferMscl::kNoButton};
            // Clicks the centre of the chosen button, as a finger would, instead of sending the
            // dialog a command.
            plat::testing::Click(plat::testing::CenterOf(prompt.GetDlgItem(ids[button])->m_hWnd));
        });
    }
    // A transfer of a type by a touch on its button.
    void Transfer(DTransferFiles* page, int button) { finger.Tap(*page, button); }

    // Path of the folder that stands for D:, set in SetUp; tests join file names to it with "/".
    std::string d;
};

TEST_F(TransferPage, LogsAskOnceForAnExistingNameAndYesToAllOverwritesTheRest)
{
    // Three logs go out and two of them already sit on D:. After YES TO ALL at the first clash,
    // 12010303 is overwritten without a second question, so seen holds only the direction prompt
    // and one overwrite question.
    for (const char* name : {"12010101.log", "12010202.log", "12010303.log"})
        TempDrive::Write(OnData(name), std::string("new ") + name);
    TempDrive::Write(d + "/12010101.log", "old");
    TempDrive::Write(d + "/12010303.log", "old");
    DTransferFiles* page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    std::vector<PromptSeen> seen;
    PromptAnswers(DTransferFiles::kToDrive, &seen);
    PromptAnswers(DTransferFiles::kYesToAll, &seen);
    Transfer(page, DTransferFiles::kLogsButton);
    EXPECT_TRUE(script.AllStepsTaken());
    ASSERT_EQ(seen.size(), 2u) << "the direction, then one overwrite question";
    EXPECT_EQ(seen[0].caption, "Select Transfer Drive");
    EXPECT_FALSE(seen[0].noVisible);
    EXPECT_EQ(seen[1].caption, "File Already Exists");
    EXPECT_EQ(seen[1].text, "Overwrite D:\\12010101.log?");
    EXPECT_TRUE(seen[1].secondEnabled) << "YES TO ALL for a set of files";
    EXPECT_TRUE(seen[1].noVisible);
    for (const char* name : {"12010101.log", "12010202.log", "12010303.log"})
        EXPECT_EQ(TempDrive::Read(d + "/" + name), std::string("new ") + name);
    // m_count counts all three logs copied, including the two that were overwritten.
    EXPECT_EQ(page->m_count, 3);
    EXPECT_EQ(Text(page, DTransferFiles::kStatus), "Transfer complete");
    // One 300 ms pause follows each of the three copied files.
    EXPECT_EQ(pauses, (std::vector<uint32_t>{300, 300, 300}));
}

TEST_F(TransferPage, NoKeepsTheFileAndTheTransferGoesOn)
{
    // The data folder already holds one of the two jobs on D:. NO skips that one, the transfer
    // goes on to copy the other, and m_count counts only the copied file.
    for (const char* name : {"1.job", "2.job"})
        TempDrive::Write(d + "/" + name, std::string("card ") + name);
    TempDrive::Write(OnData("1.job"), "mine");
    DTransferFiles* page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    PromptAnswers(DTransferFiles::kFromDrive);
    PromptAnswers(DTransferFiles::kNo);
    Transfer(page, DTransferFiles::kJobsButton);
    EXPECT_EQ(TempDrive::Read(OnData("1.job")), "mine");
    EXPECT_EQ(TempDrive::Read(OnData("2.job")), "card 2.job");
    EXPECT_EQ(page->m_count, 1);
    EXPECT_EQ(Text(page, DTransferFiles::kStatus), "Transfer complete");
}

TEST_F(TransferPage, SingleFilesOfferNoYesToAll)
{
    const struct {
        int button;
        const char* source;  // below the data folder and D:
    } cases[] = {
        {DTransferFiles::kMarksButton, "Marks.dat"},
        {DTransferFiles::kWaypointsButton, "WayPts.dat"},
        {DTransferFiles::kSettingsButton, "Ornwell.ini"},
        {DTransferFiles::kProfilesButton, "BlendProfiles/BlendProfiles.dbf"},
    };
    // Each of these types is copied as a single file; the blend profiles come from their subfolder
    // on both sides.
    for (const auto& c : cases) {
        TempDrive::Write(OnData(c.source), "data folder");
        TempDrive::Write(d + "/" + c.source, "card");
        // pauses is cleared so that the count below sees only this case's transfer.
        pauses.clear();
        DTransferFiles* page = OpenTransfer();
        ASSERT_NE(page, nullptr);
        std::vector<PromptSeen> seen;
        PromptAnswers(DTransferFiles::kToDrive);
        // Only the overwrite question is recorded; the direction prompt before it is answered
        // without a record.
        PromptAnswers(DTransferFiles::kNo, &seen);
        Transfer(page, c.button);
        ASSERT_EQ(seen.size(), 1u) << c.source;
        EXPECT_FALSE(seen[0].secondEnabled) << c.source;
        EXPECT_EQ(TempDrive::Read(d + "/" + c.source), "card") << c.source << ": kept";
        // The single file is followed by exactly one 1000 ms pause, whatever other pauses were
        // made.
        EXPECT_EQ(std::count(pauses.begin(), pauses.end(), 1000u), 1) << c.source << ": a second after the file";
        // Closing and resetting the menus lets the next case open a fresh page.
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
    }
}

TEST_F(TransferPage, EachMapTakesItsHeaderAndAMissingHeaderEndsTheTransferNamingIt)
{
    // b.pmd has no header. a's map and header go out, then b's map, then b's header cannot be
    // copied and c is never reached.
    TempDrive::Write(OnData("a.pmd"), "map a");
    TempDrive::Write(OnData("a.pmh"), "header a");
    TempDrive::Write(OnData("b.pmd"), "map b");
    TempDrive::Write(OnData("c.pmd"), "map c");
    TempDrive::Write(OnData("c.pmh"), "header c");
    DTransferFiles* page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    PromptAnswers(DTransferFiles::kToDrive);
    Transfer(page, DTransferFiles::kMapsButton);
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a.pmd", "a.pmh", "b.pmd"})) << "ended after b's map";
    // The count is of whole maps: a, with its header, counts once, and b, whose header failed,
    // does not count.
    EXPECT_EQ(page->m_count, 1);
    // The status names the header in the data folder that could not be copied.
    EXPECT_EQ(Text(page, DTransferFiles::kStatus), "Could not copy C:\\Corvane\\Data\\b.pmh");
    EXPECT_EQ(pauses, (std::vector<uint32_t>{300, 300, 300}));
}

TEST_F(TransferPage, ProfilesFromTheCardMakeTheirFolder)
{
    TempDrive::Write(d + "/BlendProfiles/BlendProfiles.dbf", "blends");
    // The data folder has no BlendProfiles folder at first, so the copy from D: has to create it.
    ASSERT_FALSE(TempDrive::Exists(OnData("BlendProfiles")));
    DTransferFiles* page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    PromptAnswers(DTransferFiles::kFromDrive);
    Transfer(page, DTransferFiles::kProfilesButton);
    EXPECT_EQ(TempDrive::Read(OnData("BlendProfiles/BlendProfiles.dbf")), "blends");
    EXPECT_EQ(page->m_count, 1);
    EXPECT_EQ(Text(page, DTransferFiles::kStatus), "Transfer complete");
}

TEST_F(TransferPage, PilotSettingsAreWrittenBeforeGoingOutAndReadAfterComingIn)
{
    const std::string profile = "C:\\Corvane\\Data\\Ornwell.ini";
    // Points the program's settings file at Ornwell.ini in the data folder, the file that the
    // settings button copies.
    plat::SetProfileFile(profile.c_str());
    doc->SetPilotName("Ann");
    DTransferFiles* page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    PromptAnswers(DTransferFiles::kToDrive);
    Transfer(page, DTransferFiles::kSettingsButton);
    // On the way out, the document's settings are written to the file before it is copied, so D:
    // gets the pilot name that was set just before.
    EXPECT_EQ(GetPrivateProfileString("SwathDoc", "Pilot Name", "<none>", "D:\\Ornwell.ini"), "Ann")
        << "the settings written first";

    // The copy on D: is changed so that the way back can be told apart from the way out.
    WritePrivateProfileString("SwathDoc", "Pilot Name", "Zed", "D:\\Ornwell.ini");
    PromptAnswers(DTransferFiles::kFromDrive);
    // The settings file in the data folder now exists, so coming back asks whether to overwrite
    // it, and YES replaces it.
    PromptAnswers(DTransferFiles::kYes);
    Transfer(page, DTransferFiles::kSettingsButton);
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(GetPrivateProfileString("SwathDoc", "Pilot Name", "<none>", profile.c_str()), "Zed");
    // After the copy, the document reads its settings again from the replaced file.
    EXPECT_EQ(doc->GetPilotName(), "Zed") << "the settings read from the new file";
    // Restores the settings file that the fixture uses, so later tests do not read or write this
    // one.
    plat::SetProfileFile(kProfile);
}

TEST_F(TransferPage, NothingToCopyIsToldForThreeSeconds)
{
    // Catches this page's timed messages. With no files on either side, each of the two transfers
    // shows one message.
    TimedMessageSpy spy("transfer_no_files");
    DTransferFiles* page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    PromptAnswers(DTransferFiles::kFromDrive);
    Transfer(page, DTransferFiles::kLogsButton);
    // The second answer is queued only after the first transfer has used up its step.
    PromptAnswers(DTransferFiles::kToDrive);
    Transfer(page, DTransferFiles::kMarksButton);
    ASSERT_EQ(spy.shown().size(), 2u);
    for (const auto& shown : spy.shown()) {
        EXPECT_EQ(shown.text, "No files to transfer");
        EXPECT_EQ(shown.ms, 3000u);
    }
    // A transfer with nothing to copy still ends with this status.
    EXPECT_EQ(Text(page, DTransferFiles::kStatus), "Transfer complete");
}

// A D: that is no mounted medium: the pilot is told once that there is no stick or card, for a
// transfer of many files either way, and nothing is copied or claimed complete.
TEST_F(TransferPage, WithoutAStickOrCardInDThePilotIsToldOnceAndNothingIsCopied)
{
    for (const char* name : {"12010101.log", "12010202.log", "12010303.log"})
        TempDrive::Write(OnData(name), name);
    TempDrive::Write(d + "/1.job", "card");
    // With this set, the folder for D: no longer counts as a mounted drive, even though it exists.
    plat::SetRequireMountedD(true);  // the folder stands for D:, but nothing is mounted there
    TimedMessageSpy spy("transfer_no_drive");
    DTransferFiles* page = OpenTransfer();
    ASSERT_NE(page, nullptr);
    // told counts the notices expected so far: exactly one more after each transfer, however many
    // files that transfer would have copied.
    size_t told = 0;
    for (const auto& c : {std::pair{DTransferFiles::kToDrive, DTransferFiles::kLogsButton},
                          std::pair{DTransferFiles::kFromDrive, DTransferFiles::kJobsButton}}) {
        PromptAnswers(c.first);
        Transfer(page, c.second);
        ASSERT_EQ(spy.shown().size(), ++told) << "once for the transfer of " << c.second;
        EXPECT_EQ(spy.shown().back().text, "No USB stick or card in drive D:");
        EXPECT_EQ(Text(page, DTransferFiles::kStatus), "No USB stick or card in drive D:");
    }
    // D: still holds only its job and the data folder gained nothing, so neither direction copied
    // anything.
    EXPECT_EQ(Names(d), std::vector<std::string>{"1.job"});
    EXPECT_FALSE(TempDrive::Exists(OnData("1.job")));
}

TEST_F(TransferPage, TheDirectionPromptIsShortenedToItsTwoButtonsAndWorksByKeypad)
{
    TempDrive::Write(d + "/12010101.log", "card");
    DTransferFiles* page = OpenTransfer(INPUT_KEYPAD);
    ASSERT_NE(page, nullptr);
    // shortBy and textVisible are filled in by the first step and checked after the transfer, once
    // the prompt is gone.
    int shortBy = -1;
    bool textVisible = true;
    script.Then(DTransferMscl::kTemplate, [&](CDialog& prompt) {
        CRect window, second;
        prompt.GetWindowRect(&window);
        prompt.GetDlgItem(DTransferMscl::kSecondButton)->GetWindowRect(&second);
        // Distance from the prompt's bottom edge to its second button's bottom edge. It equals
        // kShortMargin when the window has been cut down to end just below its two buttons.
        shortBy = window.bottom - second.bottom;
        textVisible = prompt.GetDlgItem(DTransferMscl::kText)->IsWindowVisible();
        // Saves a picture of the prompt as shown, under the given name.
        SavedWindow shot(prompt.m_hWnd, "transfer_prompt_direction");
        EXPECT_TRUE(shot.ok());
        // DEC to the second direction, then ENTER, as the keypad sends them.
        prompt.PostMessage(WM_KEYDOWN, VK_DOWN, 0);
        prompt.PostMessage(WM_KEYDOWN, VK_RIGHT, 0);
    });
    script.Then(DTransferMscl::kTemplate, [&](CDialog& prompt) {
        SavedWindow shot(prompt.m_hWnd, "transfer_prompt_overwrite");
        EXPECT_TRUE(shot.ok());
        // Two DOWNs move the focus from the first button to the third, NO.
        prompt.PostMessage(WM_KEYDOWN, VK_DOWN, 0);
        prompt.PostMessage(WM_KEYDOWN, VK_DOWN, 0);
        prompt.PostMessage(WM_KEYDOWN, VK_BACK, 0);  // SAVE on the third: NO
    });
    // The log in the data folder is written only now, after the steps are queued. Bringing this
    // log in from D: then meets an existing name and raises the overwrite question.
    TempDrive::Write(OnData("12010101.log"), "mine");
    // SAVE on the keypad starts the transfer from the page itself; both prompts are then answered
    // by the queued steps.
    Press({SAVE});
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(shortBy, DTransferMscl::kShortMargin);
    EXPECT_FALSE(textVisible);
    EXPECT_EQ(TempDrive::Read(OnData("12010101.log")), "mine") << "NO by the keypad";
    // The page keeps the keypad's NO as its answer.
    EXPECT_EQ(page->m_answer, DTransferFiles::kNo);
}

TEST_F(TransferPage, ThePageByDayAndByNight)
{
    SavePictures<DTransferFiles>(kTransferScreen, "transfer_page", DTransferFiles::kLogsButton);
}

}  // namespace
