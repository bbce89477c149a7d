/*
 * Colours travel as COLORREF words that RGB packs and the Get…Value functions unpack. Pens,
 * brushes, fonts, bitmaps and regions are all HGDIOBJ under other names, so one SelectObject,
 * GetObject and DeleteObject serve every kind, and the compiler will not catch a pen passed where
 * a brush is meant. The LOG… records describe an object to its Create…Indirect function, and
 * GetObject fills the same records back from a handle. Style and format constants are bit fields
 * combined with | and read back through their masks. A device context's state is set and read
 * through Set…/Get… pairs, and SaveDC and RestoreDC keep and bring it back.
 */
#pragma once
// The drawing names of the program's code: colours, GDI object handles and records, and the
// drawing functions on device contexts. Every object and memory context may be created and used
// on any thread; window contexts belong to the window's thread.
#include <cstdint>
#include <string>

#include "platform/ui/WinUser.h"

using HPEN = HGDIOBJ;
using HBITMAP = HGDIOBJ;
using HRGN = HGDIOBJ;

// Each channel is cut to its low 8 bits, then red fills the low byte, green the next and blue the
// third, and the top byte stays zero. RGB(255, 128, 0) gives 0x000080FF, and RGB(300, 0, 0) keeps
// only 300 & 0xFF = 44 for red.
constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
// The getters undo RGB by shifting and masking; GetGValue(0x000080FF) shifts right by 8 and masks
// to 0x80, which is 128.
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
// Its top byte is set, and RGB always leaves that byte zero, so it never equals a colour RGB
// builds.
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// ---- Pens ----
constexpr uint32_t PS_SOLID = 0;
constexpr uint32_t PS_DASH = 1;
constexpr uint32_t PS_DOT = 2;
constexpr uint32_t PS_DASHDOT = 3;
constexpr uint32_t PS_DASHDOTDOT = 4;
constexpr uint32_t PS_NULL = 5;
constexpr uint32_t PS_INSIDEFRAME = 6;
// A pen style word holds the line style in bits 0-3, the end cap in bits 8-11 and the join in bits
// 12-15, and PS_GEOMETRIC sets bit 16. Round cap and round join are zero, so a pen has them unless
// another is named. PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER | PS_DASH is 0x00012201; masking
// gives style 1, cap 0x200 and join 0x2000.
constexpr uint32_t PS_STYLE_MASK = 0x0000000F;
constexpr uint32_t PS_ENDCAP_ROUND = 0x00000000;
constexpr uint32_t PS_ENDCAP_SQUARE = 0x00000100;
constexpr uint32_t PS_ENDCAP_FLAT = 0x00000200;
constexpr uint32_t PS_ENDCAP_MASK = 0x00000F00;
constexpr uint32_t PS_JOIN_ROUND = 0x00000000;
constexpr uint32_t PS_JOIN_BEVEL = 0x00001000;
constexpr uint32_t PS_JOIN_MITER = 0x00002000;
constexpr uint32_t PS_JOIN_MASK = 0x0000F000;
// Zero as well, so any style without PS_GEOMETRIC is cosmetic.
constexpr uint32_t PS_COSMETIC = 0x00000000;
constexpr uint32_t PS_GEOMETRIC = 0x00010000;

// ---- Brushes ----
constexpr uint32_t BS_SOLID = 0;
constexpr uint32_t BS_NULL = 1;
// Same value as BS_NULL, so a style read back cannot tell which name was used.
constexpr uint32_t BS_HOLLOW = BS_NULL;

// Default-constructed, this describes a solid pen of colour 0, which is RGB(0, 0, 0).
struct LOGPEN {
    uint32_t lopnStyle = PS_SOLID;
    POINT lopnWidth;  // x is the width
    COLORREF lopnColor = 0;
};

// Default-constructed, this describes a solid brush of colour 0.
struct LOGBRUSH {
    uint32_t lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    uintptr_t lbHatch = 0;
};

