#pragma once
// The GPS receiver's reader: it owns the receiver's port and a worker thread that splits the
// byte stream into "$BIN" blocks and text lines, hands each to the handlers registered for it,
// and sends the queued receiver commands one at a time, each waiting for its reply or its
// time-out. At start it lets the receiver settle, then configures it with a fixed command list.
//
// Threads: the reader thread runs the splitters, the handlers and the sending. Commands are
// queued, handlers registered, and the reply, status, phase and port error read from any thread.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/CCriticalSection.h"
#include "platform/kernel/CEvent.h"
#include "platform/kernel/CMutex.h"

class CGPSCommand;
class CGPSPortObj;
class CWinThread;

class CGPSDataReader {
public:
    static constexpr size_t kBufferSize = 512;  // read, block and line buffers

    // Reply lists by the first token of a reply line; kAllReplyLists registers in all five.
    static constexpr int kReplyPrompt = 0;  // "$>"
    static constexpr int kReplyShow = 1;    // "$>JSHOW"
    static constexpr int kReplyApp = 2;     // "$>JAPP"
    static constexpr int kReplyBaud = 3;    // "$>JBAUD"
    static constexpr int kReplyRad = 4;     // "$>JRAD"
    static constexpr int kReplyListCount = 5;
    static constexpr int kAllReplyLists = 5;
    // Binary handler lists by block id; ids 1 (position) and 2 (satellites) are handed on.
    static constexpr int kBinaryListCount = 3;

    // Phases.
    static constexpr int kPhaseConfiguring = 2;
    static constexpr int kPhaseQueued = 3;  // commands are waiting or going out
    static constexpr int kPhaseReady = 4;   // the ring has run empty since the configuration

    // Port errors.
    static constexpr int kPortOk = 0;
    static constexpr int kQfixRefused = 1;      // the receiver refused the q-Fix start
    static constexpr int kPortUnavailable = 2;  // the port could not be opened

    static constexpr size_t kRingSlots = 50;  // one stays free: 49 commands can wait

    using ReplyHandler = void (*)(const char* line, void* context);
    // The block is at the start of a kBufferSize buffer whose bytes after length are zero.
    using BinaryHandler = void (*)(const uint8_t* block, size_t length, void* context);

    // Every wait of the reader, in milliseconds. The program uses the defaults; tests shorten them.
    struct Timing {
        uint32_t settleMs = 20000;      // from the first open to the configuration
        uint32_t openRetryMs = 1000;    // between attempts to open the port, and after a failed read
        uint32_t commandTimeoutMs = 5000;   // each command of the configuration list
        uint32_t saveTimeoutMs = 30000;     // its "$JSAVE"
        uint32_t qfixRetryTimeoutMs = 600000;  // a q-Fix start tried again
        uint32_t forceBaudTimeoutMs = 500;     // each step of the forced baud change
    };

    // The "$BIN" block framer, fed one byte at a time. A block is "$BIN", id and payload length
    // (16-bit little-endian each), the payload, and the 16-bit sum of the payload bytes.
    class BinarySplitter {
    public:
        static constexpr size_t kMaxBlock = kBufferSize;  // header and sum included
        static constexpr size_t kHeaderSize = 8;
        static constexpr size_t kOverhead = 10;           // header and sum

        enum class State : uint8_t {
            Idle,    // looking for the '$' that may start a block
            Tag,     // "BIN" after the '$', byte by byte
            Header,  // message id and payload length
            Body,    // payload and sum, up to the length the header gave
        };
        enum class Result : uint8_t {
            None,       // nothing ended with this byte
            Block,      // a whole block with a matching sum: Data(), Size(), Id()
            BadSum,     // a whole block whose sum does not match: dropped
            Abandoned,  // not a block after all (tag, id, or longer than kMaxBlock); this byte
                        // was offered again as the start of the next
        };

        Result Feed(uint8_t byte);
        void Reset() { m_state = State::Idle; }
        State GetState() const { return m_state; }

        // The block just reported, with zeros after it to the end of the buffer.
        const uint8_t* Data() const { return m_buffer.data(); }
        size_t Size() const { return m_expected; }
        uint16_t Id() const;
        // The body bytes of a block that has just failed in its body (BadSum, or Abandoned for
        // its length): what a text-line reader held back while they looked like a block.
        std::span<const uint8_t> Withheld() const;

        // 1, 2 (handed on) and 97 to 99 (checked and dropped).
        static bool IsAcceptedId(uint16_t id);

    private:
        Result Start(uint8_t byte);
        Result Abandon(uint8_t byte);

        std::array<uint8_t, kMaxBlock> m_buffer{};
        State m_state = State::Idle;
        uint32_t m_count = 0;      // position of the last byte stored
        uint32_t m_expected = 0;   // length of the block from its header
        uint16_t m_sum = 0;        // running sum of the payload
        uint32_t m_withheldEnd = kHeaderSize;
    };

    // The text-line framer: a '$', printable characters (32 to 127), then CR or LF.
    class LineSplitter {
    public:
        static constexpr size_t kMaxLine = kBufferSize - 1;

        enum class State : uint8_t {
            Idle,  // looking for the '$' that starts a line
            Text,  // collecting characters up to CR or LF
        };

        // True when this byte ended a line: Line() holds it, terminated, until the next byte.
        bool Feed(uint8_t byte);
        void Reset() { m_state = State::Idle; }
        State GetState() const { return m_state; }
        const char* Line() const { return m_buffer.data(); }
        size_t Length() const { return m_length; }

    private:
        void Start(uint8_t byte);

        std::array<char, kBufferSize> m_buffer{};
        State m_state = State::Idle;
        size_t m_length = 0;
    };

