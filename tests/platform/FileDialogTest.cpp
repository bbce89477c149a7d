/*
 * Tests the file dialog by running it modally and playing a script against it. ModalScript runs a
 * step when the template kF::kTemplate appears and answers message boxes in order. Finger taps
 * controls and reads the list's lines. SetUp fills a temporary drive's folder with job, text and
 * log files, a hidden file, a hidden folder, a subfolder and a named pipe. The tests check listing
 * and filtering, touch and double-touch, typed names and their checks and boxes, typed folders and
 * patterns, and the choice of starting folder. The last test checks the class's runtime type
 * chain.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/WinPath.h"
#include "platform/ui/CFileDialog.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/Finger.h"
#include "tests/support/ModalScript.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TempDrive.h"

namespace {

using F = CFileDialog;
// The filter has three types: jobs, then texts and logs together, then all files. Type index 1 is
// the second one, which the dialog reports as nFilterIndex 2.
constexpr const char* kFilter = "Jobs (*.job)|*.job|Texts and logs|*.txt;*.log|All Files (*.*)|*.*||";
constexpr const char* kData = "C:\\Corvane\\Data";

class FileDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plat::testing::StartUi());
        for (const char* name : {"a.job", "b.job", "notes.txt", "run.log", ".hidden.job", "old/c.job"})
            TempDrive::Write(drive.OnC(std::string("Corvane/Data/") + name), "x");
        std::filesystem::create_directories(drive.OnC("Corvane/Data/.cache"));
        // A named pipe with a .job name must be neither listed nor accepted as a file.
        ASSERT_EQ(mkfifo(drive.OnC("Corvane/Data/pipe.job").c_str(), 0600), 0);
    }
    void TearDown() override { plat::testing::Pump(); }

    // A touch on the type field, then on the item of the list that drops.
    void PickType(CDialog& d, int index)
    {
        finger.Tap(d, F::kType);
        CWnd* combo = d.GetDlgItem(F::kType);
        RECT dropped{};
        combo->SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        const int height = static_cast<int>(combo->SendMessage(CB_GETITEMHEIGHT, 0));
        // Aims 15 pixels in from the left, at the middle of item number index, counting from one
        // pixel below the dropped list's top.
        const POINT item{dropped.left + 15, dropped.top + 1 + index * height + height / 2};
        plat::testing::Touch(item);
        plat::testing::Pump();
    }
    int LineOf(CDialog& d, const std::string& text)
    {
        const std::vector<std::string> lines = Finger::Lines(d, F::kList);
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == text)
                return static_cast<int>(i);
        ADD_FAILURE() << "no line " << text;
        return 0;
    }
    void TapLine(CDialog& d, const std::string& text, bool twice = false)
    {
        finger.TapLine(d, F::kList, LineOf(d, text), twice);
    }
    void Type(CDialog& d, const std::string& name)
    {
        // Setting the text and tapping OK is the same as typing a name and pressing Open.
        d.SetDlgItemText(F::kFileName, name);  // as a keyboard would
        finger.Tap(d, IDOK);
    }

    TempDrive drive;
    Finger finger;
    ModalScript script;
};

TEST_F(FileDialog, ListsFoldersThenTheFilesOfTheChosenType)
{
    F dialog(true, "job", "", OFN_FILEMUSTEXIST, kFilter);
    dialog.m_ofn.lpstrInitialDir = kData;
    std::vector<std::vector<std::string>> listings;
    std::string folder, caption, okText;
    bool nameFocused = false;
    // The step runs while the dialog is shown, so all reading happens inside it. The dialog must
    // be closed from within the step, or DoModal would not return.
    script.Then(F::kTemplate, [&](CDialog& d) {
        nameFocused = CWnd::GetFocus() && CWnd::GetFocus()->m_hWnd == d.GetDlgItem(F::kFileName)->m_hWnd;
        caption = d.GetWindowText();
        okText = d.GetDlgItemText(IDOK);
        folder = d.GetDlgItemText(F::kFolder);
        listings.push_back(Finger::Lines(d, F::kList));
        EXPECT_TRUE(SavedWindow(d.m_hWnd, "platform_file_dialog").ok());
        for (int type : {1, 2}) {
            PickType(d, type);
            listings.push_back(Finger::Lines(d, F::kList));
        }
        finger.Tap(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(nameFocused) << "the name field has the focus";
    EXPECT_EQ(caption, "Open");
    EXPECT_EQ(okText, "Open");
    EXPECT_EQ(folder, "C:\\Corvane\\Data\\");
    const std::vector<std::vector<std::string>> expected = {
        {"[old]", "a.job", "b.job"},
        {"[old]", "notes.txt", "run.log"},
        {"[old]", "a.job", "b.job", "notes.txt", "run.log"},
    };
    EXPECT_EQ(listings, expected);
    EXPECT_EQ(dialog.GetPathName(), "") << "cancel gives no file";
}

TEST_F(FileDialog, ATouchTakesAFileAndADoubleTouchOpensAFolder)
{
    F dialog(true, "job", "", OFN_FILEMUSTEXIST, kFilter);
    dialog.m_ofn.lpstrInitialDir = kData;
    std::string nameAfterTouch;
    std::vector<std::string> inOld, afterUp;
    script.Then(F::kTemplate, [&](CDialog& d) {
        // A double touch on a folder opens it. A single touch on a file only fills in the name.
        TapLine(d, "[old]", true);
        inOld = Finger::Lines(d, F::kList);
        finger.Tap(d, F::kUp);
        afterUp = Finger::Lines(d, F::kList);
        TapLine(d, "b.job");
        nameAfterTouch = d.GetDlgItemText(F::kFileName);
        finger.Tap(d, IDOK);
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(inOld, std::vector<std::string>{"c.job"});
    ASSERT_FALSE(afterUp.empty());
    EXPECT_EQ(afterUp.front(), "[old]");
    EXPECT_EQ(nameAfterTouch, "b.job");
    EXPECT_EQ(dialog.GetPathName(), "C:\\Corvane\\Data\\b.job");
    EXPECT_EQ(dialog.GetFileName(), "b.job");
    EXPECT_EQ(dialog.GetFileExt(), "job");

    F again(true, "", "", 0, kFilter);
    again.m_ofn.lpstrInitialDir = kData;
    script.Then(F::kTemplate, [&](CDialog& d) {
        PickType(d, 1);
        // A double touch on a file accepts it without a tap on OK.
        TapLine(d, "run.log", true);
    });
    ASSERT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.GetPathName(), "C:\\Corvane\\Data\\run.log");
    EXPECT_EQ(again.m_ofn.nFilterIndex, 2u);
}

TEST_F(FileDialog, TypedNamesAreCheckedBeforeTheDialogAnswers)
{
    const std::string longName(260, 'n');
    const struct {
        const char* name;
        bool open;
        uint32_t flags;
        std::string typed;
        int answer;  // to a box, when one shows
        const char* box;
        // When the path is null, the dialog stays after the box and the step then cancels it.
        const char* path;  // the answer; null: the dialog stays
    } cases[] = {
        {"default extension added", true, OFN_FILEMUSTEXIST, "a", 0, nullptr, "C:\\Corvane\\Data\\a.job"},
        {"missing file refused", true, OFN_FILEMUSTEXIST, "nope", IDOK,
         "nope.job\nFile not found.\nCheck the file name and try again.", nullptr},
        {"missing file allowed", true, 0, "nope", 0, nullptr, "C:\\Corvane\\Data\\nope.job"},
        {"other folder", true, OFN_FILEMUSTEXIST, "old\\c.job", 0, nullptr, "C:\\Corvane\\Data\\old\\c.job"},
        {"missing folder", false, 0, "C:\\Nowhere\\x.job", IDOK, "C:\\Nowhere\\\nThe folder does not exist.", nullptr},
        {"too long", false, 0, longName, IDOK, nullptr, nullptr},
        {"not a file", true, 0, "pipe.job", IDOK, "pipe.job\nThis is not a file that can be used.", nullptr},
        {"replace refused", false, OFN_OVERWRITEPROMPT, "a", IDNO, "a.job already exists.\nDo you want to replace it?",
         nullptr},
        {"replace accepted", false, OFN_OVERWRITEPROMPT, "a.job", IDYES,
         "a.job already exists.\nDo you want to replace it?", "C:\\Corvane\\Data\\a.job"},
        {"replace not asked", false, 0, "a", 0, nullptr, "C:\\Corvane\\Data\\a.job"},
        {"new file", false, OFN_OVERWRITEPROMPT, "plan", 0, nullptr, "C:\\Corvane\\Data\\plan.job"},
    };
    for (const auto& c : cases) {
        F dialog(c.open, "job", "", c.flags, kFilter);
        dialog.m_ofn.lpstrInitialDir = kData;
        std::string caption, okText;
        script.Then(F::kTemplate, [&](CDialog& d) {
            caption = d.GetWindowText();
            okText = d.GetDlgItemText(IDOK);
            Type(d, c.typed);
            if (!c.path)
                finger.Tap(d, IDCANCEL);
        });
        // The box answer is queued after the step, because the box shows only when the step taps
        // OK.
        if (c.answer)
            script.ThenBoxAnswers(c.answer);
        EXPECT_EQ(dialog.DoModal(), c.path ? IDOK : IDCANCEL) << c.name;
        EXPECT_EQ(dialog.GetPathName(), c.path ? c.path : "") << c.name;
        EXPECT_EQ(caption, c.open ? "Open" : "Save As") << c.name;
        EXPECT_EQ(okText, c.open ? "Open" : "Save") << c.name;
        if (c.box)
            EXPECT_EQ(script.boxes, std::vector<std::string>{c.box}) << c.name;
        else
            EXPECT_EQ(script.boxes.size(), c.answer ? 1u : 0u) << c.name;
        // Fails when an expected box never appeared and its queued answer went unused.
        EXPECT_TRUE(script.AllStepsTaken()) << c.name;
        script.boxes.clear();
    }
}

TEST_F(FileDialog, TypedFoldersAndPatternsChangeTheListing)
{
    F dialog(true, "job", "", 0, kFilter);
    dialog.m_ofn.lpstrInitialDir = kData;
    std::vector<std::string> folders;
    std::vector<std::vector<std::string>> listings;
    script.Then(F::kTemplate, [&](CDialog& d) {
        // A typed pattern filters the listing instead of being taken as a file name, so run.log
        // drops out.
        Type(d, "*.txt");
        listings.push_back(Finger::Lines(d, F::kList));
        // A typed folder name relative to the current folder opens it.
        Type(d, "old");
        folders.push_back(d.GetDlgItemText(F::kFolder));
        Type(d, "C:\\Corvane");
        folders.push_back(d.GetDlgItemText(F::kFolder));
        finger.Tap(d, F::kUp);
        // The first Up goes from "C:\Corvane\" to "C:\". The second stays at the root.
        finger.Tap(d, F::kUp);
        folders.push_back(d.GetDlgItemText(F::kFolder));
        finger.Tap(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(listings, (std::vector<std::vector<std::string>>{{"[old]", "notes.txt"}}));
    EXPECT_EQ(folders, (std::vector<std::string>{"C:\\Corvane\\Data\\old\\", "C:\\Corvane\\", "C:\\"}));
}

TEST_F(FileDialog, OpensInTheProposedFilesFolderElseTheInitialOneElseTheCurrentOne)
{
    // The current folder is the last fallback, reached when neither the proposed file's folder nor
    // the initial folder exists.
    ASSERT_TRUE(SetCurrentDirectory("C:\\Corvane"));
    const struct {
        const char* file;
        const char* initialDir;
        const char* folder;
        const char* name;
    } cases[] = {
        {"C:\\Corvane\\Data\\old\\c.job", kData, "C:\\Corvane\\Data\\old\\", "c.job"},
        {"plan.job", kData, "C:\\Corvane\\Data\\", "plan.job"},
        {"C:\\Gone\\plan.job", kData, "C:\\Corvane\\Data\\", "plan.job"},
        {"", "C:\\Gone", "C:\\Corvane\\", ""},
        {"", "", "C:\\Corvane\\", ""},
    };
    for (const auto& c : cases) {
        F dialog(true, "", c.file, 0, "");
        dialog.m_ofn.lpstrInitialDir = c.initialDir;
        std::string folder, name;
        script.Then(F::kTemplate, [&](CDialog& d) {
            folder = d.GetDlgItemText(F::kFolder);
            name = d.GetDlgItemText(F::kFileName);
            finger.Tap(d, IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(folder, c.folder) << c.file << " " << c.initialDir;
        EXPECT_EQ(name, c.name) << c.file << " " << c.initialDir;
    }
}

TEST_F(FileDialog, IsADialogByItsRunTimeClass)
{
    F dialog(true);
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CFileDialog)));
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CDialog)));
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CWnd)));
}

}  // namespace
