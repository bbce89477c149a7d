/*
 * Wraps each edit-control operation as one SendMessage of the matching EM_ message to m_hWnd, so
 * every method needs the window that Create makes. Results come back as the message's return value
 * cast to the method's type. GetSel is the one exception: it passes two out-parameters by address.
 */
#include "platform/ui/CEdit.h"

bool CEdit::Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id)
{
    return CWnd::Create("EDIT", nullptr, style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, bool noScroll)
{
    ::SendMessage(m_hWnd, EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(start)), end);
    // Scrolling the caret into view is a second message; noScroll skips it and leaves the visible
    // part of the text where it was.
    if (!noScroll)
        ::SendMessage(m_hWnd, EM_SCROLLCARET, 0, 0);
}

void CEdit::GetSel(int& start, int& end) const
{
    // Zeroed so that start and end come back as 0 if the message fills nothing.
    uint32_t s = 0, e = 0;
    ::SendMessage(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
}

void CEdit::ReplaceSel(const std::string& text)
{
    ::SendMessage(m_hWnd, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CEdit::SetLimitText(unsigned maxChars)
{
    ::SendMessage(m_hWnd, EM_LIMITTEXT, maxChars, 0);
}

unsigned CEdit::GetLimitText() const
{
    return static_cast<unsigned>(::SendMessage(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}

// Both margins are always set together: left goes in the low word of lParam and right in the high
// word, so a value above 65535 does not fit its word.
void CEdit::SetMargins(unsigned left, unsigned right)
{
    ::SendMessage(m_hWnd, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                  MAKELPARAM(static_cast<int32_t>(left), static_cast<int32_t>(right)));
}

uint32_t CEdit::GetMargins() const
{
    return static_cast<uint32_t>(::SendMessage(m_hWnd, EM_GETMARGINS, 0, 0));
}

bool CEdit::SetReadOnly(bool readOnly)
{
    // True when the control answered nonzero.
    return ::SendMessage(m_hWnd, EM_SETREADONLY, readOnly ? 1 : 0, 0) != 0;
}

bool CEdit::GetModify() const
{
    return ::SendMessage(m_hWnd, EM_GETMODIFY, 0, 0) != 0;
}

void CEdit::SetModify(bool modified)
{
    ::SendMessage(m_hWnd, EM_SETMODIFY, modified ? 1 : 0, 0);
}

int CEdit::GetLineCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, EM_GETLINECOUNT, 0, 0));
}

int CEdit::LineIndex(int line) const
{
    return static_cast<int>(::SendMessage(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(static_cast<intptr_t>(line)), 0));
}

int CEdit::LineFromChar(int index) const
{
    return static_cast<int>(::SendMessage(m_hWnd, EM_LINEFROMCHAR, static_cast<WPARAM>(static_cast<intptr_t>(index)), 0));
}

int CEdit::GetFirstVisibleLine() const
{
    return static_cast<int>(::SendMessage(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0));
}

// EM_LINESCROLL takes the character count in wParam and the line count in lParam, the reverse of
// this method's parameter order.
void CEdit::LineScroll(int lines, int chars)
{
    ::SendMessage(m_hWnd, EM_LINESCROLL, static_cast<WPARAM>(static_cast<intptr_t>(chars)), lines);
}
