/*
 * Declares the common-control vocabulary shared by the window layer and its callers: message and
 * notification numbers, style and flag bits, the records those messages carry, and the image-list
 * functions. Messages are offsets from a base (WM_USER, LVM_FIRST, HDM_FIRST), notifications count
 * downward from theirs, and flags are bits meant to be combined with | and tested with &. LVITEM
 * and LVCOLUMN each start with a mask field for the LVIF_ or LVCF_ bits of their kind.
 */
#pragma once
// The common controls' names with their Windows values: the progress bar, the list view in
// report mode with its header, image lists, and the custom-draw notification. Texts are UTF-8.
#include <cstdint>

#include "platform/ui/WinGdi.h"

// ---- Common notifications ----
constexpr uint32_t NM_FIRST = 0;
// The codes are unsigned, so the subtraction wraps: NM_CLICK is 0 - 2, stored as 0xFFFFFFFE, and
// each later code is lower still.
constexpr uint32_t NM_CLICK = NM_FIRST - 2;
constexpr uint32_t NM_DBLCLK = NM_FIRST - 3;
constexpr uint32_t NM_RETURN = NM_FIRST - 4;
constexpr uint32_t NM_SETFOCUS = NM_FIRST - 7;
constexpr uint32_t NM_KILLFOCUS = NM_FIRST - 8;
constexpr uint32_t NM_CUSTOMDRAW = NM_FIRST - 12;

// Markers rather than colours: both set the high byte and differ only in the low three bytes, so a
// test must compare the whole value.
constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// ---- Custom draw ----
constexpr uint32_t CDDS_PREPAINT = 0x00000001;
// Stages 1 to 4 sit in the low word; CDDS_ITEM and CDDS_SUBITEM are flags in the high word added
// to a stage.
constexpr uint32_t CDDS_POSTPAINT = 0x00000002;
constexpr uint32_t CDDS_PREERASE = 0x00000003;
constexpr uint32_t CDDS_POSTERASE = 0x00000004;
constexpr uint32_t CDDS_ITEM = 0x00010000;
constexpr uint32_t CDDS_SUBITEM = 0x00020000;
// This is 0x00010001; a stage with CDDS_SUBITEM also set, 0x00030001, is not equal to it, so a
// handler that wants sub-items must mask rather than compare.
constexpr uint32_t CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr uint32_t CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
// Answers combine with |: CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT is 0x30, while CDRF_DODEFAULT
// sets no bit at all.
constexpr uint32_t CDRF_DODEFAULT = 0x00000000;
constexpr uint32_t CDRF_NEWFONT = 0x00000002;
constexpr uint32_t CDRF_SKIPDEFAULT = 0x00000004;
constexpr uint32_t CDRF_NOTIFYPOSTPAINT = 0x00000010;
constexpr uint32_t CDRF_NOTIFYITEMDRAW = 0x00000020;
constexpr uint32_t CDRF_NOTIFYSUBITEMDRAW = 0x00000020;  // the same bit, as on Windows
constexpr uint32_t CDRF_NOTIFYPOSTERASE = 0x00000040;
// Item state bits for uItemState; several can be set at once, e.g. selected and focused give
// 0x0011.
constexpr uint32_t CDIS_SELECTED = 0x0001;
constexpr uint32_t CDIS_GRAYED = 0x0002;
constexpr uint32_t CDIS_DISABLED = 0x0004;
constexpr uint32_t CDIS_FOCUS = 0x0010;

// Begins with NMHDR, so &nmcd.hdr can be handed to NotifyRecord, which fills in the sender's
// handle, id and code; NMLVCUSTOMDRAW nests this record the same way.
struct NMCUSTOMDRAW {
    NMHDR hdr;
    uint32_t dwDrawStage = 0;
    HDC hdc = nullptr;
    RECT rc;
    uintptr_t dwItemSpec = 0;
    uint32_t uItemState = 0;
    LPARAM lItemlParam = 0;
};

struct NMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    int iSubItem = 0;
};

