#pragma once
// The timed wait of the program: spins on the tick count, giving up its time slice on every
// pass, and with pump set keeps the calling thread's windows alive by dispatching their
// messages while it waits (PumpMessages: window procedures may then run inside the wait); such
// a wait ends early when a close is asked for from outside. Only the user-interface thread
// pumps: worker threads own no windows.
#include <cstdint>

void WaitMs(uint32_t milliseconds, bool pump);
