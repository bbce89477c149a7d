#pragma once
// An Iridium short-burst-data modem on a pseudo-terminal, for tests of the modem driver. It
// answers the commands of a mobile-originated transfer as the modem does: "AT+SBDWB=n" with
// "READY", then takes n message bytes and 2 checksum bytes and answers "0" (or "2" when the
// checksum is wrong); "AT+SBDI" with "+SBDI: 1, 5, 0, 0, 0, 0" (or the status the test
// scripts); "AT+SBDD0" with "0" (or scripted answers). It records every command line, every
// message it took into its outgoing buffer and every message it reported sent.
//
//   peers::ModemPeer modem;
//   peers::ComMapping com5(5, modem.DevicePath());
//   ... modem driver opens COM5 ...
//   ASSERT_TRUE(modem.WaitForTransmitted(1, 10s));
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/PtyPair.h"

namespace peers {

struct ModemPeerOptions {
    // The first number of successive "+SBDI" answers; once used up, 1 (sent).
    std::deque<int> sbdiStatuses;
    // "+SBDI:1,5,0,0,0,0" instead of the blank-separated form.
    bool sbdiWithoutBlanks = false;
    // Successive answers to "AT+SBDD0"; once used up, "0".
    std::deque<std::string> clearAnswers;
    // Echoes each command line before answering, as a modem with echo on does.
    bool echo = false;
    // "READY" goes out in two pieces with a pause between them.
    bool splitReady = false;
    // Commands starting with one of these are never answered.
    std::vector<std::string> silentFor;
};

class ModemPeer {
public:
    using Bytes = std::vector<uint8_t>;

    ModemPeer();
    explicit ModemPeer(ModemPeerOptions options);
    ModemPeer(const ModemPeer&) = delete;
    ModemPeer& operator=(const ModemPeer&) = delete;
    ~ModemPeer();

    const std::string& DevicePath() const { return m_pty.SlavePath(); }

    // Command lines received, without CR LF or NUL.
    std::vector<std::string> Commands() const;
    // Every byte the driver wrote.
    Bytes Received() const;
    // Message bytes taken after a length command with a good checksum.
    std::vector<Bytes> Bundles() const;
    // Messages reported sent by "+SBDI".
    std::vector<Bytes> Transmitted() const;
    int ChecksumErrors() const;

    bool WaitForCommands(size_t count, std::chrono::milliseconds limit) const;
    bool WaitForTransmitted(size_t count, std::chrono::milliseconds limit) const;

    // Changes the script while running.
    void SetSilentFor(std::vector<std::string> prefixes);

private:
    void Run();
    void OnByte(uint8_t c);
    void OnCommand(const std::string& line);
    void Reply(const std::string& text);
    void WriteAll(const std::string& bytes);

    PtyPair m_pty;
    std::atomic<bool> m_stop{false};

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    ModemPeerOptions m_options;
    std::vector<std::string> m_commands;
    Bytes m_received;
    std::vector<Bytes> m_bundles;
    std::vector<Bytes> m_transmitted;
    int m_checksumErrors = 0;

    // The peer thread's own.
    std::string m_line;
    size_t m_binaryWanted = 0;  // message and checksum bytes still to come
    Bytes m_binary;
    Bytes m_outgoing;           // the modem's mobile-originated buffer

    std::thread m_thread;
};

}  // namespace peers
