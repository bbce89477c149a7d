#pragma once
// SIGTERM, SIGINT and SIGHUP close the program in order, as its own close does: the handler
// only writes to a pipe, which the user-interface thread reads (RequestClose). A second signal
// while that close runs ends the process at once, by the signal's default action. The handlers
// are in place for the object's life (the program's message loop); the previous ones come back
// after. Made on the user-interface thread once the screen has started.

class CloseSignals {
public:
    CloseSignals();
    ~CloseSignals();
    CloseSignals(const CloseSignals&) = delete;
    CloseSignals& operator=(const CloseSignals&) = delete;

    // Whether the handlers and their pipe are in place.
    bool IsInstalled() const { return m_readEnd >= 0; }

private:
    int m_readEnd = -1;
};
