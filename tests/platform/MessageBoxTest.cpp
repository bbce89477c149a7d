#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/kernel/DebugOutput.h"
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

// The cockpit keypad's keys (the PC keys it sends) answer every box: ABC or SET back and DEC on
// through the buttons, round at the ends, ENTER or SAVE take the one marked, EXIT the answer a
// close gives. The marked button is the one drawn with the focus.
TEST_F(MessageBoxes, TheKeypadMovesBetweenTheButtonsAndTakesOne)
{
    constexpr uint32_t ABC = VK_UP, DEC = VK_DOWN, SET = VK_LEFT, ENTER = VK_RIGHT, SAVE = VK_BACK, EXIT = VK_F4;
    struct Case {
        uint32_t type;
        std::vector<uint32_t> keys;
        int answer;
    };
    const Case cases[] = {
        {MB_ABORTRETRYIGNORE, {ENTER}, IDABORT},
        {MB_ABORTRETRYIGNORE, {DEC, ENTER}, IDRETRY},
        {MB_ABORTRETRYIGNORE, {DEC, DEC, ENTER}, IDIGNORE},
        {MB_ABORTRETRYIGNORE, {DEC, DEC, DEC, SAVE}, IDABORT},
        {MB_ABORTRETRYIGNORE, {ABC, ENTER}, IDIGNORE},
        {MB_ABORTRETRYIGNORE, {DEC, DEC, SET, SAVE}, IDRETRY},
        {MB_ABORTRETRYIGNORE, {DEC, EXIT}, IDABORT},
        {MB_ABORTRETRYIGNORE, {DEC, DEC, VK_RETURN}, IDIGNORE},
        {MB_YESNO, {ENTER}, IDYES},
        {MB_YESNO, {DEC, SAVE}, IDNO},
        {MB_YESNO, {EXIT}, IDNO},
        {MB_YESNOCANCEL, {ABC, ENTER}, IDCANCEL},
        {MB_YESNOCANCEL, {EXIT}, IDCANCEL},
        {MB_OKCANCEL, {DEC, ENTER}, IDCANCEL},
        {MB_OK, {DEC, ENTER}, IDOK},
        {MB_OK, {EXIT}, IDOK},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        int marked = 0;
        plat::testing::OnModal([&](CDialog& box) {
            for (uint32_t key : c.keys) {
                if (key == ENTER || key == SAVE || key == VK_RETURN) {
                    // The button about to be taken is the one drawn marked.
                    plat::testing::Pump();
                    SavedWindow picture(box.m_hWnd, "message-box-keypad-" + std::to_string(n));
                    ASSERT_TRUE(picture.ok());
                    RECT boxRect;
                    ::GetWindowRect(box.m_hWnd, &boxRect);
                    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
                        CWnd* button = box.GetDlgItem(id);
                        if (!button)
                            continue;
                        RECT r;
                        ::GetWindowRect(button->m_hWnd, &r);
                        // The focus rectangle's dotted top edge, three pixels into the face.
                        const int top = r.top - boxRect.top + 3;
                        const int left = r.left - boxRect.left + 3, right = r.right - boxRect.left - 3;
                        const COLORREF face = picture.At(left + 1, top + 1);
                        const int dots = (right - left) - picture.Count(CRect(left, top, right, top + 1), face);
                        if (dots >= (right - left) / 2 - 1)
                            marked = id;
                    }
                }
                plat::testing::SendKey(key);
                plat::testing::Pump();
            }
            if (box.m_nModalResult == -1)
                box.EndDialog(0);  // the keys left it unanswered
        });
        EXPECT_EQ(MessageBox(nullptr, "ERROR 2 opening Flow Control port!", "Velmora", c.type), c.answer);
        if (c.answer != IDOK && std::find(c.keys.begin(), c.keys.end(), EXIT) == c.keys.end())
            EXPECT_EQ(marked, c.answer) << "the button drawn marked";
    }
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
    plat::testing::OnModal(nullptr);
    AfxSetMainWnd(nullptr);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "third");
}

// A box nobody answers (no answer given, no action) does not wait for a person: it is ended at
// once with the answer a close gives it, and reported with its caption and text.
TEST_F(MessageBoxes, ABoxNobodyAnswersIsEndedWithTheAnswerOfACloseAndReported)
{
    std::vector<std::string> reports;
    auto before = plat::testing::OnUnansweredModal([&](const std::string& report) { reports.push_back(report); });
    const struct {
        uint32_t type;
        int answer;
    } cases[] = {{MB_ABORTRETRYIGNORE, IDABORT}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDCANCEL}, {MB_OK, IDOK}};
    for (const auto& c : cases) {
        reports.clear();
        EXPECT_EQ(MessageBox(nullptr, "ERROR 2 opening Flow Control port!\nThe system cannot find the file specified.",
                             "Velmora", c.type),
                  c.answer)
            << c.type;
        EXPECT_EQ(reports, std::vector<std::string>{"unexpected dialog 65520 \"Velmora\": ERROR 2 opening Flow Control "
                                                    "port!\nThe system cannot find the file specified."})
            << c.type;
    }
    plat::testing::OnUnansweredModal(std::move(before));
}

// A worker's box is asked of the main window of its time. When that window goes before it shows
// the box (the news came and went with it, or could not be posted to it at all), the box is
// dropped and the trace says so: it never comes up over the next main window.
TEST_F(MessageBoxes, AWorkersBoxForAMainWindowThatWentIsDroppedNotShownToTheNext)
{
    std::string traced;
    plat::SetDebugOutputHook([&](const std::string& text) { traced += text; });
    std::vector<std::string> shown;
    plat::testing::OnModal([&](CDialog& box) {
        shown.push_back(box.GetWindowText());
        box.EndDialog(IDOK);
    });
    auto fromWorker = [](const char* text, const char* caption) {
        std::thread([=] { plat::MessageBoxOnUiThread(text, caption, MB_OK); }).join();
    };
    {
        RecordingWindow first;
        ASSERT_TRUE(first.MakePopup(0, 0, 320, 200));
        AfxSetMainWnd(&first);
        fromWorker("Semaphore lockup!", "posted to the first window");
        first.DestroyWindow();
        fromWorker("Port gone!", "asked of the first window gone");
    }
    RecordingWindow second;
    ASSERT_TRUE(second.MakePopup(0, 0, 320, 200));
    AfxSetMainWnd(&second);
    fromWorker("Semaphore lockup!", "the second window's");
    EXPECT_TRUE(plat::testing::RunUntil([&] { return !shown.empty(); })) << "the second window's box shown";
    plat::testing::Pump();
    EXPECT_EQ(shown, std::vector<std::string>{"the second window's"});
    EXPECT_NE(traced.find("message box \"Semaphore lockup!\" dropped (its main window has gone)"), std::string::npos)
        << traced;
    EXPECT_NE(traced.find("message box not shown (no main window to show it over): Port gone!"), std::string::npos)
        << traced;
    plat::SetDebugOutputHook(nullptr);
    plat::testing::OnModal(nullptr);
    AfxSetMainWnd(nullptr);
}

}  // namespace
