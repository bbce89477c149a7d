#pragma once
// The position-server process for tests of its client: runs velmora_position_server_peer with
// the test's drive scope, so the named objects it makes are the ones the client under test
// opens, and drives it a command at a time. The test also maps the shared memory itself, to set
// the receiver's status and to read what the client wrote.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "cv_util1/PapiSharedMemory.h"
#include "platform/kernel/KernelObject.h"

namespace peers {

class PositionServerPeer {
public:
    struct Options {
        bool mapping = true;
        bool mutex = true;
        bool event = true;
        int32_t version = kPapiLayoutVersion;
        int32_t gpsType = 0;
        size_t size = sizeof(PapiSharedMemory);  // of the mapping
    };

    // Starts the program and waits until its objects exist. Throws std::runtime_error when it
    // cannot start or does not answer.
    explicit PositionServerPeer(const Options& options);
    PositionServerPeer() : PositionServerPeer(Options{}) {}
    PositionServerPeer(const PositionServerPeer&) = delete;
    PositionServerPeer& operator=(const PositionServerPeer&) = delete;
    ~PositionServerPeer();

    // One command line and its answer (see the program's usage); throws when none comes.
    std::string Command(const std::string& line);

    // Writes the next ring entry (or the entry at index) and sets the event; the index used.
    int WritePosition(const PapiPositionRecord& position);
    int PutPosition(int index, const PapiPositionRecord& position);
    void SetLatestIndex(int32_t index);
    void SetStatus(int16_t code, const std::string& text);
    void SetStatusRaw(int slot, int16_t code, int16_t length, const std::string& text);
    void ClearStatus(int16_t code);
    // Positions without pause until StopStream, which gives how many were written.
    void StartStream();
    long StopStream();
    void HoldMutex();
    void ReleaseMutex();

    // Ends the process at once (SIGKILL), holding whatever it holds.
    void Kill();
    pid_t Pid() const { return m_pid; }

    // The server's memory, mapped into the test; null when the peer made none.
    PapiSharedMemory* Memory() const { return m_memory; }

private:
    pid_t m_pid = -1;
    int m_toPeer = -1;
    int m_fromPeer = -1;
    std::string m_pending;
    HANDLE m_mapping = nullptr;
    PapiSharedMemory* m_memory = nullptr;
};

// A position record whose every field follows from k.
PapiPositionRecord PositionNumbered(int k);

}  // namespace peers
