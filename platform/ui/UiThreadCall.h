#pragma once
// Work that a worker thread hands to the user-interface thread, for code that may run on either
// (the remote spray switch on the parallel-port thread): worker threads never touch a window.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/WinUser.h"

namespace plat {

// From a thread other than the user-interface thread of a started screen with a main window:
// queues the call for the main window's thread (a posted message wakes it), which runs the
// calls in the order they came, and true. Otherwise false, and the caller runs it itself. A call
// whose main window goes before it runs is dropped, never run over a later main window; the
// trace names it by what.
bool QueueOnUiThread(std::function<void()> call, std::string what = {});

// True on the user-interface thread of a started screen; without a screen, on any thread (the
// program's windows then belong to whichever thread makes them).
bool IsUiThread();

// The message that asks the main window's thread to run the queued calls; DefWindowProc runs
// those handed to the window that got it.
uint32_t PendingCallsMessage();
void RunPendingCalls(HWND owner);

}  // namespace plat
