#include "ui/SEditBoxLL.h"

#include <cmath>
#include <limits>

#include "foundation/Geodesy.h"
#include "platform/ui/WinUser.h"

SEditBoxLL::SEditBoxLL() = default;

SEditBoxLL::~SEditBoxLL() = default;

void SEditBoxLL::SetRangeLimit(double maximum)
{
    if (std::isnan(maximum))
        return;
    // A keypad left at its default maximum (1e10) has no int limit: it is a longitude.
    const double limit = std::floor(maximum);
    if (limit >= static_cast<double>(std::numeric_limits<int>::max()))
        m_rangeLimit = std::numeric_limits<int>::max();
    else if (limit <= static_cast<double>(std::numeric_limits<int>::min()))
        m_rangeLimit = std::numeric_limits<int>::min();
    else
        m_rangeLimit = static_cast<int>(limit);
}

void SEditBoxLL::SetValue(double degrees)
{
    std::string text;
    FormatLatLon(text, degrees, m_formatStyle, false, m_rangeLimit >= 100 ? 3 : 2);
    SetText(text);
}

void SEditBoxLL::SetText(const std::string& text)
{
    SetRawText(text);
    // The places come from the text itself, whoever formatted it.
    m_decimalIndex = -1;
    m_lastEditableIndex = 0;
    for (int i = 0; i < GetLength(); ++i) {
        const char16_t c = CharAt(i);
        if (c == u'.' && m_decimalIndex < 0)
            m_decimalIndex = i;
        if (IsDigit(c) || c == u'N' || c == u'S' || c == u'E' || c == u'W')
            m_lastEditableIndex = i;
    }
    // A coordinate is never cut: its hemisphere letter is its sign.
    if (GetLength() > GetMaxIndex() + 1)
        SetMaxIndex(GetLength() - 1);
    m_selStart = 0;
    m_selEnd = 0;
    Refresh();
}

int SEditBoxLL::HandleKey(int key)
{
    const int last = m_lastEditableIndex;
    switch (key) {
    case VK_BACK:
        // Right, over the marks, to the next digit or the hemisphere.
        if (m_selStart < last) {
            do {
                const int before = m_selStart;
                CaretRight();
                if (m_selStart == before)
                    break;
            } while (m_selStart < last && !IsDigit(CharAt(m_selStart)));
        }
        break;
    case VK_LEFT:
        CaretLeft();
        while (m_selStart > 0 && !IsDigit(CharAt(m_selStart)))
            CaretLeft();
        break;
    case VK_UP:
        // Zeroes the digit before the caret and stands on it. Only digits are zeroed: the marks
        // and the hemisphere keep the coordinate readable.
        if (m_selStart == 1) {
            m_selStart = 0;
            if (IsDigit(CharAt(0)))
                SetCharAt(0, u'0');
        } else if (m_selStart > 1) {
            --m_selStart;
            if (IsDigit(CharAt(m_selStart)))
                SetCharAt(m_selStart, u'0');
        }
        break;
    case VK_DOWN:
        switch (CharAt(m_selStart)) {
        case u'S':
            SetCharAt(m_selStart, u'N');
            break;
        case u'N':
            SetCharAt(m_selStart, u'S');
            break;
        case u'W':
            SetCharAt(m_selStart, u'E');
            break;
        case u'E':
            SetCharAt(m_selStart, u'W');
            break;
        default:
            break;
        }
        break;
    case '.':
        if (m_decimalIndex >= 0) {
            m_selStart = m_decimalIndex + 1;
            m_selEnd = m_selStart;
        }
        break;
    default:
        if (m_selStart > last) {
            m_selStart = last;
            m_selEnd = last;
        }
        // Only a digit overwrites a digit; any other code would break the coordinate.
        if (m_selStart < last && key >= '0' && key <= '9') {
            ReplaceChar(key);
            while (m_selStart < last && !IsDigit(CharAt(m_selStart)))
                CaretRight();
        }
        break;
    }
    return Refresh();
}
