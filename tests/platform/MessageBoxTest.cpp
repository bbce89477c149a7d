#include <gtest/gtest.h>

#include <thread>

#include "platform/kernel/UserPrompt.h"
#include "platform/ui/testing/UiHarness.h"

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
    const Case cases[] = {{MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNO, IDNO}, {MB_YESNOCANCEL, IDYES}};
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
    plat::testing::AnswerModal(plat::kMessageBoxTemplate, IDNO);
    EXPECT_EQ(plat::AskUser("Delete?", "Velmora", MB_YESNO), IDNO);
}

}  // namespace
