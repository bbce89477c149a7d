/*
 * Maps the Winsock calls the program uses onto POSIX sockets, name look-up and the kernel's route
 * table. Each failure is turned into a Winsock number, through kErrnoRows or WsaErrorFromResolver,
 * and stored as the last error, while the call returns SOCKET_ERROR or an empty result. A count of
 * WSAStartup calls gates socket, gethostname and gethostbyname. Connects and timed sends wait in
 * poll, so a shutdown from another thread ends them. Two lock-guarded test seams replace the route
 * table file and the host resolver.
 */
#include "platform/kernel/Sockets.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/WinError.h"

namespace {

// Never negative, because WSACleanup only decrements a positive count.
std::atomic<int> g_startups{0};

std::mutex g_routeLock;
std::string g_routePath;  // empty: the system's table

std::mutex g_resolverLock;
plat::HostResolver g_resolver;  // empty: the system's

constexpr const char* kSystemRouteTable = "/proc/net/route";
constexpr size_t kMaxHostAddresses = 10;

struct ErrnoRow {
    int err;
    int wsa;
};

// Searched in order, where the first match wins; some errno values share one Winsock number, such
// as EACCES and EPERM, or EPIPE and ESHUTDOWN.
constexpr ErrnoRow kErrnoRows[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {EPIPE, WSAESHUTDOWN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
};

// Returns SOCKET_ERROR so that callers can return its result directly.
int FailWith(int code)
{
    WSASetLastError(code);
    return SOCKET_ERROR;
}

int FailFromErrno(int err)
{
    return FailWith(WsaErrorFromErrno(err));
}

bool Started()
{
    return g_startups.load() > 0;
}

int WsaErrorFromResolver(int eai)
{
    switch (eai) {
    case EAI_NONAME: return WSAHOST_NOT_FOUND;
    case EAI_AGAIN: return WSATRY_AGAIN;
    case EAI_FAIL: return WSANO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA: return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return WSANO_DATA;
#endif
    case EAI_MEMORY: return WSAENOBUFS;
    // errno is read here, so this mapping must run before anything else changes it after
    // getaddrinfo.
    case EAI_SYSTEM: return WsaErrorFromErrno(errno);
    // Any code not listed counts as unrecoverable.
    default: return WSANO_RECOVERY;
    }
}

// The IPv4 addresses of a name in the resolver's order, each once: 0, or getaddrinfo's error.
int SystemResolve(const std::string& name, std::vector<in_addr>& addresses)
{
    addrinfo hints{};
    // Asking for one socket type keeps an address from coming back once per type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0)
        return rc;
    // Stops at 10 distinct addresses; a repeat is found by a linear search over the few kept so
    // far.
    for (addrinfo* a = list; a && addresses.size() < kMaxHostAddresses; a = a->ai_next) {
        if (a->ai_family != AF_INET || !a->ai_addr)
            continue;
        in_addr address{};
        std::memcpy(&address, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr,
                    sizeof(address));
        bool seen = false;
        for (const in_addr& known : addresses)
            seen = seen || known.s_addr == address.s_addr;
        if (!seen)
            addresses.push_back(address);
    }
    ::freeaddrinfo(list);
    return 0;
}

// Waits for a connect under way. A shutdown from another thread, before or during the wait,
// ends it: the socket then reports a hang-up and is not connected.
int WaitForConnect(SOCKET s)
{
    pollfd p{s, POLLOUT, 0};
    int n;
    do {
        // A timeout of -1 waits without limit, and a signal only restarts the poll.
        n = ::poll(&p, 1, -1);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno;
    int err = 0;
    socklen_t len = sizeof(err);
    // SO_ERROR holds the outcome of the connect under way: 0 on success, or the errno it failed
    // with.
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
        return errno;
    if (err != 0)
        return err;
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof(peer);
    // A socket shut down during the wait polls ready with no error but has no peer; that case
    // becomes ECONNABORTED, reported as 10053.
    if (::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
        return ECONNABORTED;
    return 0;
}

std::string RouteTablePath()
{
    std::lock_guard<std::mutex> lock(g_routeLock);
    // Copied under the lock, so a concurrent SetRouteTablePath cannot change the string while it
    // is read.
    return g_routePath.empty() ? std::string(kSystemRouteTable) : g_routePath;
}

}  // namespace

int WsaErrorFromErrno(int err)
{
    for (const ErrnoRow& row : kErrnoRows) {
        if (row.err == err)
            return row.wsa;
    }
    // Outside the socket range on purpose: nobody retries an error it does not know.
    return static_cast<int>(plat::Win32ErrorFromErrno(err));
}

int WSAStartup(uint16_t version, WSADATA* data)
{
    // Major in the low byte: 0x0202 (2.2) and 0x0301 (1.3) pass, but 0x0302 (2.3) and 0x0003 (3.0)
    // are refused.
    const int major = version & 0xFF;
    const int minor = version >> 8;
    if (major < 1 || major > 2 || (major == 2 && minor > 2))
        return WSAVERNOTSUPPORTED;
    if (data) {
        data->wVersion = version;
        data->wHighVersion = MAKEWORD(2, 2);
    }
    // Counted only after the version check, so a refused start needs no WSACleanup.
    ++g_startups;
    return 0;
}

int WSACleanup()
{
    int n = g_startups.load();
    while (n > 0) {
        // On failure compare_exchange_weak reloads n with the current count, so the loop retries
        // with it and never takes the count below zero.
        if (g_startups.compare_exchange_weak(n, n - 1))
            return 0;
    }
    return FailWith(WSANOTINITIALISED);
}

int WSAGetLastError()
{
    // Socket errors share the Win32 last error, so any later call that sets it replaces the socket
    // error.
    return static_cast<int>(GetLastError());
}

void WSASetLastError(int code)
{
    SetLastError(static_cast<uint32_t>(code));
}

int closesocket(SOCKET s)
{
    if (s < 0)
        return FailWith(WSAENOTSOCK);
    // Linux closes the descriptor even when close reports EINTR; never close it twice.
    if (::close(s) != 0 && errno != EINTR)
        return FailFromErrno(errno);
    return 0;
}

namespace winsock {

SOCKET socket(int family, int type, int protocol)
{
    if (!Started())
        return FailWith(WSANOTINITIALISED);
    // SOCK_CLOEXEC keeps the descriptor from passing to programs this process executes.
    const int s = ::socket(family, type | SOCK_CLOEXEC, protocol);
    if (s < 0)
        return FailFromErrno(errno);
    return s;
}

int connect(SOCKET s, const sockaddr* address, int length)
{
    // Blocking for the caller, but waited for in poll so that a shutdown of the socket by
    // another thread always ends the wait, even one that came just before the connect.
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0)
        return FailFromErrno(errno);
    // A failure to read or set the flags leaves the socket's mode as it was; after the connect the
    // old flags are restored whatever the outcome, and a failure to restore is not reported.
    if (::fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0)
        return FailFromErrno(errno);
    int err = 0;
    if (::connect(s, address, static_cast<socklen_t>(length)) != 0) {
        err = errno;
        // EINTR leaves the connect going on in the background, so it is waited for like
        // EINPROGRESS instead of failing.
        if (err == EINPROGRESS || err == EINTR)
            err = WaitForConnect(s);
    }
    ::fcntl(s, F_SETFL, flags);
    return err == 0 ? 0 : FailFromErrno(err);
}

int send(SOCKET s, const char* data, int length, int flags)
{
    if (length < 0)
        return FailWith(WSAEINVAL);
    // The send time-out bounds the whole call, as Winsock's does: a peer that takes a byte now
    // and then must not hold the sender for longer than that. The system's own time-out would
    // start again with every piece it sends.
    timeval limit{};
    socklen_t limitLength = sizeof(limit);
    // A zero or unreadable SO_SNDTIMEO leaves the send untimed.
    const bool timed = ::getsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, &limitLength) == 0 &&
                       (limit.tv_sec > 0 || limit.tv_usec > 0);
    using Clock = std::chrono::steady_clock;
    // Computed on every call, but read only when timed.
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(limit.tv_sec) + std::chrono::microseconds(limit.tv_usec);
    int sent = 0;
    while (sent < length) {
        if (timed) {
            // Rounded up, so a remainder under a millisecond still polls for 1 ms rather than 0:
            // 0.4 ms left gives 1.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return FailWith(WSAETIMEDOUT);
            // A shutdown of s from another thread wakes this wait too.
            pollfd p{s, POLLOUT, 0};
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
            if (ready < 0 && errno != EINTR)
                return FailFromErrno(errno);
            // A poll that timed out or was interrupted loops back to the deadline check, which
            // ends the call with 10060 once time is up.
            if (ready <= 0)
                continue;
        }
        // MSG_NOSIGNAL turns a dropped peer into EPIPE (10058) instead of SIGPIPE; MSG_DONTWAIT
        // keeps a timed send from blocking past the poll.
        const ssize_t n = ::send(s, data + sent, static_cast<size_t>(length - sent),
                                 flags | MSG_NOSIGNAL | (timed ? MSG_DONTWAIT : 0));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (timed)
                    continue;  // the deadline decides
                // Untimed, an EAGAIN is reported as 10060.
                return FailWith(WSAETIMEDOUT);
            }
            return FailFromErrno(errno);
        }
        // A partial send adds to the count, and the loop sends the rest.
        sent += static_cast<int>(n);
    }
    return sent;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length)
{
    if (level == SOL_SOCKET && (name == SO_SNDTIMEO || name == SO_RCVTIMEO)) {
        uint32_t ms = 0;
        if (!value || length < static_cast<int>(sizeof(ms)))
            return FailWith(WSAEFAULT);
        std::memcpy(&ms, value, sizeof(ms));
        timeval limit{};
        // 2500 ms becomes 2 s and 500000 µs; 0 gives a zero timeval, which the system treats as no
        // time-out.
        limit.tv_sec = static_cast<time_t>(ms / 1000);
        limit.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
        if (::setsockopt(s, level, name, &limit, sizeof(limit)) != 0)
            return FailFromErrno(errno);
        return 0;
    }
    // A negative length fails with 10014 before reaching the system.
    if (length < 0 || ::setsockopt(s, level, name, value, static_cast<socklen_t>(length)) != 0)
        return length < 0 ? FailWith(WSAEFAULT) : FailFromErrno(errno);
    return 0;
}

