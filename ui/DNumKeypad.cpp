/*
 * Runs the modal number pad: a template built here in dialog units, digit and cursor buttons that
 * feed keys to one edit field, and an ENTER that checks the typed number against the limits before
 * the pad ends. Digits and the point pass through PressKey, cursor keys go straight to FieldKey,
 * and both keep m_digitTyped and m_pointTyped in step with the field's text. The field lives in
 * m_field from construction until CloseField, and each key handler checks it first, so clicks that
 * arrive after the pad ended do nothing. The dialog's own OK and cancel land on the same ENTER and
 * EXIT paths.
 */
#include "ui/DNumKeypad.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/CVelmoraApp.h"
#include "foundation/Geodesy.h"
#include "foundation/SMsg.h"
#include "platform/kernel/Format.h"
#include "platform/ui/CDC.h"
#include "platform/ui/WinUser.h"
#include "ui/ConfirmBox.h"
#include "ui/KeyGlyph.h"
#include "ui/OverMapView.h"
#include "ui/SEditBox.h"
#include "ui/SEditBoxLL.h"
#include "view/DayNight.h"
#include "view/ViewSettings.h"

namespace {

// Day and night picture names of the ENTER and EXIT buttons; OnInitDialog loads entry 0 of each.
const DayNight<const char*> kEnterPictures[] = {{"ENTERU", "ENTERNU"}};
const DayNight<const char*> kExitPictures[] = {{"EXITU", "EXITNU"}};

// A typed number within the limits by this much still counts as within.
constexpr double kLimitSlack = 1e-10;
// The pad's background.
constexpr COLORREF kPadGrey = RGB(128, 128, 128);
// Pixels left of the map view's right edge (x at least kMinX), and above its top.
constexpr int kRightGap = 40;
constexpr int kMinX = 2;
constexpr int kAbove = 15;

// Dialog units. Digits in a 3 x 4 block under the field, the cursor and delete keys in a row
// under the block (the down arrow of a coordinate and the delete key of a number share a
// place), ENTER and EXIT on the right with their labels under them. The units text beside the
// field reaches the pad's right edge: it may be a whole range ("Enter 1 to 30000").
constexpr int kKeyW = 45, kKeyH = 35;
// Left edges of the three key columns, 49 units apart so that 45-wide keys keep a 4-unit gap; the
// rows below step 39 units for 35-high keys.
constexpr int kCol[] = {8, 57, 106};
constexpr int kRow[] = {40, 79, 118, 157, 196};

plat::DialogTemplate Template()
{
    plat::DialogTemplate t;
    t.id = DNumKeypad::kTemplate;
    // The field paints itself at once as keys arrive; the pad's own paint must not cover it.
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_CLIPCHILDREN;
    t.cx = 363;
    t.cy = 238;
    // Builds a key of the standard size at a grid column and row; the bitmap keys pass their own
    // style.
    auto key = [](int id, const char* text, int col, int row, uint32_t style = WS_VISIBLE) {
        return plat::DialogItemTemplate{id, "BUTTON", text, style, kCol[col], kRow[row], kKeyW, kKeyH};
    };
    t.items = {
        {DNumKeypad::kField, "STATIC", "", WS_VISIBLE, 8, 8, 175, 25},
        {DNumKeypad::kUnits, "STATIC", "Units", WS_VISIBLE | SS_NOPREFIX, 188, 14, 167, 14},
        key(DNumKeypad::kDigit1, "1", 0, 0),
        key(DNumKeypad::kDigit1 + 1, "2", 1, 0),
        key(DNumKeypad::kDigit1 + 2, "3", 2, 0),
        key(DNumKeypad::kDigit1 + 3, "4", 0, 1),
        key(DNumKeypad::kDigit1 + 4, "5", 1, 1),
        key(DNumKeypad::kDigit1 + 5, "6", 2, 1),
        key(DNumKeypad::kDigit1 + 6, "7", 0, 2),
        key(DNumKeypad::kDigit1 + 7, "8", 1, 2),
        key(DNumKeypad::kDigit1 + 8, "9", 2, 2),
        key(DNumKeypad::kPoint, ".", 0, 3),
        key(DNumKeypad::kDigit0, "0", 1, 3),
        key(DNumKeypad::kUpButton, "", 2, 3, WS_VISIBLE | BS_BITMAP),
        key(DNumKeypad::kLeftButton, "", 0, 4, WS_VISIBLE | BS_BITMAP),
        key(DNumKeypad::kRightButton, "", 1, 4, WS_VISIBLE | BS_BITMAP),
        key(DNumKeypad::kDownButton, "", 2, 4, WS_VISIBLE | BS_BITMAP),
        {DNumKeypad::kDeleteButton, "BUTTON", "", WS_VISIBLE | BS_BITMAP, kCol[2], kRow[4], 70, kKeyH},
        {DNumKeypad::kEnterButton, "BUTTON", "ENTER", WS_VISIBLE | BS_BITMAP, 280, 40, 70, 54},
        {DNumKeypad::kAcceptLabel, "STATIC", "To Accept", WS_VISIBLE | SS_CENTER, 270, 97, 90, 14},
        {DNumKeypad::kExitButton, "BUTTON", "EXIT", WS_VISIBLE | BS_BITMAP, 280, 128, 70, 54},
        {DNumKeypad::kCancelLabel, "STATIC", "To Cancel", WS_VISIBLE | SS_CENTER, 270, 185, 90, 14},
    };
    return t;
}

// Registers the template under DNumKeypad::kTemplate during static initialisation.
const plat::DialogTemplateRegistrar s_template{Template()};

// A text as the pad reads a number: what strtod takes from its start, 0 when nothing or
// nothing finite.
double ReadNumber(const std::string& text)
{
    // For example, "12.5abc" reads 12.5, and "" and "." read 0. An overflowing "1e400" gives
    // infinity, which the finite check turns into 0.
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// FieldKey uses this so that a key leaving only a point in the text does not count as typing a
// number.
bool HoldsDigit(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// The digit range runs from 1082 to 1091, so "1" to "9" and "0" all reach OnDigit. The delete key
// shares OnDownKey with the down arrow; OnInitDialog never shows the two together.
BEGIN_MESSAGE_MAP(DNumKeypad, CDialog)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_CONTROL_RANGE(BN_CLICKED, DNumKeypad::kDigit1, DNumKeypad::kDigit0, OnDigit)
ON_BN_CLICKED(DNumKeypad::kPoint, OnPointKey)
ON_BN_CLICKED(DNumKeypad::kLeftButton, OnLeftKey)
ON_BN_CLICKED(DNumKeypad::kRightButton, OnRightKey)
ON_BN_CLICKED(DNumKeypad::kUpButton, OnUpKey)
ON_BN_CLICKED(DNumKeypad::kDownButton, OnDownKey)
ON_BN_CLICKED(DNumKeypad::kDeleteButton, OnDownKey)
ON_BN_CLICKED(DNumKeypad::kEnterButton, OnEnterKey)
ON_BN_CLICKED(DNumKeypad::kExitButton, OnExitKey)
END_MESSAGE_MAP()

DNumKeypad::DNumKeypad(int editorKind, CWnd* parent) : CDialog(kTemplate, parent), m_editorKind(editorKind)
{
    // Makes the field now, so SetInt, SetLong, SetDouble and SetText can fill it before DoModal. A
    // coordinate field made here gets the maximum as it stands at construction, which SetDouble
    // and OnInitDialog set again.
    GetField();
}

DNumKeypad::~DNumKeypad()
{
    m_field.reset();
    for (CBitmap* b : {&m_enterPicture, &m_exitPicture, &m_leftPicture, &m_rightPicture, &m_upPicture,
                       &m_downPicture, &m_deletePicture})
        b->DeleteObject();
    m_background.DeleteObject();
}

SEditBox* DNumKeypad::GetField()
{
    // Created on the first call only; later calls return the same field, so the kind chosen from
    // m_editorKind holds for the pad's life.
    if (!m_field) {
        if (IsLatLon()) {
            auto field = std::make_unique<SEditBoxLL>();
            field->SetFormatStyle(CoordinatesFormat);
            field->SetRangeLimit(m_maximum);
            m_field = std::move(field);
        } else {
            m_field = std::make_unique<SEditBox>();
        }
    }
    return m_field.get();
}

void DNumKeypad::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
}

void DNumKeypad::SetTitle(const std::string& title)
{
    m_title = title;
    if (m_hWnd)
        SetWindowText(m_title);
}

void DNumKeypad::SetInt(int value)
{
    m_value = value;
    // Zero-pads to m_width characters: width 5 and value 42 give "00042". The width and decimals
    // used are the ones set before this call.
    GetField()->SetText(plat::Format("%0*d", m_width, value));
}

void DNumKeypad::SetLong(int32_t value)
{
    m_value = value;
    GetField()->SetText(plat::Format("%0*ld", m_width, value));
}

void DNumKeypad::SetDouble(double value)
{
    m_value = value;
    if (IsLatLon()) {
        auto* field = static_cast<SEditBoxLL*>(GetField());
        field->SetRangeLimit(m_maximum);
        field->SetValue(value);
    } else {
        // The width counts the point and the decimals: width 5, decimals 1 and value 3.5 give
        // "003.5".
        GetField()->SetText(plat::Format("%0*.*lf", m_width, m_decimals, value));
    }
}

void DNumKeypad::SetText(const std::string& text)
{
    GetField()->SetText(text);
}

bool DNumKeypad::OnInitDialog()
{
    CDialog::OnInitDialog();
    SEditBox* field = GetField();
    field->SubclassDlgItem(kField, this);
    m_digitTyped = 0;
    // A start text that already holds a point counts as having one, so PressKey's point rule sees
    // it from the first key. m_digitTyped starts at 0, so ENTER before any digit cancels.
    m_pointTyped = field->GetText().find('.') != std::string::npos;

    // The pictures are freed before loading, so a pad shown again does not load over pictures it
    // still holds.
    m_enterPicture.DeleteObject();
    m_exitPicture.DeleteObject();
    m_enterPicture.LoadBitmap(PickDayNightEntry(kEnterPictures, 0));
    m_exitPicture.LoadBitmap(PickDayNightEntry(kExitPictures, 0));
    for (auto [id, picture] : {std::pair{kEnterButton, &m_enterPicture}, std::pair{kExitButton, &m_exitPicture}})
        if (CWnd* button = GetDlgItem(id))
            button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture->m_hObject));

