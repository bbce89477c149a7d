#pragma once
// A flow or gate controller on a pseudo-terminal, for tests of the flow-controller driver. For
// its life COM1, the controller's port, is this peer. A thread reads what the driver sends and
// cuts it into units: sentences (lines ending in CR LF; the scrambled lines of CORVANE come
// unscrambled with the shared key), texts (lines ending in LF alone) and binary records (the
// gate records with their sync bytes and length, the 3-byte spray-off packet), each record
// checked (whole: its length and sum hold). Each unit keeps the rate the port was set to and the
// tick count (a test's injected tick) at its arrival.
//
// The controller talks by script or not at all: a stream of its own (Speak), bytes now (Send),
// answers to what it gets (AddAnswer), and as a gate (PlayGate) the acknowledgements and the
// version of the gate records. With a line rate of its own (SetLineRate) it understands only
// what comes at that rate, and what it sends while the port is set to another rate arrives as
// garbage with a framing error. Records it sends can be garbled on request.
//
// As the single/dual controller taking a new program (PlayXmodemReceiver), the transfer command
// "c:\dos\transfer ... c:\<name>" starts its XMODEM receiver: NAK to start, then ACK or NAK
// for each 132-byte block by its number, complement and sum, until EOT, which stores the file
// under the command's name. The prompt (">") is an answer like any other.
//
// A controller that hangs is a stalled peer: it stops taking bytes, the line fills (FillLine
// fills it at once) and the driver's writes wait. HangUp closes the line for good.
//
//   peers::ControllerPeer controller;            // COM1 is now this controller
//   controller.SetLineRate(38400);
//   controller.Speak(peers::ControllerPeer::StatusPacket(1, 2, 3, 4), 10ms);
//   ... the driver opens COM1 and sends ...
//   ASSERT_TRUE(controller.WaitForUnits(3, 5s));
//   EXPECT_EQ(controller.Texts()[0], "$TS,1,\r\n");
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "flow/CFlowControl.h"
#include "tests/peers/ComMapping.h"
#include "tests/peers/PtyPair.h"

namespace peers {

enum class ControllerUnitKind { Sentence, Text, Record };

struct ControllerUnit {
    ControllerUnitKind kind = ControllerUnitKind::Text;
    // As the controller reads it: a line with its line end (unscrambled when it came
    // scrambled, its start index back to the leading blank), or a record's raw bytes.
    std::string text;
    bool scrambled = false;
    uint32_t baud = 0;  // the rate the port under test was set to at its arrival
    uint32_t tick = 0;  // the tick count at its arrival
    // A record whose length field and sum hold (a gate record to the gate) or whose sum byte
    // holds (a packet); always true for lines.
    bool whole = true;
};

// One rule of the answer script: a unit (a line with its line end, or a record's bytes) that is
// match, or begins with it, gets the reply; tried in the order added, `times` answers each
// (-1 for ever).
struct ControllerAnswer {
    std::string match;
    bool prefix = false;
    std::string reply;
    int times = -1;
};

// How the controller's file receiver behaves.
struct XmodemScript {
    bool startSignal = true;     // answers the transfer command with NAK
    bool refuseAll = false;      // NAKs every block
    int garbleBlock = 0;         // the block (1 the first) whose first arrival comes garbled
    int vanishAfterBlocks = 0;   // the line goes away once that many blocks were acknowledged
};

// A block as the receiver got it.
struct XmodemBlock {
    uint8_t number = 0;
    uint8_t complement = 0;
    std::string data;  // the 128 data bytes
    bool acknowledged = false;
};

// The gate a peer plays: SLUICOR acknowledges records 10, 12 and 20 with record 03 and answers
// the version request 21 with record 02; PWX2 acknowledges its per-fix record 01.
enum class ControllerGate { None, Sluicor, Pwx2 };

class ControllerPeer {
public:
    // What FillLine puts on the line; the peer reads it back and drops it.
    static constexpr char kFiller = '~';

