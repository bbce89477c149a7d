#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "view/CLightbar.h"

#include <algorithm>

CLightbar g_Lightbar;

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
