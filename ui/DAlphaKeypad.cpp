/*
 * Builds the keyboard dialog from a template made in code and ties three id schemes together.
 * LetterId and DigitId give each character's control id. EntryId puts those ids in the order of
 * the 42-entry focus table. KeyCode maps an id back to what the field receives. A touch on a key
 * and ENTER or SAVE on the focused entry both end in OnKeyButton, which feeds m_field one code at
 * a time, while OnDrawItem lays the cursor and delete glyphs over their buttons.
 */
#include "ui/DAlphaKeypad.h"

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "platform/ui/CDC.h"
#include "platform/ui/WinUser.h"
#include "ui/KeyGlyph.h"
#include "ui/OverMapView.h"
#include "view/DayNight.h"

namespace {

// The accept button's face: SAVE where the pilot accepts with the keypad's SAVE key, ACCEPT on
// the touch screen.
const DayNight<const char*> kSavePictures[] = {{"SAVEU", "SAVENU"}};
const DayNight<const char*> kAcceptPictures[] = {{"ACCEPTD", "ACCEPTN"}};
const DayNight<const char*> kExitPictures[] = {{"EXITU", "EXITNU"}};

// A and Z have their own ids. B to Y run on from 1407, so 'C' gives 1408 and 'Y' gives 1430. Only
// 'A' to 'Z' give meaningful ids.
int LetterId(char letter)
{
    if (letter == 'A')
        return 1396;
    if (letter == 'Z')
        return 1432;
    return 1407 + (letter - 'B');
}

// '1' and '0' have their own ids. '2' to '9' run from 1397, so '9' gives 1404.
int DigitId(char digit)
{
    if (digit == '1')
        return 1431;
    if (digit == '0')
        return 1406;
    return 1397 + (digit - '2');
}

// The focus table's order: the letters, the extra keys, space, the cursor and delete keys,
// then the digits 1 to 9 and 0.
int EntryId(int entry)
{
    // Built once, on the first call. Index 0 holds entry 1 (A), and index 41 holds entry 42 (digit
    // 0).
    static const int ids[DAlphaKeypad::kKeyCount] = {
        LetterId('A'), LetterId('B'), LetterId('C'), LetterId('D'), LetterId('E'), LetterId('F'), LetterId('G'),
        LetterId('H'), LetterId('I'), LetterId('J'), LetterId('K'), LetterId('L'), LetterId('M'), LetterId('N'),
        LetterId('O'), LetterId('P'), LetterId('Q'), LetterId('R'), LetterId('S'), LetterId('T'), LetterId('U'),
        LetterId('V'), LetterId('W'), LetterId('X'), LetterId('Y'), LetterId('Z'), DAlphaKeypad::kDollarKey,
        DAlphaKeypad::kCommaKey, DAlphaKeypad::kSpaceKey, DAlphaKeypad::kLeftKey, DAlphaKeypad::kRightKey,
        DAlphaKeypad::kDeleteKey, DigitId('1'), DigitId('2'), DigitId('3'), DigitId('4'), DigitId('5'),
        DigitId('6'), DigitId('7'), DigitId('8'), DigitId('9'), DigitId('0')};
    // Entries count from 1. Entry 0 or anything above 42 gives id 0, which KeyCode turns into no
    // key.
    return entry >= 1 && entry <= DAlphaKeypad::kKeyCount ? ids[entry - 1] : 0;
}

// What a key gives the field: its character, or the field's cursor-left, cursor-right and
// delete codes; 0 for no key.
int KeyCode(int id)
{
    // Searches the id functions instead of inverting their arithmetic, so the special-cased A, Z,
    // 0 and 1 still map back correctly.
    for (char c = 'A'; c <= 'Z'; ++c)
        if (LetterId(c) == id)
            return c;
    for (char c = '0'; c <= '9'; ++c)
        if (DigitId(c) == id)
            return c;
    switch (id) {
    case DAlphaKeypad::kSpaceKey:
        return ' ';
    case DAlphaKeypad::kDollarKey:
        return '$';
    case DAlphaKeypad::kCommaKey:
        return ',';
    // These pairings, right as VK_BACK and delete as VK_DOWN, have to match the codes
    // m_field.HandleKey treats as cursor and delete.
    case DAlphaKeypad::kLeftKey:
        return static_cast<int>(VK_LEFT);
    case DAlphaKeypad::kRightKey:
        return static_cast<int>(VK_BACK);
    case DAlphaKeypad::kDeleteKey:
        return static_cast<int>(VK_DOWN);
    default:
        return 0;
    }
}

// The glyph keys and their pictures.
struct GlyphKey {
    int id;
    const char* picture;
};
// DrawGlyph finds a key's slot in m_glyphs, m_glyphFace and m_glyphInk by its index in this table.
const GlyphKey kGlyphKeys[3] = {{DAlphaKeypad::kLeftKey, KeyGlyph::kLeft},
                                {DAlphaKeypad::kRightKey, KeyGlyph::kRight},
                                {DAlphaKeypad::kDeleteKey, KeyGlyph::kDelete}};

// Dialog units.
constexpr int kKeyW = 36, kKeyH = 33;

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DAlphaKeypad::kTemplate;
    // The field paints itself at once as keys arrive; the keyboard's own paint must not cover it.
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_CLIPCHILDREN;
    t.cx = 413;
    t.cy = 274;
    t.items.push_back({DAlphaKeypad::kField, "STATIC", "Value", WS_VISIBLE, 4, 8, 325, 21});
    // Every key gets WS_TABSTOP and the standard height. Passing WS_DISABLED alone replaces the
    // default WS_VISIBLE, so that key starts hidden as well as disabled.
    auto key = [&t](int id, const std::string& text, int x, int y, int cx = kKeyW, uint32_t style = WS_VISIBLE) {
        t.items.push_back({id, "BUTTON", text, style | WS_TABSTOP, x, y, cx, kKeyH});
    };
    const std::string digits = "1234567890";
    for (size_t i = 0; i < digits.size(); ++i)
        key(DigitId(digits[i]), std::string(1, digits[i]), 4 + 40 * static_cast<int>(i), 38);
    const struct {
        const char* letters;
        int x;
        int y;
    } rows[] = {{"QWERTYUIOP", 4, 85}, {"ASDFGHJKL", 24, 127}, {"ZXCVBNM", 44, 169}};
    for (const auto& row : rows)
        for (int i = 0; row.letters[i]; ++i)
            key(LetterId(row.letters[i]), std::string(1, row.letters[i]), row.x + 40 * i, row.y);
    // Hidden and disabled until a caller asks for them.
    key(DAlphaKeypad::kDollarKey, "$", 324, 169, 43, WS_DISABLED);
    key(DAlphaKeypad::kCommaKey, ",", 369, 169, 42, WS_DISABLED);
    key(DAlphaKeypad::kSpaceKey, "SP", 4, 227, 100);
    key(DAlphaKeypad::kLeftKey, "", 108, 227);
    key(DAlphaKeypad::kDeleteKey, "", 148, 227, 58);
    key(DAlphaKeypad::kRightKey, "", 210, 227);
    // The accept and exit buttons are not in the focus table and have no WS_TABSTOP. They answer
    // to a touch or to the SAVE and EXIT commands.
    t.items.push_back({DAlphaKeypad::kAcceptButton, "BUTTON", "ENTER", WS_VISIBLE | BS_BITMAP, 272, 216, 64, 51});
    t.items.push_back({DAlphaKeypad::kExitButton, "BUTTON", "EXIT", WS_VISIBLE | BS_BITMAP, 342, 216, 64, 51});
    return t;
}

