/*
 * Thin wrappers that send list-box messages to m_hWnd and cast the reply back. Nothing is cached,
 * so every call reflects the control's state at that moment. Signed indices pass through intptr_t
 * into WPARAM, so -1 reaches the control with all bits set.
 */
#include "platform/ui/CListBox.h"

bool CListBox::Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id)
{
    return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}

int CListBox::AddString(const std::string& text)
{
    // The control gets a pointer into text, which only has to live for this synchronous send. The
    // returned index is where the string landed, which can differ from the end when the box sorts.
    return static_cast<int>(::SendMessage(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int CListBox::InsertString(int index, const std::string& text)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(static_cast<intptr_t>(index)),
                                          reinterpret_cast<LPARAM>(text.c_str())));
}

int CListBox::DeleteString(unsigned index)
{
    // Returns the number of items left, or a negative error for an index past the end.
    return static_cast<int>(::SendMessage(m_hWnd, LB_DELETESTRING, index, 0));
}

void CListBox::ResetContent()
{
    ::SendMessage(m_hWnd, LB_RESETCONTENT, 0, 0);
}

int CListBox::GetCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT, 0, 0));
}

int CListBox::GetCurSel() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETCURSEL, 0, 0));
}

int CListBox::SetCurSel(int index)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(index)), 0));
}

int CListBox::GetText(int index, std::string& text) const
{
    // The control receives the address of the std::string object itself, not a character buffer.
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(static_cast<intptr_t>(index)),
                                          reinterpret_cast<LPARAM>(&text)));
}

std::string CListBox::GetText(int index) const
{
    std::string t;
    // The length or error result is dropped, so a call that leaves t untouched returns an empty
    // string.
    GetText(index, t);
    return t;
}

int CListBox::GetTextLen(int index) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(static_cast<intptr_t>(index)), 0));
}

uintptr_t CListBox::GetItemData(int index) const
{
    return static_cast<uintptr_t>(::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(static_cast<intptr_t>(index)), 0));
}

int CListBox::SetItemData(int index, uintptr_t data)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(static_cast<intptr_t>(index)),
                                          static_cast<LPARAM>(data)));
}

int CListBox::FindString(int startAfter, const std::string& prefix) const
{
    // With startAfter -1 the search starts at the first item. It matches by prefix and wraps past
    // the end back to startAfter.
    return static_cast<int>(::SendMessage(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(static_cast<intptr_t>(startAfter)),
                                          reinterpret_cast<LPARAM>(prefix.c_str())));
}

int CListBox::FindStringExact(int startAfter, const std::string& text) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_FINDSTRINGEXACT,
                                          static_cast<WPARAM>(static_cast<intptr_t>(startAfter)),
                                          reinterpret_cast<LPARAM>(text.c_str())));
}

int CListBox::SelectString(int startAfter, const std::string& prefix)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SELECTSTRING, static_cast<WPARAM>(static_cast<intptr_t>(startAfter)),
                                          reinterpret_cast<LPARAM>(prefix.c_str())));
}

int CListBox::GetItemHeight(int index) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(static_cast<intptr_t>(index)), 0));
}

int CListBox::SetItemHeight(int index, unsigned height)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(static_cast<intptr_t>(index)),
                                          static_cast<LPARAM>(height)));
}

bool CListBox::SetTabStops()
{
    return ::SendMessage(m_hWnd, LB_SETTABSTOPS, 0, 0) != 0;
}

bool CListBox::SetTabStops(int eachDlu)
{
    // The single value is passed by its address as a one-element array.
    return ::SendMessage(m_hWnd, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&eachDlu)) != 0;
}

bool CListBox::SetTabStops(int count, const int* dlus)
{
    // dlus must point to count values for the duration of the send.
    return ::SendMessage(m_hWnd, LB_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(dlus)) != 0;
}

int CListBox::GetTopIndex() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETTOPINDEX, 0, 0));
}

int CListBox::SetTopIndex(int index)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SETTOPINDEX, static_cast<WPARAM>(static_cast<intptr_t>(index)), 0));
}

int CListBox::GetHorizontalExtent() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETHORIZONTALEXTENT, 0, 0));
}

void CListBox::SetHorizontalExtent(int pixels)
{
    ::SendMessage(m_hWnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(pixels), 0);
}

int CListBox::GetItemRect(int index, RECT* rect) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(static_cast<intptr_t>(index)),
                                          reinterpret_cast<LPARAM>(rect)));
}

unsigned CListBox::ItemFromPoint(POINT pt, bool& outside) const
{
    // MAKELPARAM keeps only the low 16 bits of each coordinate. The reply holds the item in its
    // low word and the outside flag in its high word, so 0x00010003 gives item 3 with outside set.
    auto r = static_cast<uintptr_t>(::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y)));
    outside = HIWORD(r) != 0;
    return LOWORD(r);
}