    explicit ControllerPeer(int port = 1);
    ControllerPeer(const ControllerPeer&) = delete;
    ControllerPeer& operator=(const ControllerPeer&) = delete;
    ~ControllerPeer();

    const std::string& DevicePath() const { return m_pty.SlavePath(); }

    // Stops the controller and closes its end of the line for good: the device is gone.
    void HangUp();
    // Stops taking bytes off the line, as a controller that hangs; Resume takes them again.
    void Stall();
    void Resume();
    // While stalled: fills the line with filler until it takes no more, so the next write of
    // the driver waits for room. The filler is dropped again when the peer reads it.
    void FillLine();
    // Takes at most `bytes` off the line every `interval` (a slow reader); 0 bytes: all at once.
    void SetReadPace(size_t bytes, std::chrono::milliseconds interval);

    std::vector<ControllerUnit> Units() const;
    // The text of every unit, in arrival order.
    std::vector<std::string> Texts() const;
    bool WaitForUnits(size_t count, std::chrono::milliseconds limit) const;
    // Every byte read off the line, filler included.
    std::string Received() const;

    // The RTS level the port under test last set, as the platform recorded it for the
    // pseudo-terminal; nullopt before any was set.
    std::optional<bool> Rts() const;
    // The rates the port under test was set to, one for each setting, in order.
    std::vector<uint32_t> Rates() const;

    // ---- What the controller sends ----

    // The controller's own line rate; 0 (the start) understands and speaks at every rate.
    void SetLineRate(uint32_t baud);
    // Sends the bytes every period from now on, as a controller that reports by itself; empty
    // bytes stop it.
    void Speak(std::string bytes, std::chrono::milliseconds every);
    // Sends the bytes once, now.
    void Send(std::string bytes);
    void AddAnswer(ControllerAnswer answer);
    void PlayGate(ControllerGate gate);
    void PlayXmodemReceiver(XmodemScript script);
    // The files the receiver stored (their blocks' data, blanks of a short last block
    // included), by the name the transfer command gave.
    std::map<std::string, std::string> ReceivedFiles() const;
    std::vector<XmodemBlock> Blocks() const;
    int EotCount() const;
    // Whether the gate acknowledges records 10, 12 and 20 (it does from the start).
    void SetGateAcknowledgements(bool on);
    // The 50 characters of the gate's version record.
    void SetGateVersion(std::string text);
    // The next `count` records the controller sends carry a wrong sum.
    void GarbleRecords(int count);
    // The next `count` checksummed sentences it sends carry a wrong checksum.
    void GarbleSentences(int count);
    // Everything written to the line, garbage included.
    std::string Sent() const;
    // What it wrote that the port under test has not read yet.
    size_t Unread() const { return m_pty.UnreadBySlave(); }
    bool WaitForSent(size_t bytes, std::chrono::milliseconds limit) const;

    // ---- What controllers send, built ----

