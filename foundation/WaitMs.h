#pragma once
// The timed wait of the program: spins on the tick count, giving up its time slice on every
// pass, and with pump set keeps the calling thread's windows alive by dispatching their
// messages while it waits (window procedures may then run inside the wait).
#include <cstdint>

void WaitMs(uint32_t milliseconds, bool pump);

// Removes, translates and dispatches every message waiting in the calling thread's queue, and
// returns when the queue is empty.
void PumpMessages();

// What PumpMessages runs; nullptr (the start) makes it do nothing. The window layer installs
// its message loop here, tests a counter.
using MessagePump = void (*)();
void SetMessagePump(MessagePump pump);
