/*
 * Asks questions through ShowConfirmBox and answers them through the DConfirm box in keypad and
 * touch input modes. Checks queued with Later run while ShowConfirmBox waits, since they find the
 * box open and must have run by the time it returns. In keypad mode the box is disabled and
 * g_Menus.m_pConfirm hands keys to it through DispatchKey. In touch mode taps on its buttons
 * answer, with no key router. Further tests cover button masks and pictures, time-out, closing
 * without an answer, a second question turned away, a question asked inside a modal message box,
 * and a template that cannot be built.
 */
#include <string>
#include <vector>

#include "platform/kernel/SysTime.h"
#include "tests/ui/PromptFixture.h"
#include "ui/ConfirmBox.h"
#include "ui/DConfirm.h"
#include "ui/DMessageBox.h"
#include "ui/Prompts.h"

namespace {

using plat::testing::CenterOf;
using plat::testing::Pump;

class ConfirmBox : public PromptFixture {
protected:
    // Dereferences DConfirm::Open() unchecked, so call it only while a box is open.
    static bool Shown(int id) { return DConfirm::Open()->GetDlgItem(id)->IsWindowVisible(); }
};

TEST_F(ConfirmBox, KeypadKeysFromTheKeyRouterAnswer)
{
    struct Case {
        const char* name;
        unsigned buttons;
        int key;
        int answer;
        bool yes, no, maybe;
    };
    // The keypad's ENTER, SAVE and EXIT keys arrive as these virtual keys; the cases send '7' for
    // RETURN.
    const int enter = static_cast<int>(VK_RIGHT), save = static_cast<int>(VK_BACK), exit = static_cast<int>(VK_F4);
    // From the table: mask 3 shows YES and NO, 1 shows YES alone, and 0x7 and 0x13 add MAYBE. '7'
    // answers MAYBE even when MAYBE is not shown.
    const Case cases[] = {
        {"ENTER answers YES", 3, enter, CONFIRM_YES, true, true, false},
        {"SAVE answers YES", 3, save, CONFIRM_YES, true, true, false},
        {"EXIT answers NO", 3, exit, CONFIRM_NO, true, true, false},
        {"RETURN answers MAYBE where none is shown", 3, '7', CONFIRM_MAYBE, true, true, false},
        {"a notice shows YES alone; EXIT still answers NO", 1, exit, CONFIRM_NO, true, false, false},
        {"MAYBE with its picture", 0x13, '7', CONFIRM_MAYBE, true, true, true},
        {"MAYBE without it", 0x7, enter, CONFIRM_YES, true, true, true},
    };
    theApp.InputMode = INPUT_KEYPAD;
    for (const Case& c : cases) {
        bool checked = false;
        Later([&] {
            DConfirm* box = DConfirm::Open();
            ASSERT_NE(box, nullptr) << c.name;
            EXPECT_EQ(g_Menus.m_pConfirm, box) << c.name << ": the key router hands the keys to it";
            EXPECT_FALSE(box->IsWindowEnabled()) << c.name << ": the box takes no input of its own";
            EXPECT_EQ(CWnd::GetFocus(), &view) << c.name << ": the map keeps the keypad";
            EXPECT_EQ(Shown(DConfirm::kYesButton), c.yes) << c.name;
            EXPECT_EQ(Shown(DConfirm::kNoButton), c.no) << c.name;
            EXPECT_EQ(Shown(DConfirm::kMaybeButton), c.maybe) << c.name;
            // DispatchKey returns a key it does not take, and 0 for a key that answers the box.
            EXPECT_EQ(g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_F1)), static_cast<int>(VK_F1))
                << c.name << ": other keys go on to the next handler";
            EXPECT_EQ(g_Menus.m_pConfirm->DispatchKey(c.key), 0) << c.name;
            checked = true;
        });
        // `checked` still false here would mean the queued step never ran while the box was up.
        EXPECT_EQ(ShowConfirmBox("Clear all marks?", c.buttons, 0), c.answer) << c.name;
        EXPECT_TRUE(checked) << c.name;
        EXPECT_EQ(DConfirm::Open(), nullptr) << c.name << ": the answer closed the box";
        EXPECT_EQ(g_Menus.m_pConfirm, nullptr) << c.name;
    }
}

