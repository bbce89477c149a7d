// The log clear page and the two picking pages: the cursor, picking, deleting the picked logs
// (never the one being written) and replaying them onto the map.
#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/STime.h"
#include "logging/DLogClear.h"
#include "logging/DLogDelete.h"
#include "logging/DLogViewSelect.h"
#include "logging/SLogOut.h"
#include "tests/logging/LogBytes.h"
#include "tests/logging/LoggingPagesTest.h"
#include "view/CVelmoraView.h"

namespace {

using namespace keys;

// Screen numbers that the fixture's Open and GoToScreen take for the clear, delete and view pages.
constexpr int kClearScreen = 28;
constexpr int kDeleteScreen = 31;
constexpr int kViewScreen = 32;

class LogPickPages : public LoggingPages {
protected:
    // Each log holds "log " followed by its name, so a test can tell whether a file was touched.
    void WriteLogs(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            TempDrive::Write(OnData(name), std::string("log ") + name);
    }
    // The picking pages open with keypad input unless a test asks for touch.
    template <class Page>
    Page* OpenPick(int screen, int input = INPUT_KEYPAD)
    {
        return Open<Page>(screen, input);
    }
    // Reads every row of a list box on the page, in order.
    static std::vector<std::string> Rows(CWnd* page, int listId)
    {
        auto* list = static_cast<CListBox*>(page->GetDlgItem(listId));
        std::vector<std::string> rows;
        for (int i = 0; i < list->GetCount(); ++i)
            rows.push_back(list->GetText(i));
        return rows;
    }
    // Index of the list box's selected row, as CListBox reports it.
    static int Selected(CWnd* page, int listId) { return static_cast<CListBox*>(page->GetDlgItem(listId))->GetCurSel(); }
    // Focus entry n of the picking pages (from the first), then ENTER.
    void PressEntry(int n)
    {
        // Each DEC moves the focus down one entry, from the first entry to entry n.
        for (int i = 1; i < n; ++i)
            Press({DEC});
        Press({ENTER});
        // The ABC presses move the focus back up, so the next call counts from the first entry
        // again.
        for (int i = 1; i < n; ++i)
            Press({ABC});
    }

