#pragma once
// The program's way to flash a notice: the message panel for some milliseconds. The calling
// thread (the user-interface thread) blocks meanwhile, with nothing dispatched: the map and
// every other window stand still, so the panel is painted and on the screen before the wait.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/WinGdi.h"

// ms below 0 counts as 0. fitToText sizes the panel to the text.
void ShowTimedMessage(const std::string& text, COLORREF textColour, COLORREF bkColour, int ms, bool fitToText);

// Tests stand in for the wait (to look at the screen during it); null puts the sleep back. Returns
// the stand-in it replaces.
std::function<void(uint32_t ms)> SetTimedMessageWait(std::function<void(uint32_t ms)> wait);
