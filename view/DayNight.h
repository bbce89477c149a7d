#pragma once
// Day and night: every colour and picture the pilot sees comes from a table of (day, night)
// pairs, and the document's DisplayMode picks the column. The night colours are dark reds,
// olives and greens that keep the pilot's eyes adapted in a night cockpit.
#include <cstddef>
#include <span>

#include "app/CVelmoraDoc.h"
#include "platform/ui/WinGdi.h"

// One row of a day/night table.
template <class T>
struct DayNight {
    T day;
    T night;
};

// The entry of a (day, night) table: the night column when the document's DisplayMode is 1,
// the day column otherwise and when there is no document. An index outside the table gives the
// value-initialised entry (black, or no picture) instead of reading past it.
template <class T>
T PickDayNightEntry(std::span<const DayNight<T>> table, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= table.size())
        return T{};
    const DayNight<T>& entry = table[static_cast<size_t>(index)];
    return (g_pDoc && g_pDoc->DisplayMode == 1) ? entry.night : entry.day;
}

// The tables are arrays and bring their size. The look-up itself takes a span: on the
// array-reference form GCC 12 at -O2 warned of a read past the 2-row caption table through the
// 10-row form's code, a read the code never makes.
template <class T, size_t N>
T PickDayNightEntry(const DayNight<T> (&table)[N], int index)
{
    return PickDayNightEntry(std::span<const DayNight<T>>(table), index);
}

// The map palette, which the information panel shares: text, background and layer colours.
extern const DayNight<COLORREF> MapPalette[44];

// The navigation and guidance lines' colours, the same by day and night but for the dim ones.
extern const DayNight<COLORREF> GuideLineColours[6];

// The message-box colours: text and background of notices (2, 3), warnings (4, 5) and
// confirmations (8, 9) of the timed messages, and of the message boxes.
extern const DayNight<COLORREF> MessageColours[10];

// The main frame's caption bar: background (0) and text (1).
extern const DayNight<COLORREF> CaptionColours[2];
