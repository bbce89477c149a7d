#pragma once
// Turning the computer off when the program ends, where the installation allows it
// (VELMORA_ALLOW_POWEROFF=1): the command in VELMORA_POWEROFF_COMMAND, by default
// "systemctl poweroff". Elsewhere the request is only traced.
#include <functional>

namespace plat {

// True when the power-off was requested (or, where it is not allowed, when it was skipped).
bool RequestPowerOff();
// Test seam: a hook that takes the request in place of the system; empty restores it.
void SetPowerOffHook(std::function<bool()> hook);

}  // namespace plat
