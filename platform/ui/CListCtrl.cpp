/*
 * Wraps a report-mode list view by sending LVM_ messages to m_hWnd. The convenience overloads fill
 * an LVITEM or LVCOLUMN on the stack and pass it to the pointer-taking forms, so the mask decides
 * which fields the control reads. Any pointer handed over only needs to stay valid for the
 * synchronous send. The header is reached through one reused CHeaderCtrl member whose handle is
 * refreshed on each request.
 */
#include "platform/ui/CListCtrl.h"

#include <vector>

#include "platform/ui/CImageList.h"

namespace {
// Sign-extends an index, so -1 (no item, or all items) arrives with all bits set.
WPARAM W(int i)
{
    return static_cast<WPARAM>(static_cast<intptr_t>(i));
}
template <class T>
LPARAM L(T* p)
{
    return reinterpret_cast<LPARAM>(p);
}
}  // namespace

bool CListCtrl::Create(uint32_t style, const RECT& rect, CWnd* parent, unsigned id)
{
    return CWnd::Create("SysListView32", nullptr, style, rect, parent, id);
}

int CListCtrl::GetItemCount() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETITEMCOUNT, 0, 0));
}

int CListCtrl::InsertItem(const LVITEM* item)
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_INSERTITEM, 0, L(item)));
}

int CListCtrl::InsertItem(int item, const std::string& text)
{
    // Both short forms end in the masked form with state, state mask and parameter at zero. Only
    // the fields named by the LVIF_ bits in mask count.
    return InsertItem(LVIF_TEXT, item, text, 0, 0, 0, 0);
}

int CListCtrl::InsertItem(int item, const std::string& text, int image)
{
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, item, text, 0, 0, image, 0);
}

int CListCtrl::InsertItem(uint32_t mask, int item, const std::string& text, uint32_t state, uint32_t stateMask,
                          int image, LPARAM param)
{
    LVITEM it;
    it.mask = mask;
    it.iItem = item;
    // Borrows text's buffer, which stays valid through the send because text outlives this call.
    it.pszText = const_cast<char*>(text.c_str());
    it.state = state;
    it.stateMask = stateMask;
    it.iImage = image;
    it.lParam = param;
    return InsertItem(&it);
}

bool CListCtrl::SetItem(const LVITEM* item)
{
    return ::SendMessage(m_hWnd, LVM_SETITEM, 0, L(item)) != 0;
}

bool CListCtrl::SetItem(int item, int subItem, uint32_t mask, const char* text, int image, uint32_t state,
                        uint32_t stateMask, LPARAM param)
{
    // Same as the nine-argument form with indent 0.
    return SetItem(item, subItem, mask, text, image, state, stateMask, param, 0);
}

bool CListCtrl::SetItem(int item, int subItem, uint32_t mask, const char* text, int image, uint32_t state,
                        uint32_t stateMask, LPARAM param, int indent)
{
    LVITEM it;
    it.mask = mask;
    it.iItem = item;
    it.iSubItem = subItem;
    it.pszText = const_cast<char*>(text);
    it.iImage = image;
    it.state = state;
    it.stateMask = stateMask;
    it.lParam = param;
    it.iIndent = indent;
    return SetItem(&it);
}

bool CListCtrl::GetItem(LVITEM* item) const
{
    return ::SendMessage(m_hWnd, LVM_GETITEM, 0, L(item)) != 0;
}

bool CListCtrl::SetItemText(int item, int subItem, const std::string& text)
{
    LVITEM it;
    // Only iSubItem and pszText are set, because LVM_SETITEMTEXT takes the row from WPARAM.
    it.iSubItem = subItem;
    it.pszText = const_cast<char*>(text.c_str());
    return ::SendMessage(m_hWnd, LVM_SETITEMTEXT, W(item), L(&it)) != 0;
}

std::string CListCtrl::GetItemText(int item, int subItem) const
{
    LVITEM it;
    it.iSubItem = subItem;
    // The first send's result sizes the buffer, plus one char for the terminator. The second send
    // fills the buffer, with cchTextMax as its limit.
    auto length = static_cast<size_t>(::SendMessage(m_hWnd, LVM_GETITEMTEXT, W(item), L(&it)));
    std::vector<char> buffer(length + 1);
    it.pszText = buffer.data();
    it.cchTextMax = static_cast<int>(buffer.size());
    ::SendMessage(m_hWnd, LVM_GETITEMTEXT, W(item), L(&it));
    // Built from the buffer as a C string, so the text ends at its first zero.
    return std::string(buffer.data());
}