int shutdown(SOCKET s, int how)
{
    // The Winsock shutdown codes equal the POSIX ones, so how passes through unchanged.
    static_assert(SD_RECEIVE == SHUT_RD && SD_SEND == SHUT_WR && SD_BOTH == SHUT_RDWR);
    if (::shutdown(s, how) != 0)
        return FailFromErrno(errno);
    return 0;
}

int gethostname(char* name, int length)
{
    if (!Started())
        return FailWith(WSANOTINITIALISED);
    if (!name || length <= 0)
        return FailWith(WSAEFAULT);
    char buffer[256] = {};
    // The buffer is zeroed and its last byte held back, so the name stays terminated even when cut
    // short.
    if (::gethostname(buffer, sizeof(buffer) - 1) != 0)
        return FailFromErrno(errno);
    const size_t n = std::strlen(buffer);
    // The name and its terminator must fit: "host" needs a length of 5 or more, else 10014 with
    // name untouched.
    if (n + 1 > static_cast<size_t>(length))
        return FailWith(WSAEFAULT);
    std::memcpy(name, buffer, n + 1);
    return 0;
}

std::vector<in_addr> gethostbyname(const char* name)
{
    std::vector<in_addr> addresses;
    if (!Started()) {
        WSASetLastError(WSANOTINITIALISED);
        return addresses;
    }
    if (!name) {
        WSASetLastError(WSAEFAULT);
        return addresses;
    }
    plat::HostResolver resolver;
    {
        std::lock_guard<std::mutex> lock(g_resolverLock);
        // The resolver is copied under the lock and called outside it, so a slow look-up does not
        // block SetHostResolver.
        resolver = g_resolver;
    }
    const int rc = resolver ? resolver(name, addresses) : SystemResolve(name, addresses);
    if (rc != 0) {
        addresses.clear();
        WSASetLastError(WsaErrorFromResolver(rc));
        return addresses;
    }
    // The cap also applies to the answer of a test resolver.
    if (addresses.size() > kMaxHostAddresses)
        addresses.resize(kMaxHostAddresses);
    // A look-up that succeeded with no IPv4 address still returns empty, with 11004.
    if (addresses.empty())
        WSASetLastError(WSANO_DATA);
    return addresses;
}

}  // namespace winsock

