#pragma once
// A pseudo-terminal pair for device peers: the peer keeps the master side, the code under test
// opens the slave device by its path as it would open a serial port.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace peers {

class PtyPair {
public:
    // Throws std::runtime_error when the system gives no pseudo-terminal.
    PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
    ~PtyPair();

    // Closes both sides: the port under test sees its device go away, as when a USB adapter is
    // pulled.
    void Close();

    // Non-blocking master descriptor.
    int Master() const { return m_master; }
    // Writes the bytes to the master side, waiting up to giveUp in all for room; what did not
    // fit by then is dropped, as a device's output is lost when nobody reads the port. The
    // bytes written.
    size_t WriteToMaster(std::span<const uint8_t> bytes, std::chrono::milliseconds giveUp) const;
    // Waits until the master side takes bytes again, or the deadline; whether it does.
    bool WaitForRoom(std::chrono::steady_clock::time_point deadline) const;
    // Bytes written to the master side that the port under test has not read yet.
    size_t UnreadBySlave() const;
    // The slave device, e.g. "/dev/pts/3".
    const std::string& SlavePath() const { return m_slavePath; }
    // The slave side the pair holds open (non-blocking). What a peer writes here reaches the
    // master as if the port under test had sent it: it fills the line the port writes into.
    int HeldSlave() const { return m_slave; }

private:
    int m_master = -1;
    // Held open for the pair's life, never read: without it the master sees a hang-up each time
    // the port under test closes, and reads fail with EIO until it opens again.
    int m_slave = -1;
    std::string m_slavePath;
};

}  // namespace peers