// ---- Progress bar ----
constexpr uint32_t PBS_SMOOTH = 0x01;
constexpr uint32_t PBS_VERTICAL = 0x04;
constexpr uint32_t PBM_SETRANGE = WM_USER + 1;
constexpr uint32_t PBM_SETPOS = WM_USER + 2;
constexpr uint32_t PBM_DELTAPOS = WM_USER + 3;
constexpr uint32_t PBM_SETSTEP = WM_USER + 4;
constexpr uint32_t PBM_STEPIT = WM_USER + 5;
constexpr uint32_t PBM_SETRANGE32 = WM_USER + 6;
constexpr uint32_t PBM_GETRANGE = WM_USER + 7;  // wParam: true for the low end; lParam: PBRANGE*
constexpr uint32_t PBM_GETPOS = WM_USER + 8;

struct PBRANGE {
    int iLow = 0;
    int iHigh = 0;
};

// ---- Image lists ----
struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;
// ILC_COLORn equals n (ILC_COLOR24 is 0x18, that is 24), so no depth value uses the ILC_MASK bit:
// ILC_COLOR24 | ILC_MASK is 0x19.
constexpr uint32_t ILC_MASK = 0x0001;
constexpr uint32_t ILC_COLOR = 0x0000;
constexpr uint32_t ILC_COLOR4 = 0x0004;
constexpr uint32_t ILC_COLOR8 = 0x0008;
constexpr uint32_t ILC_COLOR16 = 0x0010;
constexpr uint32_t ILC_COLOR24 = 0x0018;
constexpr uint32_t ILC_COLOR32 = 0x0020;
constexpr uint32_t ILD_NORMAL = 0x0000;
constexpr uint32_t ILD_TRANSPARENT = 0x0001;

// Usable on any thread. Images are cut from a strip cx pixels apart; with a mask colour (or
// ILC_MASK and CLR_DEFAULT: the strip's top-left pixel) those pixels are not drawn.
HIMAGELIST ImageList_Create(int cx, int cy, uint32_t flags, int initial, int grow);
bool ImageList_Destroy(HIMAGELIST list);
int ImageList_Add(HIMAGELIST list, HBITMAP strip, HBITMAP mask);  // index of the first, or -1
int ImageList_AddMasked(HIMAGELIST list, HBITMAP strip, COLORREF mask);
bool ImageList_Remove(HIMAGELIST list, int index);  // -1: all
int ImageList_GetImageCount(HIMAGELIST list);
bool ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
bool ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, uint32_t style);
// A picture of resources/pictures by id, cut into images cx wide.
HIMAGELIST ImageList_LoadBitmap(unsigned pictureId, int cx, int grow, COLORREF mask);

// ---- Header ----
constexpr uint32_t HDM_FIRST = 0x1200;
// Header messages have a base of their own, above every LVM_ value here (the highest is 0x1043),
// so the two ranges cannot collide.
constexpr uint32_t HDM_GETITEMCOUNT = HDM_FIRST + 0;

// ---- List view ----
constexpr uint32_t LVS_ICON = 0x0000;
constexpr uint32_t LVS_REPORT = 0x0001;
constexpr uint32_t LVS_SMALLICON = 0x0002;
constexpr uint32_t LVS_LIST = 0x0003;
// The view is a two-bit number, not a set of flags: style & LVS_TYPEMASK gives it, e.g. LVS_REPORT
// | LVS_SINGLESEL is 0x05 and masks to 1, LVS_REPORT. LVS_ICON, being 0, can only be found this
// way.
constexpr uint32_t LVS_TYPEMASK = 0x0003;
constexpr uint32_t LVS_SINGLESEL = 0x0004;
constexpr uint32_t LVS_SHOWSELALWAYS = 0x0008;
constexpr uint32_t LVS_NOSCROLL = 0x2000;
constexpr uint32_t LVS_NOCOLUMNHEADER = 0x4000;
constexpr uint32_t LVS_NOSORTHEADER = 0x8000;
// Extended styles live apart from the window style, set through LVM_SETEXTENDEDLISTVIEWSTYLE;
// their bits overlap ordinary LVS_ values, as LVS_EX_GRIDLINES and LVS_REPORT are both 1.
constexpr uint32_t LVS_EX_GRIDLINES = 0x00000001;
constexpr uint32_t LVS_EX_FULLROWSELECT = 0x00000020;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

