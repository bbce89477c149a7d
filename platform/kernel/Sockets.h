#pragma once
// Windows Sockets as the telemetry and the view use them: blocking IPv4 stream sockets to the
// tracking service, the machine's host name and addresses, and whether the machine has a
// default network route. Errors come back through WSAGetLastError in Winsock numbering, so
// the callers' retry rules (10004 to 11031) read the same as on the aircraft's old computer.
//
// The calls whose names the C library already uses live in namespace winsock; inet_addr and
// htons are the C library's own.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// The Winsock error numbers this layer reports.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTDOWN = 10064;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSATRY_AGAIN = 11002;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;

// A version as WSAStartup takes it: major in the low byte.
constexpr uint16_t MAKEWORD(uint8_t low, uint8_t high)
{
    return static_cast<uint16_t>(low | (high << 8));
}

struct WSADATA {
    uint16_t wVersion = 0;
    uint16_t wHighVersion = 0;
};

// Versions 1.0 to 2.2; each successful start needs its own WSACleanup. 0 or the error code.
int WSAStartup(uint16_t version, WSADATA* data);
// 0, or SOCKET_ERROR when there was no start to undo.
int WSACleanup();
// The calling thread's last socket error.
int WSAGetLastError();
void WSASetLastError(int code);
// The Winsock number of a POSIX errno value.
int WsaErrorFromErrno(int err);

int closesocket(SOCKET s);

namespace winsock {

SOCKET socket(int family, int type, int protocol);
// Blocks until connected or refused; a signal does not end the wait, a shutdown of s from
// another thread does (10053).
int connect(SOCKET s, const sockaddr* address, int length);
// Sends every byte (blocking), without raising SIGPIPE on a dropped peer. length or
// SOCKET_ERROR.
int send(SOCKET s, const char* data, int length, int flags);
// SOL_SOCKET options with their Winsock values: SO_SNDTIMEO and SO_RCVTIMEO take a 32-bit count
// of milliseconds (0: wait for ever). A send that has not sent every byte within that long
// fails with 10060, however much it sent meanwhile. Other options go to the system as given.
int setsockopt(SOCKET s, int level, int name, const char* value, int length);
// how: SD_RECEIVE, SD_SEND or SD_BOTH. Also wakes a thread blocked in connect or send on s.
int shutdown(SOCKET s, int how);
// Copies the host name and its terminator into name (at most length bytes).
int gethostname(char* name, int length);
// The host's IPv4 addresses in resolver order, at most 10; empty on failure (the last error
// says why, 11001 when the name is unknown).
std::vector<in_addr> gethostbyname(const char* name);

}  // namespace winsock

namespace plat {

// The destination of every row of the IPv4 forward table (network byte order); false when the
// table cannot be read.
bool ReadIpForwardTable(std::vector<uint32_t>& destinations);
// Test seam: where the forward table is read from; empty restores the system's.
void SetRouteTablePath(const std::string& path);

// Answers a host look-up as the system's resolver does: 0 with the addresses, or a getaddrinfo
// error code (EAI_NONAME when the name has no address).
using HostResolver = std::function<int(const std::string& name, std::vector<in_addr>& addresses)>;
// Test seam: the resolver that winsock::gethostbyname asks; an empty one restores the
// system's. Whether this machine's own name has an address depends on its hosts file.
void SetHostResolver(HostResolver resolver);

}  // namespace plat
