/*
 * Tests a file dialog that remembers two things in a profile section named after the dialog: the
 * folder of the last chosen file and a filter string. Each test runs the dialog modally with a
 * scripted touch step. That step records the type list and the folder shown, then taps the chosen
 * file's line, types its name, or cancels. Files are written under the temporary C:\Corvane\Data
 * first, so the list has lines to tap. After each run the profile is read back to see what was
 * stored.
 */
#include <string>
#include <vector>

#include "cv_util1/CFileDialogReg.h"
#include "tests/cv_util1/TouchDialogTest.h"

namespace {

using F = CFileDialog;

// SetUp writes x.txt, y.job, Y2.JOB and old/c.job, so the list has each extension and a subfolder.
class RememberingFileDialog : public TouchDialogTest {
protected:
    void SetUp() override
    {
        TouchDialogTest::SetUp();
        for (const char* name : {"x.txt", "y.job", "Y2.JOB", "old/c.job"})
            TempDrive::Write(drive.OnC(std::string("Corvane/Data/") + name), "x");
    }
    // A run that opens in the stored folder, or in C:\Corvane\Data\, and chooses a file: a line
    // touched when it is listed, else its name typed.
    int Choose(CFileDialogReg& dialog, const std::string& name)
    {
        // Set on every run, yet a folder already stored for the dialog wins, as the second run of
        // the folder test shows.
        dialog.m_ofn.lpstrInitialDir = "C:\\Corvane\\Data";
        script.Then(F::kTemplate, [this, name](CDialog& d) {
            // Cleared first, so each run records only its own type list.
            types.clear();
            CWnd* combo = d.GetDlgItem(F::kType);
            for (int i = 0; i < static_cast<int>(combo->SendMessage(CB_GETCOUNT)); ++i) {
                std::string text;
                combo->SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&text));
                types.push_back(text);
            }
            // Keeps the folder the dialog actually opened in, for comparison after DoModal.
            shownFolder = d.GetDlgItemText(F::kFolder);
            const std::vector<std::string> lines = Lines(d, F::kList);
            int line = -1;
            // The last line equal to the name is tapped; with no match, for example "old\\c.job",
            // the name is typed into the file-name field instead.
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i] == name)
                    line = static_cast<int>(i);
            if (line >= 0)
                TapLine(d, F::kList, line);
            else
                d.SetDlgItemText(F::kFileName, name);
            // An empty name cancels, so DoModal returns IDCANCEL; any other name confirms with
            // IDOK.
            Tap(d, name.empty() ? IDCANCEL : IDOK);
        });
        return dialog.DoModal();
    }

    std::vector<std::string> types;
    std::string shownFolder;
};

TEST_F(RememberingFileDialog, AChosenExtensionTheFilterLacksIsAddedToTheStoredFilter)
{
    // Each row gives the filter stored beforehand, extra flags, the file chosen and the filter
    // stored afterwards. The types shown come from the stored filter as it was when the dialog
    // opened, so a newly added {*.txt} is never among them.
    const struct {
        const char* name;
        const char* stored;  // null: none
        uint32_t flags;
        const char* chosen;  // empty: cancelled
        const char* after;
        std::vector<std::string> types;
    } cases[] = {
        {"new extension", "Jobs|*.job||", 0, "x.txt", "Jobs|*.job|{*.txt}|*.txt||", {"Jobs"}},
        {"known extension", "Jobs|*.job||", 0, "y.job", "Jobs|*.job||", {"Jobs"}},
        {"known extension in capitals", "Jobs|*.job|{*.JOB}|*.JOB||", 0, "Y2.JOB", "Jobs|*.job|{*.JOB}|*.JOB||",
         {"Jobs", "{*.JOB}"}},
        {"unended filter", "Jobs|*.job", 0, "y.job", "Jobs|*.job||", {"Jobs"}},
        {"unended filter, new extension", "Jobs|*.job|Texts", 0, "x.txt", "Jobs|*.job|{*.txt}|*.txt||", {"Jobs"}},
        {"what follows the end is left", "Jobs|*.job||Logs|*.log||", 0, "y.job", "Jobs|*.job||", {"Jobs"}},
        {"several may be chosen", "Jobs|*.job||", OFN_ALLOWMULTISELECT, "x.txt", "Jobs|*.job||", {"Jobs"}},
        {"cancelled", "Jobs|*.job||", 0, "", "Jobs|*.job||", {"Jobs"}},
        {"nothing stored", nullptr, 0, "x.txt", "", {"Own"}},
    };
    for (const auto& c : cases) {
        // Writing a null value deletes the key; in the last row the dialog then lists its own Own
        // filter and stores none.
        WritePrivateProfileString("FileDialogReg", "FilterString", c.stored, kProfile);
        CFileDialogReg dialog(true, "", "", OFN_HIDEREADONLY | c.flags, "Own|*.job||");
        // *c.chosen is false only for the empty name of the cancelled row.
        EXPECT_EQ(Choose(dialog, c.chosen), *c.chosen ? IDOK : IDCANCEL) << c.name;
        EXPECT_EQ(Stored("FileDialogReg", "FilterString"), c.after) << c.name;
        EXPECT_EQ(types, c.types) << c.name << ": the dialog lists the stored filter";
    }
}

