// The language page over the program's main frame, on a program folder of its own holding the
// test's message files: choosing a file switches the program's texts and writes the setting.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/PrivateProfile.h"
#include "tests/support/EnglishTexts.h"
#include "tests/support/Finger.h"
#include "tests/support/SavedWindow.h"
#include "tests/support/TimedMessageSpy.h"
#include "tests/ui/KeypadFixture.h"
#include "ui/DLanguage.h"

namespace {

constexpr const char* kSettings = "C:\\Corvane\\Data\\Ornwell.ini";

class LanguagePage : public KeypadFixture {
protected:
    void SetUp() override
    {
        KeypadFixture::SetUp();
        m_folder = theApp.m_messageFolder;
        m_language = theApp.m_language;
        m_languageFile = theApp.m_languageFile;
        std::filesystem::create_directories(drive.OnC("Corvane/Velmora"));
        theApp.m_messageFolder = "C:\\Corvane\\Velmora\\";
        theApp.m_language = "English";
    }
    void TearDown() override
    {
        // Menus are closed before anything is restored, so no page is still open on the folder and
        // language the tests set.
        g_Menus.CloseMenus();
        theApp.m_messageFolder = m_folder;
        theApp.m_language = m_language;
        theApp.m_languageFile = m_languageFile;
        // The tables are emptied and the English texts reloaded, so later tests do not read button
        // texts from a file the test chose.
        g_MsgTable.UnloadAll();
        UseEnglishTexts();
        KeypadFixture::TearDown();
    }

    // A message file in the program folder whose map button reads menu.
    void Write(const std::string& name, const std::string& menu)
    {
        // Each file holds a [VIEW] section with one entry, 2001, whose text is menu. After a
        // switch, the tests expect that text on the map button that MenuButton reads.
        std::ofstream(drive.OnC("Corvane/Velmora/" + name)) << "[VIEW]\r\n2001, 0, \"" << menu << "\"\r\n";
    }
    // The page as the screen setup page opens it.
    DLanguage* Open()
    {
        // Going to the setup screen first gives the page a screen to go back to. Selecting or
        // CLEAR should then return to MENU_SETUP1, unlike a page opened straight from the map.
        g_Menus.GotoMenuScreen(MENU_SETUP1);
        g_Menus.GoToScreen(10);
        // The cast gives null when the open page is not a DLanguage, and every test asserts on
        // that before using the page.
        return dynamic_cast<DLanguage*>(g_Menus.m_pPage.load());
    }
    static std::string Setting() { return GetPrivateProfileString("Application", "Language", "<none>", kSettings); }
    std::string MenuButton() { return view->GetButton(1143)->GetWindowText(); }

private:
    // These are the folder, language and file name that SetUp reads and TearDown writes back.
    std::string m_folder, m_language, m_languageFile;
};

TEST_F(LanguagePage, ChoosingAFileSwitchesTheLanguageAndWritesItsName)
{
    // Both input modes make the same choice, the second line, and must give the same setting,
    // language and texts.
    const struct {
        const char* name;
        int input;
    } cases[] = {{"a touch on the line, then SELECT", INPUT_TOUCH}, {"DEC, then ENTER", INPUT_KEYPAD}};
    for (const auto& c : cases) {
        Write("ENGLISH.MSG", "MENU");
        Write("GERMAN.MSG", "MENUE");
        theApp.InputMode = c.input;
        theApp.m_language = "English";
        DLanguage* page = Open();
        ASSERT_NE(page, nullptr) << c.name;
        EXPECT_EQ(Finger::Lines(*page, DLanguage::kList), (std::vector<std::string>{"ENGLISH.MSG", "GERMAN.MSG"}));
        EXPECT_EQ(Finger::Selection(*page, DLanguage::kList), 0) << c.name;
        // The instruction text depends on the input mode, so each case names its own message.
        EXPECT_EQ(page->GetDlgItemText(DLanguage::kInstructions),
                  g_MsgTable.Get(MSG_LANGUAGE, c.input == INPUT_TOUCH ? 22010 : 22012))
            << c.name;
        if (c.input == INPUT_TOUCH) {
            Finger finger;
            // A picture of the page as listed is saved before the tap changes it.
            SavedWindow shown(page->m_hWnd, "DLanguage");
            ASSERT_TRUE(shown.ok());
            finger.TapLine(*page, DLanguage::kList, 1);
            finger.Tap(*page, DLanguage::kSelectButton);
        } else {
            Press({keys::DEC, keys::ENTER});
        }
        // The setting holds the file's name without its extension.
        EXPECT_EQ(Setting(), "GERMAN") << c.name;
        EXPECT_EQ(theApp.m_language, "GERMAN") << c.name;
        EXPECT_EQ(theApp.m_languageFile, theApp.GetLanguageFilePath("GERMAN")) << c.name;
        EXPECT_EQ(MenuButton(), "MENUE") << c.name << ": the map's buttons in the new language";
        EXPECT_EQ(Screen(), MENU_SETUP1) << c.name << ": back a screen";
        // Each pass is undone before the next: the page is closed, the English texts and the map's
        // button texts come back, and the key is deleted (a null value removes it) so the next
        // pass starts with no setting.
        g_Menus.CloseMenus();
        g_MsgTable.UnloadAll();
        UseEnglishTexts();
        view->ReloadButtonTexts();
        WritePrivateProfileString("Application", "Language", nullptr, kSettings);
    }
}

TEST_F(LanguagePage, AFileThatDoesNotLoadIsNamedAndNothingIsWritten)
{
    Write("BROKEN.MSG", "BROKEN");
    Write("ENGLISH.MSG", "MENU");
    theApp.InputMode = INPUT_TOUCH;
    DLanguage* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_FALSE(Finger::Lines(*page, DLanguage::kList).empty());
    ASSERT_EQ(Finger::Lines(*page, DLanguage::kList).front(), "BROKEN.MSG");
    // The file goes after the page listed it (a medium taken out, say).
    std::filesystem::remove(drive.OnC("Corvane/Velmora/BROKEN.MSG"));
    TimedMessageSpy spy("DLanguageBroken");
    Finger finger;
    finger.Tap(*page, DLanguage::kSelectButton);
    // Exactly one timed message must appear, naming the file and lasting 5000 ms.
    ASSERT_EQ(spy.shown().size(), 1u);
    EXPECT_EQ(spy.shown()[0].text, "Cannot load the language file BROKEN.MSG.");
    EXPECT_EQ(spy.shown()[0].ms, 5000u);
    // A failed load changes nothing: no setting, the old language, the old button text, and the
    // page stays open.
    EXPECT_EQ(Setting(), "<none>");
    EXPECT_EQ(theApp.m_language, "English");
    EXPECT_EQ(MenuButton(), "MENU");
    EXPECT_EQ(Screen(), 10) << "the page stays";
}

TEST_F(LanguagePage, WithoutFilesSelectTellsThePilotToChooseOne)
{
    theApp.InputMode = INPUT_KEYPAD;
    DLanguage* page = Open();
    ASSERT_NE(page, nullptr);
    // No message files were written in this test, so the list is empty.
    EXPECT_TRUE(Finger::Lines(*page, DLanguage::kList).empty());
    TimedMessageSpy spy("DLanguageEmpty");
    Press({keys::ENTER});
    ASSERT_EQ(spy.shown().size(), 1u);
    // ENTER on an empty list shows a message instead of writing a setting, and the page stays
    // open.
    EXPECT_EQ(spy.shown()[0].text, g_MsgTable.Get(MSG_LANGUAGE, 1501));
    EXPECT_EQ(Setting(), "<none>");
    EXPECT_EQ(Screen(), 10);
}

TEST_F(LanguagePage, TheCurrentLanguageIsPreselectedOnlyOnAnExactMatch)
{
    Write("ENGLISH.MSG", "MENU");
    Write("GERMAN.MSG", "MENUE");
    const struct {
        const char* language;
        int line;
    } cases[] = {{"GERMAN.MSG", 1}, {"German.msg", 0}, {"GERMAN", 0}};
    for (const auto& c : cases) {
        theApp.m_language = c.language;
        DLanguage* page = Open();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Finger::Selection(*page, DLanguage::kList), c.line) << c.language;
        // The page is closed so the next pass opens a fresh one that reads the new language.
        g_Menus.CloseMenus();
    }
}