    SetDlgItemText(kAcceptLabel, g_MsgTable.Get(MSG_SVLDIALOG, 20001));
    SetDlgItemText(kCancelLabel, g_MsgTable.Get(MSG_SVLDIALOG, 20002));
    // Without the application's dialog font, the labels keep the template font and the field is
    // given a null font.
    CFont* font = theApp.g_DialogFont.m_hObject ? &theApp.g_DialogFont : nullptr;
    if (font) {
        const int texts[] = {kUnits,        kDigit1,       kDigit1 + 1,   kDigit1 + 2,  kDigit1 + 3, kDigit1 + 4,
                             kDigit1 + 5,   kDigit1 + 6,   kDigit1 + 7,   kDigit1 + 8,  kDigit0,     kPoint,
                             kAcceptLabel,  kCancelLabel,  kEnterButton,  kExitButton};
        for (int id : texts)
            if (CWnd* c = GetDlgItem(id))
                c->SetFont(font);
    }
    // The cursor and delete keys show glyph pictures in the buttons' own colours.
    SetGlyph(kLeftButton, m_leftPicture, KeyGlyph::kLeft);
    SetGlyph(kRightButton, m_rightPicture, KeyGlyph::kRight);
    SetGlyph(kUpButton, m_upPicture, KeyGlyph::kUp);
    SetGlyph(kDownButton, m_downPicture, KeyGlyph::kDown);
    SetGlyph(kDeleteButton, m_deletePicture, KeyGlyph::kDelete);

