#pragma once
// A flow or gate controller on a pseudo-terminal, for tests of the flow-controller driver. For
// its life COM1, the controller's port, is this peer. A thread reads what the driver sends and
// cuts it into units: sentences (lines ending in CR LF; the scrambled lines of CORVANE come
// unscrambled with the shared key), texts (lines ending in LF alone) and binary records (the
// gate records with their sync bytes and length, the 3-byte spray-off packet). Each unit keeps
// the rate the port was set to and the tick count (a test's injected tick) at its arrival.
//
// A controller that hangs is a stalled peer: it stops taking bytes, the line fills (FillLine
// fills it at once) and the driver's writes wait. HangUp closes the line for good.
//
//   peers::ControllerPeer controller;            // COM1 is now this controller
//   ... the driver opens COM1 and sends ...
//   ASSERT_TRUE(controller.WaitForUnits(3, 5s));
//   EXPECT_EQ(controller.Texts()[0], "$TS,1,\r\n");
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
};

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

private:
    enum class Framing { Undecided, Line, GateRecord, Packet };

    void Run();
    void Wake() const;
    void OnBytes(const uint8_t* bytes, size_t count);
    void OnByte(uint8_t b);
    void Emit(ControllerUnitKind kind);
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

    std::thread m_thread;
};

}  // namespace peers
