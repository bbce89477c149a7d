/*
 * Tests two keypad edit fields: SEditBox, a free-text field driven by HandleKey whose caret or
 * selection is read back through GetSelection, and SEditBoxLL, a coordinate field whose keys
 * overtype digits in place and never change the length. Table-driven cases build a fresh field per
 * row, feed key codes through Keys, then compare GetText with the selection. The painting fixture
 * creates a real child window under a popup and derives the cell width from the font's 'X'. It
 * then checks saved captures pixel by pixel for the caret bar, the selection fill and the ink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/CodePage.h"
#include "platform/ui/CDC.h"
#include "platform/ui/WinUser.h"
#include "tests/platform/RecordingWindow.h"
#include "tests/support/SavedWindow.h"
#include "tests/ui/ToolkitTest.h"
#include "ui/SEditBox.h"
#include "ui/SEditBoxLL.h"

namespace {

// The tests name these virtual-key codes after keypad actions; the cases below show SAVE and ENTER
// moving the caret right and SET moving it left. DEC deletes backwards or flips a hemisphere, and
// ABC zeroes the place before the caret in the coordinate field.
constexpr int kSave = VK_BACK, kEnter = VK_RIGHT, kSet = VK_LEFT, kDec = VK_DOWN, kAbc = VK_UP;
// GetLength counts this two-byte UTF-8 sequence as one character (see the Utf8ToUtf16 length check
// below), so the coordinate indices treat it as a single place.
const std::string kDeg = "\xC2\xB0";

struct Selection {
    int start;
    int end;
};

// A selection whose start equals its end is a plain caret with nothing selected.
Selection SelectionOf(const SEditBox& field)
{
    Selection s{};
    // The start comes back by reference and the end through a pointer; the last check in the
    // selection test passes nullptr, so the end is optional.
    field.GetSelection(s.start, &s.end);
    return s;
}

void Keys(SEditBox& field, const std::vector<int>& keys)
{
    for (int k : keys)
        field.HandleKey(k);
}

// The key rules on the field alone, with no window.
TEST(SEditBox, KeysEditTheTextAndTheCaret)
{
    struct Case {
        const char* name;
        const char* text;  // set with SetText (wholly selected); null: an empty new field
        std::vector<int> keys;
        const char* result;
        // Expected selection after the keys; equal ends mean a bare caret.
        Selection caret;
    };
    // SetText leaves the whole text selected, so the first key acts on that selection: a digit
    // replaces it, DEC from a selection starting at 0 deletes nothing, and a code that is no
    // character leaves {0, 2} as it was.
    const Case cases[] = {
        {"a digit after SetText replaces the three that were set", "123", {'7'}, "7", {1, 1}},
        {"DEC at the end of two digits removes the second", "12", {kEnter, kDec}, "1", {1, 1}},
        {"DEC with the caret at 0 does nothing", "12", {kSet, kDec}, "12", {0, 0}},
        {"DEC on a selection from 0 deletes nothing", "12", {kDec}, "12", {0, 2}},
        {"lower-case letters and '*' are ignored", nullptr, {'a', 'z', '*', '%'}, "", {0, 0}},
        {"'$', '-', ',', blank, '.' and capitals are typed", nullptr, {'$', '-', ',', ' ', '.', 'Q'}, "$-, .Q",
         {6, 6}},
        {"ENTER and SAVE both move right", "1234", {kSet, kEnter, kSave}, "1234", {2, 2}},
        {"SET stops at 0", "12", {kSet, kSet, kSet}, "12", {0, 0}},
        {"ENTER stops at the end", "12", {kEnter, kEnter, kEnter}, "12", {2, 2}},
        {"a character typed inside the text is inserted", "1234", {kSet, kEnter, kEnter, 'X'}, "12X34", {3, 3}},
        {"DEC inside the text deletes the character before the caret", "1234", {kSet, kEnter, kEnter, kDec}, "134",
         {1, 1}},
        {"keypad codes that are not characters change nothing", "12", {kAbc, VK_F1, VK_F4, VK_RETURN}, "12", {0, 2}},
    };
    // A new field per row keeps text, caret and limits from leaking between cases.
    for (const Case& c : cases) {
        SEditBox field;
        if (c.text)
            field.SetText(c.text);
        Keys(field, c.keys);
        EXPECT_EQ(field.GetText(), c.result) << c.name;
        const Selection s = SelectionOf(field);
        EXPECT_EQ(s.start, c.caret.start) << c.name;
        EXPECT_EQ(s.end, c.caret.end) << c.name;
    }
}

// By default twenty characters fit. When the field is full, the caret stays on the last character
// instead of a cell past it, so typing 'A' to 'U' keeps 'A' to 'T' with the caret at 19.
TEST(SEditBox, AFullFieldKeepsItsFirstTwentyCharacters)
{
    SEditBox field;
    std::string typed;
    for (int i = 0; i < 21; ++i) {
        typed += static_cast<char>('A' + i);
        field.HandleKey('A' + i);
    }
    EXPECT_EQ(field.GetText(), typed.substr(0, 20));
    EXPECT_EQ(SelectionOf(field).start, 19) << "the caret on the 20th character";
    // GetDisplayText adds a blank cell for a caret past the end (the paint test expects "123 "); a
    // full text has no such cell.
    EXPECT_EQ(field.GetDisplayText(), typed.substr(0, 20)) << "no cell after a full text";

    // The caret still sits on index 19, so '9' overwrites 'T' instead of being dropped.
    field.HandleKey('9');
    EXPECT_EQ(field.GetText(), typed.substr(0, 19) + "9") << "the next character takes the 20th place";
    EXPECT_EQ(SelectionOf(field).start, 19);

    // Inside a full text a character pushes the last one out.
    SEditBox small;
    // The limit is a last index, so 3 allows four characters.
    small.SetMaxIndex(3);
    // 'X' typed inside the full four-character text is inserted, and the last character, D, falls
    // off the end.
    Keys(small, {'A', 'B', 'C', 'D', kSet, kSet, kSet, 'X'});
    EXPECT_EQ(small.GetText(), "AXBC");
    // A limit below one character is one character.
    small.SetMaxIndex(-5);
    EXPECT_EQ(small.GetMaxIndex(), 0);
    // Refresh applies the changed limit to the text already held, cutting AXBC down to its first
    // character.
    small.Refresh();
    EXPECT_EQ(small.GetText(), "A");
}

TEST(SEditBox, SelectionsAreBroughtInsideTheText)
{
    struct Case {
        int start, end;
        Selection expected;
    };
    // Each end is clamped to 0..length, and an end before the start collapses onto the start: (-3,
    // 99) on "1234" becomes (0, 4), (5, 7) becomes (4, 4), and (2, 0) becomes (2, 2).
    const Case cases[] = {
        {-3, 99, {0, 4}}, {2, 0, {2, 2}}, {1, 3, {1, 3}}, {5, 7, {4, 4}},
        // An end before the start would make the next character repeat the text between them.
        {3, 1, {3, 3}},
    };
    for (const Case& c : cases) {
        SEditBox field;
        field.SetText("1234");
        field.SetSelection(c.start, c.end);
        const Selection s = SelectionOf(field);
        EXPECT_EQ(s.start, c.expected.start) << c.start << "," << c.end;
        EXPECT_EQ(s.end, c.expected.end) << c.start << "," << c.end;
        // Whatever selection was set, one typed character may grow the four-character text by at
        // most one.
        field.HandleKey('X');
        EXPECT_LE(field.GetLength(), 5) << c.start << "," << c.end;
    }
    int start = -1;
    SEditBox field;
    // On a new, empty field the start reads 0 even though only the start is asked for.
    field.GetSelection(start, nullptr);
    EXPECT_EQ(start, 0);
}

TEST(SEditBox, ThePointOutsideTheSelectionIsFound)
{
    SEditBox field;
    field.SetText("12.5");
    // The check asks whether the text's '.' lies outside the selection: a whole-text selection
    // covers it, a bare caret after ENTER does not, and (2, 3) on "12.5" spans the point at index
    // 2.
    EXPECT_FALSE(field.HoldsPointOutsideSelection()) << "typing replaces the whole text";
    field.HandleKey(kEnter);
    EXPECT_TRUE(field.HoldsPointOutsideSelection());
    field.SetSelection(2, 3);
    EXPECT_FALSE(field.HoldsPointOutsideSelection()) << "the point itself is selected";
}

// The coordinate field: -33.5 is 33°30.0000'S in style 1; index 2 is the degree sign, 5 the
// point, 10 the minute mark, 11 the hemisphere.
TEST(SEditBoxLL, KeysOvertypeDigitsAndStepOverTheMarks)
{
    struct Case {
        const char* name;
        double value;
        int style;
        int rangeLimit;
        int caret;  // placed before the keys (-1: as SetValue leaves it)
        std::vector<int> keys;
        std::string result;
        Selection selection;
    };
    const std::string s335 = "33" + kDeg + "30.0000'S";
    // ABC selects from the previous place to the caret and zeroes it unless that place is a mark;
    // caret 4 gives {3, 4} and turns the minute digit at 3 into 0. For '4','5','1','2','7' from 0,
    // the digits land on 0 and 1, skip the sign to 3 and 4, skip the point to 6, and leave the
    // caret at 7.
    const Case cases[] = {
        {"SetValue puts the caret on the first digit", -33.5, 1, 90, -1, {}, s335, {0, 0}},
        {"DEC on the 'S' makes it 'N'", -33.5, 1, 90, 11, {kDec}, "33" + kDeg + "30.0000'N", {11, 11}},
        {"DEC on a digit changes nothing", -33.5, 1, 90, 3, {kDec}, s335, {3, 3}},
        {"ABC on a minute digit zeroes the digit before it", -33.5, 1, 90, 4, {kAbc}, "33" + kDeg + "00.0000'S",
         {3, 4}},
        {"ABC at index 1 zeroes the first digit", -33.5, 1, 90, 1, {kAbc}, "03" + kDeg + "30.0000'S", {0, 1}},
        {"ABC at 0 does nothing", -33.5, 1, 90, 0, {kAbc}, s335, {0, 0}},
        {"ABC never zeroes the degree sign", -33.5, 1, 90, 3, {kAbc}, s335, {2, 3}},
        {"ABC never zeroes the minute mark", -33.5, 1, 90, 11, {kAbc}, s335, {10, 11}},
        {"'.' puts the caret on the first decimal digit", -33.5, 1, 90, 0, {'.'}, s335, {6, 6}},
        {"SAVE steps over the degree sign", -33.5, 1, 90, 1, {kSave}, s335, {3, 3}},
        {"SAVE steps over the point", -33.5, 1, 90, 4, {kSave}, s335, {6, 6}},
        {"SAVE steps over the minute mark to the hemisphere", -33.5, 1, 90, 9, {kSave}, s335, {11, 11}},
        {"SAVE stops at the hemisphere", -33.5, 1, 90, 11, {kSave, kSave}, s335, {11, 11}},
        {"SET steps back over the degree sign", -33.5, 1, 90, 3, {kSet}, s335, {1, 1}},
        {"SET steps back over the point", -33.5, 1, 90, 6, {kSet}, s335, {4, 4}},
        {"SET stops at 0", -33.5, 1, 90, 0, {kSet}, s335, {0, 0}},
        {"digits overtype and skip the marks", -33.5, 1, 90, 0, {'4', '5', '1', '2', '7'},
         "45" + kDeg + "12.7000'S", {7, 7}},
        {"a digit at the hemisphere does nothing", -33.5, 1, 90, 11, {'7'}, s335, {11, 11}},
        {"a letter or sign overwrites no digit", -33.5, 1, 90, 0, {'A', '$', '-', kEnter}, s335, {0, 0}},
        {"a longitude has three degree digits", -93.25, 1, 180, 12, {kDec}, "093" + kDeg + "15.0000'E", {12, 12}},
        {"style 2: SAVE steps over the minute mark", -33.5, 2, 90, 4, {kSave}, "33" + kDeg + "30'00.00\"S",
         {6, 6}},
        {"style 2: ABC keeps the minute mark", -33.5, 2, 90, 6, {kAbc}, "33" + kDeg + "30'00.00\"S", {5, 6}},
        {"style 2: the seconds' point", -33.5, 2, 90, 0, {'.', '9'}, "33" + kDeg + "30'00.90\"S", {10, 10}},
        {"style 0: decimal degrees", -33.5, 0, 90, 0, {'4', '1'}, "41.500000" + kDeg + "S", {3, 3}},
    };
    for (const Case& c : cases) {
        SEditBoxLL field;
        field.SetFormatStyle(c.style);
        field.SetRangeLimit(c.rangeLimit);
        field.SetValue(c.value);
        // The length is taken after SetValue, so every key that follows is checked to overtype in
        // place rather than insert or delete.
        const int length = field.GetLength();
        if (c.caret >= 0)
            field.SetSelection(c.caret, c.caret);
        Keys(field, c.keys);
        EXPECT_EQ(field.GetText(), c.result) << c.name;
        EXPECT_EQ(field.GetLength(), length) << c.name << ": the length never changes";
        const Selection s = SelectionOf(field);
        EXPECT_EQ(s.start, c.selection.start) << c.name;
        EXPECT_EQ(s.end, c.selection.end) << c.name;
    }
}

TEST(SEditBoxLL, TheFieldFindsItsPlacesInAnyTextAndNeverCutsIt)
{
    struct Case {
        const char* name;
        std::string text;
        // The hemisphere's index, or 0 when the text holds no editable place.
        int lastEditable;
        // -1 when the text holds no point.
        int decimal;
    };
    const Case cases[] = {
        {"a latitude", "33" + kDeg + "30.0000'S", 11, 5},
        {"a longitude in seconds", "093" + kDeg + "07'24.44\"W", 13, 9},
        {"no point", "45" + kDeg + "N", 3, -1},
        {"nothing editable", "''", 0, -1},
    };
    for (const Case& c : cases) {
        SEditBoxLL field;
        // SetText accepts any text and the field derives its editable places from that text alone,
        // with no value set.
        field.SetText(c.text);
        EXPECT_EQ(field.GetLastEditableIndex(), c.lastEditable) << c.name;
        EXPECT_EQ(field.GetDecimalIndex(), c.decimal) << c.name;
        // '.' with no point, SAVE past the last place and a digit on a mark must all leave the
        // length untouched.
        Keys(field, {'.', kSave, kSave, '1'});
        // GetLength counts UTF-16 units, in which the degree sign is one, hence the conversion of
        // the UTF-8 text.
        EXPECT_EQ(field.GetLength(), static_cast<int>(plat::Utf8ToUtf16(c.text).size())) << c.name;
    }

    // A keypad's 13-character limit would cut the hemisphere off a 14-character longitude.
    SEditBoxLL longitude;
    // A last index of 12 allows thirteen characters, one short of the fourteen in 093°07'24.44"W;
    // the coordinate field keeps the whole text regardless.
    longitude.SetMaxIndex(12);
    longitude.SetFormatStyle(2);
    longitude.SetRangeLimit(180);
    // 0.1234567 degrees is 7.407 minutes, and 0.407 minutes is 24.44 seconds to two places, so the
    // text is 093°07'24.44"W and '1' overtypes the leading 0.
    longitude.SetValue(-93.1234567);
    longitude.HandleKey('1');
    EXPECT_EQ(longitude.GetText(), "193" + kDeg + "07'24.44\"W");

    // The degree limit comes from a keypad's maximum, rounded down, whatever its size.
    struct Limit {
        double maximum;
        int limit;
        int width;
    };
    // Below 100 the degrees take two digits and from 100 up three; 1e10 exceeds int and is held as
    // the int maximum, yet the degrees still show three digits.
    const Limit limits[] = {{90.0, 90, 2}, {99.9, 99, 2}, {100.0, 100, 3}, {180.0, 180, 3}, {1e10, 2147483647, 3}};
    for (const Limit& l : limits) {
        SEditBoxLL field;
        field.SetRangeLimit(l.maximum);
        EXPECT_EQ(field.GetRangeLimit(), l.limit) << l.maximum;
        field.SetValue(5.0);
        // find gives a byte offset, which equals the number of degree digits because they come
        // first and are one byte each.
        EXPECT_EQ(field.GetText().find(kDeg), static_cast<size_t>(l.width)) << l.maximum;
    }
}

// The painted field: one cell per character, the caret a bar before its cell.
class SEditBoxPaint : public ToolkitTest {
protected:
    // The field is 300 by 50 at (10, 10) in the popup. A cell is the width of 'X' plus three
    // pixels, and top is where a line of that height starts when centred in the field's 50 pixels.
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ASSERT_TRUE(parent.MakePopup(20, 20, 320, 80, WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN));
        ASSERT_TRUE(field.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 310, 60), &parent, kId));
        font.CreateFont(24, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        field.SetFont(&font, false);
        field.SetCaretColour(kCaret);
        field.SetBkColour(kBack);
        field.SetTextColour(kInk);
        CClientDC dc(&field);
        CFont* old = dc.SelectObject(&font);
        const CSize x = dc.GetTextExtent("X");
        dc.SelectObject(old);
        cell = x.cx + 3;
        charHeight = x.cy;
        top = (50 - charHeight) / 2;
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        font.DeleteObject();
        ToolkitTest::TearDown();
    }

    // How many pixels of the caret's colour a column of the field holds.
    int CaretPixels(const SavedWindow& shot, int x) const
    {
        // One pixel wide and the field's full 50 pixels tall.
        return shot.Count(CRect(x, 0, x + 1, 50), kCaret);
    }

    static constexpr int kId = 77;
    static constexpr COLORREF kCaret = RGB(0, 0, 128);
    static constexpr COLORREF kBack = RGB(255, 255, 0);
    static constexpr COLORREF kInk = RGB(0, 0, 0);
    RecordingWindow parent;
    SEditBox field;
    CFont font;
    int cell = 0;
    int charHeight = 0;
    int top = 0;
};

TEST_F(SEditBoxPaint, TheCaretAtTheEndStandsInTheCellAfterTheLastCharacter)
{
    field.SetText("123");
    field.HandleKey(kEnter);
    ASSERT_EQ(field.GetDisplayText(), "123 ");
    EXPECT_EQ(field.GetWindowText(), "123 ");
    SavedWindow shot(field.m_hWnd, "SEditBoxCaretAtEnd");
    ASSERT_TRUE(shot.ok());
    // In the field's own coordinates the text starts 10 pixels in, so the caret for index 3 is a
    // two-pixel bar ending just before the fourth cell. It reaches one pixel above and below the
    // characters, hence charHeight + 2 pixels per column.
    const int caretX = 10 + 3 * cell - 2;
    EXPECT_EQ(CaretPixels(shot, caretX), charHeight + 2);
    EXPECT_EQ(CaretPixels(shot, caretX + 1), charHeight + 2);
    EXPECT_EQ(shot.At(caretX, top - 1), kCaret);
    EXPECT_EQ(shot.At(caretX, top + charHeight), kCaret);
    // Nowhere else: not before the first character, not in the cells of the digits.
    for (int x = 0; x < 300; ++x) {
        if (x != caretX && x != caretX + 1) {
            EXPECT_EQ(CaretPixels(shot, x), 0) << "column " << x;
        }
    }
    // The digits are inked in their cells, and the background is the field's.
    EXPECT_GT(shot.Count(CRect(10, top, 10 + 3 * cell, top + charHeight), kInk), 0);
    // A corner outside any cell shows the field's background colour.
    EXPECT_EQ(shot.At(2, 2), kBack);
}

TEST_F(SEditBoxPaint, ASelectionFillsItsCellsAndInksThemInTheBackground)
{
    field.SetText("12");
    SavedWindow shot(field.m_hWnd, "SEditBoxSelection");
    ASSERT_TRUE(shot.ok());
    // Both cells filled in the caret colour, from one pixel before the first cell.
    const CRect cells(9, top - 1, 10 + 2 * cell, top + charHeight + 1);
    EXPECT_EQ(shot.At(9, top - 1), kCaret);
    EXPECT_EQ(shot.At(10 + 2 * cell - 1, top + charHeight), kCaret);
    EXPECT_EQ(shot.At(10 + 2 * cell, top), kBack) << "the selection ends with its last cell";
    EXPECT_EQ(shot.Count(cells, kInk), 0) << "selected characters are drawn in the background colour";
    EXPECT_GT(shot.Count(cells, kBack), 0);
    // With no caret bar of its own.
    EXPECT_EQ(shot.At(7, top + charHeight / 2), kBack);
}

}  // namespace