    // The single/dual controller's status packet: 0xAA, four bytes, their sum.
    static std::string StatusPacket(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
    // The gate's records to the driver (direction 'D'): state 01, version 02, acknowledgement
    // 03; PWX2's acknowledgement.
    static std::string GateStateRecord(const GateStatus& state);
    static std::string GateVersionRecord(const std::string& text);
    static std::string GateAcknowledgement(uint16_t id);
    static std::string Pwx2Acknowledgement();
    // What a controller's bytes look like at the wrong rate: as many bytes of noise, ending in
    // a line feed.
    static std::string Garbage(size_t size);

    // ---- Each kind's sentences, built ----

    // A checksummed sentence: the text, '*', its checksum, CR LF.
    static std::string Sentence(const std::string& text);
    // CORVANE's reply: a blank, the text, its checksum and CR LF, scrambled with the shared key
    // from the start index that `random` (0 to 32767) gives; trailing characters (padding
    // before the line end) are scrambled with it.
    static std::string CorvaneReply(const std::string& text, int random, const std::string& padding = "");
    // What SKIMWELL ("$SKW") and PELLAM ("$DS") report, the fields they leave 0 aside.
    struct Report {
        int units = 1;  // 2 metric
        double flow = 0.0;  // per minute
        double area = 0.0;  // acres or hectares per minute
        double swath = 0.0;  // feet or metres
        int cal = 0;
        int value = 0;
    };
    static std::string SkimwellReport(const Report& report);
    static std::string PellamReport(const Report& report);
    // SKIMWELL's version line.
    static std::string SkimwellVersion(const std::string& version);
    // One channel of the single/dual controller's status.
    struct Channel {
        double flow = 0.0;
        double rate = 0.0;
        uint32_t flags = 0x80;  // the valve is ok
        int valve = 0;
    };
    // "$FC,": flow, rate, flags, valve and a value after it.
    static std::string RivulonStatus(const Channel& channel);
    // "$DFC,": both channels, each with a value after it in the long form.
    static std::string DualRivulonStatus(const Channel& first, const Channel& second, bool longForm);
    // "$PDNT," (or "$PDND,") with the tags and values as given, e.g. "S,12.5,R,10.00,O".
    static std::string Acknowledgement(const std::string& pairs, bool dual = false);
    // "Version ack ", the part number, the rest of the version (4 characters) and, two blanks
    // on, the compile date and time.
    static std::string VersionAnswer(const std::string& revision, const std::string& compiled);
    // TRANSLAND's status sentence.
    static std::string TranslandStatus(int status);
    // A sentence brought to `length` characters, its line end included, by blanks between its
    // checksum and its line end (a sentence already that long is left as it is).
    static std::string Overlong(const std::string& sentence, size_t length);
    // A second-generation frame: "$rv2,", nine bytes and a line feed.
    static std::string Rv2Frame(const std::string& nineBytes);

private:
    enum class Framing { Undecided, Line, GateRecord, Packet };

    void Run();
    void Wake() const;
    void OnBytes(const uint8_t* bytes, size_t count);
    void OnByte(uint8_t b);
    void Emit(ControllerUnitKind kind);
    void Answer(const ControllerUnit& unit);
    // A byte while the file receiver runs.
    void OnXmodemByte(uint8_t b);
    // Moves the due stream into the outbox; the milliseconds to the next, -1 for none.
    int TakeDueStream();
    void WriteOutbox();
    uint32_t PortBaud() const;

    PtyPair m_pty;
    ComMapping m_com;
    int m_wake = -1;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stop = false;
    bool m_stalled = false;
    size_t m_paceBytes = 0;
    std::chrono::milliseconds m_paceInterval{0};
    std::vector<ControllerUnit> m_units;
    std::string m_received;
    std::string m_unit;
    Framing m_framing = Framing::Undecided;
    size_t m_expected = 0;  // a record's length once known
    size_t m_fillerLeft = 0;

    uint32_t m_lineRate = 0;
    std::string m_stream;
    std::chrono::milliseconds m_streamEvery{0};
    std::chrono::steady_clock::time_point m_streamNext;
    std::vector<ControllerAnswer> m_answers;
    ControllerGate m_gate = ControllerGate::None;
    bool m_gateAcks = true;
    std::string m_gateVersion;
    int m_garble = 0;
    int m_garbleSentences = 0;
    bool m_xmodemPlayed = false;
    XmodemScript m_xmodem;
    bool m_receiving = false;
    std::string m_receivingName;
    std::string m_receivingData;
    std::string m_block;
    uint8_t m_expectedBlock = 1;
    int m_blocksAcknowledged = 0;
    bool m_garbled = false;
    std::map<std::string, std::string> m_files;
    std::vector<XmodemBlock> m_blocks;
    int m_eots = 0;
    std::deque<std::string> m_outbox;
    std::string m_sent;

    std::thread m_thread;
};

}  // namespace peers
