#pragma once
// Keeps the user interface alive inside a wait: dispatches every window message waiting in the
// calling thread's queue (timers and paints included) and returns when none is left. Waits that
// pump run inside key and button handlers, even inside modal loops.
void PumpMessages();