constexpr uint32_t LVIF_TEXT = 0x0001;
constexpr uint32_t LVIF_IMAGE = 0x0002;
constexpr uint32_t LVIF_PARAM = 0x0004;
constexpr uint32_t LVIF_STATE = 0x0008;
constexpr uint32_t LVIF_INDENT = 0x0010;
constexpr uint32_t LVIS_FOCUSED = 0x0001;
constexpr uint32_t LVIS_SELECTED = 0x0002;

constexpr uint32_t LVCF_FMT = 0x0001;
constexpr uint32_t LVCF_WIDTH = 0x0002;
constexpr uint32_t LVCF_TEXT = 0x0004;
constexpr uint32_t LVCF_SUBITEM = 0x0008;
constexpr uint32_t LVCF_IMAGE = 0x0010;
constexpr uint32_t LVCF_ORDER = 0x0020;
// Alignment is a two-bit value inside fmt: fmt & LVCFMT_JUSTIFYMASK gives 0, 1 or 2.
constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;
constexpr int LVCFMT_JUSTIFYMASK = 0x0003;

constexpr uint32_t LVNI_ALL = 0x0000;
constexpr uint32_t LVNI_FOCUSED = 0x0001;
constexpr uint32_t LVNI_SELECTED = 0x0002;

constexpr uint32_t LVFI_PARAM = 0x0001;
constexpr uint32_t LVFI_STRING = 0x0002;
constexpr uint32_t LVFI_PARTIAL = 0x0008;
constexpr uint32_t LVFI_WRAP = 0x0020;

constexpr uint32_t LVIR_BOUNDS = 0;
constexpr uint32_t LVIR_ICON = 1;
constexpr uint32_t LVIR_LABEL = 2;

constexpr uint32_t LVHT_NOWHERE = 0x0001;
constexpr uint32_t LVHT_ONITEMICON = 0x0002;
constexpr uint32_t LVHT_ONITEMLABEL = 0x0004;
// This is 0x6: either bit means the point is on the item, so test with & rather than ==.
constexpr uint32_t LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL;

// Offsets from LVM_FIRST are not consecutive (10, 11 and 15 to 17 are among those absent), so each
// name's value comes from its own offset: LVM_GETNEXTITEM is 0x100C.
constexpr uint32_t LVM_FIRST = 0x1000;
constexpr uint32_t LVM_GETBKCOLOR = LVM_FIRST + 0;
constexpr uint32_t LVM_SETBKCOLOR = LVM_FIRST + 1;
constexpr uint32_t LVM_GETIMAGELIST = LVM_FIRST + 2;
constexpr uint32_t LVM_SETIMAGELIST = LVM_FIRST + 3;
constexpr uint32_t LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr uint32_t LVM_GETITEM = LVM_FIRST + 5;
constexpr uint32_t LVM_SETITEM = LVM_FIRST + 6;
constexpr uint32_t LVM_INSERTITEM = LVM_FIRST + 7;
constexpr uint32_t LVM_DELETEITEM = LVM_FIRST + 8;
constexpr uint32_t LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr uint32_t LVM_GETNEXTITEM = LVM_FIRST + 12;
constexpr uint32_t LVM_FINDITEM = LVM_FIRST + 13;
constexpr uint32_t LVM_GETITEMRECT = LVM_FIRST + 14;
constexpr uint32_t LVM_HITTEST = LVM_FIRST + 18;
constexpr uint32_t LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr uint32_t LVM_REDRAWITEMS = LVM_FIRST + 21;
constexpr uint32_t LVM_GETCOLUMN = LVM_FIRST + 25;
constexpr uint32_t LVM_SETCOLUMN = LVM_FIRST + 26;
constexpr uint32_t LVM_INSERTCOLUMN = LVM_FIRST + 27;
constexpr uint32_t LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr uint32_t LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr uint32_t LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;
constexpr uint32_t LVM_GETHEADER = LVM_FIRST + 31;
constexpr uint32_t LVM_GETTEXTCOLOR = LVM_FIRST + 35;
constexpr uint32_t LVM_SETTEXTCOLOR = LVM_FIRST + 36;
constexpr uint32_t LVM_GETTEXTBKCOLOR = LVM_FIRST + 37;
constexpr uint32_t LVM_SETTEXTBKCOLOR = LVM_FIRST + 38;
constexpr uint32_t LVM_GETTOPINDEX = LVM_FIRST + 39;
constexpr uint32_t LVM_GETCOUNTPERPAGE = LVM_FIRST + 40;
constexpr uint32_t LVM_UPDATE = LVM_FIRST + 42;
constexpr uint32_t LVM_SETITEMSTATE = LVM_FIRST + 43;
constexpr uint32_t LVM_GETITEMSTATE = LVM_FIRST + 44;
constexpr uint32_t LVM_GETITEMTEXT = LVM_FIRST + 45;
constexpr uint32_t LVM_SETITEMTEXT = LVM_FIRST + 46;
constexpr uint32_t LVM_SORTITEMS = LVM_FIRST + 48;
constexpr uint32_t LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr uint32_t LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;
constexpr uint32_t LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr uint32_t LVM_SUBITEMHITTEST = LVM_FIRST + 57;
constexpr uint32_t LVM_SETCOLUMNORDERARRAY = LVM_FIRST + 58;
constexpr uint32_t LVM_GETCOLUMNORDERARRAY = LVM_FIRST + 59;
constexpr uint32_t LVM_GETSELECTIONMARK = LVM_FIRST + 66;
constexpr uint32_t LVM_SETSELECTIONMARK = LVM_FIRST + 67;

