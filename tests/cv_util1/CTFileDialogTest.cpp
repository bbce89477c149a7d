/*
 * Drives the touch file chooser CTFileDialog through scripted taps inside its modal loop. Each
 * test fixes flags, folder and pattern with bSetDefaults and queues script steps that run as each
 * dialog template appears. It then checks what DoModal returns, the chosen name and full path, the
 * list lines, the texts of any message boxes and the values stored in the profile. The fixture
 * fills a temporary drive's data folder with two job files, a text file and a subfolder holding
 * one more job. The list shows matching files first and folders after them, each folder with a
 * "[dir]" suffix. Script steps run in the order they were queued, one for each dialog opened,
 * including across DoModal calls.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "cv_util1/CNewDirDlg.h"
#include "cv_util1/CTFileDialog.h"
#include "cv_util1/CTKeyBoard.h"
#include "platform/kernel/Format.h"
#include "tests/cv_util1/TouchDialogTest.h"
#include "tests/support/SavedWindow.h"

namespace {

using D = CTFileDialog;
// The dialog sees drive-letter paths ending in a backslash, while the test writes the same files
// through the native paths that drive.OnC returns.
constexpr const char* kData = "C:\\Corvane\\Data\\";
// Pattern and folder given, neither recalled nor stored: the runs below leave the profile be.
constexpr int kGiven = D::kGivenWildcard | D::kGivenDirectory;

// Splits on every tab and keeps empty fields, so a line with three tabs gives four fields and a
// line without a tab gives the line itself.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    return fields;
}

std::vector<std::string> Names(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    for (const std::string& line : lines)
        names.push_back(Fields(line)[0]);
    return names;
}

// Returns the index of the first line whose name field matches, or -1 after recording a failure,
// so a missing line fails the test rather than going unnoticed.
int LineOf(const std::vector<std::string>& lines, const std::string& name)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (Fields(lines[i])[0] == name)
            return static_cast<int>(i);
    ADD_FAILURE() << "no line " << name;
    return -1;
}

class FileChooser : public TouchDialogTest {
protected:
    void SetUp() override
    {
        // The base fixture's set-up runs first. The files go into the data folder, one of them
        // into its old subfolder.
        TouchDialogTest::SetUp();
        for (const char* name : {"a.job", "b.job", "notes.txt", "old/c.job"})
            TempDrive::Write(drive.OnC(std::string("Corvane/Data/") + name), "x");
    }
    // The line of a name in the dialog's list, touched.
    void TapName(CDialog& d, const std::string& name) { TapLine(d, D::kList, LineOf(Lines(d, D::kList), name)); }
    // Script steps for kTemplate are handed the chooser itself, which is what makes this downcast
    // valid.
    static D& Chooser(CDialog& d) { return static_cast<D&>(d); }
};

TEST_F(FileChooser, SizeTextsAndTheDateOfTheLastWrite)
{
    // Below 1024 bytes the size shows in KB with two decimals, and from 1024 up to 1023999 in
    // whole KB padded to three characters. From 1024000 bytes (1000 KB) it shows in MB with two
    // decimals. The 5368709120-byte case checks sizes beyond 32 bits: 5120.00MB.
    const struct {
        uint64_t bytes;
        const char* text;
    } cases[] = {
        {500, "0.48KB"},    {2048, "  2KB"},  {1048576, "1.00MB"}, {1023999, "999KB"},
        {0, "0.00KB"},      {1023, "0.99KB"}, {1024, "  1KB"},      {1024000, "0.98MB"},
        {5368709120ull, "5120.00MB"},
    };
    for (const auto& c : cases) {
        const std::string native = drive.OnC("Corvane/Data/sizes/s" + std::to_string(c.bytes) + ".dat");
        TempDrive::Write(native, "");
        // truncate sets the exact size without writing any bytes.
        ASSERT_EQ(truncate(native.c_str(), static_cast<off_t>(c.bytes)), 0);
    }
    const std::string dated = drive.OnC("Corvane/Data/sizes/s500.dat");
    const time_t when = 1718458496;  // a summer afternoon in 2024
    // Sets both the access time and the modification time, so the date shown cannot depend on
    // which of the two the dialog reads.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dated.c_str(), times, 0), 0);
    // The expected date is built with localtime_r, so it matches the dialog in whatever time zone
    // the test runs.
    tm local{};
    localtime_r(&when, &local);

    D chooser;
    chooser.bSetDefaults(kGiven, "", "C:\\Corvane\\Data\\sizes\\", "*.dat");
    std::vector<std::string> lines;
    script.Then(D::kTemplate, [&](CDialog& d) {
        lines = Lines(d, D::kList);
        Tap(d, IDCANCEL);
    });
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    for (const auto& c : cases) {
        const int at = LineOf(lines, "s" + std::to_string(c.bytes) + ".dat");
        ASSERT_GE(at, 0);
        const std::vector<std::string> fields = Fields(lines[static_cast<size_t>(at)]);
        // The four fields are name, date, time and size.
        ASSERT_EQ(fields.size(), 4u) << lines[static_cast<size_t>(at)];
        EXPECT_EQ(fields[3], c.text) << c.bytes;
    }
    // The date is month/day/four-digit year, and the time is 24-hour with seconds.
    EXPECT_EQ(lines[static_cast<size_t>(LineOf(lines, "s500.dat"))],
              plat::Format("s500.dat\t%02d/%02d/%02d\t%02d:%02d:%02d\t0.48KB", local.tm_mon + 1, local.tm_mday,
                           local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec));
}

TEST_F(FileChooser, ListsMatchingFilesThenFoldersWithoutHiddenOrSystemFiles)
{
    // A 70-character name checks that long names are not cut short or split.
    const std::string longName(70, 'L');
    for (const std::string& name : {std::string(".secret.job"), longName + ".job"})
        TempDrive::Write(drive.OnC("Corvane/Data/" + name), "x");
    // A FIFO and a dot file that both match *.job must stay out of the list, while the dot folder
    // .cache is still listed as a folder.
    ASSERT_EQ(mkfifo(drive.OnC("Corvane/Data/pipe.job").c_str(), 0600), 0);
    std::filesystem::create_directories(drive.OnC("Corvane/Data/.cache"));
    std::filesystem::create_directories(drive.OnC("Corvane/Data/Zeta"));

    D chooser;
    chooser.bSetDefaults(kGiven, "", kData, "*.job");
    std::vector<std::string> lines;
    int entries = -1;
    script.Then(D::kTemplate, [&](CDialog& d) {
        lines = Lines(d, D::kList);
        entries = Chooser(d).m_iEntryCount;
        SavedWindow picture(d.m_hWnd, "cv_util1_file_chooser");
        EXPECT_TRUE(picture.ok());
        Tap(d, IDCANCEL);
    });
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    // Both groups sort without regard to case: old comes before Zeta even though 'Z' precedes 'o'
    // in ASCII, and the L name comes after b.job.
    const std::vector<std::string> expected = {"a.job", "b.job", longName + ".job", ".cache [dir]", "old [dir]",
                                               "Zeta [dir]"};
    EXPECT_EQ(Names(lines), expected);
    // m_iEntryCount must equal the number of lines shown.
    EXPECT_EQ(entries, static_cast<int>(lines.size())) << "the entries keep step with the lines";
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Fields(lines[2]).size(), 4u) << "a long name gets its full line";
}

TEST_F(FileChooser, AFolderLineOpensTheFolderAndAFileLineEndsTheDialogInOpenMode)
{
    D first;
    first.bSetDefaults(kGiven, "", kData, "*.job");
    script.Then(D::kTemplate, [&](CDialog& d) {
        // Touching a file line and then OK ends an open-mode dialog with IDOK and sets both the
        // name and the full path.
        TapName(d, "a.job");
        Tap(d, IDOK);
    });
    ASSERT_EQ(first.DoModal(), IDOK);
    EXPECT_EQ(first.m_strFileName, "a.job");
    EXPECT_EQ(first.m_strFullPath, "C:\\Corvane\\Data\\a.job");

    D chooser;
    chooser.bSetDefaults(kGiven, "", kData, "*.job");
    std::string directory;
    std::vector<std::string> inOld;
    script.Then(D::kTemplate, [&](CDialog& d) {
        // OK on a folder line opens that folder and keeps the dialog open, with the folder text
        // ending in a backslash.
        TapName(d, "old [dir]");
        Tap(d, IDOK);
        directory = d.GetDlgItemText(D::kDirectory);
        inOld = Names(Lines(d, D::kList));
        TapName(d, "c.job");
        Tap(d, IDOK);
    });
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(directory, "C:\\Corvane\\Data\\old\\");
    EXPECT_EQ(inOld, std::vector<std::string>{"c.job"});
    EXPECT_EQ(chooser.m_strFileName, "c.job");
    EXPECT_EQ(chooser.m_strFullPath, "C:\\Corvane\\Data\\old\\c.job");
    // Opening a folder and choosing a file raise no message box.
    EXPECT_TRUE(script.boxes.empty());
}

TEST_F(FileChooser, AFileNamedLikeAFolderLineIsChosenAsAFile)
{
    // A real file whose name ends in " [dir]". The chooser goes by what is on disk, not by the
    // suffix, and returns it as a file.
    TempDrive::Write(drive.OnC("Corvane/Data/plan [dir]"), "x");
    D chooser;
    chooser.bSetDefaults(kGiven, "", kData, "*.*");
    script.Then(D::kTemplate, [&](CDialog& d) {
        TapName(d, "plan [dir]");
        Tap(d, IDOK);
    });
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(chooser.m_strFullPath, "C:\\Corvane\\Data\\plan [dir]");
}

TEST_F(FileChooser, NamesThatCannotBeChosenAreToldAndTheNameGoesBackToThePattern)
{
    // 255 'n's plus ".job" make 259 characters, which only fails because the file does not exist.
    // 256 'n's make 260 characters, which is refused as too long.
    const struct {
        std::string hint;
        const char* box;
    } cases[] = {
        {"missing.job", "File Does Not Exist"},
        {std::string(255, 'n') + ".job", "File Does Not Exist"},
        {std::string(256, 'n') + ".job", "File Name is Too Long"},
    };
    for (const auto& c : cases) {
        D chooser;
        chooser.bSetDefaults(kGiven, "", kData, "*.job");
        chooser.SetFileNameHint(c.hint);
        std::string before, after;
        script.Then(D::kTemplate, [&](CDialog& d) {
            before = d.GetDlgItemText(D::kFileName);
            Tap(d, IDOK);
            after = d.GetDlgItemText(D::kFileName);
            Tap(d, IDCANCEL);
        });
        // Answers the single message box each case raises.
        script.ThenBoxAnswers(IDOK);
        EXPECT_EQ(chooser.DoModal(), IDCANCEL);
        EXPECT_EQ(before, c.hint);
        EXPECT_EQ(after, "*.job");
        ASSERT_EQ(script.boxes.size(), 1u) << c.hint.size();
        EXPECT_EQ(script.boxes.front(), c.box);
        script.boxes.clear();
    }
}

TEST_F(FileChooser, SaveModeAsksBeforeOverwritingAnotherExistingFile)
{
    const struct {
        const char* name;
        int flags;
        const char* hint;
        const char* chosen;  // a line touched, or none: the hint is taken
        int answer;          // to the question, when one is asked
        bool asked;
        int result;
    } cases[] = {
        {"overwrite accepted", D::kSaveMode | D::kAskOverwrite, "", "a.job", IDOK, true, IDOK},
        {"overwrite refused", D::kSaveMode | D::kAskOverwrite, "", "a.job", IDCANCEL, true, IDCANCEL},
        {"the proposed file itself", D::kSaveMode | D::kAskOverwrite, "a.job", nullptr, 0, false, IDOK},
        {"not asked for", D::kSaveMode, "", "a.job", 0, false, IDOK},
        {"a new file", D::kSaveMode | D::kAskOverwrite, "new.job", nullptr, 0, false, IDOK},
    };
    for (const auto& c : cases) {
        D chooser;
        chooser.bSetDefaults(kGiven | c.flags, "", kData, "*.job");
        chooser.SetFileNameHint(c.hint);
        std::string okText, afterRefusal;
        script.Then(D::kTemplate, [&](CDialog& d) {
            // In save mode the OK button reads "Save".
            okText = d.GetDlgItemText(IDOK);
            if (c.chosen)
                TapName(d, c.chosen);
            Tap(d, IDOK);
            // After a refused overwrite the dialog stays open, so the step reads the name edit and
            // then cancels it.
            if (c.result == IDCANCEL) {
                afterRefusal = d.GetDlgItemText(D::kFileName);
                Tap(d, IDCANCEL);
            }
        });
        // No answer is queued for the cases without a question, so an unexpected box shows up in
        // script.boxes.
        if (c.asked)
            script.ThenBoxAnswers(c.answer);
        EXPECT_EQ(chooser.DoModal(), c.result) << c.name;
        EXPECT_EQ(okText, "Save");
        EXPECT_EQ(script.boxes, c.asked ? std::vector<std::string>{"File Already Exists\nOK to Overwrite File"}
                                        : std::vector<std::string>{})
            << c.name;
        script.boxes.clear();
        // The path is the data folder plus the touched line's name, or plus the hint when no line
        // was touched.
        if (c.result == IDOK)
            EXPECT_EQ(chooser.m_strFullPath, std::string(kData) + (c.chosen ? c.chosen : c.hint)) << c.name;
        else
            EXPECT_EQ(afterRefusal, "*.job") << c.name << ": back to the dialog's own pattern";
    }
}

TEST_F(FileChooser, ScrollButtonsMoveTheSelectionAndStopAtTheEnds)
{
    // Thirty files f00 to f29 give a list longer than one page of twelve lines.
    for (int i = 0; i < 30; ++i)
        TempDrive::Write(drive.OnC(plat::Format("Corvane/Data/list/f%02d.job", i)), "x");
    const struct {
        const char* name;
        int top;  // the first line shown, with nothing selected at the start
        std::vector<int> taps;
        int selected;
    } cases[] = {
        {"one up selects the first line", 0, {D::kOneUp}, 0},
        {"twelve up selects the first line", 0, {D::kTwelveUp}, 0},
        {"one down from the top line shown", 0, {D::kOneDown}, 1},
        {"one down from a scrolled list", 10, {D::kOneDown}, 11},
        {"twelve down stops at the last line", 0, {D::kTwelveDown, D::kTwelveDown, D::kTwelveDown}, 29},
        {"one down stops at the last line", 0, {D::kTwelveDown, D::kTwelveDown, D::kTwelveDown, D::kOneDown}, 29},
        {"twelve up stops at the first line", 0, {D::kTwelveDown, D::kOneDown, D::kTwelveUp, D::kTwelveUp}, 0},
        {"one up from a selection", 0, {D::kTwelveDown, D::kOneUp}, 11},
    };
    D chooser;
    chooser.bSetDefaults(kGiven, "", "C:\\Corvane\\Data\\list\\", "*.job");
    script.Then(D::kTemplate, [&](CDialog& d) {
        // With nothing selected, the buttons count from the top line shown: one down from top 10
        // selects 11, and twelve down from top 0 selects 12. Three twelve-downs reach 12, 24 and
        // then 29 rather than 36. Twelve down, one down, twelve up and twelve up give 12, 13, 1
        // and then 0 rather than -11.
        for (const auto& c : cases) {
            // LB_SETCURSEL with -1 clears the selection, and LB_SETTOPINDEX scrolls the list, so
            // each case starts from its own state.
            d.GetDlgItem(D::kList)->SendMessage(LB_SETCURSEL, static_cast<WPARAM>(-1));
            d.GetDlgItem(D::kList)->SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(c.top));
            for (int id : c.taps)
                Tap(d, id);
            EXPECT_EQ(Selection(d, D::kList), c.selected) << c.name;
        }
        // A double tap is a click and a double click: two lines.
        d.GetDlgItem(D::kList)->SendMessage(LB_SETCURSEL, 5);
        DoubleTap(d, D::kOneDown);
        EXPECT_EQ(Selection(d, D::kList), 7);
        DoubleTap(d, D::kTwelveUp);
        EXPECT_EQ(Selection(d, D::kList), 0);
        Tap(d, IDCANCEL);
    });
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);

    // An empty list has nothing to select.
    D empty;
    empty.bSetDefaults(kGiven, "", kData, "*.none");
    script.Then(D::kTemplate, [&](CDialog& d) {
        // Emptied by hand, so the buttons meet a list with no lines at all and the selection stays
        // -1.
        d.GetDlgItem(D::kList)->SendMessage(LB_RESETCONTENT);
        for (int id : {D::kOneDown, D::kTwelveDown, D::kOneUp, D::kTwelveUp})
            Tap(d, id);
        EXPECT_EQ(Selection(d, D::kList), -1);
        Tap(d, IDCANCEL);
    });
    EXPECT_EQ(empty.DoModal(), IDCANCEL);
}

TEST_F(FileChooser, UpOneFolderStopsAtTheDriveRoot)
{
    D chooser;
    chooser.bSetDefaults(kGiven, "", kData, "*.*");
    std::vector<std::string> directories;
    std::vector<std::string> atCorvane;
    script.Then(D::kTemplate, [&](CDialog& d) {
        for (int i = 0; i < 3; ++i) {
            DoubleTap(d, D::kUpFolder);  // acts twice: up two folders, then nowhere
            directories.push_back(d.GetDlgItemText(D::kDirectory));
        }
        Tap(d, IDCANCEL);
    });
    // Queued before either dialog runs: the first DoModal consumes the first step and the second
    // DoModal this one.
    D single;
    single.bSetDefaults(kGiven, "", kData, "*.*");
    script.Then(D::kTemplate, [&](CDialog& d) {
        Tap(d, D::kUpFolder);
        directories.push_back(d.GetDlgItemText(D::kDirectory));
        atCorvane = Lines(d, D::kList);
        Tap(d, IDCANCEL);
    });
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    EXPECT_EQ(single.DoModal(), IDCANCEL);
    // Three entries come from the first dialog, which stays at the root however often it is asked
    // to go up. The last entry, one folder up from the data folder, comes from the second dialog.
    const std::vector<std::string> expected = {"C:\\", "C:\\", "C:\\", "C:\\Corvane\\"};
    EXPECT_EQ(directories, expected);
    EXPECT_EQ(atCorvane, std::vector<std::string>{"Data [dir]"});
}

TEST_F(FileChooser, ANewFolderIsTypedOnTheKeyboardMadeAndOpened)
{
    D chooser;
    chooser.bSetDefaults(kGiven, "", kData, "*.job");
    std::string opened;
    std::vector<std::string> listed;
    std::string title, keyboardTitle;
    // The same typing serves both rounds: the keyboard's OK ends it with the name PLANS.
    auto typePlans = [&](CDialog& keyboard) {
        keyboardTitle = keyboard.GetWindowText();
        for (char c : std::string("PLANS"))
            Tap(keyboard, CTKeyBoard::kFirstLetter + (c - 'A'));
        Tap(keyboard, IDOK);
    };
    script.Then(D::kTemplate, [&](CDialog& d) {
        Tap(d, D::kNewFolder);
        opened = d.GetDlgItemText(D::kDirectory);
        Tap(d, D::kUpFolder);
        listed = Names(Lines(d, D::kList));
        // The second round asks for the folder made in the first, which cannot be created again.
        Tap(d, D::kNewFolder);  // the same name again
        Tap(d, IDCANCEL);
    });
    // Each round needs a new-folder step followed by a keyboard step, queued in the order the
    // dialogs open.
    for (int i = 0; i < 2; ++i) {
        script.Then(CNewDirDlg::kTemplate, [&](CDialog& newDir) {
            title = newDir.GetWindowText();
            SavedWindow picture(newDir.m_hWnd, "cv_util1_new_directory");
            EXPECT_TRUE(picture.ok());
            Tap(newDir, CNewDirDlg::kKeyboard);  // Enter on the keyboard ends it at once
        });
        script.Then(CTKeyBoard::kTemplate, typePlans);
    }
    // The answer to the box that reports the failed second creation.
    script.ThenBoxAnswers(IDOK);
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    // Fails if any queued step was left unused, for example when a dialog never opened.
    EXPECT_TRUE(script.AllStepsTaken());
    EXPECT_EQ(title, "New Directory");
    EXPECT_EQ(keyboardTitle, "Enter New Directory Name");
    EXPECT_EQ(opened, "C:\\Corvane\\Data\\PLANS\\");
    EXPECT_TRUE(std::filesystem::is_directory(drive.OnC("Corvane/Data/PLANS")));
    // The new folder sorts among the other folders, after old.
    EXPECT_EQ(listed, (std::vector<std::string>{"a.job", "b.job", "old [dir]", "PLANS [dir]"}));
    EXPECT_EQ(script.boxes, std::vector<std::string>{"New Directory Could\nNot Be Created"});
}

TEST_F(FileChooser, TheKeyboardButtonsTypeTheNameAndTheFolder)
{
    D chooser;
    chooser.bSetDefaults(kGiven, "", "C:\\Corvane\\", "*.job");
    std::vector<std::string> keyboardTexts;
    std::vector<int> selectionWhileTyping;
    std::string directory;
    CDialog* shown = nullptr;
    script.Then(D::kTemplate, [&](CDialog& d) {
        shown = &d;
        // A line is selected before each keyboard button, so that the test can show the button
        // clearing it.
        TapLine(d, D::kList, 0);
        Tap(d, D::kDirectoryKeyboard);
        directory = d.GetDlgItemText(D::kDirectory);
        TapLine(d, D::kList, 0);
        Tap(d, D::kNameKeyboard);
    });
    auto opened = [&](CDialog& k) {
        keyboardTexts.push_back(k.GetWindowText() + "=" + k.GetDlgItemText(CTKeyBoard::kEdit));
        selectionWhileTyping.push_back(Selection(*shown, D::kList));
    };
    script.Then(CTKeyBoard::kTemplate, [&](CDialog& k) {
        opened(k);
        for (char c : std::string("DATA"))
            Tap(k, CTKeyBoard::kFirstLetter + (c - 'A'));
        // The keyboard edit starts with the current folder, so typing DATA and a backslash makes
        // it the parent plus "DATA\".
        Tap(k, CTKeyBoard::kBackslash);
        Tap(k, IDOK);
    });
    script.Then(CTKeyBoard::kTemplate, [&](CDialog& k) {
        opened(k);
        // Five backspaces clear the five characters of "*.job" before A.JOB is typed.
        for (int i = 0; i < 5; ++i)
            Tap(k, CTKeyBoard::kBackspace);
        for (int key : {CTKeyBoard::kFirstLetter, CTKeyBoard::kPoint, CTKeyBoard::kFirstLetter + ('J' - 'A'),
                        CTKeyBoard::kFirstLetter + ('O' - 'A'), CTKeyBoard::kFirstLetter + ('B' - 'A')})
            Tap(k, key);
        Tap(k, IDOK);
    });
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(keyboardTexts,
              (std::vector<std::string>{"Enter Directory=C:\\Corvane\\", "Enter File Name=*.job"}));
    // Selection is read while the keyboard is open, through the pointer kept by the first step.
    EXPECT_EQ(selectionWhileTyping, (std::vector<int>{-1, -1})) << "the keyboard buttons let the line go";
    EXPECT_EQ(directory, "C:\\Corvane\\DATA\\");
    EXPECT_EQ(chooser.m_strFullPath, "C:\\Corvane\\DATA\\A.JOB");
}

TEST_F(FileChooser, EnterActsOnTheEditThatHasTheFocus)
{
    D chooser;
    chooser.bSetDefaults(kGiven | D::kSaveMode, "", kData, "*.job");
    int nameActive = -1, directoryActive = -1, selectionAfterFocus = -2;
    std::vector<std::string> afterDirectoryEnter;
    script.Then(D::kTemplate, [&](CDialog& d) {
        D& c = Chooser(d);
        // The folder edit: Enter opens the folder typed there.
        TapLine(d, D::kList, 0);
        // Touching the folder edit makes it the active edit, and Enter then opens the folder typed
        // there.
        Tap(d, D::kDirectory);
        directoryActive = c.m_bDirEditActive;
        d.SetDlgItemText(D::kDirectory, "C:\\Corvane\\Data\\old\\");
        // The key goes to the focused control, and Pump lets the dialog handle it before the list
        // is read.
        plat::testing::SendKey(VK_RETURN);
        plat::testing::Pump();
        afterDirectoryEnter = Names(Lines(d, D::kList));
        // The name edit: the line selected before is let go, and Enter takes the typed name.
        TapLine(d, D::kList, 0);
        // Touching the name edit makes it the active edit, clears the folder edit's flag and lets
        // go of the selected line.
        Tap(d, D::kFileName);
        nameActive = c.m_bNameEditActive;
        selectionAfterFocus = Selection(d, D::kList);
        EXPECT_EQ(c.m_bDirEditActive, 0);
        d.SetDlgItemText(D::kFileName, "plan.job");
        plat::testing::SendKey(VK_RETURN);
        plat::testing::Pump();
    });
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(directoryActive, 1);
    EXPECT_EQ(afterDirectoryEnter, std::vector<std::string>{"c.job"});
    EXPECT_EQ(nameActive, 1);
    EXPECT_EQ(selectionAfterFocus, -1);
    // In save mode Enter in the name edit takes the typed name, which need not exist, in the
    // folder opened by the earlier Enter.
    EXPECT_EQ(chooser.m_strFullPath, "C:\\Corvane\\Data\\old\\plan.job");
}

TEST_F(FileChooser, SetWildcardStoresStarAndTheExtension)
{
    const struct {
        std::string text;
        const char* wildcard;
        const char* stored;
    } cases[] = {
        {"data.job", "*.job", "*.job"},
        {"C:\\Corvane\\Data\\12.JOB", "*.JOB", "*.JOB"},
        {"notes", "*", "*"},
        {std::string(259, 'w'), "*", "*"},
        {std::string(260, 'w'), "*.*", "*"},  // refused: the last stored one stays
    };
    // SetWildcard keeps only the extension of the text and returns "*." plus that extension, or
    // "*" when there is none. Each accepted result is stored in the profile. A text of 259
    // characters is accepted, while one of 260 is answered with "*.*" and the stored value is left
    // unchanged.
    D chooser;
    for (const auto& c : cases) {
        EXPECT_EQ(chooser.SetWildcard(c.text), c.wildcard) << c.text.size();
        EXPECT_EQ(Stored("TFileDialog", "Wildcard"), c.stored) << c.text.size();
    }
    // The stored value lives in the profile rather than in the object, so a fresh chooser's
    // refused call still leaves the "*" stored by another instance.
    D fresh;
    EXPECT_EQ(fresh.SetWildcard(std::string(300, 'w')), "*.*");
    EXPECT_EQ(Stored("TFileDialog", "Wildcard"), "*");
}

TEST_F(FileChooser, DefaultsComeFromTheProfileUnlessGiven)
{
    // Stored values in the Jobs section, which the cases without a given flag read back.
    WritePrivateProfileString("Jobs", "Wildcard", "*.pmd", kProfile);
    WritePrivateProfileString("Jobs", "Directory", "C:\\Corvane\\Data\\old\\", kProfile);
    const struct {
        const char* name;
        int flags;
        const char* section;
        const char* directory;
        const char* wildcard;
        const char* expectDirectory;
        const char* expectWildcard;
    } cases[] = {
        {"stored ones", 0, "Jobs", "C:\\Corvane\\", "*.job", "C:\\Corvane\\Data\\old\\", "*.pmd"},
        {"given pattern", D::kGivenWildcard, "Jobs", "C:\\Corvane\\", "*.job", "C:\\Corvane\\Data\\old\\", "*.job"},
        {"given folder", D::kGivenDirectory, "Jobs", "C:\\Corvane\\", "*.job", "C:\\Corvane\\", "*.pmd"},
        {"none stored", 0, "Logs", "C:\\Corvane\\Data\\", "x.log", "C:\\Corvane\\Data\\", "*.log"},
        {"folder without its backslash", kGiven, "", "C:\\Corvane\\Data", "*.*", "C:\\Corvane\\", "*.*"},
        {"folder without a drive", kGiven, "", "\\Corvane\\Data\\", "*.*", "C:\\Corvane\\Data\\", "*.*"},
        {"no folder", kGiven, "", "", "*.*", "C:\\", "*.*"},
    };
    for (const auto& c : cases) {
        D chooser;
        // Each flag keeps the value passed in for its own item; without the flag, the item comes
        // from the section. When the section holds nothing, the values passed in are used and
        // stored there, and a file name such as x.log turns into the pattern *.log. A folder
        // without a trailing backslash loses its last part, a folder without a drive gets C:, and
        // an empty folder becomes C:\.
        EXPECT_EQ(chooser.bSetDefaults(c.flags, c.section, c.directory, c.wildcard), 1);
        EXPECT_EQ(chooser.m_strDirectory, c.expectDirectory) << c.name;
        EXPECT_EQ(chooser.m_strWildcard, c.expectWildcard) << c.name;
        // The name field starts out holding the pattern.
        EXPECT_EQ(chooser.m_strFileName, c.expectWildcard) << c.name;
    }
    EXPECT_EQ(Stored("Logs", "Wildcard"), "*.log");
    EXPECT_EQ(Stored("Logs", "Directory"), "C:\\Corvane\\Data\\");
    // Given values under an empty section are not stored under the default TFileDialog section
    // either.
    EXPECT_FALSE(IsStored("TFileDialog", "Wildcard")) << "given ones are not stored";
}

TEST_F(FileChooser, OnDestroyThePatternAndFolderAreStoredUnlessGiven)
{
    const struct {
        int flags;
        bool wildcard;
        bool directory;
    } cases[] = {
        {0, true, true},
        {D::kGivenWildcard, false, true},
        {D::kGivenDirectory, true, false},
        {kGiven, false, false},
    };
    for (const auto& c : cases) {
        const std::string section = "Run" + std::to_string(c.flags);
        D chooser;
        // A separate section for each flag set, so no case reads what another one stored.
        chooser.bSetDefaults(c.flags, section, kData, "*.job");
        // The hint's extension becomes the stored pattern, which is why *.log is expected rather
        // than *.job.
        chooser.SetFileNameHint("x.log");
        script.Then(D::kTemplate, [&](CDialog& d) {
            TapName(d, "old [dir]");
            Tap(d, IDOK);
            Tap(d, IDCANCEL);
        });
        EXPECT_EQ(chooser.DoModal(), IDCANCEL);
        // A value that was never stored reads back as an empty string.
        EXPECT_EQ(Stored(section.c_str(), "Wildcard"), c.wildcard ? "*.log" : "") << c.flags;
        EXPECT_EQ(Stored(section.c_str(), "Directory"), c.directory ? "C:\\Corvane\\Data\\old\\" : "") << c.flags;
    }

    // A file chosen by a dialog told to use its folder leaves the stored folder alone.
    WritePrivateProfileString("Given", "Directory", "C:\\Elsewhere\\", kProfile);
    D chooser;
    // Flag kGivenDirectory with a file chosen: the path uses the given folder, and the stored
    // Directory stays as it was.
    chooser.bSetDefaults(D::kGivenDirectory, "Given", kData, "*.job");
    script.Then(D::kTemplate, [&](CDialog& d) {
        TapName(d, "a.job");
        Tap(d, IDOK);
    });
    ASSERT_EQ(chooser.DoModal(), IDOK);
    EXPECT_EQ(chooser.m_strFullPath, "C:\\Corvane\\Data\\a.job");
    EXPECT_EQ(Stored("Given", "Directory"), "C:\\Elsewhere\\");
}

TEST_F(FileChooser, RunWithoutDefaultsItHasNoFlagsAndSearchesTheCurrentFolder)
{
    // With no defaults set, the dialog opens in the process's current folder, so it is set to the
    // data folder first.
    ASSERT_TRUE(SetCurrentDirectory(kData));
    D chooser;
    std::string okText, directory, title;
    std::vector<std::string> names;
    script.Then(D::kTemplate, [&](CDialog& d) {
        okText = d.GetDlgItemText(IDOK);
        title = d.GetWindowText();
        directory = d.GetDlgItemText(D::kDirectory);
        names = Names(Lines(d, D::kList));
        Tap(d, IDCANCEL);
    });
    chooser.SetDialogTitle("Choose a Job");
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    // Flags stay 0 after a run without bSetDefaults, so the dialog is in open mode and its button
    // reads "Open".
    EXPECT_EQ(chooser.m_iFlags, 0);
    EXPECT_EQ(okText, "Open");
    EXPECT_EQ(title, "Choose a Job");
    EXPECT_EQ(directory, kData);
    EXPECT_EQ(names, (std::vector<std::string>{"a.job", "b.job", "notes.txt", "old [dir]"}));
    // Without given flags, the folder and the *.* pattern are stored under the TFileDialog section
    // on close.
    EXPECT_EQ(Stored("TFileDialog", "Directory"), kData);
    EXPECT_EQ(Stored("TFileDialog", "Wildcard"), "*.*");
}

TEST_F(FileChooser, SelectsTheLastLineWhenAsked)
{
    D chooser;
    // kSelectLast selects the last line even though it is a folder.
    chooser.bSetDefaults(kGiven | D::kSelectLast, "", kData, "*.job");
    int selected = -2;
    script.Then(D::kTemplate, [&](CDialog& d) {
        selected = Selection(d, D::kList);
        SavedWindow picture(d.m_hWnd, "cv_util1_file_chooser_selected");
        Tap(d, IDCANCEL);
    });
    EXPECT_EQ(chooser.DoModal(), IDCANCEL);
    EXPECT_EQ(selected, 2) << "a.job, b.job, old [dir]";
}

}  // namespace
