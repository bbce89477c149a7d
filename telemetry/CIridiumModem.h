#pragma once
// The Iridium short-burst-data modem on a serial port: 19200 baud, 8N1, overlapped I/O. The
// satellite-modem device makes one and keeps it for the life of the process; opening the
// device opens the port, closing it stops the modem and closes the port.
//
// The modem keeps the Iridium link's framed messages in its own queue and sends the oldest of
// them, as many as fit in 335 bytes, in one transfer: a writer thread writes each command of
// the transfer and waits for its answer, a reader thread assembles the modem's answer lines
// and hands them to the transfer's current step. Messages leave the queue only once the modem
// reported them sent; a transfer that fails or times out starts over.
//
// Threads: Enqueue from the telemetry's senders (user-interface and spray-switch threads); the
// reader and writer threads; the view reads the status bits. The queue has its own lock, the
// bundle sits behind the modem lock, the status bits are atomic.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/kernel/CCriticalSection.h"
#include "platform/kernel/CEvent.h"
#include "platform/kernel/serial/SerialPort.h"
#include "telemetry/CIrMsgState.h"
#include "telemetry/CMsgQueue.h"

class SbdBundle;

// The modem's waits; tests shorten them.
struct ModemTimings {
    SbdTimeouts answers;
    uint32_t idlePollMs = 1000;  // how often an idle writer looks at the queue
};

class CIridiumModem {
public:
    // ModemStatusBits: the last answer of each step, and whether the last line completed one.
    static constexpr uint16_t kStatusReady = 0x8;
    static constexpr uint16_t kStatusBytesTaken = 0x4;
    static constexpr uint16_t kStatusSent = 0x2;
    static constexpr uint16_t kStatusCleared = 0x1;
    static constexpr uint16_t kStatusCompleted = 0x8000;

    static constexpr size_t kReadSize = 512;
    static constexpr size_t kMaxLine = 512;

    CIridiumModem();
    CIridiumModem(const CIridiumModem&) = delete;
    CIridiumModem& operator=(const CIridiumModem&) = delete;
    ~CIridiumModem();

    // Opens COM<port> for overlapped I/O with the modem's time-outs and line settings; false
    // when the port, its state read or its state write fails.
    bool OpenPort(int port);
    // Stops both threads and waits for them, drops the transfer and every queued message, and
    // closes the port. The stop stays set until StartThreads.
    void Close();
    bool IsPortOpen() const { return m_portOpen.load(); }

    // Starts whichever thread is not running; true when both were started or run.
    bool StartThreads();
    // Both threads run.
    bool IsRunning() const { return m_readerRunning.load() && m_writerRunning.load(); }

    // Takes the message (moved out of `message`) into the send queue. False, leaving it with
    // the caller, when the queue is full, or when the message is empty or longer than one
    // transfer can carry: such a message could never go out and would block every later one.
    bool Enqueue(std::vector<uint8_t>& message);
    int QueuedCount() { return m_queue.Count(); }

    uint16_t GetStatusBits() const { return m_statusBits.load(); }

    // Set while the threads are stopped.
    void SetTimings(const ModemTimings& timings) { m_timings = timings; }

    // The reader thread's line assembly, one received byte at a time: printable bytes make up
    // a line, CR or LF ends it, other bytes are ignored, empty lines are skipped, and a line
    // longer than kMaxLine is dropped with the byte that overran it.
    void FeedByte(uint8_t c);
    // One answer line to the transfer's current step (or, while idle, only marks bit 15).
    void OnLine(const char* line);

    // The writer's start of a transfer: drops an old bundle and fills a new one from the queue.
    void BuildBundle();
    // The transfer starts over at the length command.
    void ResetState();
    void FreeBundle();
    // Runs `action` on the current bundle (null while idle) under the modem lock.
    template <class Action>
    void WithBundle(Action&& action)
    {
        std::lock_guard lock(m_modemLock);
        action(m_bundle.get());
    }

private:
    void ReaderThread();
    void WriterThread();
    // Writes a command or data block; false when the write failed or was abandoned.
    bool WriteBytes(const std::vector<uint8_t>& buffer);
    void ApplyResult(uint16_t result);

    // Manual-reset events; Close joins the threads, so their ends need no events of their own.
    CEvent m_stop{false, true};
    CEvent m_writeDone{false, true};
    CEvent m_abortWrite{false, true};

    plat::SerialPort m_port;
    std::atomic<bool> m_portOpen{false};

    CMsgQueue m_queue;
    std::atomic<uint16_t> m_statusBits{0};
    ModemTimings m_timings;

    // The reader thread's own: the read buffer and the line being assembled.
    uint8_t m_readBuffer[kReadSize] = {};
    char m_line[kMaxLine + 1] = {};
    size_t m_lineIndex = 0;
    bool m_inLine = false;

    CCriticalSection m_modemLock;  // the bundle, its state and flags
    std::unique_ptr<SbdBundle> m_bundle;

    std::mutex m_threadLock;  // starting and joining the threads
    std::thread m_reader;
    std::thread m_writer;
    std::atomic<bool> m_readerRunning{false};
    std::atomic<bool> m_writerRunning{false};
};