const plat::DialogTemplateRegistrar s_template{Template()};

// The keyboard's ground and bands (pixels).
constexpr COLORREF kGround = RGB(192, 192, 192);
constexpr COLORREF kDigitBand = RGB(3, 48, 90);
constexpr COLORREF kKeyBand = RGB(0, 0, 128);
// These rectangles are pixels, unlike the template's dialog units, so the bands do not scale with
// the dialog's units.
constexpr RECT kBands[3] = {{0, 54, 620, 128}, {0, 132, 620, 340}, {0, 344, 620, 446}};
// Pixels left of the map view's right edge, and above its top.
constexpr int kRightGap = 7;
constexpr int kAbove = 38;

}  // namespace

// Ids 1396 to 1435 are exactly the letters, digits, space, cursor and delete keys: A 1396, 2 to 9
// 1397-1404, delete 1405, 0 1406, B to Y 1407-1430, 1 1431, Z 1432, space 1433, left and right
// 1434-1435. One range covers them all, and the dollar and comma keys need a range of their own.
BEGIN_MESSAGE_MAP(DAlphaKeypad, SVLDialog)
ON_WM_PAINT()
ON_WM_DRAWITEM()
ON_COMMAND(SVLDialog::kSaveCommand, OnOK)
ON_COMMAND(SVLDialog::kExitCommand, OnCancel)
ON_COMMAND(SVLDialog::kAbcCommand, OnKeypadAbc)
ON_COMMAND(SVLDialog::kDecCommand, OnKeypadDec)
ON_COMMAND(SVLDialog::kEnterCommand, OnKeypadEnter)
ON_BN_CLICKED(DAlphaKeypad::kAcceptButton, OnOK)
ON_BN_CLICKED(DAlphaKeypad::kExitButton, OnCancel)
ON_CONTROL_RANGE(BN_CLICKED, 1396, 1435, OnKeyButton)
ON_CONTROL_RANGE(BN_CLICKED, DAlphaKeypad::kDollarKey, DAlphaKeypad::kCommaKey, OnKeyButton)
END_MESSAGE_MAP()