    Place();

    auto show = [this](int id, bool visible) {
        if (CWnd* c = GetDlgItem(id))
            c->ShowWindow(visible ? SW_SHOWNORMAL : SW_HIDE);
    };
    // The point key shows only where a point can be typed. Up and down serve only a coordinate,
    // and the delete key, which sits where the down arrow does, only a plain number.
    show(kPoint, m_decimals > 0 || IsLatLon());
    show(kUpButton, IsLatLon());
    show(kDownButton, IsLatLon());
    show(kDeleteButton, !IsLatLon());

    SetWindowText(m_title);
    field->SetDayNightColours();
    field->SetFont(font, false);
    if (IsLatLon()) {
        auto* ll = static_cast<SEditBoxLL*>(field);
        ll->SetRangeLimit(m_maximum);
        ll->SetFormatStyle(CoordinatesFormat);
    } else {
        // A max index of 12 allows indices 0 to 12, that is 13 characters.
        field->SetMaxIndex(kFieldLimit - 1);
    }
    SetDlgItemText(kUnits, m_units);
    field->Refresh();
    return true;
}

void DNumKeypad::SetGlyph(int id, CBitmap& picture, const char* name)
{
    KeyGlyph::Load(picture, name, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE));
    if (CWnd* button = GetDlgItem(id))
        button->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture.m_hObject));
}