// ---- Fonts ----
constexpr int LF_FACESIZE = 32;
// FW_DONTCARE is 0 and the named weights run from 100 to 900 in steps of 100; LOGFONT starts at
// FW_NORMAL, 400.
constexpr int32_t FW_DONTCARE = 0;
constexpr int32_t FW_THIN = 100;
constexpr int32_t FW_LIGHT = 300;
constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_MEDIUM = 500;
constexpr int32_t FW_SEMIBOLD = 600;
constexpr int32_t FW_BOLD = 700;
constexpr int32_t FW_EXTRABOLD = 800;
constexpr int32_t FW_HEAVY = 900;
constexpr uint8_t ANSI_CHARSET = 0;
constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr uint8_t SYMBOL_CHARSET = 2;
constexpr uint8_t OUT_DEFAULT_PRECIS = 0;
constexpr uint8_t CLIP_DEFAULT_PRECIS = 0;
constexpr uint8_t DEFAULT_QUALITY = 0;
constexpr uint8_t DEFAULT_PITCH = 0;
constexpr uint8_t FF_DONTCARE = 0;

// A font request. lfHeight > 0 asks for that cell height (ascent + descent), < 0 for that
// character height (em size); both in pixels. lfFaceName is UTF-8.
struct LOGFONT {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = FW_NORMAL;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = DEFAULT_CHARSET;
    uint8_t lfOutPrecision = OUT_DEFAULT_PRECIS;
    uint8_t lfClipPrecision = CLIP_DEFAULT_PRECIS;
    uint8_t lfQuality = DEFAULT_QUALITY;
    uint8_t lfPitchAndFamily = DEFAULT_PITCH;
    // The 32 bytes start zero-filled, so a name stays zero-terminated only if it takes at most 31
    // bytes, and a non-ASCII character takes more than one UTF-8 byte.
    char lfFaceName[LF_FACESIZE] = {};
};

// Every field is zero until GetTextMetrics fills it.
struct TEXTMETRIC {
    int32_t tmHeight = 0;
    int32_t tmAscent = 0;
    int32_t tmDescent = 0;
    int32_t tmInternalLeading = 0;
    int32_t tmExternalLeading = 0;
    int32_t tmAveCharWidth = 0;
    int32_t tmMaxCharWidth = 0;
    int32_t tmWeight = 0;
    uint8_t tmItalic = 0;
    uint8_t tmUnderlined = 0;
    uint8_t tmStruckOut = 0;
    uint8_t tmPitchAndFamily = 0;
    uint8_t tmCharSet = 0;
};

// ---- Bitmaps ----
struct BITMAP {
    // Default-constructed, this is a 32-bit, one-plane bitmap with no size and no pixel pointer;
    // GetObject fills it from a bitmap handle.
    int32_t bmType = 0;
    int32_t bmWidth = 0;
    int32_t bmHeight = 0;
    int32_t bmWidthBytes = 0;
    uint16_t bmPlanes = 1;
    uint16_t bmBitsPixel = 32;
    void* bmBits = nullptr;
};

// ---- Stock objects ----
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
// HOLLOW_BRUSH and NULL_BRUSH are the same index, so both name one stock object.
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_GUI_FONT = 17;

// ---- Device-context modes ----
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
// ALTERNATE and WINDING are the int modes SetPolyFillMode takes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;
// The R2_ values are the int modes SetROP2 takes.
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;
// These four are uint32_t rop values of the kind BitBlt and PatBlt take as their last argument.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// TextOut alignment.
constexpr uint32_t TA_NOUPDATECP = 0;
constexpr uint32_t TA_UPDATECP = 1;
constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_RIGHT = 2;
// TA_CENTER is 6 and so includes TA_RIGHT's bit 2: compare align & TA_CENTER with TA_LEFT,
// TA_RIGHT or TA_CENTER, because align & TA_RIGHT alone is also true for centred text.
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_TOP = 0;
constexpr uint32_t TA_BOTTOM = 8;
// TA_BASELINE is 24 and includes TA_BOTTOM's bit 8, so compare align & TA_BASELINE with TA_TOP,
// TA_BOTTOM or TA_BASELINE.
constexpr uint32_t TA_BASELINE = 24;

