#pragma once
// The outcome of the relay library's last call, as a caller reads it with kqRelayLastStatus.
#include <cstdint>

enum class RelayStatus : int16_t {
    NoCall = 0,            // no call yet
    Success = 1,           // set at the start of every call and by every request that succeeds
    ModuleNotFound = -10,  // no present module has the serial or the module number
    BadArgument = -20,     // relay number, module number or buffer length out of range
    RequestFailed = -30,   // a request to the module failed; the module stays open
};
