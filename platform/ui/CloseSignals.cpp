/*
 * Turns SIGTERM, SIGINT and SIGHUP into one byte written to a non-blocking pipe, whose read end
 * the backend watches on the user-interface thread, empties and answers with RequestClose. The
 * constructor sets the write end and the watch before installing the handlers, so a handler is
 * never in place while g_writeEnd is -1; the destructor puts the saved handlers back before
 * closing the pipe.
 */
#include "platform/ui/CloseSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>

#include "platform/ui/CloseRequest.h"
#include "platform/ui/backend/Backend.h"

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[std::size(kSignals)];

// Read by the handler: plain values of lock-free atomics only.
std::atomic<int> g_writeEnd{-1};
std::atomic<bool> g_closing{false};

void OnSignal(int signal)
{
    // exchange returns the earlier value, so only the first signal since the constructor reaches
    // the pipe; nothing else clears g_closing.
    if (g_closing.exchange(true)) {
        // The second: the close already asked for takes too long for whoever sends it.
        ::signal(signal, SIG_DFL);
        raise(signal);
        return;
    }
    // write may change errno, which the interrupted code may be reading.
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    if (write(g_writeEnd.load(), &byte, 1) < 0) {
        // A full pipe already holds a request.
    }
    errno = saved;
}

void Drain(int fd)
{
    char bytes[16];
    while (read(fd, bytes, sizeof bytes) > 0) {
    }
}

}  // namespace

CloseSignals::CloseSignals()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd = ends[0];
    g_writeEnd = ends[1];
    g_closing = false;
    const int readEnd = m_readEnd;
    plat::backend::WatchReadable(readEnd, [readEnd] {
        Drain(readEnd);
        plat::RequestClose();
    });
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
}

CloseSignals::~CloseSignals()
{
    if (m_readEnd < 0)
        return;
    for (size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    plat::backend::UnwatchReadable(m_readEnd);
    close(g_writeEnd.exchange(-1));
    close(m_readEnd);
    g_closing = false;
}