TEST_F(RememberingFileDialog, TheFolderOfTheChosenFileIsWhereTheNextRunOpens)
{
    CFileDialogReg first(true);
    // The name given here becomes the profile section, and the stored folder keeps its trailing
    // backslash.
    first.SetDialogName("Jobs");
    ASSERT_EQ(Choose(first, "old\\c.job"), IDOK);
    EXPECT_EQ(first.GetPathName(), "C:\\Corvane\\Data\\old\\c.job");
    EXPECT_EQ(Stored("Jobs", "DirectoryPath"), "C:\\Corvane\\Data\\old\\");
    EXPECT_FALSE(IsStored("FileDialogReg", "DirectoryPath")) << "the dialog name is the section";

    CFileDialogReg second(true);
    second.SetDialogName("Jobs");
    EXPECT_EQ(Choose(second, ""), IDCANCEL);
    EXPECT_EQ(shownFolder, "C:\\Corvane\\Data\\old\\");
    EXPECT_EQ(Stored("Jobs", "DirectoryPath"), "C:\\Corvane\\Data\\old\\") << "a cancelled run stores nothing";
}

TEST_F(RememberingFileDialog, AFolderTooLongToStoreWholeLeavesTheStoredOne)
{
    // "C:\" and five folders of 50 characters and one of 2: 258 characters with the last "\".
    std::string native = "long", windows = "C:\\long\\";
    for (int i = 0; i < 5; ++i) {
        const std::string part(49, static_cast<char>('a' + i));
        native += "/" + part;
        windows += part + "\\";
    }
    ASSERT_EQ(windows.size(), 258u);
    TempDrive::Write(drive.OnC(native + "/a"), "x");
    // A folder is stored first so it can be seen to survive the run.
    WritePrivateProfileString("FileDialogReg", "DirectoryPath", "C:\\Corvane\\Data\\", kProfile);
    CFileDialogReg dialog(true);
    script.Then(F::kTemplate, [&](CDialog& d) {
        d.SetDlgItemText(F::kFileName, windows + "a");
        Tap(d, IDOK);
    });
    // The long path is still chosen and returned whole; only its folder is not stored.
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathName(), windows + "a");
    EXPECT_EQ(Stored("FileDialogReg", "DirectoryPath"), "C:\\Corvane\\Data\\");
}

TEST_F(RememberingFileDialog, TheDefaultFilterIsStoredOnlyWhenNoneIs)
{
    const struct {
        const char* stored;
        const char* after;
    } cases[] = {
        {nullptr, "Jobs|*.job||"},
        {"", "Jobs|*.job||"},
        {"Logs|*.log||", "Logs|*.log||"},
    };
    for (const auto& c : cases) {
        // The key is deleted first each round and set only when the row has a value, so the
        // empty-string row differs from the absent one.
        WritePrivateProfileString("Jobs", "FilterString", nullptr, kProfile);
        if (c.stored)
            WritePrivateProfileString("Jobs", "FilterString", c.stored, kProfile);
        CFileDialogReg dialog(true);
        dialog.SetDialogName("Jobs");
        // The default is written at once, with no dialog run: it fills an absent or empty key and
        // leaves Logs as it was.
        dialog.SetFileFilterDefault("Jobs|*.job||");
        EXPECT_EQ(Stored("Jobs", "FilterString"), c.after) << (c.stored ? c.stored : "none");
    }
}

TEST_F(RememberingFileDialog, IsTheFileDialogByItsRunTimeClass)
{
    // A save dialog with no dialog name set, whose section therefore defaults to FileDialogReg.
    CFileDialogReg dialog(false, "job", "plan.job");
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CFileDialogReg)));
    EXPECT_TRUE(dialog.IsKindOf(RUNTIME_CLASS(CFileDialog)));
    EXPECT_EQ(std::string(dialog.GetRuntimeClass()->m_lpszClassName), "CFileDialogReg");
    EXPECT_EQ(dialog.m_strDialogName, "FileDialogReg");
}

}  // namespace
