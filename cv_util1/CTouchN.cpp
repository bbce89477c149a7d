/*
 * Builds the keypad's dialog template in code and registers it, then turns key presses into a
 * number. OnDigit maps each digit id to its value for OnButtonHit. That method resets the number
 * on the first digit and then grows it place by place, before or after the point. OnDecimal and
 * OnSign switch the mode and the sign, and every change is shown through DoDataExchange.
 */
#include "cv_util1/CTouchN.h"

#include <cmath>

#include "platform/ui/Resources.h"

namespace {

constexpr int kKeyW = 46;
constexpr int kKeyH = 32;
constexpr int kPitchX = 50;
constexpr int kPitchY = 36;
constexpr int kTop = 32;

plat::DialogItemTemplate Key(int id, const char* text, int column, int row)
{
    return {id, "BUTTON", text, WS_VISIBLE | BS_PUSHBUTTON, 4 + column * kPitchX, kTop + row * kPitchY, kKeyW, kKeyH};
}

plat::DialogTemplate KeypadTemplate()
{
    plat::DialogTemplate t;
    t.id = CTouchN::kTemplate;
    t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER;
    t.cx = 4 + 4 * kPitchX + 16;
    t.cy = kTop + 4 * kPitchY;
    t.caption = "Edit Value";
    t.fontFace = "Arial";
    t.fontPoints = 12;
    t.items.push_back({CTouchN::kValue, "EDIT", "", WS_VISIBLE | WS_BORDER | ES_RIGHT | ES_READONLY, 4, 4,
                       3 * kPitchX - (kPitchX - kKeyW), 22});
    static const char* const digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
    for (int d = 1; d <= 9; ++d)  // 7 8 9 on top, as on a calculator
        t.items.push_back(Key(CTouchN::kOne + d - 1, digits[d - 1], (d - 1) % 3, 2 - (d - 1) / 3));
    t.items.push_back(Key(CTouchN::kZero, "0", 0, 3));
    t.items.push_back(Key(CTouchN::kDecimal, "(decimal)", 1, 3));
    t.items.push_back(Key(CTouchN::kSign, "-", 2, 3));
    // OK and Cancel form a fourth column and are each two rows high: 2 * 36 - 4 = 68. They start
    // at x 154 and end at 216, inside the width of 220.
    const int x = 4 + 3 * kPitchX, w = kKeyW + 16, h = 2 * kPitchY - (kPitchY - kKeyH);
    t.items.push_back({IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, x, kTop, w, h});
    t.items.push_back({IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON, x, kTop + 2 * kPitchY, w, h});
    return t;
}

const plat::DialogTemplateRegistrar s_keypadTemplate{KeypadTemplate()};

}  // namespace

BEGIN_MESSAGE_MAP(CTouchN, CDialog)
ON_COMMAND_RANGE(CTouchN::kOne, CTouchN::kZero, OnDigit)
ON_BN_CLICKED(CTouchN::kDecimal, OnDecimal)
ON_BN_CLICKED(CTouchN::kSign, OnSign)
END_MESSAGE_MAP()

CTouchN::CTouchN(CWnd* parent) : CDialog(kTemplate, parent) {}

CTouchN::~CTouchN() = default;

void CTouchN::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, kValue, m_dValue);
}

bool CTouchN::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    // Besides hiding the key, OnSign checks the flag again, so a sign command does nothing here.
    if (!m_bAllowNegative)
        if (CWnd* sign = GetDlgItem(kSign))
            sign->ShowWindow(SW_HIDE);
    return true;
}

void CTouchN::OnDigit(uint32_t id)
{
    // kZero follows kOne + 8, so without this test it would count as 10.
    OnButtonHit(id == kZero ? 0.0 : static_cast<double>(id - kOne + 1));
}

void CTouchN::OnButtonHit(double digit)
{
    if (!m_bStarted) {
        m_bStarted = 1;
        // For example, with 5 shown, the sign key gives -5 and marks the sign as pressed first.
        // The digit 3 then starts from -0.0 and gives -3, 4 gives -34, and after the point 5 gives
        // -34.5.
        m_dValue = m_bSignBeforeDigits && std::signbit(m_dValue) ? -0.0 : 0.0;
    }
    // A digit adds to the size of the number: after the sign key it goes further below zero.
    const double step = std::signbit(m_dValue) ? -digit : digit;
    double value = m_dValue;
    if (!m_bDecimalMode) {
        value = value * 10 + step;
    } else {
        value = value + step / m_dDivisor;
        m_dDivisor *= 10;
    }
    // When a step overflows to infinity, the earlier value stays.
    if (std::isfinite(value))
        m_dValue = value;
    if (m_hWnd)
        UpdateData(false);
}

void CTouchN::OnDecimal()
{
    m_bDecimalMode = 1;
    UpdateData(false);
}

void CTouchN::OnSign()
{
    if (!m_bAllowNegative)
        return;
    m_dValue *= -1;
    if (!m_bStarted)
        m_bSignBeforeDigits = !m_bSignBeforeDigits;
    UpdateData(false);
}
