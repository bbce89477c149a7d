/*
 * Tests the touch keyboard dialog by tapping its on-screen keys and reading the edit control's
 * text and selection afterwards. Each test sets the public text and title fields, then queues a
 * script step for the keyboard template that taps keys and ends the dialog. Values the step stores
 * in locals are checked only after DoModal returns. Caret positions are byte offsets, so a
 * two-byte character counts as two.
 */
#include <string>

#include "cv_util1/CTKeyBoard.h"
#include "platform/ui/CEdit.h"
#include "tests/cv_util1/TouchDialogTest.h"
#include "tests/support/SavedWindow.h"

namespace {

class KeyBoard : public TouchDialogTest {
protected:
    // Asks the edit for its selection with EM_GETSEL, which writes the start and end through the
    // two pointers. Both start at -1, so a message that is not answered shows up as (-1, -1)
    // rather than as a caret at 0.
    static std::pair<int, int> Sel(CDialog& d)
    {
        int start = -1, end = -1;
        d.GetDlgItem(CTKeyBoard::kEdit)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                                     reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
};

TEST_F(KeyBoard, KeysEditAtTheCaretAndStopAtTheEndsOfTheText)
{
    // The cases expect the caret at 256 after this text, so they take kMaxText to be 256; a full
    // text must refuse added characters but still let keys remove them.
    const std::string full(CTKeyBoard::kMaxText, 'A');
    // Worked case "delete in the middle": the caret starts at byte 3 of "ABC", two left taps move
    // it to 1, and delete removes "B", leaving "AC" with the caret still at 1. In the last two
    // cases the two leading bytes are one character: one left tap from byte 3 lands at 2, two taps
    // land at 0, and either key removes both bytes.
    const struct {
        const char* name;
        std::string text;
        int leftTaps;  // the caret starts at the end of the text
        int key;
        std::string shown;
        int caret;  // byte offset
    } cases[] = {
        {"backspace at the start", "ABC", 3, CTKeyBoard::kBackspace, "ABC", 0},
        {"delete at the end", "ABC", 0, CTKeyBoard::kDelete, "ABC", 3},
        {"letter in the middle", "ABC", 2, CTKeyBoard::kFirstLetter + ('X' - 'A'), "AXBC", 2},
        {"backspace in the middle", "ABC", 1, CTKeyBoard::kBackspace, "AC", 1},
        {"delete in the middle", "ABC", 2, CTKeyBoard::kDelete, "AC", 1},
        {"blank at the end", "ABC", 0, CTKeyBoard::kSpace, "ABC ", 4},
        {"full text takes no letter", full, 0, CTKeyBoard::kFirstLetter + 1, full, 256},
        {"full text takes no digit in front", full, 256, CTKeyBoard::kOne, full, 0},
        {"full text still deletes", full, 0, CTKeyBoard::kBackspace, full.substr(1), 255},
        {"backspace takes a whole character", "\xC3\x84" "B", 1, CTKeyBoard::kBackspace, "B", 0},
        {"delete takes a whole character", "\xC3\x84" "B", 2, CTKeyBoard::kDelete, "B", 0},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each case, so no caret or text carries over from the one before.
        CTKeyBoard keyboard;
        keyboard.m_strText = c.text;
        std::string shown;
        std::pair<int, int> sel;
        script.Then(CTKeyBoard::kTemplate, [&](CDialog& d) {
            for (int i = 0; i < c.leftTaps; ++i)
                Tap(d, CTKeyBoard::kLeft);
            Tap(d, c.key);
            shown = d.GetDlgItemText(CTKeyBoard::kEdit);
            sel = Sel(d);
            // Closing with Cancel makes DoModal return IDCANCEL, which the first check expects.
            Tap(d, IDCANCEL);
        });
        EXPECT_EQ(keyboard.DoModal(), IDCANCEL) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_EQ(sel, std::make_pair(c.caret, c.caret)) << c.name;
    }
}

TEST_F(KeyBoard, TypesPathsWithTheKeysAndGivesTheTextOnEnter)
{
    CTKeyBoard keyboard;
    keyboard.m_strTitle = "Enter File Name";
    keyboard.m_strText = "X";
    bool editFocused = false, picturesShown = true;
    std::string caption;
    // The caption and focus are read before any key is tapped, so they describe the dialog as it
    // first shows.
    script.Then(CTKeyBoard::kTemplate, [&](CDialog& d) {
        caption = d.GetWindowText();
        editFocused = CWnd::GetFocus() && CWnd::GetFocus()->m_hWnd == d.GetDlgItem(CTKeyBoard::kEdit)->m_hWnd;
        // An image key passes only if BM_GETIMAGE returns a nonzero bitmap handle; one key without
        // a picture makes the whole flag false.
        for (int id : {CTKeyBoard::kBackspace, CTKeyBoard::kBackslash, CTKeyBoard::kColon, CTKeyBoard::kPoint,
                       CTKeyBoard::kLeft, CTKeyBoard::kRight})
            picturesShown = picturesShown && d.GetDlgItem(id)->SendMessage(BM_GETIMAGE, IMAGE_BITMAP) != 0;
        // Trace from "X" with the caret at the end: backspace empties it, the keys then build
        // "C:\JOB 1290.*", where kTwo + 7 is taken to be the 9 key. Two left taps and one right
        // tap leave the caret between "." and "*", so Z goes there, giving "C:\JOB 1290.Z*".
        const int keys[] = {CTKeyBoard::kBackspace,
                            CTKeyBoard::kFirstLetter + ('C' - 'A'),
                            CTKeyBoard::kColon,
                            CTKeyBoard::kBackslash,
                            CTKeyBoard::kFirstLetter + ('J' - 'A'),
                            CTKeyBoard::kFirstLetter + ('O' - 'A'),
                            CTKeyBoard::kFirstLetter + ('B' - 'A'),
                            CTKeyBoard::kSpace,
                            CTKeyBoard::kOne,
                            CTKeyBoard::kTwo,
                            CTKeyBoard::kTwo + 7,
                            CTKeyBoard::kZero,
                            CTKeyBoard::kPoint,
                            CTKeyBoard::kStar,
                            CTKeyBoard::kLeft,
                            CTKeyBoard::kLeft,
                            CTKeyBoard::kRight,
                            CTKeyBoard::kFirstLetter + ('Z' - 'A')};
        for (int key : keys)
            Tap(d, key);
        // The edit has the focus again after every key: a hardware key types at the caret.
        plat::testing::SendKey('7');
        // Lets the window handle the queued key message before the picture is taken, so the typed
        // 7 is in it.
        plat::testing::Pump();
        // SavedWindow must report ok for the dialog window under this name; it is done after all
        // typing so it covers the finished text.
        EXPECT_TRUE(SavedWindow(d.m_hWnd, "cv_util1_keyboard").ok());
        Tap(d, IDOK);
    });
    ASSERT_EQ(keyboard.DoModal(), IDOK);
    EXPECT_EQ(caption, "Enter File Name");
    EXPECT_TRUE(editFocused) << "the edit has the focus when the keyboard shows";
    EXPECT_TRUE(picturesShown) << "the library's pictures are on the image keys";
    // The hardware 7 lands at the caret after Z, and OK copies the edit's text back into
    // m_strText.
    EXPECT_EQ(keyboard.m_strText, "C:\\JOB 1290.Z7*");
}

TEST_F(KeyBoard, CaretKeysStopAtTheEnds)
{
    CTKeyBoard keyboard;
    keyboard.m_strText = "AB";
    std::vector<std::pair<int, int>> carets;
    script.Then(CTKeyBoard::kTemplate, [&](CDialog& d) {
        for (int key : {CTKeyBoard::kRight, CTKeyBoard::kLeft, CTKeyBoard::kLeft, CTKeyBoard::kLeft,
                        CTKeyBoard::kRight}) {
            Tap(d, key);
            carets.push_back(Sel(d));
        }
        Tap(d, IDCANCEL);
    });
    EXPECT_EQ(keyboard.DoModal(), IDCANCEL);
    // From "AB" the caret starts at 2: right stays at 2, lefts go to 1 and 0 and then stay at 0,
    // and the last right moves back to 1.
    const std::vector<std::pair<int, int>> expected = {{2, 2}, {1, 1}, {0, 0}, {0, 0}, {1, 1}};
    EXPECT_EQ(carets, expected);
}

}  // namespace
