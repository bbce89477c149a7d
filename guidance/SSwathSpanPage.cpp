/*
 * Ties the swath count and the spanned distance together through the current swath width, so
 * setting either one recomputes the other and redraws both. Touch entry goes through the number
 * pad and keypad entry through the field-edit popup. The popup's accept hands the typed value to
 * the same setters, so every path turns feet into metres before the value is stored.
 */
#include "guidance/SSwathSpanPage.h"

#include <cmath>

#include "app/UnitSettings.h"
#include "foundation/SMsg.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/Format.h"
#include "ui/DFieldEditSup.h"

namespace {

// The inverse of kMetresPerFoot: values shown in feet use this factor and values typed in feet use
// the other.
constexpr double kFeetPerMetre = 3.280839895013123;
constexpr double kMetresPerFoot = 0.3048;

std::string UnitText()
{
    // The distance unit's text: one message for metric and another for any other distance setting.
    return g_MsgTable.Get(MSG_MAIN, g_Units.Distance == UNITS_METRIC ? 1101 : 1071);
}

}  // namespace

SSwathSpanPage::SSwathSpanPage(unsigned templateId, CWnd* parent)
    : SSetupPage(templateId, parent, kNoSetupScreen, kNoSection)
{
    SetFieldButtons({{kCountText, kCountButton}, {kSpanText, kSpanButton}});
}

bool SSwathSpanPage::Metric()
{
    return g_Units.Distance == UNITS_METRIC;
}

std::string SSwathSpanPage::SpanText() const
{
    return plat::Format("%6.1f %s", Metric() ? m_span : m_span * kFeetPerMetre, UnitText().c_str());
}

void SSwathSpanPage::SetCount(double count)
{
    // Flooring drops any fraction: 3.7 with a 20 m swath width gives a count of 3 and a distance
    // of 60 m.
    m_count = static_cast<int>(std::floor(count));
    m_span = m_count * g_Swathing.GetSwathWidth();
    ShowValues();
}

void SSwathSpanPage::SetSpan(double metres)
{
    // For example, -45 m with a 20 m width stores 45 m, and 2.25 + 0.5 floors to a count of 2.
    m_span = std::fabs(metres);
    const double width = g_Swathing.GetSwathWidth();
    // Without a width there is no count to go with the distance.
    m_count = width > 0.0 ? static_cast<int>(std::floor(m_span / width + 0.5)) : 0;
    ShowValues();
}

void SSwathSpanPage::OnCount()
{
    NumberEntry entry;
    // The main page's swath-width title would name the wrong thing here.
    entry.title = g_MsgTable.Get(MSG_MANUALC, 21101);
    entry.width = 4;
    entry.decimals = 0;
    entry.minimum = 0.0;
    entry.maximum = kMaxCount;
    double typed = 0.0;
    if (EditOnPad(entry, m_count, true, typed))
        SetCount(typed);
}

void SSwathSpanPage::OnSpan()
{
    NumberEntry entry;
    entry.title = g_MsgTable.Get(MSG_MANUALC, 21102);
    entry.units = UnitText();
    entry.width = 5;
    entry.decimals = 0;
    entry.maximum = kMaxSpan;
    double typed = 0.0;
    // The pad shows and returns the pilot's unit, so 100 typed in feet is stored as 30.48 m.
    if (EditOnPad(entry, Metric() ? m_span : m_span * kFeetPerMetre, false, typed))
        SetSpan(Metric() ? typed : typed * kMetresPerFoot);
}

void SSwathSpanPage::EditCountOnKeypad()
{
    // The range text matches kMaxCount, the upper bound that AcceptCount enforces.
    OpenFieldEdit(DFieldEditSup::kDigits, g_MsgTable.Get(MSG_MANUALC, 21101), "0 - 9999");
}

void SSwathSpanPage::EditSpanOnKeypad()
{
    OpenFieldEdit(DFieldEditSup::kDecimal, g_MsgTable.Get(MSG_MANUALC, 21102),
                  plat::Format("0 - 99999.9 %s", UnitText().c_str()));
}

void SSwathSpanPage::AcceptCount()
{
    AcceptFieldEdit(0.0, kMaxCount, [this](double typed) { SetCount(typed); });
}

void SSwathSpanPage::AcceptSpan()
{
    AcceptFieldEdit(0.0, kMaxSpan, [this](double typed) { SetSpan(Metric() ? typed : typed * kMetresPerFoot); });
}
