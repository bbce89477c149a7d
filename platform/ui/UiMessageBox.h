#pragma once
// The framework's message box for code that may run on a worker thread, such as the flight-log
// writer on the flow timer's thread. Worker threads never touch a window: from them the box is
// queued, and the main window's thread shows it the next time it handles messages.
#include <cstdint>
#include <string>

namespace plat {

// On the user-interface thread: MessageBox over the main window, and its answer. From another
// thread: queued for the main window's thread (a posted message wakes it) and 0 at once; a box
// whose main window goes before it shows is dropped, never shown over a later one. Without a
// screen, or from a worker while there is no main window, the text is only traced to stderr and
// 0 returned.
int MessageBoxOnUiThread(const std::string& text, const std::string& caption, uint32_t type);

}  // namespace plat
