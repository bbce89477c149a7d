#pragma once
// Closing the program from outside it: the desktop's close button on the screen window, Alt+F4,
// the window manager, the screen window destroyed by another program or its display lost, or
// SIGTERM, SIGINT and SIGHUP. Each asks for what the program's own close does: WM_CLOSE to the
// main window, handled by the main message loop, so the main frame's OnClose and the
// application's ExitInstance run in order. A close asked for while a handler
// runs a loop of its own (a modal box, a question, a wait that pumps messages: NestedLoop) ends
// that loop as its cancel would, and each loop round it in turn, so the close reaches the main
// window once the handlers have returned. User-interface thread.

namespace plat {

void RequestClose();
// True from a request until the main loop has handed it to the main window.
bool CloseRequested();
// For the main loop: true once per request; the caller posts WM_CLOSE to its main window.
bool TakeCloseRequest();

}  // namespace plat