TEST_F(ConfirmBox, TouchesAnswerInTouchMode)
{
    struct Case {
        const char* name;
        unsigned buttons;
        int button;
        int answer;
        bool withView;
    };
    const Case cases[] = {
        {"YES", 3, DConfirm::kYesButton, CONFIRM_YES, true},
        {"NO", 3, DConfirm::kNoButton, CONFIRM_NO, true},
        {"MAYBE with its picture", 0x13, DConfirm::kMaybeButton, CONFIRM_MAYBE, true},
        {"MAYBE without it", 0x7, DConfirm::kMaybeButton, CONFIRM_MAYBE, true},
        {"without a map view the main window owns the box", 3, DConfirm::kNoButton, CONFIRM_NO, false},
    };
    theApp.InputMode = INPUT_TOUCH;
    for (const Case& c : cases) {
        // Setting g_pView per case decides the owner: the map view when present, otherwise the
        // main window.
        g_pView = c.withView ? &view : nullptr;
        Later([&] {
            DConfirm* box = DConfirm::Open();
            ASSERT_NE(box, nullptr) << c.name;
            EXPECT_TRUE(box->IsWindowEnabled()) << c.name;
            EXPECT_EQ(g_Menus.m_pConfirm, nullptr) << c.name << ": touch needs no key router";
            EXPECT_EQ(box->GetOwner() == &view, c.withView) << c.name;
            plat::testing::Touch(CenterOf(box->GetDlgItem(c.button)->m_hWnd));
        });
        EXPECT_EQ(ShowConfirmBox("Delete the job?", c.buttons, 0), c.answer) << c.name;
        EXPECT_EQ(DConfirm::Open(), nullptr) << c.name;
    }
}

TEST_F(ConfirmBox, PicturesFollowTheInputModeAndTheDayOrNight)
{
    struct Case {
        int inputMode;
        int displayMode;
        const char* yes;
        const char* no;
        unsigned maybe;
    };
    // The MAYBE picture is loaded by numeric resource id, YES and NO by name.
    const Case cases[] = {
        {INPUT_TOUCH, 0, "YESU", "NOU", 483},
        {INPUT_TOUCH, 1, "YESNU", "NONU", 484},
        {INPUT_KEYPAD, 0, "ENTERU", "EXITU", 485},
        {INPUT_KEYPAD, 1, "ENTERNU", "EXITNU", 486},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.yes) + " " + c.no;
        theApp.InputMode = c.inputMode;
        doc.DisplayMode = c.displayMode;
        Later([&] {
            DConfirm* box = DConfirm::Open();
            ASSERT_NE(box, nullptr);
            CBitmap yes, no, maybe;
            ASSERT_TRUE(yes.LoadBitmap(c.yes) && no.LoadBitmap(c.no) && maybe.LoadBitmap(c.maybe)) << name;
            EXPECT_TRUE(ShowsPicture(box->GetDlgItem(DConfirm::kYesButton), yes)) << name;
            EXPECT_TRUE(ShowsPicture(box->GetDlgItem(DConfirm::kNoButton), no)) << name;
            EXPECT_TRUE(ShowsPicture(box->GetDlgItem(DConfirm::kMaybeButton), maybe)) << name;
            // Answering NO ends this case's wait, so the next case starts with no box open.
            box->OnNo();
        });
        EXPECT_EQ(ShowConfirmBox("Leave the pattern?", 0x13, 0), CONFIRM_NO) << name;
    }
}

TEST_F(ConfirmBox, ATimeOutTakesTheUnansweredBoxDown)
{
    theApp.InputMode = INPUT_KEYPAD;
    const uint32_t start = GetTickCount();
    // Nothing is queued to answer, so the call can only return through the 300 ms time-out.
    EXPECT_EQ(ShowConfirmBox("Overwrite the file?", 3, 300), CONFIRM_NO_ANSWER);
    EXPECT_GE(GetTickCount() - start, 300u);
    EXPECT_EQ(DConfirm::Open(), nullptr) << "no box is left over the map for an answer that nobody reads";
    EXPECT_EQ(g_Menus.m_pConfirm, nullptr) << "the key router no longer hands keys to it";

    // The next question is asked and answered as usual.
    Later([] { g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_RIGHT)); });
    // ENTER answers YES here, which shows the router was armed again for the new box.
    EXPECT_EQ(ShowConfirmBox("Overwrite the file?", 3, 300), CONFIRM_YES);
}