void DNumKeypad::Place()
{
    // Places the pad against the map view, falling back to the parent when it has a window and to
    // the main window otherwise.
    CWnd* fallback = (m_pParentWnd && m_pParentWnd->m_hWnd) ? m_pParentWnd : AfxGetMainWnd();
    PlaceOverMapView(*this, fallback, kRightGap, kMinX, kAbove);
}

void DNumKeypad::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // The whole client area goes grey; WS_CLIPCHILDREN in the template keeps this fill off the
    // field and the keys.
    dc.FillSolidRect(&client, kPadGrey);
}

HBRUSH DNumKeypad::OnCtlColor(CDC* dc, CWnd* wnd, uint32_t ctlColor)
{
    // Controls other than statics keep the dialog's default brush.
    HBRUSH brush = CDialog::OnCtlColor(dc, wnd, ctlColor);
    if (ctlColor != CTLCOLOR_STATIC)
        return brush;
    // The labels stand on the pad's grey.
    if (!m_background.m_hObject)
        m_background.CreateSolidBrush(kPadGrey);
    // The transparent text background lets the grey brush show behind each label's letters. The
    // brush is made once, on first use, and kept until the destructor.
    dc->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(m_background.m_hObject);
}

bool DNumKeypad::FieldKey(int key)
{
    // For example, with text "12" and key '3' the text becomes "123": it changed and holds a
    // digit, so m_digitTyped becomes 1. A cursor key that leaves "12" unchanged does not set it,
    // but m_pointTyped and m_resultText are refreshed on every key.
    const std::string before = m_field->GetText();
    m_field->HandleKey(key);
    const std::string after = m_field->GetText();
    const bool changed = after != before;
    if (changed && HoldsDigit(after))
        m_digitTyped = 1;
    m_pointTyped = after.find('.') != std::string::npos;
    m_resultText = after;
    return changed;
}