    CGPSDataReader();
    CGPSDataReader(const CGPSDataReader&) = delete;
    CGPSDataReader& operator=(const CGPSDataReader&) = delete;
    // Stops the thread, closes the port, and deletes the queued commands (each finished first)
    // and the current one.
    virtual ~CGPSDataReader();

    // Creates the receiver's serial port object when there is none; it is opened by the thread.
    virtual void CreatePort();

    // The reader thread, at normal priority. False when it runs already or cannot start.
    bool StartThread();
    // Signals the stop event and waits until the thread has ended; the thread sees the stop
    // within one read, or at once when it waits for the port or for the receiver to settle.
    // StartThread may run the reader again afterwards.
    void StopThread();
    bool IsThreadRunning() const { return m_thread != nullptr; }

    // Before StartThread.
    void SetTiming(const Timing& timing) { m_timing = timing; }
    const Timing& GetTiming() const { return m_timing; }

    // False for an id outside the lists or a null function.
    bool AddBinaryHandler(BinaryHandler handler, int id, void* context);
    void RemoveBinaryHandler(BinaryHandler handler, int id, void* context);
    // list 0 to 4, or kAllReplyLists; false outside or for a null function. Removal takes out
    // every entry equal to (handler, context) from the lists named.
    bool AddReplyHandler(ReplyHandler handler, int list, void* context);
    void RemoveReplyHandler(ReplyHandler handler, int list, void* context);

    // Appends a command to the ring; it goes out when the commands before it are done. The
    // reader owns it from here on: a refused command (ring full, or none) is deleted at once.
    bool EnqueueCommand(std::unique_ptr<CGPSCommand> command);

    // The captured reply: while capture is on, the last line that was neither GGA nor VTG, with
    // CR LF. A line that had begun before a clear is not captured after it (its handlers still
    // see it).
    std::string GetReplyText() const;
    void ClearReply();
    void SetReplyCapture(bool capture);

    std::string GetStatusText() const;
    void SetStatusText(const std::string& text);

    int GetPhase() const;
    void SetPhase(int phase);
    int GetConfigStep() const;
    void SetConfigStep(int step);
    int GetPortError() const;
    void SetPortError(int error);
    bool IsConfigured() const { return GetPhase() == kPhaseReady; }
    bool IsPortOpen() const;
    // Why the port could not be opened at the reader's last failed try: the port's name and the
    // system's error code.
    struct OpenFailure {
        std::string port;
        uint32_t systemError = 0;
    };
    OpenFailure GetOpenFailure() const;
    // Waits, at most ms, until the reader thread has tried its port once since it started;
    // false when it has not by then. At once when no thread was started.
    bool WaitForFirstOpen(uint32_t ms) const;

    // Makes a receiver of unknown rate talk at 57600: "$JBAUD,57600" at each usual rate in
    // turn, the local port ending at 57600. Port error kPortUnavailable when the port is not open.
    void ForceReceiverBaud();

    // Reader thread: the port, and the local port's rate (false when it cannot be set).
    CGPSPortObj* GetPort() { return m_port.get(); }
    bool SetPortBaud(uint32_t baud);

    // Every byte read goes through here. A reader whose thread is not running may be fed from
    // one other thread (tools, tests); never both at once.
    void SplitByte(uint8_t byte);

protected:
    struct ReplyEntry {
        ReplyHandler handler;
        void* context;
    };
    struct BinaryEntry {
        BinaryHandler handler;
        void* context;
    };

    static uint32_t ReadThread(void* param);
    void Run();
    void Configure();
    void QueueConfiguration();
    bool NextCommand();
    void SendCurrentCommand();
    void FlushCommands();
    void SplitLine(uint8_t byte);
    void HandleLine(const char* line, size_t length);
    void DispatchBinary(const uint8_t* block, size_t length, uint16_t id);

    std::unique_ptr<CGPSPortObj> m_port;
    CWinThread* m_thread = nullptr;
    Timing m_timing;

    int m_phase = kPhaseConfiguring;
    int m_configStep = 0;
    mutable CCriticalSection m_phaseLock;
    bool m_settling = false;     // reader thread: the settle time runs
    uint32_t m_settleStart = 0;

    int m_portError = kPortOk;
    OpenFailure m_openFailure;
    mutable CCriticalSection m_portErrorLock;

    std::string m_statusText;
    mutable CCriticalSection m_statusLock;

    // Reader thread only.
    std::array<uint8_t, kBufferSize> m_readBuffer{};
    BinarySplitter m_binary;
    LineSplitter m_line;

    std::array<std::vector<ReplyEntry>, kReplyListCount> m_replyLists;
    CCriticalSection m_replyListLock;
    std::array<std::vector<BinaryEntry>, kBinaryListCount> m_binaryLists;
    CCriticalSection m_binaryListLock;

    CEvent m_stopEvent{false, true};
    CEvent m_endEvent{false, true};
    // Signalled once the thread has tried its port, and while no thread was started.
    CEvent m_triedEvent{true, true};
    // Ends the settle wait early when signalled; nothing in the program does.
    CEvent m_startEvent{false, true};

    std::array<std::unique_ptr<CGPSCommand>, kRingSlots> m_ring;
    size_t m_head = 0;  // last written
    size_t m_tail = 0;  // last taken
    CMutex m_ringMutex;
    std::unique_ptr<CGPSCommand> m_current;  // reader thread

    std::string m_replyText;
    mutable CCriticalSection m_replyTextLock;
    std::atomic<bool> m_capture{false};
    std::atomic<uint32_t> m_replyClears{0};  // changed under m_replyTextLock
    uint32_t m_lineClears = 0;  // reader thread: the clears counted when the current line began
};

// A reader in phase 2 with its serial port object, not yet opened; its thread is not started.
std::unique_ptr<CGPSDataReader> CreateGpsReader();