DAlphaKeypad::DAlphaKeypad(CWnd* parent, bool extraKeys)
    : SVLDialog(kTemplate, parent, true), m_extraKeys(extraKeys ? 1 : 0)
{
}

DAlphaKeypad::~DAlphaKeypad()
{
    m_acceptPicture.DeleteObject();
    m_exitPicture.DeleteObject();
    for (CBitmap& glyph : m_glyphs)
        glyph.DeleteObject();
}

// Static, so a focus entry can be mapped to its button without a keypad object.
int DAlphaKeypad::FocusEntryId(int entry)
{
    return EntryId(entry);
}

void DAlphaKeypad::SetTitle(const std::string& title)
{
    m_title = title;
    // Before the window exists only the stored title changes, and OnInitDialog applies it later.
    if (m_hWnd)
        SetWindowText(m_title);
}

void DAlphaKeypad::SetText(const std::string& text)
{
    m_field.SetText(text);
}

void DAlphaKeypad::DoDataExchange(CDataExchange* dx)
{
    SVLDialog::DoDataExchange(dx);
    for (int entry = 1; entry <= kKeyCount; ++entry)
        DDX_Control(dx, EntryId(entry), m_keys[entry - 1]);
    DDX_Control(dx, kAcceptButton, m_accept);
    DDX_Control(dx, kExitButton, m_exit);
}

bool DAlphaKeypad::OnInitDialog()
{
    SVLDialog::OnInitDialog();
    // Binds m_field to the static before anything sets its colours, font or contents.
    m_field.SubclassDlgItem(kField, this);

    const bool keypad = theApp.InputMode == INPUT_KEYPAD;
    m_acceptPicture.DeleteObject();
    m_exitPicture.DeleteObject();
    // Only the two schemes have pictures.
    const int scheme = g_pDoc ? g_pDoc->DisplayMode.load() : 0;
    // For any other scheme nothing is loaded, and the buttons are sent the empty bitmaps' handles.
    if (scheme == 0 || scheme == 1) {
        m_acceptPicture.LoadBitmap(PickDayNightEntry(keypad ? kSavePictures : kAcceptPictures, 0));
        m_exitPicture.LoadBitmap(PickDayNightEntry(kExitPictures, 0));
    }
    m_accept.SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_acceptPicture.m_hObject));
    m_exit.SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_exitPicture.m_hObject));

    SVLFocusEntry table[kKeyCount];
    for (int entry = 1; entry <= kKeyCount; ++entry)
        table[entry - 1] = {&m_keys[entry - 1], EntryId(entry), 0};
    SetFocusTable(table, kKeyCount);

    Place();

    m_field.SetDayNightColours();
    // Falls back to the field's own font when the application's dialog font was never created.
    m_field.SetFont(theApp.g_DialogFont.m_hObject ? &theApp.g_DialogFont : nullptr, false);
    m_field.Refresh();
    SetWindowText(m_title);

    // The template makes these two keys hidden and disabled, and only this step turns them on.
    if (m_extraKeys)
        for (int id : {kCommaKey, kDollarKey})
            if (CWnd* key = GetDlgItem(id)) {
                key->EnableWindow(true);
                key->ShowWindow(SW_SHOWNORMAL);
            }

    LoadKeypadAccelerators();
    // Marks entry 42 and then entry 1, so the keyboard opens with A focused.
    FocusItem(kKeyCount);
    FocusItem(1);
    return true;
}

