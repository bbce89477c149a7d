#pragma once
// The GPS receiver's bring-up before the GPS device takes its port: the receiver is made to
// talk at 57600 baud and keep that rate, and to run the differential application the
// configuration asks for (WAAS or its own extended differential, q-Fix). It speaks the
// receiver's text protocol ("$J..." commands, "$>..." replies) on a port object of its own and
// hears replies through a small byte matcher. User-interface thread, during start-up only.
#include <cstdint>

class SComm;

// The waits of the bring-up exchange, in milliseconds; tests shorten them.
struct GpsBringUpTiming {
    int openAttempts = 5;
    uint32_t openRetryMs = 500;
    uint32_t baudSettleMs = 100;   // after "$JBAUD", before listening
    uint32_t baudWindowMs = 1500;
    uint32_t saveDelayMs = 50;     // after the confirmation, before "$JSAVE"
    int maxBaudWindows = 15;       // windows without a reply, after the first
    int offCount = 5;              // "$JOFF" repeats
    uint32_t offWaitMs = 200;
    uint32_t appSettleMs = 750;    // after "$JAPP", before listening
    uint32_t appWindowMs = 500;
    int maxAppCycles = 30;
};

class GpsBringUp {
public:
    using Timing = GpsBringUpTiming;

    static constexpr int kPort = 2;
    static constexpr int kReceiverBaud = 57600;
    static constexpr int kOtherBaud = 19200;

    explicit GpsBringUp(SComm& port, Timing timing = {}, int portNumber = kPort);

    // Finds the receiver at 57600 or 19200, asks it for requestedRate and, once it confirms at
    // that rate, has it save the setting. 0, or -1 when it never answered (the port is closed
    // either way).
    int NegotiateGpsBaud(int requestedRate);
    // mode 1 WAAS, 0 q-Fix: 0 when the receiver runs that application now, -1 when it did not
    // say within a window or the cycles ran out. The port is left open.
    int SelectDifferentialMode(int mode);

    // The reply matcher, fed the receiver's bytes one at a time: what a byte completed. A
    // reply is "$>JBAUD" in the baud exchange, "$>JAPP,WAAS" or "$>JAPP,AUTODIFF" in the
    // application exchange, where anything else the receiver says asks for a new cycle.
    enum class Heard { Nothing, Reply, NewCycle, Waas, AutoDiff };
    Heard OnBaudByte(uint8_t byte);
    Heard OnAppByte(uint8_t byte);
    // Forgets the reply so far, as each exchange's cycle begins.
    void ClearReply();

private:
    bool OpenAt(int baud);
    void Send(const char* text);
    void Store(uint8_t byte);
    bool StartCandidate(uint8_t byte);
    bool Starts(const char* prefix) const;

    SComm& m_port;
    Timing m_timing;
    int m_portNumber;

    // The reply matcher: 0 waiting for a '$', 1 a candidate started, 2 the reply prefix seen.
    int m_state = 0;
    static constexpr int kReplySize = 202;
    char m_reply[kReplySize] = {};
    int m_stored = 0;
};
