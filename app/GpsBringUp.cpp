/*
 * Brings up a GPS receiver over an SComm port in two exchanges. NegotiateGpsBaud alternates the
 * port between 57600 and 19200 baud, sends "$JBAUD" and listens in timed windows for "$>JBAUD".
 * SelectDifferentialMode sends "$JOFF" several times, then repeats "$JAPP" cycles until the
 * receiver reports the wanted application. Incoming bytes pass one at a time through
 * StartCandidate and OnBaudByte or OnAppByte, which share m_state, m_reply and m_stored;
 * ClearReply resets all three before each exchange or cycle. Every wait and retry count comes from
 * m_timing, so every loop is bounded.
 */
#include "app/GpsBringUp.h"

#include <cstring>
#include <string>

#include "devices/SComm.h"
#include "foundation/STimer.h"
#include "platform/kernel/Format.h"
#include "platform/kernel/SysTime.h"

namespace {

// Reads take up to 2048 bytes. When a read brings nothing, the loop sleeps 10 ms before polling
// again rather than spinning.
constexpr uint32_t kReadChunk = 2048;
constexpr uint32_t kIdlePollMs = 10;

}  // namespace

GpsBringUp::GpsBringUp(SComm& port, Timing timing, int portNumber)
    : m_port(port), m_timing(timing), m_portNumber(portNumber)
{
}

bool GpsBringUp::OpenAt(int baud)
{
    for (int attempt = 0; attempt < m_timing.openAttempts; ++attempt) {
        if (m_port.Open(m_portNumber, baud, u'N', 8, 1, false) == SCOMM_OK)
            return true;
        // The sleep also follows the last failure, so the defaults wait 5 × 500 ms = 2.5 s before
        // giving up.
        Sleep(m_timing.openRetryMs);
    }
    return false;
}

void GpsBringUp::Send(const char* text)
{
    // Bytes already received are purged before the command goes out, so they cannot be taken as
    // its reply.
    m_port.PurgeRx();
    m_port.Write(text, static_cast<uint32_t>(std::strlen(text)), nullptr, 0);
}

void GpsBringUp::ClearReply()
{
    m_state = 0;
    m_stored = 0;
    std::memset(m_reply, 0, sizeof m_reply);
}

void GpsBringUp::Store(uint8_t byte)
{
    // Storing stops at 201 bytes, so the last byte of m_reply is never written.
    if (m_stored < kReplySize - 1)
        m_reply[m_stored++] = static_cast<char>(byte);
}

bool GpsBringUp::Starts(const char* prefix) const
{
    const size_t n = std::strlen(prefix);
    // Only the first strlen(prefix) stored bytes are compared, and a shorter reply never matches.
    return static_cast<size_t>(m_stored) >= n && std::memcmp(m_reply, prefix, n) == 0;
}

// A candidate starts at a '$' only, and a '$' before the reply prefix starts it again, so a
// reply behind other bytes is heard wherever it falls. True when the byte started one.
bool GpsBringUp::StartCandidate(uint8_t byte)
{
    // Once the reply prefix is seen (state 2), a '$' is stored as an ordinary byte instead of
    // restarting.
    if (byte != '$' || m_state >= 2)
        return false;
    m_stored = 0;
    Store(byte);
    m_state = 1;
    return true;
}

GpsBringUp::Heard GpsBringUp::OnBaudByte(uint8_t byte)
{
    if (StartCandidate(byte))
        return Heard::Nothing;
    switch (m_state) {
    case 0:
        return Heard::Nothing;
    case 1:
        Store(byte);
        // "$>J" moves the match to state 2. Four stored bytes without it, such as "$GPG", drop
        // back to waiting for a '$'.
        if (Starts("$>J"))
            m_state = 2;
        else if (m_stored >= 4)
            m_state = 0;
        return Heard::Nothing;
    default:
        Store(byte);
        // The decision waits for 7 bytes, the length of "$>JBAUD", and the matcher resets whether
        // or not the reply matched.
        if (m_stored < 7)
            return Heard::Nothing;
        m_state = 0;
        return Starts("$>JBAUD") ? Heard::Reply : Heard::Nothing;
    }
}