    // A flight log of positions along a line east of the field's corner, sprayed throughout.
    void WriteFlightLog(const std::string& name, int count)
    {
        // The file starts with a header, then SLogOut adds records to it under the same base name.
        TempDrive::Write(OnData(name + ".log"), logbytes::Header());
        SLogOut out;
        ASSERT_EQ(out.OpenFile(name, true), 0);
        // One fix per second, each 0.0002 degrees of latitude past the one before, so 20 fixes end
        // at kLat + 19 * 0.0002.
        for (int i = 0; i < count; ++i) {
            STime t;
            t.Set(2012, 1, 1, 6, 0, i);
            SPosGps fix;
            fix.latitude = kLat + i * 0.0002;
            fix.longitude = kLon;
            fix.altitude = 100.0f;
            fix.speed = 50.0f;
            fix.heading = 0.0f;
            ASSERT_EQ(out.WritePosition(t, fix, 0.0, 1.0, true), 0);
        }
        out.CloseFile();
    }
};

TEST_F(LogPickPages, TheCursorStaysWithinTheListAndSelectPicksInOrder)
{
    WriteLogs({"12010303.log", "12010101.log", "12010202.log", "notes.txt"});
    // notes.txt and a folder named like a log are left out of the list, and the three logs are
    // listed by name, not in the order they were written.
    std::filesystem::create_directories(OnData("old.log"));  // a folder is no log
    DLogDelete* page = OpenPick<DLogDelete>(kDeleteScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Rows(page, SLogPickPage::kFileList),
              (std::vector<std::string>{"12010101.log", "12010202.log", "12010303.log"}));
    EXPECT_EQ(Selected(page, SLogPickPage::kFileList), 0);

    const struct {
        int entry;
        int times;
        int cursor;
    } moves[] = {
        {SLogPickPage::kUpEntry, 1, 0},    // UP on the first row stays
        {SLogPickPage::kDownEntry, 2, 2},
        {SLogPickPage::kDownEntry, 1, 2},  // DOWN on the last row stays
        {SLogPickPage::kUpEntry, 1, 1},
    };
    // Each move presses its entry the given number of times. The cursor and the list selection
    // must agree, and both stop at the first and last rows.
    for (const auto& m : moves) {
        for (int i = 0; i < m.times; ++i)
            PressEntry(m.entry);
        EXPECT_EQ(page->m_cursor, m.cursor);
        EXPECT_EQ(Selected(page, SLogPickPage::kFileList), m.cursor);
    }
    // Picks the cursor's row, then the first row twice: the chosen list keeps the picks in order,
    // duplicates included.
    PressEntry(SLogPickPage::kSelectEntry);
    PressEntry(SLogPickPage::kUpEntry);
    PressEntry(SLogPickPage::kSelectEntry);
    PressEntry(SLogPickPage::kSelectEntry);
    EXPECT_EQ(Rows(page, SLogPickPage::kChosenList),
              (std::vector<std::string>{"12010202.log", "12010101.log", "12010101.log"}));
    // One UNSELECT empties the whole chosen list.
    PressEntry(SLogPickPage::kUnselectEntry);
    EXPECT_TRUE(Rows(page, SLogPickPage::kChosenList).empty());
    PressEntry(SLogPickPage::kCancelEntry);
    EXPECT_EQ(Screen(), MENU_NONE);
    EXPECT_EQ(TempDrive::Read(OnData("12010101.log")), "log 12010101.log") << "CANCEL deletes nothing";
}

TEST_F(LogPickPages, AnEmptyDataFolderGivesNothingToPick)
{
    DLogViewSelect* page = OpenPick<DLogViewSelect>(kViewScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // With nothing listed, DOWN and SELECT change nothing and the cursor stays at 0.
    finger.Tap(*page, SLogPickPage::kDownButton);
    finger.Tap(*page, SLogPickPage::kSelectButton);
    EXPECT_TRUE(Rows(page, SLogPickPage::kChosenList).empty());
    EXPECT_EQ(page->m_cursor, 0);
}

TEST_F(LogPickPages, OkDeletesThePickedLogsAndLetsABlockedLogGoOn)
{
    WriteLogs({"12010101.log", "12010202.log", "12010303.log"});
    // Logging is marked as blocked before the deletion.
    g_Logging.SetError(FLR_BLOCKED);
    DLogDelete* page = OpenPick<DLogDelete>(kDeleteScreen, INPUT_TOUCH);
    ASSERT_NE(page, nullptr);
    // Picks the first log, moves down two rows and picks the third.
    finger.Tap(*page, SLogPickPage::kSelectButton);
    finger.Tap(*page, SLogPickPage::kDownButton);
    finger.Tap(*page, SLogPickPage::kDownButton);
    finger.Tap(*page, SLogPickPage::kSelectButton);
    // Scrolled to its end, the chosen list is still handled from its first row.
    static_cast<CListBox*>(page->GetDlgItem(SLogPickPage::kChosenList))->SetTopIndex(1);
    finger.Tap(*page, SLogPickPage::kOkButton);
    EXPECT_EQ(Screen(), MENU_NONE);
    EXPECT_FALSE(TempDrive::Exists(OnData("12010101.log")));
    EXPECT_TRUE(TempDrive::Exists(OnData("12010202.log")));
    EXPECT_FALSE(TempDrive::Exists(OnData("12010303.log")));
    // Deleting logs clears the blocked state.
    EXPECT_NE(g_Logging.GetError(), FLR_BLOCKED) << "freed space lets logging go on";
}

TEST_F(LogPickPages, AFailedDeletionIsNamedAndEndsTheDeletionOnThePage)
{
    const struct {
        const char* name;
        bool writing;      // 12010202 is the log being written
        const char* text;  // the notice
        std::vector<std::string> left;
        std::vector<std::string> stillChosen;
    } cases[] = {
        {"picked twice", false, "File not found\r\nC:\\Corvane\\Data\\12010101.log",
         {"12010202.log", "12010303.log"}, {"12010101.log", "12010202.log"}},
        {"being written", true, "File in use\r\nC:\\Corvane\\Data\\12010202.log",
         {"12010202.log", "12010303.log"}, {"12010202.log", "12010303.log"}},
    };
    for (const auto& c : cases) {
        WriteLogs({"12010101.log", "12010202.log", "12010303.log"});
        if (c.writing) {
            g_Logging.SetLoggingOn(true);
            // The second case opens 12010202 as the log being written, before the page lists the
            // folder.
            ASSERT_EQ(g_Logging.OpenLogNamed("12010202", true), 0);
        }
        TimedMessageSpy spy(std::string("log_delete_") + (c.writing ? "writing" : "twice"));
        DLogDelete* page = OpenPick<DLogDelete>(kDeleteScreen);
        ASSERT_NE(page, nullptr);
        // The first case picks 12010101 twice, then 12010202. The second case picks 12010101,
        // 12010202 and 12010303.
        PressEntry(SLogPickPage::kSelectEntry);  // 12010101
        if (c.writing) {
            PressEntry(SLogPickPage::kDownEntry);
            PressEntry(SLogPickPage::kSelectEntry);  // 12010202
        } else {
            PressEntry(SLogPickPage::kSelectEntry);  // 12010101 again
        }
        PressEntry(SLogPickPage::kDownEntry);
        PressEntry(SLogPickPage::kSelectEntry);  // 12010303
        PressEntry(SLogPickPage::kOkEntry);
        // Deletion runs down the chosen list and stops at the first failure. The first 12010101
        // goes, then the next pick fails, and the rows from the failed one onward stay chosen.
        EXPECT_EQ(Screen(), kDeleteScreen) << c.name << ": the page stays";
        ASSERT_EQ(spy.shown().size(), 1u) << c.name;
        EXPECT_EQ(spy.shown()[0].text, c.text) << c.name;
        EXPECT_EQ(Names(drive.OnC("Corvane/Data")), c.left) << c.name;
        EXPECT_EQ(Rows(page, SLogPickPage::kFileList), c.left) << c.name << ": the list shows what is left";
        EXPECT_EQ(Rows(page, SLogPickPage::kChosenList), c.stillChosen) << c.name;
        if (c.writing) {
            EXPECT_TRUE(g_Logging.m_LogOut.IsOpen());
            // The open log still takes records after the failed deletion.
            EXPECT_EQ(g_Logging.LogSwath(3), 0) << "the flight goes on into its log";
            g_Logging.CloseLog();
            // The written log has grown past its starting text, so the flight's records reached
            // it.
            EXPECT_GT(TempDrive::Read(OnData("12010202.log")).size(), std::string("log 12010202.log").size());
        }
        g_Menus.CloseCurrentPage();
        g_Menus.Reset();
        // Removes what is left, so the next case starts again from the same three logs.
        for (const std::string& name : Names(drive.OnC("Corvane/Data")))
            std::filesystem::remove(OnData(name));
    }
}

TEST_F(LogPickPages, ViewReplaysThePickedLogsAndNamesOneThatIsNoLog)
{
    // A real 20-fix log, and a file that is no flight log but sorts first.
    WriteFlightLog("12010101", 20);
    TempDrive::Write(OnData("00000000.log"), "this is no flight log");
    // Logging is on here, and after the replay it must be on again.
    g_Logging.SetLoggingOn(true);
    AutoZoom = 1;
    TimedMessageSpy spy("log_view_not_a_log");
    DLogViewSelect* page = OpenPick<DLogViewSelect>(kViewScreen);
    ASSERT_NE(page, nullptr);
    PressEntry(SLogPickPage::kSelectEntry);  // 00000000.log first
    PressEntry(SLogPickPage::kDownEntry);
    PressEntry(SLogPickPage::kSelectEntry);
    PressEntry(SLogPickPage::kOkEntry);

    EXPECT_EQ(Screen(), MENU_NONE);
    ASSERT_EQ(spy.shown().size(), 1u);
    // The notice names the file that is no log, and the replay goes on to the real one.
    EXPECT_EQ(spy.shown()[0].text, "This file is not a flight log that can be shown\r\nC:\\Corvane\\Data\\00000000.log");
    EXPECT_EQ(spy.shown()[0].ms, 5000u);
    EXPECT_TRUE(g_Logging.IsLoggingOn()) << "logging resumed";
    EXPECT_EQ(view->GetDisplayMode(), CVelmoraView::kModeFitLog);
    // The replay switches the map to fit the logs and turns AutoZoom off.
    EXPECT_EQ(AutoZoom, 0);
    CLogViewTracker* tracker = CLogViewTracker::Instance();
    // The tracker holds both picks in order, including the one that is no log.
    tracker->Rewind();
    EXPECT_EQ(tracker->GetCurrentName(), "00000000.log");
    tracker->Next();
    EXPECT_EQ(tracker->GetCurrentName(), "12010101.log");
    LOCRECT box;
    ASSERT_TRUE(tracker->GetCurrentBounds(box));
    // The north edge of the bounds is the latitude of the last fix.
    EXPECT_NEAR(box.north, kLat + 19 * 0.0002, 1e-6) << "the replayed log's track";
    int pairs = 0;
    // Sums the pairs over every coverage strip; any pair at all means the replay painted coverage.
    for (int s = 0; s < doc->GetCoverageStripCount(); ++s)
        pairs += doc->GetCoverageStrip(s)->pairCount;
    EXPECT_GT(pairs, 0) << "its coverage painted";
}

TEST_F(LogPickPages, ThePlaybackResultsHaveTheirTexts)
{
    const struct {
        int result;
        uint16_t text;
    } cases[] = {{4301, 5411},  {4308, 5411},  {4302, 5403}, {15332, 5403}, {4309, 5407},
                 {4310, 5408},  {11231, 5401}, {15331, 5401}, {4319, 5402}, {4317, 5402}, {-1, 5402}};
    // Each playback result maps to one text key of MSG_LOG. Several results share a text, and -1
    // gets the same text as 4319 and 4317.
    for (const auto& c : cases)
        EXPECT_EQ(DLogViewSelect::ResultText(c.result), SMsg::Key(MSG_LOG, c.text)) << c.result;
    // A result of 0 has no text.
    EXPECT_EQ(DLogViewSelect::ResultText(0), 0u);
}

TEST_F(LogPickPages, TheClearPageLeadsToPickingOrClearsEveryLog)
{
    WriteLogs({"12010101.log", "12010202.log"});
    DLogClear* page = Open<DLogClear>(kClearScreen);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(page, DLogClear::kSelectText), "Select Logs To Clear");
    EXPECT_EQ(Text(page, DLogClear::kClearAllText), "Clear All Logs");
    Press({SAVE, ENTER});
    // SAVE and ENTER leave the clear page where it is.
    EXPECT_EQ(Screen(), kClearScreen) << "SAVE and ENTER do nothing here";
    Press({ABC});
    // ABC leads on to the delete page.
    EXPECT_EQ(Screen(), kDeleteScreen);
    g_Menus.CloseCurrentPage();
    g_Menus.Reset();

    // The clear page is opened again; its returned pointer is not checked.
    Open<DLogClear>(kClearScreen);
    // The answer is queued before DEC raises the question, and EXIT answers NO.
    AnswerWith(EXIT);
    Press({DEC});
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Delete all flight logs?");
    EXPECT_EQ(Names(drive.OnC("Corvane/Data")).size(), 2u) << "NO keeps them";
    // ENTER answers YES, and every log goes.
    AnswerWith(ENTER);
    Press({DEC});
    EXPECT_TRUE(Names(drive.OnC("Corvane/Data")).empty());
    Press({EXIT});
    EXPECT_EQ(Screen(), MENU_NONE);
}

// CLEAR and EXIT on the three pages leave them as their CANCEL (the clear page's EXIT) does:
// to the map, with nothing deleted and nothing replayed. They never reach the map underneath,
// where CLEAR SWATH would wipe the flight's coverage and breadcrumbs and CLEAR CLEAR would ask
// whether to end the program.
TEST_F(LogPickPages, ClearAndExitLeaveThePageAsItsCancelDoesAndNeverReachTheMap)
{
    const struct {
        const char* name;
        int screen;
    } pages[] = {{"log view", kViewScreen}, {"log delete", kDeleteScreen}, {"log clear", kClearScreen}};
    const struct {
        const char* name;
        std::initializer_list<int> keys;
    } presses[] = {
        {"CLEAR", {CLEAR}}, {"EXIT", {EXIT}}, {"CLEAR SWATH", {CLEAR, SWATH}}, {"CLEAR CLEAR", {CLEAR, CLEAR}}};
    g_Logging.SetLoggingOn(false);  // the flight's own log would join the folder meanwhile
    WriteLogs({"12010101.log", "12010202.log"});
    // The names and contents are taken before any key and compared after each run.
    const std::vector<std::string> logs = Names(drive.OnC("Corvane/Data"));
    const std::string firstLog = TempDrive::Read(OnData("12010101.log"));

    // The flight so far: coverage sprayed along a line, and the aircraft's breadcrumbs.
    auto fly = [this] {
        // Each run flies anew, so there is coverage and there are breadcrumbs that a wrong key
        // would lose.
        doc->ResetCoverage();
        view->ClearBreadcrumbs();
        doc->SetSprayState(true);
        for (int i = 0; i < 5; ++i) {
            FlyTo(10.0 * i, 0.0);
            doc->SetLastFixPosition(At(10.0 * i, 0.0));
            doc->PaintCoverage(false);
            SPosGps fix;
            theApp.GetCurrentFix(fix);
            view->RecordBreadcrumb(fix, true);
        }
        doc->SetSprayState(false);
    };
    auto pairs = [this] {
        std::vector<std::array<double, 4>> all;
        for (int s = 0; s < doc->GetCoverageStripCount(); ++s) {
            const CVelmoraDoc::CoverageStrip& strip = *doc->GetCoverageStrip(s);
            for (int i = 0; i < strip.pairCount; ++i)
                all.push_back({strip.pairs[i][0].latitude, strip.pairs[i][0].longitude, strip.pairs[i][1].latitude,
                               strip.pairs[i][1].longitude});
        }
        return all;
    };
    auto crumbs = [this] {
        std::vector<std::pair<double, double>> all;
        for (const auto& block : view->GetBreadcrumbBlocks())
            for (const tagLOC2& point : block)
                all.emplace_back(point.latitude, point.longitude);
        return all;
    };
    // What was there is there still (a tick of the map may add to it).
    auto kept = [](const auto& before, const auto& after) {
        // The earlier items must be a prefix of the later ones: growth is allowed, but nothing may
        // be lost or changed.
        return after.size() >= before.size() && std::equal(before.begin(), before.end(), after.begin());
    };

    // A question, were one asked, is answered NO; one asked after it is answered in turn.
    std::function<void()> answerNo = [&] {
        DConfirm* box = DConfirm::Open();
        // With no question box open it returns at once, so a post that is not needed does nothing.
        if (!box || !box->m_hWnd)
            return;
        questions.push_back(box->GetDlgItemText(DConfirm::kQuestion));
        // Posting itself again before answering lets a question raised by this answer be answered
        // NO too.
        later.Post(answerNo);
        // EXIT sent to the view answers the open box with NO.
        view->SendMessage(WM_KEYDOWN, EXIT, 0);
    };
    // Twelve runs: each of the three pages with each of the four key sequences.
    for (const auto& page : pages) {
        for (const auto& press : presses) {
            SCOPED_TRACE(std::string(page.name) + ", " + press.name);
            theApp.InputMode = INPUT_KEYPAD;
            // Goes to the setup menu first, then to the page from there.
            g_Menus.GoToScreen(MENU_SETUP1);
            ASSERT_EQ(g_Menus.GoToScreen(page.screen), 0);
            ASSERT_EQ(Screen(), page.screen);
            // The page's window handle, kept to check afterwards that the window was destroyed.
            const HWND window = g_Menus.m_pPage.load()->m_hWnd;
            fly();
            const auto coverage = pairs();
            const auto track = crumbs();
            ASSERT_GT(coverage.size(), 1u);
            ASSERT_GT(track.size(), 1u);
            if (page.screen != kClearScreen)
                PressEntry(SLogPickPage::kSelectEntry);  // a log picked: OK would delete or replay it
            questions.clear();
            for (int key : press.keys) {
                // An answer is posted before each key, so a question raised by that key would be
                // recorded and answered NO.
                later.Post(answerNo);
                Press({key});
            }

            EXPECT_EQ(Screen(), MENU_NONE) << "the page is left for the map";
            EXPECT_FALSE(::IsWindow(window)) << "the page is gone";
            EXPECT_TRUE(questions.empty()) << "no question: " << (questions.empty() ? "" : questions[0]);
            EXPECT_TRUE(kept(coverage, pairs())) << "the coverage stays";
            EXPECT_TRUE(kept(track, crumbs())) << "the breadcrumbs stay";
            EXPECT_EQ(Names(drive.OnC("Corvane/Data")), logs) << "no log deleted";
            EXPECT_EQ(TempDrive::Read(OnData("12010101.log")), firstLog);
            // Rewound, the tracker is at its end, so nothing was queued for replay.
            CLogViewTracker::Instance()->Rewind();
            EXPECT_TRUE(CLogViewTracker::Instance()->AtEnd()) << "no log replayed";

            // Closes any popup and resets the key mode and the menus, so the next run starts from
            // the same state.
            Router().ClosePopup();
            g_KeyProcess.ResetMode();
            g_Menus.CloseCurrentPage();
            g_Menus.Reset();
        }
    }
}

TEST_F(LogPickPages, ThePagesByDayAndByNight)
{
    WriteLogs({"12010101.log", "12010202.log"});
    // Saves pictures of each of the three pages by day and by night.
    SavePictures<DLogDelete>(kDeleteScreen, "log_delete_page", SLogPickPage::kUpButton);
    SavePictures<DLogViewSelect>(kViewScreen, "log_view_page", SLogPickPage::kUpButton);
    SaveDayAndNight<DLogClear>(kClearScreen, "log_clear_page");
}

}  // namespace
