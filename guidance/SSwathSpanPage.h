#pragma once
// A setup page on which the pilot sets a number of swaths and the distance they span, each
// following the other over the swath width in use: the manual point C page and the Dizerorove D
// page. The count is whole swaths; the distance is shown and typed in the pilot's distance unit
// and kept in metres. Both are typed on the number pad (touch) or in the field-edit popup
// (keypad). User-interface thread.
#include <string>

#include "ui/SSetupPage.h"

class SSwathSpanPage : public SSetupPage {
public:
    static constexpr int kCountButton = 1468;
    static constexpr int kSpanButton = 1205;
    static constexpr int kCountText = 1469;
    static constexpr int kSpanText = 1471;
    static constexpr double kMaxCount = 9999.0;
    static constexpr double kMaxSpan = 99999.9;

    // The count becomes the whole part of count, the distance that many swath widths; then the
    // values are shown.
    void SetCount(double count);
    // The distance becomes |metres|, the count the nearest whole number of swaths in it.
    void SetSpan(double metres);
    int GetCount() const { return m_count; }
    double GetSpan() const { return m_span; }

protected:
    SSwathSpanPage(unsigned templateId, CWnd* parent);

    static bool Metric();
    // "%6.1f %s": the distance in the pilot's unit with the unit's text.
    std::string SpanText() const;

    // On the number pad, preset with the value shown.
    void OnCount();
    void OnSpan();
    // In the field-edit popup, with the range the popup accepts.
    void EditCountOnKeypad();
    void EditSpanOnKeypad();
    // 131 from the popup: the count or the distance typed, within its range.
    void AcceptCount();
    void AcceptSpan();

    int m_count = 0;
    double m_span = 0.0;  // metres
};
