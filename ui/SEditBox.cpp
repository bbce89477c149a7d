/*
 * Implements a one-line keypad edit box. The text is held as UTF-16 with a selection from
 * m_selStart up to m_selEnd, where an empty selection is the caret. HandleKey moves the caret,
 * deletes or inserts, and then calls Refresh. Refresh cuts the text to m_maxIndex + 1 characters,
 * clamps the selection, builds the display text and repaints at once. OnPaint draws every
 * character in a cell of the same width, so positions on screen match the keypad's counting. The
 * colour setters return the previous colour.
 */
#include "ui/SEditBox.h"

#include <algorithm>
#include <utility>

#include "platform/kernel/CodePage.h"
#include "platform/ui/CDC.h"
#include "platform/ui/WinUser.h"
#include "view/DayNight.h"

namespace {

// Where the first cell starts, and how much wider than an "X" every cell is.
constexpr int kFirstCellX = 10;
constexpr int kCellPadding = 3;

}  // namespace

BEGIN_MESSAGE_MAP(SEditBox, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

SEditBox::SEditBox() = default;

SEditBox::~SEditBox() = default;

void SEditBox::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    ModifyStyle(0, 0x0B);
}

// Only digits, capital letters, space, '.', ',', '$' and '-' are accepted; InsertChar drops
// everything else.
bool SEditBox::IsAllowedChar(int ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || ch == ' ' || ch == '.' || ch == ',' ||
           ch == '$' || ch == '-';
}

void SEditBox::SetRawText(const std::string& text)
{
    m_text = plat::Utf8ToUtf16(text);
}

// Setting text selects all of it, so the first typed character replaces the whole text.
void SEditBox::SetText(const std::string& text)
{
    SetRawText(text);
    m_selStart = 0;
    m_selEnd = GetLength();
    Refresh();
}

std::string SEditBox::GetText() const
{
    return plat::Utf16ToUtf8(m_text);
}

std::string SEditBox::GetDisplayText() const
{
    return plat::Utf16ToUtf8(m_displayText);
}

char16_t SEditBox::CharAt(int index) const
{
    // An index outside the text reads as 0, and SetCharAt ignores it.
    return index >= 0 && index < GetLength() ? m_text[static_cast<size_t>(index)] : u'\0';
}

void SEditBox::SetCharAt(int index, char16_t ch)
{
    if (index >= 0 && index < GetLength())
        m_text[static_cast<size_t>(index)] = ch;
}

void SEditBox::SetMaxIndex(int maxIndex)
{
    // The limit is an index, so the text holds at most maxIndex + 1 characters; a negative value
    // counts as 0.
    m_maxIndex = std::max(0, maxIndex);
}

void SEditBox::SetFont(CFont* font, bool redraw)
{
    m_font = font;
    // The font is passed to the window without a redraw; OnPaint uses m_font first whenever it has
    // a handle.
    if (m_hWnd && font)
        CStatic::SetFont(font, false);
    if (redraw)
        Refresh();
}

COLORREF SEditBox::SetCaretColour(COLORREF colour)
{
    return std::exchange(m_caretColour, colour);
}

COLORREF SEditBox::SetBkColour(COLORREF colour)
{
    return std::exchange(m_bkColour, colour);
}

COLORREF SEditBox::SetTextColour(COLORREF colour)
{
    return std::exchange(m_textColour, colour);
}

void SEditBox::SetDayNightColours()
{
    m_textColour = PickDayNightEntry(MessageColours, 3);
    m_bkColour = PickDayNightEntry(MessageColours, 2);
    m_caretColour = PickDayNightEntry(MessageColours, 6);
}

void SEditBox::SetSelection(int start, int end)
{
    const int length = GetLength();
    m_selStart = std::clamp(start, 0, length);
    // An end before the start would make a typed character repeat the text between them.
    m_selEnd = end <= m_selStart ? m_selStart : std::min(end, length);
}

void SEditBox::GetSelection(int& start, int* end) const
{
    start = m_selStart;
    if (end)
        *end = m_selEnd;
}

// Returns true when a '.' lies where typing over the selection would keep it.
bool SEditBox::HoldsPointOutsideSelection() const
{
    for (int i = 0; i < GetLength(); ++i)
        if ((i < m_selStart || i >= m_selEnd) && m_text[static_cast<size_t>(i)] == u'.')
            return true;
    return false;
}

void SEditBox::CaretRight()
{
    if (m_selEnd < GetLength())
        ++m_selEnd;
    m_selStart = m_selEnd;
}

void SEditBox::CaretLeft()
{
    if (m_selStart > 0)
        --m_selStart;
    m_selEnd = m_selStart;
}