uintptr_t CListCtrl::GetItemData(int item) const
{
    LVITEM it;
    it.mask = LVIF_PARAM;
    it.iItem = item;
    // A failed lookup and stored data of 0 both return 0.
    return GetItem(&it) ? static_cast<uintptr_t>(it.lParam) : 0;
}

bool CListCtrl::SetItemData(int item, uintptr_t data)
{
    // Sets only the row's parameter on column 0, because text, image and state are not in the
    // mask.
    return SetItem(item, 0, LVIF_PARAM, nullptr, 0, 0, 0, static_cast<LPARAM>(data));
}

bool CListCtrl::DeleteItem(int item)
{
    return ::SendMessage(m_hWnd, LVM_DELETEITEM, W(item), 0) != 0;
}

bool CListCtrl::DeleteAllItems()
{
    return ::SendMessage(m_hWnd, LVM_DELETEALLITEMS, 0, 0) != 0;
}

int CListCtrl::InsertColumn(int column, const LVCOLUMN* description)
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_INSERTCOLUMN, W(column), L(description)));
}

int CListCtrl::InsertColumn(int column, const std::string& heading, int format, int width, int subItem)
{
    LVCOLUMN c;
    c.mask = LVCF_FMT | LVCF_TEXT;
    c.fmt = format;
    c.pszText = const_cast<char*>(heading.c_str());
    // A value of -1 leaves width or sub-item out of the mask, so that field is not sent.
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return InsertColumn(column, &c);
}

bool CListCtrl::DeleteColumn(int column)
{
    return ::SendMessage(m_hWnd, LVM_DELETECOLUMN, W(column), 0) != 0;
}

bool CListCtrl::GetColumn(int column, LVCOLUMN* description) const
{
    return ::SendMessage(m_hWnd, LVM_GETCOLUMN, W(column), L(description)) != 0;
}

bool CListCtrl::SetColumn(int column, const LVCOLUMN* description)
{
    return ::SendMessage(m_hWnd, LVM_SETCOLUMN, W(column), L(description)) != 0;
}

int CListCtrl::GetColumnWidth(int column) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETCOLUMNWIDTH, W(column), 0));
}

bool CListCtrl::SetColumnWidth(int column, int width)
{
    return ::SendMessage(m_hWnd, LVM_SETCOLUMNWIDTH, W(column), width) != 0;
}

bool CListCtrl::SetColumnOrderArray(int count, const int* order)
{
    return ::SendMessage(m_hWnd, LVM_SETCOLUMNORDERARRAY, W(count), L(order)) != 0;
}

bool CListCtrl::GetColumnOrderArray(int* order, int count) const
{
    // A negative count asks the header how many columns exist, and order must have room for that
    // many ints.
    if (count < 0)
        count = GetHeaderCtrl()->GetItemCount();
    return ::SendMessage(m_hWnd, LVM_GETCOLUMNORDERARRAY, W(count), L(order)) != 0;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    // Returns the same member every time, with its handle re-read from the control. The member is
    // never attached, so it owns nothing.
    m_header.m_hWnd = reinterpret_cast<HWND>(::SendMessage(m_hWnd, LVM_GETHEADER, 0, 0));
    return &m_header;
}

int CListCtrl::FindItem(const LVFINDINFO* find, int start) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_FINDITEM, W(start), L(find)));
}

bool CListCtrl::SortItems(PFNLVCOMPARE compare, uintptr_t data)
{
    // data travels in WPARAM and the compare function in LPARAM, the order LVM_SORTITEMS takes.
    return ::SendMessage(m_hWnd, LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare)) != 0;
}

bool CListCtrl::SetItemState(int item, uint32_t state, uint32_t mask)
{
    LVITEM it;
    it.state = state;
    it.stateMask = mask;
    // Only state and stateMask are read, and item -1 applies the change to every item.
    return ::SendMessage(m_hWnd, LVM_SETITEMSTATE, W(item), L(&it)) != 0;
}

uint32_t CListCtrl::GetItemState(int item, uint32_t mask) const
{
    return static_cast<uint32_t>(::SendMessage(m_hWnd, LVM_GETITEMSTATE, W(item), static_cast<LPARAM>(mask)));
}

