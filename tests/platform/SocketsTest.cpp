/*
 * Checks the platform's Winsock layer over real loopback sockets: start-up counting, the mapping
 * of errno values to Winsock numbers, whole sends, refusal, reset, send time-outs, ending a
 * blocked connect from another thread, host-name lookup and the route-table reader. Most tests use
 * a fixture that starts the layer around each case, together with a tracking server peer whose
 * reading can be held, slowed or dropped to force each outcome. The resolver and route-file tests
 * swap their source through setters and reset it with an empty value before they end, so later
 * tests see the system's own again.
 */
#include <gtest/gtest.h>

#include <netdb.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/Sockets.h"
#include "tests/peers/TrackingServerPeer.h"

namespace {

// Sockets started for the test's length.
class SocketsTest : public ::testing::Test {
protected:
    // Every test must start the layer first, since socket calls made before a start fail with
    // WSANOTINITIALISED; the check on WSACleanup returning 0 shows the test left its starts and
    // cleanups balanced.
    void SetUp() override { ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &m_data), 0); }
    void TearDown() override { EXPECT_EQ(WSACleanup(), 0); }

    // Builds a loopback IPv4 address in network byte order; port 0 lets bind pick a free port,
    // which the shutdown test reads back with getsockname.
    static sockaddr_in Loopback(uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        address.sin_port = htons(port);
        return address;
    }

    // Connects through the wrapped call, so a failure is read from WSAGetLastError, not errno.
    static int Connect(SOCKET s, uint16_t port)
    {
        const sockaddr_in address = Loopback(port);
        return winsock::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    }

    WSADATA m_data;
};

}  // namespace

TEST(SocketsStartupTest, StartsAreCountedAndEachNeedsItsCleanup)
{
    WSADATA data;
    // Asking for version 3.0 is refused and leaves nothing started, which the failing cleanup just
    // after confirms.
    EXPECT_EQ(WSAStartup(MAKEWORD(3, 0), &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR) << "no start to undo";
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(winsock::socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

    // Two starts need two cleanups: after one cleanup the layer still makes sockets, and only the
    // third cleanup, with nothing left to undo, fails.
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 0), &data), 0);
    // The version granted is the one asked for, 1.0.
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 0));
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
    EXPECT_EQ(WSACleanup(), 0);
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET) << "one start is still in force";
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST(SocketsErrorTest, SystemErrorsReadInWinsockNumbers)
{
    const struct {
        int err;
        int wsa;
    } cases[] = {
        {ECONNREFUSED, 10061}, {ETIMEDOUT, 10060}, {ENETUNREACH, 10051}, {EHOSTUNREACH, 10065},
        {ECONNRESET, 10054},   {EPIPE, 10058},     {ESHUTDOWN, 10058},   {EINTR, 10004},
        {EADDRNOTAVAIL, 10049}, {ECONNABORTED, 10053}, {ENOTCONN, 10057},
    };
    // EPIPE and ESHUTDOWN map to the same number, so callers cannot tell those two apart after the
    // mapping.
    for (const auto& c : cases)
        EXPECT_EQ(WsaErrorFromErrno(c.err), c.wsa) << c.err;
    // An error nobody knows lies outside the range that connects retry.
    const int unknown = WsaErrorFromErrno(ENOENT);
    EXPECT_TRUE(unknown < 10004 || unknown > 11031) << unknown;
}