int SEditBox::HandleKey(int key)
{
    switch (key) {
    // VK_BACK and VK_RIGHT are the codes of KEY_SAVE and KEY_ENTER, and both step the caret right.
    // VK_LEFT is KEY_SET and steps it left; VK_DOWN is KEY_DEC and deletes.
    case VK_BACK:
    case VK_RIGHT:
        CaretRight();
        break;
    case VK_LEFT:
        CaretLeft();
        break;
    case VK_DOWN:
        // Deletes backwards one character; a selection is not deleted as a whole.
        if (m_selStart > 0 && m_selStart <= GetLength()) {
            --m_selStart;
            m_text.erase(static_cast<size_t>(m_selStart), 1);
            m_selEnd = m_selStart;
        }
        break;
    default:
        InsertChar(key);
        break;
    }
    // Every key ends in Refresh, so the screen follows at once; the result is always 0.
    return Refresh();
}

void SEditBox::CutToLimit()
{
    const int limit = m_maxIndex + 1;
    if (GetLength() > limit) {
        m_text.resize(static_cast<size_t>(limit));
        // After cutting, the selection is kept within the remaining text.
        m_selStart = std::min(m_selStart, m_maxIndex);
        m_selEnd = std::min(m_selEnd, m_maxIndex);
    }
}

void SEditBox::InsertChar(int ch)
{
    if (!IsAllowedChar(ch))
        return;
    // The text is cut before inserting, and Refresh cuts again afterwards. With maxIndex 4,
    // inserting X at index 2 of "12345" gives "12X345", which is then cut to "12X34".
    CutToLimit();
    const int length = GetLength();
    const int start = std::clamp(m_selStart, 0, length);
    const int end = std::clamp(m_selEnd, start, length);
    m_text = m_text.substr(0, static_cast<size_t>(start)) + static_cast<char16_t>(ch) +
             m_text.substr(static_cast<size_t>(end));
    m_selStart = start + 1;
    m_selEnd = m_selStart;
}

void SEditBox::ReplaceChar(int ch)
{
    // Selecting the single character at the caret makes the insert overwrite it. At the end of the
    // text, the selection end is clamped to the length, so the character is appended instead.
    m_selEnd = m_selStart + 1;
    InsertChar(ch);
}

int SEditBox::Refresh()
{
    CutToLimit();
    const int length = GetLength();
    m_displayText = m_text;
    // When the caret sits at or past the end, a space is added to the display text only, so the
    // caret has a cell to be drawn at.
    if (m_selStart >= length) {
        m_selStart = length;
        m_displayText += u' ';
    }
    m_selStart = std::max(0, m_selStart);
    m_selEnd = std::clamp(m_selEnd, m_selStart, length);
    if (m_hWnd) {
        SetWindowText(plat::Utf16ToUtf8(m_displayText));
        Invalidate(false);
        UpdateWindow();
    }
    return 0;
}

void SEditBox::OnPaint()
{
    CPaintDC dc(this);
    const int saved = dc.SaveDC();
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_bkColour);
    if (m_font && m_font->m_hObject)
        dc.SelectObject(m_font);
    else if (CFont* own = GetFont())
        dc.SelectObject(own);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.SetBkMode(TRANSPARENT);

    // One cell per character, whatever its own width, so the caret and the selection stand
    // where the keypad counts positions.
    const CSize x = dc.GetTextExtent("X");
    // For example, with an "X" 9 pixels wide, each cell is 12 pixels and cell i starts at 10 + 12
    // * i.
    const int cellWidth = x.cx + kCellPadding;
    const int charHeight = x.cy;
    const int y = (client.Height() - charHeight) / 2;
    const bool selection = m_selStart < m_selEnd;
    int left = kFirstCellX;
    for (int i = 0; i < static_cast<int>(m_displayText.size()); ++i) {
        COLORREF ink = m_textColour;
        // A selection fills its cells in the caret colour and draws their characters in the
        // background colour. Without a selection, a 2-pixel bar is drawn just left of the caret's
        // cell.
        if (selection) {
            if (i >= m_selStart && i < m_selEnd) {
                dc.FillSolidRect(left - 1, y - 1, cellWidth + 1, charHeight + 2, m_caretColour);
                ink = m_bkColour;
            }
        } else if (i == m_selStart) {
            dc.FillSolidRect(left - 2, y - 1, 2, charHeight + 2, m_caretColour);
        }
        dc.SetTextColor(ink);
        dc.TextOut(left, y, plat::Utf16ToUtf8(m_displayText.substr(static_cast<size_t>(i), 1)));
        left += cellWidth;
    }
    dc.RestoreDC(saved);
}
