/*
 * Each method sends one CB_ message to the box's own window and casts the LRESULT to its return
 * type, so failure codes such as CB_ERR reach the caller unchanged.
 */
#include "platform/ui/CComboBox.h"

namespace {
// Sign-extends through intptr_t: -1 becomes a WPARAM with every bit set, which the control reads
// back as -1.
WPARAM Index(int i)
{
    return static_cast<WPARAM>(static_cast<intptr_t>(i));
}
}  // namespace

bool CComboBox::Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id)
{
    return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}

// Returns the new item's index, which in a sorted box is its sorted place rather than the end.
int CComboBox::AddString(const std::string& text)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

// An index of -1 appends; the inserted item is not sorted into place.
int CComboBox::InsertString(int index, const std::string& text)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_INSERTSTRING, Index(index), reinterpret_cast<LPARAM>(text.c_str())));
}

// The index is unsigned, so it goes to WPARAM without Index.
int CComboBox::DeleteString(unsigned index)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_DELETESTRING, index, 0));
}

void CComboBox::ResetContent()
{
    ::SendMessage(m_hWnd, CB_RESETCONTENT, 0, 0);
}

int CComboBox::GetCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT, 0, 0));
}

int CComboBox::GetCurSel() const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL, 0, 0));
}

// -1 clears the selection; Win32 then returns CB_ERR although nothing failed.
int CComboBox::SetCurSel(int index)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_SETCURSEL, Index(index), 0));
}

int CComboBox::GetLBText(int index, std::string& text) const
{
    // Passes the std::string itself as LPARAM, not a character buffer, so the caller sizes
    // nothing.
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXT, Index(index), reinterpret_cast<LPARAM>(&text)));
}

std::string CComboBox::GetLBText(int index) const
{
    // The count is dropped; t stays empty if the message writes nothing into it.
    std::string t;
    GetLBText(index, t);
    return t;
}

int CComboBox::GetLBTextLen(int index) const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, Index(index), 0));
}

uintptr_t CComboBox::GetItemData(int index) const
{
    return static_cast<uintptr_t>(::SendMessage(m_hWnd, CB_GETITEMDATA, Index(index), 0));
}

int CComboBox::SetItemData(int index, uintptr_t data)
{
    // Stored as LPARAM and read back through uintptr_t by GetItemData, so a pointer round-trips.
    return static_cast<int>(::SendMessage(m_hWnd, CB_SETITEMDATA, Index(index), static_cast<LPARAM>(data)));
}

int CComboBox::FindString(int startAfter, const std::string& prefix) const
{
    // Searches from the item after startAfter, wrapping, for the first item that starts with
    // prefix; -1 searches from the top.
    return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRING, Index(startAfter), reinterpret_cast<LPARAM>(prefix.c_str())));
}

int CComboBox::FindStringExact(int startAfter, const std::string& text) const
{
    return static_cast<int>(
        ::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, Index(startAfter), reinterpret_cast<LPARAM>(text.c_str())));
}

int CComboBox::SelectString(int startAfter, const std::string& prefix)
{
    // Like FindString, but also makes the match the current selection.
    return static_cast<int>(::SendMessage(m_hWnd, CB_SELECTSTRING, Index(startAfter), reinterpret_cast<LPARAM>(prefix.c_str())));
}

int CComboBox::GetItemHeight(int index) const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETITEMHEIGHT, Index(index), 0));
}

int CComboBox::SetItemHeight(int index, unsigned height)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_SETITEMHEIGHT, Index(index), static_cast<LPARAM>(height)));
}

void CComboBox::ShowDropDown(bool show)
{
    ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, show ? 1 : 0, 0);
}

bool CComboBox::GetDroppedState() const
{
    return ::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void CComboBox::GetDroppedControlRect(RECT* rect) const
{
    ::SendMessage(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}

int CComboBox::SetDroppedWidth(unsigned width)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_SETDROPPEDWIDTH, width, 0));
}

int CComboBox::GetDroppedWidth() const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETDROPPEDWIDTH, 0, 0));
}

int CComboBox::GetTopIndex() const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETTOPINDEX, 0, 0));
}

int CComboBox::SetTopIndex(int index)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_SETTOPINDEX, Index(index), 0));
}