TEST_F(ConfirmBox, ABoxClosedWithoutAnAnswerEndsTheWait)
{
    theApp.InputMode = INPUT_KEYPAD;
    // The 60 s time-out is far longer than the close takes, so a quick return shows the close
    // ended the wait.
    Later([] { DConfirm::Open()->Close(); });
    const uint32_t start = GetTickCount();
    EXPECT_EQ(ShowConfirmBox("Stop logging?", 3, 60000), CONFIRM_NO_ANSWER);
    EXPECT_LT(GetTickCount() - start, 60000u) << "ended by the close, not by the time-out";
    EXPECT_EQ(g_Menus.m_pConfirm, nullptr);
}

TEST_F(ConfirmBox, ASecondQuestionDuringTheWaitIsTurnedAway)
{
    theApp.InputMode = INPUT_KEYPAD;
    Later([] {
        DConfirm* first = DConfirm::Open();
        // A nested question returns CONFIRM_BUSY at once and leaves the first box and the router
        // untouched; EXIT then answers the first question NO.
        EXPECT_EQ(ShowConfirmBox("Second question", 3, 0), CONFIRM_BUSY);
        EXPECT_EQ(DConfirm::Open(), first) << "the first box is left as it was";
        EXPECT_EQ(first->GetDlgItem(DConfirm::kQuestion)->GetWindowText(), "First question");
        EXPECT_EQ(g_Menus.m_pConfirm, first);
        g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_F4));
    });
    EXPECT_EQ(ShowConfirmBox("First question", 3, 0), CONFIRM_NO);
}

TEST_F(ConfirmBox, AQuestionAskedInsideAModalBoxIsAnsweredAndTheBoxGoesOn)
{
    theApp.InputMode = INPUT_KEYPAD;
    int confirmed = 0;
    // The hook runs once the message box is modal. Inside it a confirm is asked and answered
    // MAYBE, and the following keys go to the message box.
    plat::testing::OnModal([&](CDialog& dlg) {
        Later([] { g_Menus.m_pConfirm->DispatchKey('7'); });
        confirmed = ShowConfirmBox("Keep the old settings?", 0x13, 0);
        // The caution box still takes the keypad: DEC to NO, ENTER.
        plat::testing::SendKey(VK_DOWN);
        plat::testing::SendKey(VK_RIGHT);
        Pump();
        if (dlg.m_nModalResult == -1)
            dlg.EndDialog(IDABORT);  // the keys never arrived: end the box rather than wait
    });
    // ShowMessageBox itself reports PROMPT_CLOSED, while the keys sent inside the hook leave 2 in
    // g_MessageBoxAnswer.
    EXPECT_EQ(ShowMessageBox("Change the controller?", 1, 0, 1), PROMPT_CLOSED);
    plat::testing::OnModal(nullptr);
    EXPECT_EQ(confirmed, CONFIRM_MAYBE);
    EXPECT_EQ(theApp.g_MessageBoxAnswer, 2);
}

TEST_F(ConfirmBox, ABoxThatCannotBeMadeAnswersNothingAndLeavesNothingBusy)
{
    // A copy of the real template gets one extra item of an unregistered class, so creating the
    // box fails. The real template is put back right after, since EXPECT does not leave the test.
    const plat::DialogTemplate real = *plat::FindDialogTemplate(DConfirm::kTemplate);
    plat::DialogTemplate broken = real;
    broken.items.push_back({4711, "NO SUCH CLASS", "", WS_VISIBLE, 0, 0, 10, 10});
    plat::RegisterDialogTemplate(broken);
    EXPECT_EQ(ShowConfirmBox("Clear?", 3, 0), CONFIRM_NO_ANSWER);
    plat::RegisterDialogTemplate(real);
    EXPECT_EQ(DConfirm::Open(), nullptr);

    // A normal question still works afterwards, so the failed box left nothing marked busy.
    theApp.InputMode = INPUT_KEYPAD;
    Later([] { g_Menus.m_pConfirm->DispatchKey(static_cast<int>(VK_BACK)); });
    EXPECT_EQ(ShowConfirmBox("Clear?", 3, 0), CONFIRM_YES);
}

}  // namespace
