#pragma once
// Keeps the user interface alive inside a wait: dispatches every window message waiting in the
// calling thread's queue (timers and paints included) and returns when none is left. Waits that
// pump run inside key and button handlers, even inside modal loops. False when the wait is to
// end: a close was asked for from outside, or WM_QUIT came (it stays for the loop outside).
bool PumpMessages();
