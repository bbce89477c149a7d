// The alphanumeric keypad run modally as its callers run it: keys of the hardware keypad
// through its accelerators and focus table, touches on its keys, and its faces by input mode
// and scheme.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/CRect.h"
#include "tests/support/Finger.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/PromptFixture.h"
#include "ui/DAlphaKeypad.h"

namespace {

using plat::testing::SendKey;

class AlphaKeypad : public PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        // The keyboard's dialog font is made for each test and deleted in TearDown.
        theApp.g_DialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    }
    void TearDown() override
    {
        // Clearing the hook keeps a later test's dialogs from running this test's step.
        plat::testing::OnModal(nullptr);
        theApp.g_DialogFont.DeleteObject();
        // Some cases switch to night display, so the mode is set back for the next test.
        doc.DisplayMode = 0;
        PromptFixture::TearDown();
    }

    // Runs the keyboard; the step acts on it as it shows. A keyboard the step leaves open is
    // ended with IDABORT.
    int Run(DAlphaKeypad& keyboard, const std::function<void(DAlphaKeypad&)>& step)
    {
        // The hook fires for each modal dialog, but it acts only on this keyboard. After the step
        // and a pump, a keyboard still open (m_nModalResult -1) is ended so DoModal returns.
        plat::testing::OnModal([&](CDialog& dialog) {
            if (&dialog != &keyboard)
                return;
            step(keyboard);
            plat::testing::Pump();
            if (keyboard.m_hWnd && keyboard.m_nModalResult == -1)
                keyboard.EndDialog(IDABORT);
        });
        const int result = keyboard.DoModal();
        // The hook is cleared and the queue pumped so the ended dialog's leftover messages are
        // handled before the next case.
        plat::testing::OnModal(nullptr);
        plat::testing::Pump();
        return result;
    }
    // A pump after each key finishes that key's focus move or typing before the next key is sent.
    static void Keys(std::initializer_list<uint32_t> keys)
    {
        for (uint32_t key : keys) {
            SendKey(key);
            plat::testing::Pump();
        }
    }
};

TEST_F(AlphaKeypad, OnTheKeypadDecWalksTheKeysEnterTypesAndSaveAccepts)
{
    theApp.InputMode = INPUT_KEYPAD;
    // The second argument offers the extra dollar and comma keys, as the later tests show.
    DAlphaKeypad keyboard(&view, false);
    keyboard.SetTitle("Job Name");
    keyboard.SetText("FIELD");
    int focus = 0;
    std::string typed;
    // Three DEC presses move from A to D, ENTER types it and replaces the preset FIELD, and SAVE
    // accepts with that text.
    const int result = Run(keyboard, [&](DAlphaKeypad& k) {
        EXPECT_EQ(k.GetWindowText(), "Job Name");
        EXPECT_EQ(k.GetFocusEntry(), 1) << "the focus starts on A";
        Keys({VK_DOWN, VK_DOWN, VK_DOWN});
        focus = DAlphaKeypad::FocusEntryId(k.GetFocusEntry());
        Keys({VK_RIGHT});
        typed = k.GetText();
        Keys({VK_BACK});
    });
    EXPECT_EQ(focus, 1409) << "the D key";
    EXPECT_EQ(typed, "D");
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(keyboard.GetText(), "D");
}

TEST_F(AlphaKeypad, ExitCancelsByKeyAndByTouch)
{
    const struct {
        const char* name;
        int input;
        bool touch;
    } cases[] = {{"EXIT key", INPUT_KEYPAD, false}, {"EXIT button", INPUT_TOUCH, true}};
    for (const auto& c : cases) {
        theApp.InputMode = c.input;
        DAlphaKeypad keyboard(&view, false);
        keyboard.SetText("MARK");
        const int result = Run(keyboard, [&](DAlphaKeypad& k) {
            if (c.touch) {
                Finger finger;
                finger.Tap(k, DAlphaKeypad::kExitButton);
            } else {
                Keys({VK_F4});
            }
        });
        EXPECT_EQ(result, IDCANCEL) << c.name;
    }
}

TEST_F(AlphaKeypad, TouchesTypeTheKeysCharacters)
{
    theApp.InputMode = INPUT_TOUCH;
    const struct {
        const char* name;
        bool extraKeys;
        std::vector<int> taps;
        std::string text;
    } cases[] = {
        {"letters, digits and a space", false, {1415, 1420, 1407, DAlphaKeypad::kSpaceKey, 1402}, "JOB 7"},
        {"the cursor left and delete", false, {1396, 1407, 1408, DAlphaKeypad::kLeftKey, DAlphaKeypad::kDeleteKey},
         "AC"},
        {"the extra keys when offered", true, {1431, DAlphaKeypad::kDollarKey, DAlphaKeypad::kCommaKey}, "1$,"},
        {"the extra keys take no touch without them", false,
         {1431, DAlphaKeypad::kDollarKey, DAlphaKeypad::kCommaKey}, "1"},
    };
    // Each case ends with an Accept tap, so a wrong text points at the taps rather than at the
    // result. Without the extra keys, taps on them type nothing.
    for (const auto& c : cases) {
        DAlphaKeypad keyboard(&view, c.extraKeys);
        const int result = Run(keyboard, [&](DAlphaKeypad& k) {
            Finger finger;
            for (int id : c.taps)
                finger.Tap(k, id);
            finger.Tap(k, DAlphaKeypad::kAcceptButton);
        });
        EXPECT_EQ(result, IDOK) << c.name;
        EXPECT_EQ(keyboard.GetText(), c.text) << c.name;
    }
}