// DrawText formats.
constexpr uint32_t DT_TOP = 0x00000000;
// DT_TOP and DT_LEFT are zero: a format has them whenever no other vertical or horizontal flag is
// set, and format & DT_LEFT is always false.
constexpr uint32_t DT_LEFT = 0x00000000;
constexpr uint32_t DT_CENTER = 0x00000001;
constexpr uint32_t DT_RIGHT = 0x00000002;
constexpr uint32_t DT_VCENTER = 0x00000004;
constexpr uint32_t DT_BOTTOM = 0x00000008;
constexpr uint32_t DT_WORDBREAK = 0x00000010;
constexpr uint32_t DT_SINGLELINE = 0x00000020;
constexpr uint32_t DT_EXPANDTABS = 0x00000040;
constexpr uint32_t DT_NOCLIP = 0x00000100;
constexpr uint32_t DT_CALCRECT = 0x00000400;
constexpr uint32_t DT_NOPREFIX = 0x00000800;
constexpr uint32_t DT_END_ELLIPSIS = 0x00008000;

// DrawEdge and Draw3dRect.
constexpr uint32_t BDR_RAISEDOUTER = 0x0001;
constexpr uint32_t BDR_SUNKENOUTER = 0x0002;
constexpr uint32_t BDR_RAISEDINNER = 0x0004;
constexpr uint32_t BDR_SUNKENINNER = 0x0008;
// Each edge is one outer bit and one inner bit: raised is 1 | 4 = 5, sunken 2 | 8 = 10, etched 2 |
// 4 = 6, bump 1 | 8 = 9.
constexpr uint32_t EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr uint32_t EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr uint32_t EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr uint32_t EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr uint32_t BF_LEFT = 0x0001;
constexpr uint32_t BF_TOP = 0x0002;
constexpr uint32_t BF_RIGHT = 0x0004;
constexpr uint32_t BF_BOTTOM = 0x0008;
// All four side bits, 0xF.
constexpr uint32_t BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr uint32_t BF_MIDDLE = 0x0800;
constexpr uint32_t BF_ADJUST = 0x2000;

// DrawFrameControl.
constexpr uint32_t DFC_BUTTON = 4;
constexpr uint32_t DFCS_BUTTONPUSH = 0x0010;
constexpr uint32_t DFCS_INACTIVE = 0x0100;
constexpr uint32_t DFCS_PUSHED = 0x0200;
constexpr uint32_t DFCS_CHECKED = 0x0400;
constexpr uint32_t DFCS_FLAT = 0x4000;

// GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Region results.
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// ---- System colours ----
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
// The 3D names are aliases: COLOR_3DFACE is 15, the same index as COLOR_BTNFACE, and both
// highlight spellings are 20.
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;

// Takes one of the COLOR_ indexes, 0 to 24.
COLORREF GetSysColor(int index);
// Sets the colours and has every window repaint in the new scheme (WM_SYSCOLORCHANGE first).
bool SetSysColors(int count, const int* elements, const COLORREF* colours);
// A brush that always paints the element's current colour; never deleted.
HBRUSH GetSysColorBrush(int index);