GpsBringUp::Heard GpsBringUp::OnAppByte(uint8_t byte)
{
    if (StartCandidate(byte))
        return Heard::Nothing;
    switch (m_state) {
    case 0:
        return Heard::Nothing;
    case 1:
        // Anything but a reply means the receiver is still talking: ask again.
        if (m_stored >= 4) {
            m_state = 0;
            return Heard::NewCycle;
        }
        Store(byte);
        if (Starts("$>J")) {
            m_state = 2;
        } else if (Starts("$BIN")) {
            m_state = 0;
            return Heard::NewCycle;
        }
        return Heard::Nothing;
    default:
        Store(byte);
        // Checks start at 15 stored bytes, the length of "$>JAPP,AUTODIFF", and repeat on each
        // byte until 20. A matching reply leaves m_state at 2.
        if (m_stored <= 14)
            return Heard::Nothing;
        if (Starts("$>JAPP,WAAS"))
            return Heard::Waas;
        if (Starts("$>JAPP,AUTODIFF"))
            return Heard::AutoDiff;
        if (m_stored > 20) {
            m_state = 0;
            return Heard::NewCycle;
        }
        return Heard::Nothing;
    }
}

int GpsBringUp::NegotiateGpsBaud(int requestedRate)
{
    // The port is closed so that it can be reopened at each rate tried.
    m_port.Close();
    int rate = kReceiverBaud;
    int windows = 0;
    int rateChanges = 0;
    // For example, requestedRate 19200 sends "$JBAUD,19200\r\n".
    const std::string command = plat::Format("$JBAUD,%d\r\n", requestedRate);
    ClearReply();
    uint8_t chunk[kReadChunk];
    for (;;) {
        if (!OpenAt(rate))
            return -1;
        Send(command.c_str());
        Sleep(m_timing.baudSettleMs);
        STimer window(static_cast<int>(m_timing.baudWindowMs));
        bool windowOver = false;
        while (!windowOver && !window.IsExpired()) {
            uint32_t got = 0;
            m_port.Read(chunk, sizeof chunk, got, nullptr, 0);
            if (got == 0) {
                Sleep(kIdlePollMs);
                continue;
            }
            for (uint32_t i = 0; i < got && !windowOver; ++i) {
                if (OnBaudByte(chunk[i]) != Heard::Reply)
                    continue;
                // A reply heard while the port runs at the requested rate confirms the change, so
                // the setting is saved and the port closed.
                if (rate == requestedRate) {
                    Sleep(m_timing.saveDelayMs);
                    Send("$JSAVE\r\n");
                    m_port.Close();
                    return 0;
                }
                // The receiver was at the other rate and switches now: follow it.
                windows = 0;
                windowOver = true;
            }
        }
        // Rates alternate 19200, 57600, 19200 after the first window at 57600. Example: asking for
        // 19200, a reply at 57600 moves the port to 19200, where the second reply triggers
        // "$JSAVE".
        rate = (rateChanges % 2 == 0) ? kOtherBaud : kReceiverBaud;
        ++rateChanges;
        ++windows;
        // With the defaults, 16 windows in a row without a reply (about 1.6 s each) end the
        // exchange with -1.
        if (windows > m_timing.maxBaudWindows) {
            m_port.Close();
            return -1;
        }
    }
}

int GpsBringUp::SelectDifferentialMode(int mode)
{
    m_port.Close();
    if (!OpenAt(kReceiverBaud))
        return -1;
    // With the defaults, "$JOFF" goes out 5 times, 200 ms apart, before the first "$JAPP".
    for (int i = 0; i < m_timing.offCount; ++i) {
        Send("$JOFF\r\n");
        Sleep(m_timing.offWaitMs);
    }
    uint8_t chunk[kReadChunk];
    int cycles = 0;
    for (;;) {
        if (++cycles > m_timing.maxAppCycles)
            return -1;
        ClearReply();
        Send("$JAPP\r\n");
        Sleep(m_timing.appSettleMs);
        STimer window(static_cast<int>(m_timing.appWindowMs));
        bool newCycle = false;
        while (!newCycle) {
            // Unlike the baud exchange, a silent window ends the whole exchange instead of trying
            // again.
            if (window.IsExpired())
                return -1;
            uint32_t got = 0;
            m_port.Read(chunk, sizeof chunk, got, nullptr, 0);
            if (got == 0) {
                Sleep(kIdlePollMs);
                continue;
            }
            for (uint32_t i = 0; i < got && !newCycle; ++i) {
                const Heard heard = OnAppByte(chunk[i]);
                // The wanted application is already running, so the exchange returns 0 with the
                // port still open.
                if ((heard == Heard::Waas && mode == 1) || (heard == Heard::AutoDiff && mode == 0))
                    return 0;
                if (heard == Heard::Waas || heard == Heard::AutoDiff) {
                    // The other application runs: switch over and ask again.
                    m_state = 0;
                    Send("$JAPP,O\r\n");
                }
                // Any result other than Nothing ends this cycle, and a fresh "$JAPP" follows.
                newCycle = heard != Heard::Nothing;
            }
        }
    }
}
