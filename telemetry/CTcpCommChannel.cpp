#include "telemetry/CTcpCommChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <system_error>

#include "app/HqSettings.h"

namespace {

// Copies at most CTcpCommChannel::kEndpointChars characters and the terminator; false when the
// text was longer.
bool CopySetting(const std::string& text, char* out)
{
    const size_t n = std::min(text.size(), static_cast<size_t>(CTcpCommChannel::kEndpointChars));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return text.size() <= static_cast<size_t>(CTcpCommChannel::kEndpointChars);
}

}  // namespace

CTcpCommChannel::CTcpCommChannel(Timing timing) : m_timing(timing)
{
    WSADATA data;
    m_socketsStarted = WSAStartup(MAKEWORD(2, 0), &data) == 0;
}

CTcpCommChannel::~CTcpCommChannel()
{
    SOCKET own = INVALID_SOCKET;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_generation;
        if (m_socket != INVALID_SOCKET) {
            if (m_attemptRunning)
                winsock::shutdown(m_socket, SD_BOTH);  // its thread closes it
            else
                own = m_socket;
            m_socket = INVALID_SOCKET;
        }
        m_attemptRunning = false;
    }
    m_abandoned.notify_all();
    ReapAttempts(true);
    if (own != INVALID_SOCKET)
        CloseChannelSocket(own);
    // The flush thread calls SendRaw and IsConnected: it ends before this part goes.
    WaitForFlushThread();
    if (m_socketsStarted)
        WSACleanup();
}

bool CTcpCommChannel::Open()
{
    Reconnect();
    return true;
}

bool CTcpCommChannel::IsConnecting()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_attemptRunning;
}

bool CTcpCommChannel::GetEndpoint(char* address, char* port)
{
    const bool addressFits = CopySetting(g_HqSettings.m_serverAddress, address);
    const bool portFits = CopySetting(g_HqSettings.m_serverPort, port);
    return addressFits && portFits;
}

void CTcpCommChannel::Reconnect()
{
    ReapAttempts(false);
    // Read here, on the thread that may also run the tracking pages, not on the connect thread.
    char address[kEndpointChars + 1];
    char port[kEndpointChars + 1];
    const bool usable = GetEndpoint(address, port);

    SOCKET old = INVALID_SOCKET;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_generation;
        if (m_socket != INVALID_SOCKET) {
            // A socket still connecting belongs to its thread: shutting it down wakes that
            // thread, which then closes it. Closing it here could hand its number to another
            // socket while the thread still uses it.
            if (m_attemptRunning)
                winsock::shutdown(m_socket, SD_BOTH);
            else
                old = m_socket;
            m_socket = INVALID_SOCKET;
        }
        m_attemptRunning = false;
        // Whatever the socket was, it is gone now.
        m_connected = false;
        if (usable) {
            Attempt& attempt = m_attempts.emplace_back();
            attempt.generation = m_generation;
            try {
                attempt.thread = std::thread(&CTcpCommChannel::ConnectThread, this, &attempt,
                                             std::string(address), std::string(port));
                m_attemptRunning = true;
            } catch (const std::system_error&) {
                m_attempts.pop_back();  // no thread: the view asks again
            }
        }
    }
    m_abandoned.notify_all();
    if (old != INVALID_SOCKET)
        CloseChannelSocket(old);
}

void CTcpCommChannel::ConnectThread(Attempt* attempt, std::string address, std::string port)
{
    const uint32_t generation = attempt->generation;
    const SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    bool abandoned = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Abandoned before its socket was known: nobody could shut it down, so it must not
        // start a connect that may take minutes.
        abandoned = generation != m_generation;
        if (!abandoned)
            m_socket = s;
    }
    if (s == INVALID_SOCKET || abandoned) {
        EndAttempt(attempt, s, false);
        return;
    }
    const uint32_t sendTimeoutMs = m_timing.sendTimeoutMs;
    winsock::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeoutMs),
                        sizeof(sendTimeoutMs));

    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = inet_addr(address.c_str());
    const int portNumber = std::atoi(port.c_str());
    // A setting that names no server is not tried: the link stays down.
    if (server.sin_addr.s_addr == INADDR_NONE || portNumber < 1 || portNumber > 65535) {
        EndAttempt(attempt, s, false);
        return;
    }
    server.sin_port = htons(static_cast<uint16_t>(portNumber));

    bool connected = false;
    for (int tries = 1; tries <= m_timing.connectAttempts; ++tries) {
        if (winsock::connect(s, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) == 0) {
            connected = true;
            break;
        }
        const int error = WSAGetLastError();
        if (error < kFirstRetryError || error > kLastRetryError)
            break;
        if (tries == m_timing.connectAttempts || !PauseBeforeRetry(generation))
            break;
    }
    EndAttempt(attempt, s, connected);
}

bool CTcpCommChannel::PauseBeforeRetry(uint32_t generation)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return !m_abandoned.wait_for(lock, std::chrono::milliseconds(m_timing.retryPauseMs),
                                 [&] { return generation != m_generation; });
}

void CTcpCommChannel::EndAttempt(Attempt* attempt, SOCKET s, bool connected)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (attempt->generation == m_generation) {
        // Still the channel's attempt: its socket stays the channel's, connected or not.
        m_attemptRunning = false;
        if (connected)
            m_connected = true;
    } else if (s != INVALID_SOCKET) {
        closesocket(s);
    }
    attempt->done = true;
}

void CTcpCommChannel::ReapAttempts(bool all)
{
    std::list<Attempt> ended;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        for (auto it = m_attempts.begin(); it != m_attempts.end();) {
            auto next = std::next(it);
            if (all || it->done)
                ended.splice(ended.end(), m_attempts, it);
            it = next;
        }
    }
    for (Attempt& attempt : ended) {
        if (attempt.thread.joinable())
            attempt.thread.join();
    }
}

void CTcpCommChannel::CloseChannelSocket(SOCKET s)
{
    // Shutting it down first wakes a send blocked on a stalled peer.
    winsock::shutdown(s, SD_SEND);
    std::lock_guard<std::mutex> sending(m_sendLock);
    closesocket(s);
}

bool CTcpCommChannel::SendRaw(const uint8_t* data, uint32_t length)
{
    std::lock_guard<std::mutex> sending(m_sendLock);
    SOCKET s = INVALID_SOCKET;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_attemptRunning)
            s = m_socket;
    }
    const int sent = s == INVALID_SOCKET
                         ? (WSASetLastError(WSAENOTCONN), SOCKET_ERROR)
                         : winsock::send(s, reinterpret_cast<const char*>(data),
                                         static_cast<int>(length), 0);
    if (sent == SOCKET_ERROR) {
        std::lock_guard<std::mutex> lock(m_lock);
        // A connection made since then is not this failure's to take down.
        if (m_socket == s)
            m_connected = false;
        return false;
    }
    NoteSent(length);
    return true;
}
