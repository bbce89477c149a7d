/*
 * Turns each command-line switch into a flag or the input mode on theApp. L, NS, OFF, KEYPAD,
 * TOUCH and DEBUG must match whole. The ACC, ACM, ACS and FLCM families match as prefixes and take
 * their on or off value from PrefixSwitchValue.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/CMyCmdLineInfo.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "app/CVelmoraApp.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    // rfind starting at position 0 can only match at the start, so "XACC" is not an ACC switch.
    return text.rfind(prefix, 0) == 0;
}

// "ACC", "ACC1", "ACCURATE" turn the flag on; a '-' anywhere ("ACC-") turns it off.
uint8_t PrefixSwitchValue(const std::string& upper)
{
    return upper.find('-') == std::string::npos ? 1 : 0;
}

}  // namespace

void CMyCmdLineInfo::ParseParam(const char* param, bool isSwitch, bool)
{
    // Plain parameters and a null param change nothing; a switch that matches no test below is
    // ignored as well.
    if (!isSwitch || !param)
        return;
    std::string upper(param);
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });

    // The order matters for prefixes: "ACCM" starts with ACC and so sets m_cmdACC, not m_cmdACM.
    if (upper == "L")
        theApp.m_cmdL = 1;
    else if (upper == "NS")
        theApp.m_cmdNS = 1;
    else if (upper == "OFF")
        theApp.m_cmdOFF = 1;
    else if (StartsWith(upper, "ACC"))
        theApp.m_cmdACC = PrefixSwitchValue(upper);
    else if (StartsWith(upper, "ACM"))
        theApp.m_cmdACM = PrefixSwitchValue(upper);
    else if (StartsWith(upper, "ACS"))
        theApp.m_cmdACS = PrefixSwitchValue(upper);
    else if (StartsWith(upper, "FLCM"))
        theApp.m_cmdFLCM = PrefixSwitchValue(upper);
    else if (upper == "KEYPAD")
        theApp.InputMode = INPUT_KEYPAD;
    else if (upper == "TOUCH")
        theApp.InputMode = INPUT_TOUCH;
    else if (upper == "DEBUG")
        theApp.m_cmdDEBUG = 1;
}
