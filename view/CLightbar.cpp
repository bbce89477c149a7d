#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "view/CLightbar.h"

#include <algorithm>

CLightbar g_Lightbar;

int CLightbar::Slot(int indicator)
{
    switch (indicator) {
    case 0: return 0;
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    default: return -1;
    }
}

void CLightbar::SetIndicator(int indicator, bool on)
{
    const int slot = Slot(indicator);
    if (slot >= 0)
        m_indicators[static_cast<size_t>(slot)] = on;
}

void CLightbar::SetIndicatorOn(int indicator, bool)
{
    SetIndicator(indicator, true);
}

void CLightbar::SetIndicatorOff(int indicator, bool)
{
    SetIndicator(indicator, false);
}

bool CLightbar::IsIndicatorOn(int indicator) const
{
    const int slot = Slot(indicator);
    return slot >= 0 && m_indicators[static_cast<size_t>(slot)];
}

void CLightbar::ClearIndicators()
{
    SetIndicator(4, false);
    SetIndicator(5, false);
    m_colourLed = false;
}

void CLightbar::Control(int kind, int value)
{
    switch (kind) {
    case 1:
        m_brightness = std::clamp(value, kMinBrightness, kMaxBrightness);
        m_autoDim = false;
        break;
    case 5:
        m_autoDim = true;
        break;
    default:
        break;
    }
}