// This is -100 as unsigned, 0xFFFFFF9C; the list-view codes count down from it, so LVN_ITEMCHANGED
// is 0xFFFFFF9B, well apart from the NM_ codes just below zero.
constexpr uint32_t LVN_FIRST = static_cast<uint32_t>(-100);
constexpr uint32_t LVN_ITEMCHANGING = LVN_FIRST - 0;
constexpr uint32_t LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr uint32_t LVN_INSERTITEM = LVN_FIRST - 2;
constexpr uint32_t LVN_DELETEITEM = LVN_FIRST - 3;
constexpr uint32_t LVN_DELETEALLITEMS = LVN_FIRST - 4;
constexpr uint32_t LVN_COLUMNCLICK = LVN_FIRST - 8;

// pszText: on setting, the UTF-8 text; on getting, a buffer of cchTextMax bytes filled with a
// zero-terminated copy (cut at a character boundary).
struct LVITEM {
    // Takes the LVIF_ bits naming the fields a request carries, e.g. LVIF_TEXT | LVIF_PARAM is
    // 0x5.
    uint32_t mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    uint32_t state = 0;
    uint32_t stateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = 0;
    LPARAM lParam = 0;
    int iIndent = 0;
};

struct LVCOLUMN {
    // Takes the LVCF_ bits, e.g. LVCF_TEXT | LVCF_WIDTH is 0x6.
    uint32_t mask = 0;
    int fmt = LVCFMT_LEFT;
    int cx = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iSubItem = 0;
    int iImage = 0;
    int iOrder = 0;
};

struct LVFINDINFO {
    uint32_t flags = 0;
    const char* psz = nullptr;
    LPARAM lParam = 0;
    POINT pt;
    uint32_t vkDirection = 0;
};

struct LVHITTESTINFO {
    POINT pt;
    uint32_t flags = 0;
    int iItem = -1;
    int iSubItem = 0;
};

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    uint32_t uNewState = 0;
    uint32_t uOldState = 0;
    uint32_t uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
};

// Repeats NMLISTVIEW's fields in the same order and adds uKeyFlags at the end.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    uint32_t uNewState = 0;
    uint32_t uOldState = 0;
    uint32_t uChanged = 0;
    POINT ptAction;
    LPARAM lParam = 0;
    uint32_t uKeyFlags = 0;
};

// LVM_SORTITEMS: the items' lParam values and the caller's data; negative puts the first first.
using PFNLVCOMPARE = int (*)(LPARAM first, LPARAM second, LPARAM data);