void DNumKeypad::PressKey(int ch)
{
    if (!m_field)
        return;  // the pad has ended
    // A plain number takes one decimal point, and only with decimals: a point the selection
    // does not replace stays the only one, also after the pilot deleted the first.
    if (ch == '.' && !IsLatLon() && (m_decimals < 1 || m_field->HoldsPointOutsideSelection()))
        return;
    // Set before the field sees the key, so it holds even if the field does not take the digit.
    if (ch >= '0' && ch <= '9')
        m_digitTyped = 1;
    FieldKey(ch);
    // Countdown example: with m_digitsLeft at 3, the third key that gets this far brings it to 0
    // and ENTER runs at once. A point refused above returns before this line and does not count.
    // The default of -1 never counts down.
    if (m_digitsLeft >= 0) {
        --m_digitsLeft;
        if (m_digitsLeft <= 0)
            OnEnterKey();
    }
}

void DNumKeypad::OnDigit(unsigned id)
{
    // Id 1085 gives '1' + 3 = '4'. kDigit0 is tested first because its id, 1091, comes after 1090
    // and does not follow the "1" to "9" order.
    PressKey(id == static_cast<unsigned>(kDigit0) ? '0' : static_cast<int>('1' + (id - kDigit1)));
}

void DNumKeypad::OnPointKey()
{
    PressKey('.');
}

void DNumKeypad::OnLeftKey()
{
    if (m_field)
        FieldKey(VK_LEFT);
}

void DNumKeypad::OnRightKey()
{
    if (m_field)
        FieldKey(VK_BACK);
}

void DNumKeypad::OnUpKey()
{
    if (m_field)
        FieldKey(VK_UP);
}

void DNumKeypad::OnDownKey()
{
    if (m_field)
        FieldKey(VK_DOWN);
}

void DNumKeypad::CloseField()
{
    // Keeps the final text in m_resultText before the field goes; the null m_field then marks the
    // pad as ended for every handler.
    if (m_field)
        m_resultText = m_field->GetText();
    m_field.reset();
}

void DNumKeypad::OnExitKey()
{
    if (!m_field)
        return;
    CloseField();
    // IDCANCEL leaves m_value as it was, but m_resultText still holds the text.
    EndDialog(IDCANCEL);
}

void DNumKeypad::OnEnterKey()
{
    if (!m_field)
        return;
    // ENTER with no digit typed, for example straight after opening, leaves the pad like EXIT,
    // with IDCANCEL.
    if (!m_digitTyped) {
        OnExitKey();
        return;
    }
    const std::string text = m_field->GetText();
    // A coordinate reads with its minutes, seconds and hemisphere; the limits hold its size.
    m_value = IsLatLon() ? ParseLatLon(text) : ReadNumber(text);
    // A coordinate reads as signed degrees, so its absolute value is what meets the limits.
    const double tested = IsLatLon() ? std::fabs(m_value) : m_value;
    // The slack lets a read value a hair past a limit through: with a maximum of 2.5, a typed
    // "2.5" passes even if it reads slightly above 2.5.
    if (tested >= m_minimum - kLimitSlack && tested <= m_maximum + kLimitSlack) {
        m_resultText = text;
        CloseField();
        CDialog::OnOK();
        return;
    }
    std::string message;
    // Picks the message by which limits are set: both limits use 30550, only a minimum uses 30551,
    // and otherwise 30552 with the maximum. Each limit is printed with m_decimals as its
    // precision.
    if (m_minimum > kNoMinimum && m_maximum < kNoMaximum)
        message = plat::Format(g_MsgTable.Get(MSG_PROMPT, 30550), m_decimals, m_minimum, m_decimals, m_maximum);
    else if (m_minimum > kNoMinimum)
        message = plat::Format(g_MsgTable.Get(MSG_PROMPT, 30551), m_decimals, m_minimum);
    else
        message = plat::Format(g_MsgTable.Get(MSG_PROMPT, 30552), m_decimals, m_maximum);
    // On failure, m_value is 0 and the field stays, so the pad remains open with the rejected text
    // for another try.
    m_value = 0;
    ShowConfirmBox(message, CONFIRM_BUTTON_YES, 0);
}

void DNumKeypad::OnOK()
{
    // Return goes through the limits check, the same as the ENTER button.
    OnEnterKey();
}

void DNumKeypad::OnCancel()
{
    OnExitKey();
}