TEST_F(SocketsTest, ConnectsAndSendsEveryByteToALoopbackServer)
{
    peers::TrackingServerPeer server;
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_EQ(Connect(s, server.Port()), 0) << WSAGetLastError();

    // 1 << 20 is 1,048,576 bytes, and send must return that whole count, so the wrapper has to
    // keep writing rather than report a partial write; i * 7 cut to a char repeats only every 256
    // bytes, so a dropped or reordered byte shows in the comparison.
    std::vector<char> data(1 << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    EXPECT_EQ(winsock::send(s, data.data(), static_cast<int>(data.size()), 0),
              static_cast<int>(data.size()));
    ASSERT_TRUE(server.WaitForBytes(data.size()));
    const std::vector<uint8_t> got = server.Received();
    // Bytes are compared as unsigned because char may be signed, where 200 would read back as -56.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin(), data.end(),
                           [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));

    // Ending the send side lets the peer see the end of the stream before the socket is closed.
    EXPECT_EQ(winsock::shutdown(s, SD_SEND), 0);
    EXPECT_TRUE(server.WaitForConnections(1));
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(SocketsTest, ARefusedConnectReads10061)
{
    peers::TrackingServerPeer server;
    // The port is still the server's, but nothing listens on it any more, so the loopback stack
    // turns the connect away.
    server.StopListening();
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(Connect(s, server.Port()), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    closesocket(s);
}

TEST_F(SocketsTest, SendingToAResetPeerFailsWithoutKillingTheProcess)
{
    peers::TrackingServerPeer server;
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(Connect(s, server.Port()), 0);
    ASSERT_TRUE(server.WaitForConnections(1));
    // After the drop, the first sends can still go into the local buffer before the reset is seen,
    // so the loop tries up to 100 one-byte sends until one fails.
    server.DropConnections();
    const char byte = 'x';
    int result = 0;
    for (int i = 0; i < 100 && result != SOCKET_ERROR; ++i)
        result = winsock::send(s, &byte, 1, 0);
    // On POSIX, writing to a reset connection raises SIGPIPE, which ends the process by default;
    // reaching this check at all shows the send keeps that signal from ending it.
    EXPECT_EQ(result, SOCKET_ERROR);
    const int error = WSAGetLastError();
    // The kernel may report either a reset or a broken pipe here, which the mapping turns into
    // WSAECONNRESET or WSAESHUTDOWN.
    EXPECT_TRUE(error == WSAECONNRESET || error == WSAESHUTDOWN) << error;
    closesocket(s);
}

// The send time-out is a count of milliseconds, as in Winsock; running out reads 10060, and a
// malformed option value is refused.
TEST_F(SocketsTest, ASendThatMakesNoProgressWithinItsTimeOutReads10060)
{
    peers::TrackingServerPeer server;
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(Connect(s, server.Port()), 0);
    ASSERT_TRUE(server.WaitForConnections(1));
    // With the peer not reading, the buffers on both ends fill up, and a send then blocks until
    // its time-out runs out.
    server.HoldReading(true);
    const uint32_t ms = 50;
    ASSERT_EQ(winsock::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms)), 0);
    // Only the length is wrong here, two bytes instead of four; the 50 ms set just before stays in
    // force, which the sends below rely on.
    const uint16_t tooShort = 50;
    EXPECT_EQ(winsock::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&tooShort), sizeof(tooShort)),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

    const std::vector<char> chunk(65536, 'x');
    int result = 0;
    // At most 4096 chunks of 64 KiB, 256 MiB in all, far more than the buffers hold, so one send
    // blocks and runs out its 50 ms long before the loop ends.
    for (int i = 0; i < 4096 && result != SOCKET_ERROR; ++i)
        result = winsock::send(s, chunk.data(), static_cast<int>(chunk.size()), 0);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    closesocket(s);
}

// The time-out bounds the whole send: a peer that takes a little now and then, so that the send
// makes progress all the time, still fails it once the whole has not gone out in time.
TEST_F(SocketsTest, ASendThatDoesNotGoOutWholeWithinItsTimeOutReads10060)
{
    peers::TrackingServerPeer server;
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    // A small send buffer: every piece the peer takes lets the next one go.
    const int sendBuffer = 4096;
    // Set with the native call, which takes the int directly, before the connect.
    ASSERT_EQ(::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer)), 0);
    ASSERT_EQ(Connect(s, server.Port()), 0);
    ASSERT_TRUE(server.WaitForConnections(1));
    // The peer takes 16,384 bytes every 10 ms, the 1.6 MB a second the comment below uses.
    server.ReadSlowly(16384, 10);
    const uint32_t ms = 500;
    ASSERT_EQ(winsock::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms), sizeof(ms)), 0);

    // At the peer's 1.6 MB a second this takes 20 s.
    const std::vector<char> data(32 << 20, 'x');
    // If the limit applied to each piece, every piece would go out in time and this send would run
    // for about 20 s; the 10 s bound below tells the two apart.
    const auto start = std::chrono::steady_clock::now();
    const int result = winsock::send(s, data.data(), static_cast<int>(data.size()), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
    // The send must wait at least the full time-out before it fails.
    EXPECT_GE(took, std::chrono::milliseconds(ms));
    EXPECT_LT(took, std::chrono::seconds(10)) << "the limit is on the whole, not on each piece";
    EXPECT_TRUE(server.WaitForBytes(1)) << "the peer was reading";
    closesocket(s);
}

