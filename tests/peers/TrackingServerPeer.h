#pragma once
// The tracking service on loopback for the TCP report channel: listens on 127.0.0.1 on a free
// port, accepts every connection and records every byte that arrives, in arrival order. It
// answers nothing, as the service never does. The test can drop the connections (with a
// reset, as a crashed server), stop reading (as a hung one) or stop listening (connects are
// then refused).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peers {

class TrackingServerPeer {
public:
    // Throws std::runtime_error when no loopback port can be had.
    TrackingServerPeer();
    TrackingServerPeer(const TrackingServerPeer&) = delete;
    TrackingServerPeer& operator=(const TrackingServerPeer&) = delete;
    ~TrackingServerPeer();

    uint16_t Port() const { return m_port; }
    std::string PortText() const { return std::to_string(m_port); }

    // Everything received so far, over all connections.
    std::vector<uint8_t> Received();
    int Connections();
    int OpenConnections();

    // Wait for a condition with a generous limit; false when it did not come.
    bool WaitForBytes(size_t count, int timeoutMs = 10000);
    bool WaitForConnections(int count, int timeoutMs = 10000);

    // Resets every open connection: the sender's next write fails.
    void DropConnections();
    // Closes the listening socket: further connects are refused.
    void StopListening();
    // Stops reading (a hung server: its buffers fill and the sender's writes stall) or starts
    // again.
    void HoldReading(bool hold);
    // Reads at most bytes from each connection every everyMs (an overloaded server: once the
    // buffers are full the sender's writes go on a piece at a time); 0 bytes reads at full speed
    // again.
    void ReadSlowly(size_t bytes, int everyMs);

private:
    void Run();
    void Wake();

    uint16_t m_port = 0;
    int m_wake[2] = {-1, -1};

    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_listen = -1;
    std::vector<int> m_open;
    std::vector<uint8_t> m_received;
    int m_connections = 0;
    bool m_dropRequested = false;
    bool m_stopListeningRequested = false;
    bool m_holdReading = false;
    size_t m_trickleBytes = 0;
    int m_trickleMs = 0;
    bool m_quit = false;

    std::thread m_thread;
};

}  // namespace peers
