#pragma once
// The one-line field the pilot types into on the on-screen keypads and in the field-edit popup:
// a row of fixed-width character cells with a caret bar or a highlighted selection. It never
// takes the keyboard focus; its owner hands it key codes (the keypad's cursor keys, the delete
// key and typed characters) and reads the text back when the entry is accepted.
//
// The key rules work on the object alone: without a window the field edits its text and
// selection the same way, which is how they are tested. With a window (a static control the
// owner's template holds, taken over with SubclassDlgItem) each change is painted at once.
//
// Positions are character indexes: a degree sign is one cell like a digit. User-interface
// thread only.
#include <string>

#include "platform/ui/CFont.h"
#include "platform/ui/CStatic.h"

class SEditBox : public CStatic {
public:
    static constexpr int kDefaultMaxIndex = 19;
    static constexpr COLORREF kDefaultCaretColour = RGB(0, 0, 64);
    static constexpr COLORREF kDefaultBkColour = RGB(255, 255, 255);
    static constexpr COLORREF kDefaultTextColour = RGB(0, 0, 0);

    SEditBox();
    ~SEditBox() override;

    // The text, wholly selected, so that the first typed character replaces it.
    virtual void SetText(const std::string& text);
    // One key: SAVE and ENTER move the caret right, SET left, DEC deletes the character before
    // the caret; any other code is typed (and ignored unless it is an allowed character).
    // Then the field is refreshed; returns what Refresh returns.
    virtual int HandleKey(int key);

    // The text holds at most maxIndex + 1 characters (never fewer than one).
    void SetMaxIndex(int maxIndex);
    int GetMaxIndex() const { return m_maxIndex; }
    // Borrowed from the owner; null paints in the control's own font.
    void SetFont(CFont* font, bool redraw = true);
    // Each returns the colour it replaces; the next paint shows the new one.
    COLORREF SetCaretColour(COLORREF colour);
    COLORREF SetBkColour(COLORREF colour);
    COLORREF SetTextColour(COLORREF colour);
    // The keypads' look, by day or night: dark ink on the notice colour of the message colours,
    // the caret and the selection in their dark blue.
    void SetDayNightColours();
    COLORREF GetCaretColour() const { return m_caretColour; }
    COLORREF GetBkColour() const { return m_bkColour; }
    COLORREF GetTextColour() const { return m_textColour; }

    // Types ch over the selection (or at the caret): the caret moves past it. A character the
    // field does not take changes nothing.
    void InsertChar(int ch);
    // Types ch over the character at the caret.
    void ReplaceChar(int ch);
    // Whether the field takes the character: '0'-'9', 'A'-'Z', blank, '.', ',', '$', '-'.
    static bool IsAllowedChar(int ch);

    std::string GetText() const;
    // The text as painted: the text, with one blank for the caret after its last character.
    std::string GetDisplayText() const;
    int GetLength() const { return static_cast<int>(m_text.size()); }
    // Brought inside the text: start within 0..length, end within start..length.
    void SetSelection(int start, int end);
    void GetSelection(int& start, int* end) const;
    // Whether a '.' stands outside the selection, where typing would not replace it.
    bool HoldsPointOutsideSelection() const;
    // The character at index; 0 outside the text.
    char16_t CharAt(int index) const;

    // Cuts the text to the limit, makes the display text and repaints the window when there is
    // one. 0.
    int Refresh();

protected:
    void PreSubclassWindow() override;
    void OnPaint();

    // Caret moves shared with the latitude/longitude field.
    void CaretRight();
    void CaretLeft();
    void SetCharAt(int index, char16_t ch);
    void SetRawText(const std::string& text);

    int m_selStart = 0;
    int m_selEnd = 0;

    DECLARE_MESSAGE_MAP()

private:
    void CutToLimit();

    int m_maxIndex = kDefaultMaxIndex;
    std::u16string m_text;
    std::u16string m_displayText;
    CFont* m_font = nullptr;
    COLORREF m_caretColour = kDefaultCaretColour;
    COLORREF m_bkColour = kDefaultBkColour;
    COLORREF m_textColour = kDefaultTextColour;
};
