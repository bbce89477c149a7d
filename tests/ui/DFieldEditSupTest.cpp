/*
 * These tests cover the field-edit popup shown beside the map, which edits its text from keypad
 * keys in a digit, decimal or letter mode, answers EXIT and CLEAR, formats numbers and
 * coordinates, and in letter mode carries a separate legend window. PeekedPopup records the result
 * text and a deletion count in its destructor, so a test can see what closing left and that the
 * popup deleted itself. The fixture sets keypad input, a dialog font and coordinate format 1, and
 * gives the map view the focus, so each test can check that the popup never takes it. Popups are
 * created with new and ended through Close, which pumps messages before the checks run.
 */
#include <string>
#include <vector>

#include "platform/ui/CFont.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/PromptFixture.h"
#include "ui/DAlphaKeys.h"
#include "ui/DFieldEditSup.h"
#include "ui/SEditBox.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

// These are the virtual keys the popup reads as LOG, DEC, ENTER, SET, CLEAR and EXIT, named as the
// cases use them.
constexpr int kLog = VK_RETURN, kDec = VK_DOWN, kEnter = VK_RIGHT, kSet = VK_LEFT, kClear = VK_F3, kExit = VK_F4;
// This goes between degrees and minutes in the expected coordinate texts.
const std::string kDeg = "\xC2\xB0";

// A popup that tells, as it is deleted, the result text its closing left.
class PeekedPopup : public DFieldEditSup {
public:
    using DFieldEditSup::DFieldEditSup;
    // The destructor runs when a closed popup deletes itself. Its statics are reset in SetUp, so a
    // count of 1 means exactly this test's popup went.
    ~PeekedPopup() override
    {
        s_lastResult = m_resultText;
        ++s_deleted;
    }
    static std::string s_lastResult;
    static int s_deleted;
};
std::string PeekedPopup::s_lastResult;
int PeekedPopup::s_deleted = 0;