// ---- Objects ----
HPEN CreatePen(uint32_t style, int width, COLORREF colour);
// Geometric pens carry their caps and joins; cosmetic pens are one pixel.
HPEN ExtCreatePen(uint32_t style, uint32_t width, const LOGBRUSH* brush, uint32_t styleCount, const uint32_t* styles);
HBRUSH CreateSolidBrush(COLORREF colour);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
HFONT CreateFontIndirect(const LOGFONT* font);
// Its arguments follow LOGFONT's fields in the same order, with the byte fields widened to
// uint32_t and the face name last.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, uint32_t italic, uint32_t underline,
                 uint32_t strikeOut, uint32_t charSet, uint32_t outPrecision, uint32_t clipPrecision, uint32_t quality,
                 uint32_t pitchAndFamily, const char* faceName);
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
HBITMAP CreateBitmap(int width, int height);
// A picture of resources/pictures by name ("SETUP2U") or by id (633); null when there is none.
HBITMAP LoadBitmap(const char* name);
HBITMAP LoadBitmap(unsigned id);
HRGN CreateRectRgn(int left, int top, int right, int bottom);
HGDIOBJ GetStockObject(int index);
bool DeleteObject(HGDIOBJ object);
// Fills a LOGPEN, LOGBRUSH, LOGFONT or BITMAP; returns the bytes written, 0 for a bad handle.
int GetObject(HGDIOBJ object, int size, void* out);

// ---- Device contexts ----
HDC CreateCompatibleDC(HDC hdc);  // a memory context; hdc may be null
bool DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, uint32_t type);
// The type argument of GetCurrentObject takes these kinds.
constexpr uint32_t OBJ_PEN = 1;
constexpr uint32_t OBJ_BRUSH = 2;
constexpr uint32_t OBJ_FONT = 6;
constexpr uint32_t OBJ_BITMAP = 7;
// The int it returns is what RestoreDC takes back as saved.
int SaveDC(HDC hdc);
bool RestoreDC(HDC hdc, int saved);  // negative: relative to the latest save
int GetDeviceCaps(HDC hdc, int index);

COLORREF SetTextColor(HDC hdc, COLORREF colour);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF colour);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
uint32_t SetTextAlign(HDC hdc, uint32_t align);
uint32_t GetTextAlign(HDC hdc);
int SetPolyFillMode(HDC hdc, int mode);
int GetPolyFillMode(HDC hdc);
int SetROP2(HDC hdc, int mode);
bool SetViewportOrgEx(HDC hdc, int x, int y, POINT* old);
bool GetViewportOrgEx(HDC hdc, POINT* origin);

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC hdc, HRGN region);  // null: no clipping beyond the context's own
int GetClipBox(HDC hdc, RECT* rect);

bool MoveToEx(HDC hdc, int x, int y, POINT* old);
bool LineTo(HDC hdc, int x, int y);  // the end pixel is not drawn
bool Polyline(HDC hdc, const POINT* pts, int count);
bool Polygon(HDC hdc, const POINT* pts, int count);
bool Rectangle(HDC hdc, int left, int top, int right, int bottom);
bool Ellipse(HDC hdc, int left, int top, int right, int bottom);
// FillRect and FrameRect take their brush as an argument instead of the one selected into the
// context.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
bool InvertRect(HDC hdc, const RECT* rect);
bool DrawFocusRect(HDC hdc, const RECT* rect);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC hdc, int x, int y);
// DrawEdge takes EDGE_ or BDR_ bits as edge and BF_ bits as flags; DrawFrameControl takes
// DFC_BUTTON with DFCS_ state bits.
bool DrawEdge(HDC hdc, RECT* rect, uint32_t edge, uint32_t flags);
bool DrawFrameControl(HDC hdc, RECT* rect, uint32_t type, uint32_t state);
bool BitBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, uint32_t rop);
bool PatBlt(HDC hdc, int x, int y, int cx, int cy, uint32_t rop);
// A copy that leaves out the source pixels of one colour (an image list's mask colour). No
// stretching: the source is as large as the destination.
bool TransparentBlt(HDC dest, int x, int y, int cx, int cy, HDC src, int srcX, int srcY, int srcCx, int srcCy,
                    COLORREF transparent);

// Text is UTF-8.
bool TextOut(HDC hdc, int x, int y, const std::string& text);
// format is built from the DT_ flags above.
int DrawText(HDC hdc, const std::string& text, RECT* rect, uint32_t format);
bool GetTextExtentPoint32(HDC hdc, const std::string& text, SIZE* size);
// Fills the TEXTMETRIC record above for the context.
bool GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
std::string GetTextFace(HDC hdc);
