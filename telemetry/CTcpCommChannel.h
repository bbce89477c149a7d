#pragma once
// The report link to the tracking service over a TCP connection to the configured server
// (HQIP, HQPort). A connect thread makes the connection, retrying while the network is not
// there yet; the map view's tick asks for another attempt when the link went down. Sending is
// blocking, within a time-out; nothing is read back.
//
// Threads: Send and SendRaw run under the telemetry manager's lock and on the flush thread;
// Open and Reconnect on the user-interface or the device-attach thread; the connect threads
// alongside. The socket and the attempts sit behind m_lock; the connected flag is atomic.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "platform/kernel/Sockets.h"
#include "telemetry/CCommChannel.h"

// The connect thread's retries and the send time-out; tests shorten them.
struct TcpConnectTiming {
    int connectAttempts = 10;
    uint32_t retryPauseMs = 1000;
    // A send runs on the user-interface thread: a server that stops reading, or reads a little
    // now and then, must not freeze the screen. A message not gone out whole within this long
    // fails, takes the link down and waits in the queue.
    uint32_t sendTimeoutMs = 3000;
};

class CTcpCommChannel : public CCommChannel {
public:
    using Timing = TcpConnectTiming;

    // Settings texts longer than this are not used (see GetEndpoint).
    static constexpr int kEndpointChars = 24;
    // Connect errors in this range are worth another try: the network or the server may
    // come up.
    static constexpr int kFirstRetryError = 10004;
    static constexpr int kLastRetryError = 11031;

    explicit CTcpCommChannel(Timing timing = {});
    // Abandons a running connect attempt and waits for its thread, ends the flush thread,
    // then closes the connection.
    ~CTcpCommChannel() override;

    // The first connect attempt. True.
    bool Open() override;
    bool SendRaw(const uint8_t* data, uint32_t length) override;
    bool IsConnected() override { return m_connected.load(); }
    // True while the channel's current connect attempt still tries.
    bool IsConnecting();
    // Drops the current socket (the link is down from here) and starts a new connect attempt;
    // an attempt still trying is abandoned: its socket is shut down and its thread closes it
    // and ends without touching the link. No attempt when the settings name no server.
    void Reconnect() override;

    // The server's address and port texts, at most 24 characters each, into two 25-byte
    // buffers. False when either setting is longer: cut short it would name another server.
    static bool GetEndpoint(char* address, char* port);

private:
    struct Attempt {
        uint32_t generation = 0;
        std::thread thread;
        bool done = false;  // under m_lock; the thread touches nothing after setting it
    };

    void ConnectThread(Attempt* attempt, std::string address, std::string port);
    // The thread's last step: hands its socket to the channel or closes it.
    void EndAttempt(Attempt* attempt, SOCKET s, bool connected);
    // Waits the retry pause; false when the attempt was abandoned meanwhile.
    bool PauseBeforeRetry(uint32_t generation);
    // Joins the attempts that have ended (or all of them), outside m_lock.
    void ReapAttempts(bool all);
    // Shuts the channel's own socket for sending and closes it once no send uses it.
    void CloseChannelSocket(SOCKET s);

    const Timing m_timing;
    bool m_socketsStarted = false;
    std::atomic<bool> m_connected{false};

    std::mutex m_lock;
    std::condition_variable m_abandoned;
    // The current attempt's socket while it tries, then the connection (or the failed socket).
    SOCKET m_socket = INVALID_SOCKET;
    // Whether m_socket still belongs to a running attempt: then only that thread closes it.
    bool m_attemptRunning = false;
    uint32_t m_generation = 0;
    std::list<Attempt> m_attempts;

    // Held for a whole send, so a socket is never closed under a sender.
    std::mutex m_sendLock;
};