void DAlphaKeypad::Place()
{
    PlaceOverMapView(*this, m_pParentWnd, kRightGap, 0, kAbove);
}

void DAlphaKeypad::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The ground fills the whole client area first and the bands paint over it. WS_CLIPCHILDREN
    // keeps all of this off the keys and the field.
    dc.FillSolidRect(&client, kGround);
    dc.FillSolidRect(&kBands[0], kDigitBand);
    dc.FillSolidRect(&kBands[1], kKeyBand);
    dc.FillSolidRect(&kBands[2], kKeyBand);
}

void DAlphaKeypad::OnDrawItem(int idCtl, DRAWITEMSTRUCT* dis)
{
    SVLDialog::OnDrawItem(idCtl, dis);  // the button paints its face
    if (dis)
        DrawGlyph(static_cast<int>(dis->CtlID), dis);
}

void DAlphaKeypad::DrawGlyph(int id, DRAWITEMSTRUCT* dis)
{
    // Only the three glyph keys get a picture. Any other owner-drawn button returns here once the
    // base has painted it.
    int which = -1;
    for (int i = 0; i < 3; ++i)
        if (kGlyphKeys[i].id == id)
            which = i;
    if (which < 0)
        return;
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect r(dis->rcItem);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The face as the button painted it, the ink as it paints its text.
    const COLORREF face = dc->GetPixel(centre.x, centre.y);
    const COLORREF ink = (dis->itemState & ODS_DISABLED) ? RGB(128, 128, 128) : RGB(0, 0, 0);
    CBitmap& glyph = m_glyphs[which];
    // The coloured bitmap is rebuilt only when the sampled face or ink differs from the last draw,
    // for example when a key turns disabled grey. Otherwise the cached bitmap is reused.
    if (face != m_glyphFace[which] || ink != m_glyphInk[which] || !glyph.m_hObject) {
        // On a failed load the stored colours stay as they were, so the next draw tries again.
        if (!KeyGlyph::Load(glyph, kGlyphKeys[which].picture, ink, face))
            return;
        m_glyphFace[which] = face;
        m_glyphInk[which] = ink;
    }
    BITMAP size{};
    glyph.GetBitmap(&size);
    CDC source;
    source.CreateCompatibleDC(dc);
    CBitmap* old = source.SelectObject(&glyph);
    // Centres the glyph: a 16-pixel-wide glyph on a key whose centre is at x 60 starts at x 52.
    dc->BitBlt(centre.x - size.bmWidth / 2, centre.y - size.bmHeight / 2, size.bmWidth, size.bmHeight, &source, 0, 0,
               SRCCOPY);
    // Puts the old bitmap back before source goes out of scope, so the glyph is not left selected
    // into a device context.
    source.SelectObject(old);
}

void DAlphaKeypad::OnKeyButton(unsigned id)
{
    const int code = KeyCode(static_cast<int>(id));
    if (code == 0)
        return;
    // A hidden or disabled key takes no touch and no ENTER.
    CWnd* key = GetDlgItem(static_cast<int>(id));
    if (!key || !key->IsWindowEnabled() || !key->IsWindowVisible())
        return;
    m_field.HandleKey(code);
}

int DAlphaKeypad::OnKey(int key)
{
    // EntryId turns the focus mark into a key id. Outside 1 to 42 it is 0, and nothing is typed.
    if (key == static_cast<int>(VK_RIGHT) || key == static_cast<int>(VK_BACK)) {
        OnKeyButton(static_cast<unsigned>(EntryId(m_focusIndex)));
        return 0;
    }
    return key;
}

void DAlphaKeypad::OnCancel()
{
    EndDialog(IDCANCEL);
}
