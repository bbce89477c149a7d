#pragma once
// The edit field for a latitude or longitude: the coordinate is shown in the pilot's format
// (33°30.0000'S) and only its digits and its hemisphere letter change. Typed digits overwrite in
// place and the caret steps over the degree sign, the minute and second marks and the decimal
// point, so the field's length never changes; DEC turns the hemisphere, ABC zeroes backwards.
// User-interface thread only.
#include <string>

#include "ui/SEditBox.h"

class SEditBoxLL : public SEditBox {
public:
    SEditBoxLL();
    ~SEditBoxLL() override;

    // The coordinate formatted in the field's style, with three degree digits when the range
    // limit is 100 or more (a longitude), else two; the caret on the first character.
    void SetValue(double degrees);
    // A formatted coordinate; the caret on the first character.
    void SetText(const std::string& text) override;
    int HandleKey(int key) override;

    // 1 degrees and decimal minutes, 2 degrees, minutes and seconds, any other decimal degrees.
    void SetFormatStyle(int style) { m_formatStyle = style; }
    int GetFormatStyle() const { return m_formatStyle; }
    // The degree limit from a keypad's maximum, rounded down: 100 or more makes a longitude.
    void SetRangeLimit(double maximum);
    int GetRangeLimit() const { return m_rangeLimit; }
    int GetLastEditableIndex() const { return m_lastEditableIndex; }
    int GetDecimalIndex() const { return m_decimalIndex; }

private:
    static bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

    int m_formatStyle = 1;
    int m_rangeLimit = 180;
    int m_lastEditableIndex = 0;
    int m_decimalIndex = 0;
};