TEST_F(LanguagePage, TheKeypadStepsFromLineZeroAndPastTheLastLineSelectsNothing)
{
    Write("ENGLISH.MSG", "MENU");
    Write("GERMAN.MSG", "MENUE");
    theApp.InputMode = INPUT_KEYPAD;
    theApp.m_language = "GERMAN.MSG";
    DLanguage* page = Open();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Finger::Selection(*page, DLanguage::kList), 1);
    const struct {
        int key;
        int line;
    } steps[] = {{keys::ABC, 0}, {keys::DEC, 1}, {keys::DEC, -1}, {keys::DEC, -1}, {keys::ABC, 1}, {keys::ABC, 0},
                 {keys::ABC, 0}};
    for (const auto& s : steps) {
        Press({s.key});
        EXPECT_EQ(Finger::Selection(*page, DLanguage::kList), s.line);
    }
    // CLEAR cancels: back a screen, nothing written.
    Press({keys::CLEAR});
    EXPECT_EQ(Screen(), MENU_SETUP1);
    EXPECT_EQ(Setting(), "<none>");
}

// Opened straight from the map there is no screen to go back to: CANCEL leaves the menus.
TEST_F(LanguagePage, CancelFromAPageOpenedOnTheMapLeavesTheMenus)
{
    theApp.InputMode = INPUT_TOUCH;
    // Screen 10 opens directly, with no setup screen beneath it.
    g_Menus.GotoMenuScreen(10);
    auto* page = dynamic_cast<DLanguage*>(g_Menus.m_pPage.load());
    ASSERT_NE(page, nullptr);
    Finger finger;
    finger.Tap(*page, DLanguage::kCancelButton);
    // With nothing to go back to, CANCEL closes the menus altogether.
    EXPECT_EQ(Screen(), MENU_NONE);
}

}  // namespace