TEST_F(SocketsTest, AShutdownFromAnotherThreadEndsAConnectInProgress)
{
    // A connect that never completes: the server's backlog is full and nobody accepts.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The listener and the fillers use native calls, because they only have to occupy the port and
    // do not go through the layer under test.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const uint16_t port = ntohs(address.sin_port);
    std::vector<SOCKET> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so each filler's connect returns at once while its handshake takes a place
        // in the queue; the results are not checked.
        const SOCKET f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const sockaddr_in to = Loopback(port);
        ::connect(f, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
        fillers.push_back(f);
    }

    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    int result = 0;
    int error = 0;
    std::thread connecting([&] {
        result = Connect(s, port);
        error = WSAGetLastError();
    });
    // Shut down only once the connect is under way: before it, there is nothing to end.
    const auto connecting_started = [s] {
        tcp_info info{};
        socklen_t size = sizeof(info);
        // The state reads TCP_SYN_SENT only once the other thread has sent its handshake and is
        // waiting, which is the wait the shutdown must end.
        return ::getsockopt(s, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_SYN_SENT;
    };
    // Polls every 5 ms for at most 2000 tries, about 10 s.
    for (int i = 0; i < 2000 && !connecting_started(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(connecting_started());
    EXPECT_EQ(winsock::shutdown(s, SD_BOTH), 0);
    connecting.join();  // hangs here if the shutdown did not end the wait
    EXPECT_EQ(result, SOCKET_ERROR);
    // Any non-zero error is accepted here, unlike the late case below, which must read
    // WSAECONNABORTED.
    EXPECT_NE(error, 0);
    closesocket(s);

    // A shutdown that comes just before the connect must end it as well.
    const SOCKET late = winsock::socket(AF_INET, SOCK_STREAM, 0);
    // Its result is not checked; what matters is that a connect on a socket already shut down
    // fails at once instead of waiting on the full backlog.
    winsock::shutdown(late, SD_BOTH);
    EXPECT_EQ(Connect(late, port), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNABORTED);
    closesocket(late);
    for (SOCKET f : fillers)
        ::close(f);
    ::close(listener);
}

TEST_F(SocketsTest, HostNameAndItsAddresses)
{
    char name[128] = {};
    // The wrapped call must give exactly the name the system reports.
    ASSERT_EQ(winsock::gethostname(name, sizeof(name)), 0);
    char system[256] = {};
    ::gethostname(system, sizeof(system));
    EXPECT_STREQ(name, system);
    // A one-byte buffer is too small for the name, so the call fails with WSAEFAULT.
    char tiny[1];
    EXPECT_EQ(winsock::gethostname(tiny, sizeof(tiny)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

    // A dotted name needs neither a hosts file nor a name server.
    const std::vector<in_addr> loopback = winsock::gethostbyname("127.0.0.1");
    ASSERT_EQ(loopback.size(), 1u) << "looked up 127.0.0.1";
    EXPECT_EQ(loopback.front().s_addr, inet_addr("127.0.0.1"));

    // This machine's own name has an address only where its hosts file or a name server gives
    // it one (containers often have neither): either answer is whole.
    const std::vector<in_addr> own = winsock::gethostbyname(name);
    if (own.empty()) {
        const int error = WSAGetLastError();
        EXPECT_TRUE(error == WSAHOST_NOT_FOUND || error == WSATRY_AGAIN || error == WSANO_RECOVERY ||
                    error == WSANO_DATA)
            << "looked up " << name << ": " << error;
    } else {
        // Ten is the cap on addresses, as the resolver test shows with twelve.
        EXPECT_LE(own.size(), 10u) << "looked up " << name;
    }

    // The .invalid top-level domain is reserved and never resolves; WSATRY_AGAIN is also accepted
    // for machines whose name server does not answer.
    EXPECT_TRUE(winsock::gethostbyname("no-such-host.invalid").empty());
    const int error = WSAGetLastError();
    EXPECT_TRUE(error == WSAHOST_NOT_FOUND || error == WSATRY_AGAIN) << "looked up no-such-host.invalid: " << error;
}

// The resolver's answers as the callers get them: at most 10 addresses, and its failures in
// Winsock numbering.
TEST_F(SocketsTest, TheResolversAnswerReachesTheCallerInWinsockTerms)
{
    // Gives distinct addresses in network byte order, so the first address kept can be matched
    // against index 0.
    auto address = [](int i) {
        in_addr a{};
        a.s_addr = htonl(0x0A000001u + static_cast<uint32_t>(i));
        return a;
    };
    const struct {
        const char* name;
        int answer;
        int addresses;
        size_t kept;
        int error;
    } cases[] = {
        {"two addresses", 0, 2, 2, 0},
        {"twelve addresses", 0, 12, 10, 0},
        {"a name without an address", EAI_NONAME, 0, 0, WSAHOST_NOT_FOUND},
        {"a name server that does not answer", EAI_AGAIN, 0, 0, WSATRY_AGAIN},
        {"an answer without addresses", 0, 0, 0, WSANO_DATA},
    };
    // Each case installs its own resolver, which records the names asked for, adds the given
    // number of addresses and returns the case's code.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> asked;
        plat::SetHostResolver([&](const std::string& host, std::vector<in_addr>& found) {
            asked.push_back(host);
            for (int i = 0; i < c.addresses; ++i)
                found.push_back(address(i));
            return c.answer;
        });
        // Cleared first, so a code left by an earlier case cannot satisfy the check below.
        WSASetLastError(0);
        const std::vector<in_addr> got = winsock::gethostbyname("cockpit-unit");
        // Exactly one call with the name unchanged: the lookup neither retries nor rewrites the
        // name.
        EXPECT_EQ(asked, std::vector<std::string>{"cockpit-unit"});
        // Of twelve addresses only the first ten are kept, and an answer of 0 with no addresses
        // still counts as a failure, WSANO_DATA.
        ASSERT_EQ(got.size(), c.kept);
        if (c.kept > 0)
            EXPECT_EQ(got.front().s_addr, address(0).s_addr) << "in the resolver's order";
        else
            EXPECT_EQ(WSAGetLastError(), c.error);
    }
    // An empty function puts the system's resolver back.
    plat::SetHostResolver({});
    EXPECT_EQ(winsock::gethostbyname("127.0.0.1").size(), 1u) << "the system's resolver again";
}

TEST(SocketsRouteTest, TheForwardTableIsReadFromTheRouteFile)
{
    // The process id in the folder name keeps parallel runs from sharing files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("velmora-route-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The heading line is not read as a route; each row yields its Destination column read as a
    // hex number, in file order.
    const std::string heading =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::filesystem::path withDefault = dir / "with";
    const std::filesystem::path without = dir / "without";
    std::ofstream(withDefault) << heading
                               << "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                               << "eth0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
    std::ofstream(without) << heading
                           << "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";

    std::vector<uint32_t> rows;
    plat::SetRouteTablePath(withDefault.string());
    ASSERT_TRUE(plat::ReadIpForwardTable(rows));
    // The row with destination 0 is kept like any other row.
    EXPECT_EQ(rows, (std::vector<uint32_t>{0x0000A8C0u, 0u}));

    plat::SetRouteTablePath(without.string());
    ASSERT_TRUE(plat::ReadIpForwardTable(rows));
    EXPECT_EQ(rows, (std::vector<uint32_t>{0x0000A8C0u}));

    plat::SetRouteTablePath((dir / "missing").string());
    // A file that cannot be opened gives false and leaves the output empty, even though it held
    // one row from the call before.
    EXPECT_FALSE(plat::ReadIpForwardTable(rows));
    EXPECT_TRUE(rows.empty());

    // The path is cleared before the folder is removed, so no test is left pointing into it.
    plat::SetRouteTablePath("");
    std::filesystem::remove_all(dir);
}