TEST_F(AlphaKeypad, TheExtraKeysAreReachedThroughTheFocusTableOnlyWhenOffered)
{
    theApp.InputMode = INPUT_KEYPAD;
    // Each pass walks kKeyCount DEC steps, once round the focus table, collecting every key the
    // focus reaches.
    for (bool extra : {false, true}) {
        DAlphaKeypad keyboard(&view, extra);
        std::set<int> reached;
        int upFromSpace = 0;
        Run(keyboard, [&](DAlphaKeypad& k) {
            // Once round the table.
            for (int i = 0; i < DAlphaKeypad::kKeyCount; ++i) {
                Keys({VK_DOWN});
                reached.insert(DAlphaKeypad::FocusEntryId(k.GetFocusEntry()));
            }
            // Up from SP: past the hidden keys to Z, or onto ",".
            k.FocusItem(29);
            Keys({VK_UP});
            upFromSpace = DAlphaKeypad::FocusEntryId(k.GetFocusEntry());
        });
        EXPECT_EQ(reached.count(DAlphaKeypad::kDollarKey) == 1, extra) << "extra " << extra;
        EXPECT_EQ(reached.count(DAlphaKeypad::kCommaKey) == 1, extra) << "extra " << extra;
        // Without the extras, UP from SP skips the hidden keys and lands on 1432.
        EXPECT_EQ(upFromSpace, extra ? DAlphaKeypad::kCommaKey : 1432) << "extra " << extra;
    }
}

TEST_F(AlphaKeypad, TheAcceptButtonShowsSaveOnTheKeypadAndAcceptOnTheTouchScreen)
{
    const struct {
        int input;
        int displayMode;
        const char* picture;
    } cases[] = {
        {INPUT_KEYPAD, 0, "SAVEU"},
        {INPUT_TOUCH, 0, "ACCEPTD"},
        {INPUT_KEYPAD, 1, "SAVENU"},
        {INPUT_TOUCH, 1, "ACCEPTN"},
    };
    for (const auto& c : cases) {
        theApp.InputMode = c.input;
        doc.DisplayMode = c.displayMode;
        CBitmap expected;
        ASSERT_TRUE(expected.LoadBitmap(c.picture)) << c.picture;
        CBitmap exitPicture;
        // The EXIT picture depends only on the display mode, the same in both input modes.
        ASSERT_TRUE(exitPicture.LoadBitmap(c.displayMode ? "EXITNU" : "EXITU"));
        DAlphaKeypad keyboard(&view, false);
        bool accept = false, exit = false;
        Run(keyboard, [&](DAlphaKeypad& k) {
            accept = ShowsPicture(k.GetDlgItem(DAlphaKeypad::kAcceptButton), expected);
            exit = ShowsPicture(k.GetDlgItem(DAlphaKeypad::kExitButton), exitPicture);
        });
        EXPECT_TRUE(accept) << c.picture;
        EXPECT_TRUE(exit) << c.picture;
    }
}

// The cursor and delete keys carry the glyph pictures, in black on the face their button has:
// yellow under the keypad's focus mark, grey without it.
TEST_F(AlphaKeypad, TheCursorKeysShowTheirGlyphsOnTheButtonsFace)
{
    theApp.InputMode = INPUT_KEYPAD;
    DAlphaKeypad keyboard(&view, true);
    keyboard.SetTitle("Name");
    keyboard.SetText("NORTH 40");
    struct Look {
        COLORREF centre = CLR_INVALID;
        COLORREF corner = CLR_INVALID;
    };
    Look focused, plain;
    // Thirteen UP presses from A must land on cursor-left. The check fails there rather than
    // letting the wrong key be sampled.
    Run(keyboard, [&](DAlphaKeypad& k) {
        // Up from A round to the digits, then on to the cursor-left key.
        for (int i = 0; i < 13; ++i)
            Keys({VK_UP});
        EXPECT_EQ(DAlphaKeypad::FocusEntryId(k.GetFocusEntry()), DAlphaKeypad::kLeftKey);
        SavedWindow shown(k.m_hWnd, "DAlphaKeypad");
        ASSERT_TRUE(shown.ok());
        auto look = [&](int id) {
            CRect window, key;
            k.GetWindowRect(&window);
            k.GetDlgItem(id)->GetWindowRect(&key);
            // The saved picture covers the whole keyboard window, so key rectangles are moved into
            // window coordinates.
            key.OffsetRect(-window.left, -window.top);
            const POINT centre = key.CenterPoint();
            // The glyph's middle, and a point of the face beside it.
            return Look{shown.At(centre.x, centre.y), shown.At(centre.x - 17, key.top + 6)};
        };
        focused = look(DAlphaKeypad::kLeftKey);
        plain = look(DAlphaKeypad::kRightKey);
    });
    // Black glyphs on both keys, on a yellow face under the focus mark and a grey one without it.
    EXPECT_EQ(focused.centre, RGB(0, 0, 0));
    EXPECT_EQ(focused.corner, RGB(255, 255, 0));
    EXPECT_EQ(plain.centre, RGB(0, 0, 0));
    EXPECT_EQ(plain.corner, RGB(192, 192, 192));
}

}  // namespace