int CListCtrl::GetNextItem(int item, uint32_t flags) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETNEXTITEM, W(item), static_cast<LPARAM>(flags)));
}

unsigned CListCtrl::GetSelectedCount() const
{
    return static_cast<unsigned>(::SendMessage(m_hWnd, LVM_GETSELECTEDCOUNT, 0, 0));
}

int CListCtrl::GetSelectionMark() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETSELECTIONMARK, 0, 0));
}

int CListCtrl::SetSelectionMark(int item)
{
    // Here the item goes in LPARAM, not WPARAM.
    return static_cast<int>(::SendMessage(m_hWnd, LVM_SETSELECTIONMARK, 0, item));
}

bool CListCtrl::EnsureVisible(int item, bool partialOk)
{
    return ::SendMessage(m_hWnd, LVM_ENSUREVISIBLE, W(item), partialOk ? 1 : 0) != 0;
}

bool CListCtrl::RedrawItems(int first, int last)
{
    // last goes in LPARAM as a plain int.
    return ::SendMessage(m_hWnd, LVM_REDRAWITEMS, W(first), last) != 0;
}

bool CListCtrl::Update(int item)
{
    return ::SendMessage(m_hWnd, LVM_UPDATE, W(item), 0) != 0;
}

int CListCtrl::GetTopIndex() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETTOPINDEX, 0, 0));
}

int CListCtrl::GetCountPerPage() const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_GETCOUNTPERPAGE, 0, 0));
}

bool CListCtrl::GetItemRect(int item, RECT* rect, uint32_t code) const
{
    if (!rect)
        return false;
    // The left field carries the LVIR_ code in to the control, which then fills the whole
    // rectangle.
    rect->left = static_cast<int32_t>(code);
    return ::SendMessage(m_hWnd, LVM_GETITEMRECT, W(item), L(rect)) != 0;
}

int CListCtrl::HitTest(POINT pt, uint32_t* flags) const
{
    LVHITTESTINFO info;
    info.pt = pt;
    // Gives the index of the item under pt, or -1 when there is none, while info.flags tells where
    // the point fell.
    int i = static_cast<int>(::SendMessage(m_hWnd, LVM_HITTEST, 0, L(&info)));
    if (flags)
        *flags = info.flags;
    return i;
}

int CListCtrl::SubItemHitTest(LVHITTESTINFO* info) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LVM_SUBITEMHITTEST, 0, L(info)));
}

uint32_t CListCtrl::SetExtendedStyle(uint32_t style)
{
    return static_cast<uint32_t>(::SendMessage(m_hWnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}

uint32_t CListCtrl::GetExtendedStyle() const
{
    return static_cast<uint32_t>(::SendMessage(m_hWnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
}

HIMAGELIST CListCtrl::SetImageList(CImageList* list, int which)
{
    // A null list clears the current image list of that kind. The list is not owned, so it has to
    // outlive its use by the control.
    return reinterpret_cast<HIMAGELIST>(
        ::SendMessage(m_hWnd, LVM_SETIMAGELIST, W(which), reinterpret_cast<LPARAM>(list ? list->m_hImageList : nullptr)));
}

HIMAGELIST CListCtrl::GetImageList(int which) const
{
    return reinterpret_cast<HIMAGELIST>(::SendMessage(m_hWnd, LVM_GETIMAGELIST, W(which), 0));
}

bool CListCtrl::SetBkColor(COLORREF colour)
{
    return ::SendMessage(m_hWnd, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour)) != 0;
}

COLORREF CListCtrl::GetBkColor() const
{
    return static_cast<COLORREF>(::SendMessage(m_hWnd, LVM_GETBKCOLOR, 0, 0));
}

bool CListCtrl::SetTextColor(COLORREF colour)
{
    return ::SendMessage(m_hWnd, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(colour)) != 0;
}

COLORREF CListCtrl::GetTextColor() const
{
    return static_cast<COLORREF>(::SendMessage(m_hWnd, LVM_GETTEXTCOLOR, 0, 0));
}

bool CListCtrl::SetTextBkColor(COLORREF colour)
{
    return ::SendMessage(m_hWnd, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(colour)) != 0;
}

COLORREF CListCtrl::GetTextBkColor() const
{
    return static_cast<COLORREF>(::SendMessage(m_hWnd, LVM_GETTEXTBKCOLOR, 0, 0));
}
