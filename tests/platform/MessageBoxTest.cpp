#include <gtest/gtest.h>

#include <thread>

#include "platform/kernel/UserPrompt.h"
#include "platform/ui/UiMessageBox.h"
#include "RecordingWindow.h"
#include "platform/ui/testing/UiHarness.h"
#include "tests/support/SavedWindow.h"

namespace {

using plat::testing::CenterOf;
using plat::testing::Click;

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plat::testing::StartUi()); }
    void TearDown() override { plat::testing::ClearModalAnswers(); }
};

TEST_F(MessageBoxes, TheButtonPressedIsTheAnswer)
{
    struct Case {
        uint32_t type;
        int press;
    };
    const Case cases[] = {{MB_OK, IDOK},          {MB_OKCANCEL, IDCANCEL},      {MB_YESNO, IDNO},
                          {MB_YESNOCANCEL, IDYES}, {MB_ABORTRETRYIGNORE, IDRETRY}, {MB_ABORTRETRYIGNORE, IDIGNORE},
                          {MB_ABORTRETRYIGNORE, IDABORT}};
    for (const Case& c : cases) {
        std::string shown;
        plat::testing::OnModal([&](CDialog& box) {
            shown = box.GetWindowText();
            Click(CenterOf(box.GetDlgItem(c.press)->m_hWnd));
        });
        EXPECT_EQ(MessageBox(nullptr, "Cannot run multiple instances\nof this program", "Velmora", c.type), c.press);
        EXPECT_EQ(shown, "Velmora");
    }
}

// The text of a box is its static's, drawn in the box: one line or several.
TEST_F(MessageBoxes, EveryBoxDrawsItsText)
{
    struct Case {
        const char* name;
        const char* text;
        int lines;
    };
    const Case cases[] = {
        {"refusal", "Cannot run multiple instances\nof this program", 2},
        {"one-line", "Done.", 1},
        {"three-line", "The flight log\ncould not be\nwritten.", 3},
    };
    for (const Case& c : cases) {
        std::string shown;
        int inkRows = 0;
        plat::testing::OnModal([&](CDialog& box) {
            CWnd* text = box.GetDlgItem(IDC_STATIC);
            ASSERT_NE(text, nullptr);
            shown = text->GetWindowText();
            plat::testing::Pump();
            SavedWindow picture(box.m_hWnd, std::string("message-box-") + c.name);
            ASSERT_TRUE(picture.ok());
            // The static's rectangle in the picture (the window with its frame).
            RECT boxRect, textRect;
            ::GetWindowRect(box.m_hWnd, &boxRect);
            ::GetWindowRect(text->m_hWnd, &textRect);
            const RECT inPicture{textRect.left - boxRect.left, textRect.top - boxRect.top,
                                 textRect.right - boxRect.left, textRect.bottom - boxRect.top};
            inkRows = picture.InkLines(inPicture);
            box.EndDialog(IDOK);
        });
        MessageBox(nullptr, c.text, "Velmora", MB_OK);
        EXPECT_EQ(shown, c.text) << c.name;
        EXPECT_EQ(inkRows, c.lines) << c.name;
    }
    plat::testing::OnModal(nullptr);
}

TEST_F(MessageBoxes, EscapeClosesOnlyABoxWithAWayOut)
{
    plat::testing::OnModal([](CDialog& box) {
        plat::testing::SendKey(VK_ESCAPE);  // a yes/no question must be answered
        box.PostMessage(WM_CLOSE);
        Click(CenterOf(box.GetDlgItem(IDYES)->m_hWnd));
    });
    EXPECT_EQ(MessageBox(nullptr, "Delete the job?", "Velmora", MB_YESNO | MB_ICONQUESTION), IDYES);
    plat::testing::OnModal([](CDialog&) { plat::testing::SendKey(VK_ESCAPE); });
    EXPECT_EQ(MessageBox(nullptr, "Done.", "Velmora", MB_OK), IDOK);
    // Abort, Retry or Ignore: one of the three must be chosen.
    plat::testing::OnModal([](CDialog& box) {
        EXPECT_EQ(box.GetDlgItemText(IDABORT), "Abort");
        EXPECT_EQ(box.GetDlgItemText(IDRETRY), "Retry");
        EXPECT_EQ(box.GetDlgItemText(IDIGNORE), "Ignore");
        plat::testing::SendKey(VK_ESCAPE);
        box.PostMessage(WM_CLOSE);
        Click(CenterOf(box.GetDlgItem(IDIGNORE)->m_hWnd));
    });
    EXPECT_EQ(MessageBox(nullptr, "ERROR 2 opening Flow Control port!", "Velmora", MB_ABORTRETRYIGNORE), IDIGNORE);
    plat::testing::OnModal(nullptr);
}

TEST_F(MessageBoxes, ThePlatformsQuestionsAreAskedOnTheScreenOnlyFromItsThread)
{
    plat::testing::OnModal([](CDialog& box) {
        std::string dir = plat::testing::OutputDir();
        plat::testing::SaveScreen(dir + "/message_box.png");
        box.EndDialog(IDYES);
    });
    EXPECT_EQ(plat::AskUser("Overwrite Marks.dat?", "Velmora", MB_YESNOCANCEL), IDYES);
    int fromWorker = 0;
    std::thread worker([&] { fromWorker = plat::AskUser("Overwrite?", "Velmora", MB_YESNOCANCEL); });
    worker.join();
    EXPECT_EQ(fromWorker, IDCANCEL);
    // Asked from a worker, what was being tried is given up.
    std::thread retrying([&] { fromWorker = plat::AskUser("Port?", "Velmora", MB_ABORTRETRYIGNORE); });
    retrying.join();
    EXPECT_EQ(fromWorker, IDABORT);
    plat::testing::AnswerModal(plat::kMessageBoxTemplate, IDNO);
    EXPECT_EQ(plat::AskUser("Delete?", "Velmora", MB_YESNO), IDNO);
}

TEST_F(MessageBoxes, AWorkersBoxIsShownLaterByTheMainWindowsThread)
{
    // Without a main window a worker's box has nowhere to go; the call neither blocks nor fails.
    int answer = -1;
    std::thread lonely([&] { answer = plat::MessageBoxOnUiThread("lost", "Velmora", MB_OK); });
    lonely.join();
    EXPECT_EQ(answer, 0);

    RecordingWindow main;
    ASSERT_TRUE(main.MakePopup(0, 0, 320, 200));
    AfxSetMainWnd(&main);
    std::vector<std::string> shown;
    std::vector<std::thread::id> shownOn;
    plat::testing::OnModal([&](CDialog& box) {
        shown.push_back(box.GetWindowText());
        shownOn.push_back(std::this_thread::get_id());
        box.EndDialog(IDOK);
    });
    std::thread worker([&] {
        answer = plat::MessageBoxOnUiThread("Semaphore lockup!", "first", MB_OK | MB_ICONEXCLAMATION);
        plat::MessageBoxOnUiThread("Semaphore lockup!", "second", MB_OK | MB_ICONEXCLAMATION);
    });
    worker.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(plat::testing::RunUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
    for (const std::thread::id& id : shownOn)
        EXPECT_EQ(id, std::this_thread::get_id());

    // On the user-interface thread itself the box is shown at once, with its answer.
    EXPECT_EQ(plat::MessageBoxOnUiThread("now", "third", MB_OK), IDOK);
    EXPECT_EQ(shown.back(), "third");
    plat::testing::OnModal(nullptr);
    AfxSetMainWnd(nullptr);
}

}  // namespace