class FieldEditPopup : public PromptFixture {
protected:
    void SetUp() override
    {
        PromptFixture::SetUp();
        theApp.InputMode = INPUT_KEYPAD;
        // The font is deleted again in TearDown.
        theApp.g_DialogFont.CreateFont(22, 0, 0, 0, FW_EXTRABOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        // The format is saved and set to 1 because the expected coordinate texts are in that form;
        // TearDown restores it.
        m_format = CoordinatesFormat;
        CoordinatesFormat = 1;
        view.SetFocus();
        PeekedPopup::s_deleted = 0;
        // The value "-" differs from every result text the tests expect, so a check shows whether
        // a destructor has written since SetUp.
        PeekedPopup::s_lastResult = "-";
    }
    void TearDown() override
    {
        CoordinatesFormat = m_format;
        theApp.g_DialogFont.DeleteObject();
        PromptFixture::TearDown();
    }

    // The popup of a test; closed and gone at its end.
    PeekedPopup* Open(int editorKind = 0)
    {
        // The test never deletes the popup; it is gone only after Close, or after its window is
        // destroyed.
        auto* popup = new PeekedPopup(editorKind, &view);
        EXPECT_NE(popup->m_hWnd, nullptr);
        return popup;
    }
    static void Close(DFieldEditSup* popup)
    {
        popup->Close();
        // The checks that follow Close read the destructor's statics and window state, so the
        // queued messages must run first.
        plat::testing::Pump();
    }
    static std::string Text(DFieldEditSup* popup) { return popup->GetField()->GetText(); }

private:
    // This holds the CoordinatesFormat the test changed, so it can be put back.
    int m_format = 1;
};

TEST_F(FieldEditPopup, OpensBesideTheMapWithoutTakingTheFocus)
{
    PeekedPopup* popup = Open();
    CRect r;
    popup->GetWindowRect(&r);
    EXPECT_EQ(r.left, DFieldEditSup::kLeft);
    EXPECT_EQ(r.top, DFieldEditSup::kTop);
    EXPECT_TRUE(popup->IsWindowVisible());
    EXPECT_FALSE(popup->IsWindowEnabled()) << "it takes no input of its own";
    EXPECT_EQ(CWnd::GetFocus(), &view) << "the map keeps the keypad";
    EXPECT_EQ(popup->GetOwnerWindow(), &view);
    EXPECT_EQ(popup->m_inputMode, DFieldEditSup::kLetters);
    EXPECT_EQ(popup->GetDlgItemText(DFieldEditSup::kPrompt1), "");
    EXPECT_EQ(popup->GetDlgItemText(DFieldEditSup::kPrompt2), "");
    popup->SetPrompt(1, "Swath Width");
    popup->SetPrompt(2, "Feet");
    popup->SetPrompt(7, "Boom Width");
    EXPECT_EQ(popup->GetDlgItemText(DFieldEditSup::kPrompt1), "Boom Width") << "any other line is the upper one";
    EXPECT_EQ(popup->GetDlgItemText(DFieldEditSup::kPrompt2), "Feet");

    struct Hint {
        int mode;
        std::string text;
        bool legend;
    };
    // kDigits comes again at the end to check that leaving letter mode removes the legend.
    const Hint hints[] = {
        {DFieldEditSup::kDigits, "EXIT to accept, CLEAR to cancel", false},
        {DFieldEditSup::kDecimal, "LOG for decimal point;\r\nEXIT to accept, CLEAR to cancel", false},
        {DFieldEditSup::kLetters, "Tap a digit key again for its next letter;\r\nEXIT to accept, CLEAR to cancel", true},
        {DFieldEditSup::kDigits, "EXIT to accept, CLEAR to cancel", false},
    };
    for (const Hint& h : hints) {
        popup->SetInputMode(h.mode);
        EXPECT_EQ(popup->GetDlgItemText(DFieldEditSup::kHint), h.text) << h.mode;
        EXPECT_EQ(popup->GetLegend() != nullptr, h.legend) << h.mode;
        EXPECT_EQ(CWnd::GetFocus(), &view) << h.mode;
    }
    Close(popup);
    EXPECT_EQ(PeekedPopup::s_deleted, 1) << "closed, the popup deletes itself";
}

TEST_F(FieldEditPopup, KeysEditByTheInputMode)
{
    struct Case {
        const char* name;
        int mode;
        // This is a null start or the text given to SetText, which decides whether keys edit an
        // empty field or a set text.
        const char* start;  // SetText, or null for an empty field
        std::vector<int> keys;
        std::vector<std::string> texts;  // after each key
    };
    // Each key is paired with the text after it. For example, in letter mode '7' pressed six times
    // gives 7, P, Q, R, S and then 7 again.
    const Case cases[] = {
        {"mode 1: LOG types one point, a second does nothing", DFieldEditSup::kDecimal, nullptr,
         {'1', kLog, kLog, '5'}, {"1", "1.", "1.", "1.5"}},
        {"mode 1: deleting the point lets LOG type a new one", DFieldEditSup::kDecimal, nullptr,
         {'1', kLog, '5', kDec, kDec, kLog, '2'}, {"1", "1.", "1.5", "1.", "1", "1.", "1.2"}},
        {"mode 1: a point past the caret still counts", DFieldEditSup::kDecimal, "12.5", {kEnter, kLog, '7'},
         {"12.5", "12.5", "12.57"}},
        {"mode 1: LOG over the whole text types the point in its place", DFieldEditSup::kDecimal, "12.5",
         {kLog, '7'}, {".", ".7"}},
        {"mode 0: LOG does nothing", DFieldEditSup::kDigits, nullptr, {'1', kLog, '2'}, {"1", "1", "12"}},
        {"mode 0: the cursor keys and delete", DFieldEditSup::kDigits, "123", {kEnter, kSet, kDec, '9'},
         {"123", "123", "13", "193"}},
        {"mode 2: 7 five times gives 7, P, Q, R, S and a sixth 7 again", DFieldEditSup::kLetters, nullptr,
         {'7', '7', '7', '7', '7', '7'}, {"7", "P", "Q", "R", "S", "7"}},
        {"mode 2: 1 gives 1, space, 1", DFieldEditSup::kLetters, nullptr, {'1', '1', '1'}, {"1", " ", "1"}},
        {"mode 2: 0 is always 0", DFieldEditSup::kLetters, nullptr, {'0', '0'}, {"0", "0"}},
        {"mode 2: ENTER moves on to a new place", DFieldEditSup::kLetters, nullptr,
         {'7', '7', '7', '7', '7', kEnter, '2', '2', kEnter, '6', '6'},
         {"7", "P", "Q", "R", "S", "S", "S2", "SA", "SA", "SA6", "SAM"}},
        {"mode 2: another key starts a new letter in the same place", DFieldEditSup::kLetters, nullptr,
         {'2', '2', '3'}, {"2", "A", "3"}},
        {"mode 2: a text that was set is replaced by the digit, not cycled", DFieldEditSup::kLetters, "ABC",
         {'2', '2'}, {"2", "A"}},
        {"mode 2: a tap inside the text inserts", DFieldEditSup::kLetters, "AC", {kEnter, kSet, '2', '2', '2'},
         {"AC", "AC", "A2C", "AAC", "ABC"}},
        {"mode 2: a tap a full field cut off leaves the letters before it alone", DFieldEditSup::kLetters,
         "ABCDEFGHIJKLMNOPQRST", {kEnter, '2', '2', '2'},
         {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRS2", "ABCDEFGHIJKLMNOPQRSA"}},
        {"mode 2: DEC deletes", DFieldEditSup::kLetters, nullptr, {'9', '9', kEnter, kDec}, {"9", "W", "W", ""}},
        {"mode 3 takes nothing", 3, "12", {'5', kDec, kLog}, {"12", "12", "12"}},
        {"a negative mode takes nothing", -1, "12", {'5'}, {"12"}},
    };
    for (const Case& c : cases) {
        PeekedPopup* popup = Open();
        // Modes outside 0..2 are written straight into m_inputMode, so these cases check that
        // HandleKey leaves the text as it is for them.
        if (c.mode >= 0 && c.mode <= 2)
            popup->SetInputMode(c.mode);
        else
            popup->m_inputMode = c.mode;
        if (c.start)
            popup->SetText(c.start);
        ASSERT_EQ(c.keys.size(), c.texts.size()) << c.name;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            // Editing keys always answer 0; only EXIT and CLEAR give a nonzero answer.
            EXPECT_EQ(popup->HandleKey(c.keys[i]), 0) << c.name << " key " << i;
            EXPECT_EQ(Text(popup), c.texts[i]) << c.name << " key " << i;
        }
        EXPECT_EQ(CWnd::GetFocus(), &view) << c.name;
        Close(popup);
    }
}

TEST_F(FieldEditPopup, ExitAcceptsAndClearCancels)
{
    struct Case {
        const char* name;
        std::vector<int> keys;
        int answer;
        std::string result;  // the result text the answer leaves
        std::string closed;  // the result text after closing
    };
    const Case cases[] = {
        {"EXIT on an untouched popup answers 131 with the text that was set", {kExit}, DFieldEditSup::kAccepted,
         "0042", "0042"},
        {"EXIT after typing", {'7', kExit}, DFieldEditSup::kAccepted, "7", "7"},
        {"CLEAR answers 132 and leaves the result text", {'7', kClear}, DFieldEditSup::kCancelled, "", "7"},
    };
    for (const Case& c : cases) {
        PeekedPopup* popup = Open();
        popup->SetInputMode(DFieldEditSup::kDigits);
        // Every case starts from "0042", so an EXIT with no typing accepts exactly that text.
        popup->SetText("0042");
        int answer = 0;
        for (int k : c.keys)
            answer = popup->HandleKey(k);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(popup->m_resultText, c.result) << c.name;
        EXPECT_TRUE(popup->IsWindowVisible()) << c.name << ": the router closes the popup, not the key";
        Close(popup);
        // CLEAR leaves an empty result, yet closing puts the field's text "7" into the result.
        EXPECT_EQ(PeekedPopup::s_lastResult, c.closed) << c.name << ": closing keeps the field's text";
    }
}

TEST_F(FieldEditPopup, ValuesTakeTheWidthTheDecimalsOrTheCoordinateFormat)
{
    struct Case {
        const char* name;
        int editor;
        int width, decimals;
        double maximum;
        double value;
        std::string text;
    };
    // Values are zero-padded to the width, point included: width 6 with 1 decimal turns 42.54 into
    // "0042.5", and width 0 adds no padding. A maximum of 90 gives a latitude with N or S, and 180
    // gives three-digit degrees with E or W.
    const Case cases[] = {
        {"a whole number at width 5", 0, 5, 0, 0, 42, "00042"},
        {"one decimal at width 6", 0, 6, 1, 0, 42.54, "0042.5"},
        {"width 0", 0, 0, 2, 0, 3.14159, "3.14"},
        {"a latitude", DFieldEditSup::kLatLonEditor, 5, 0, 90, -33.5, "33" + kDeg + "30.0000'S"},
        {"a longitude", DFieldEditSup::kLatLonEditor, 5, 0, 180, -93.25, "093" + kDeg + "15.0000'W"},
    };
    for (const Case& c : cases) {
        PeekedPopup* popup = Open(c.editor);
        popup->m_width = c.width;
        popup->m_decimals = c.decimals;
        // A zero maximum keeps the popup's own maximum.
        if (c.maximum)
            popup->m_maximum = c.maximum;
        popup->SetValue(c.value);
        EXPECT_EQ(Text(popup), c.text) << c.name;
        int start = -1, end = -1;
        popup->GetField()->GetSelection(start, &end);
        // After SetValue the selection starts at 0, so it covers the text from its beginning.
        EXPECT_EQ(start, 0) << c.name;
        Close(popup);
    }

    // A coordinate is typed in place in mode 1; EXIT hands its text on.
    PeekedPopup* popup = Open(DFieldEditSup::kLatLonEditor);
    popup->SetInputMode(DFieldEditSup::kDecimal);
    popup->m_maximum = 90;
    popup->SetValue(-33.5);
    for (int k : {int{'4'}, int{'5'}, kLog, int{'2'}, int{'5'}})
        EXPECT_EQ(popup->HandleKey(k), 0);
    for (int i = 0; i < 6; ++i)
        popup->HandleKey(VK_BACK);
    popup->HandleKey(kDec);
    EXPECT_EQ(popup->HandleKey(kExit), DFieldEditSup::kAccepted);
    EXPECT_EQ(popup->m_resultText, "45" + kDeg + "30.2500'N");
    Close(popup);
}

TEST_F(FieldEditPopup, TheLetterLegendSitsJustBelowAndGoesWithThePopup)
{
    PeekedPopup* popup = Open();
    popup->SetPrompt(1, "Aircraft Name");
    popup->SetText("AG");
    popup->SetInputMode(DFieldEditSup::kLetters);
    // Setting letter mode twice still leaves a single legend, whose window handle is compared
    // after the popup closes.
    popup->SetInputMode(DFieldEditSup::kLetters);  // a second call keeps the one legend
    DAlphaKeys* legend = popup->GetLegend();
    ASSERT_NE(legend, nullptr);
    const HWND legendWindow = legend->m_hWnd;
    CRect p, l;
    popup->GetWindowRect(&p);
    legend->GetWindowRect(&l);
    EXPECT_EQ(l.left, p.left);
    // The legend sits flush below the popup, left edges aligned.
    EXPECT_EQ(l.top, p.bottom);
    CRect inside;
    legend->GetClientRect(&inside);
    // The size is given in dialog units, 213 by 77, converted to pixels.
    EXPECT_EQ(inside.Width(), plat::DialogUnitsToPixelsX(213)) << "its own size";
    EXPECT_EQ(inside.Height(), plat::DialogUnitsToPixelsY(77));
    EXPECT_TRUE(legend->IsWindowVisible());
    EXPECT_FALSE(legend->IsWindowEnabled());
    EXPECT_NE(legend->GetParent(), popup) << "a window of its own, not a part of the popup";
    EXPECT_EQ(legend->GetDlgItemText(DAlphaKeys::kLegend), DAlphaKeys::kLegendText);
    LOGFONT face{};
    legend->GetDlgItem(DAlphaKeys::kLegend)->GetFont()->GetLogFont(&face);
    EXPECT_STREQ(face.lfFaceName, "Courier New");
    EXPECT_EQ(face.lfHeight, 20);
    EXPECT_EQ(CWnd::GetFocus(), &view) << "neither window takes the focus";

    for (int k : {'7', '7', '7', '7'})
        popup->HandleKey(k);
    EXPECT_EQ(CWnd::GetFocus(), &view);
    {
        SavedWindow shot(popup->m_hWnd, "DFieldEditSupLetters");
        ASSERT_TRUE(shot.ok());
        // The field in the day scheme: dark ink on the notice colour.
        CRect field;
        popup->GetDlgItem(DFieldEditSup::kField)->GetWindowRect(&field);
        // The field's screen rectangle is moved into window coordinates so that it indexes the
        // popup's picture.
        field.OffsetRect(-p.left, -p.top);
        // More than half the field's pixels are entry 2 of MessageColours in the day scheme.
        EXPECT_GT(shot.Count(field, PickDayNightEntry(MessageColours, 2)), field.Width() * field.Height() / 2);
        SavedWindow legendShot(legendWindow, "DAlphaKeysLegend");
        ASSERT_TRUE(legendShot.ok());
        // This takes the whole screen as it stands, map and both windows included.
        SavedWindow screen(SavedWindow::ScreenAsIs{}, "DFieldEditSupOverTheMap");
        ASSERT_TRUE(screen.ok());
    }
    Close(popup);
    EXPECT_FALSE(::IsWindow(legendWindow)) << "the legend goes with the popup";

    // Leaving letters closes the legend too.
    popup = Open();
    popup->SetInputMode(DFieldEditSup::kLetters);
    const HWND second = popup->GetLegend()->m_hWnd;
    // Leaving letter mode destroys the legend window and clears the popup's pointer to it.
    popup->SetInputMode(DFieldEditSup::kDecimal);
    EXPECT_EQ(popup->GetLegend(), nullptr);
    EXPECT_FALSE(::IsWindow(second));
    Close(popup);
}

TEST_F(FieldEditPopup, APopupWithoutAnOwnerGivesTheFocusBackToTheMainWindow)
{
    frame.SetFocus();
    // With no owner given, the main frame becomes the owner, and the focus stays with it.
    auto* popup = new PeekedPopup(0, nullptr);
    EXPECT_EQ(popup->GetOwnerWindow(), &frame);
    EXPECT_EQ(CWnd::GetFocus(), &frame);
    // The owner going first takes the popup and its legend with it.
    popup->SetInputMode(DFieldEditSup::kLetters);
    const HWND legend = popup->GetLegend()->m_hWnd;
    // Destroying the window directly, without Close, still deletes the popup and takes the legend
    // with it.
    popup->DestroyWindow();
    plat::testing::Pump();
    EXPECT_EQ(PeekedPopup::s_deleted, 1);
    EXPECT_FALSE(::IsWindow(legend));
}

}  // namespace