namespace plat {

bool ReadIpForwardTable(std::vector<uint32_t>& destinations)
{
    destinations.clear();
    // When the file cannot be opened, destinations is already empty.
    FILE* file = std::fopen(RouteTablePath().c_str(), "r");
    if (!file)
        return false;
    // A heading line, then one route a line: interface, destination, gateway, ... with the
    // addresses as 8 hex digits in network byte order read as a host number.
    char line[512];
    bool heading = true;
    while (std::fgets(line, sizeof(line), file)) {
        if (heading) {
            heading = false;
            continue;
        }
        char iface[64];
        unsigned int destination = 0;
        // A line whose first two fields do not parse is skipped; a default route's destination
        // reads as 0.
        if (std::sscanf(line, "%63s %x", iface, &destination) == 2)
            destinations.push_back(destination);
    }
    // ferror tells a read error from the end of the file; rows read before an error stay in
    // destinations.
    const bool readable = !std::ferror(file);
    std::fclose(file);
    return readable;
}

void SetRouteTablePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_routeLock);
    // An empty path makes RouteTablePath fall back to /proc/net/route.
    g_routePath = path;
}

void SetHostResolver(HostResolver resolver)
{
    std::lock_guard<std::mutex> lock(g_resolverLock);
    g_resolver = std::move(resolver);
}

}  // namespace plat
