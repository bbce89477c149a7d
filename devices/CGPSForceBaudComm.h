#pragma once
// One step of the forced baud change: the local port goes to a trial rate, "$JBAUD,57600" goes
// out at it, and when the time-out has passed the local port goes to the final rate. A reply
// does not end it early: the receiver may answer at a rate the port no longer listens at, and
// the local port has to be switched back either way.
#include "devices/CGPSBaudComm.h"

class CGPSForceBaudComm : public CGPSBaudComm {
public:
    static constexpr uint32_t kReceiverBaud = 57600;

    CGPSForceBaudComm(CGPSDataReader* reader, uint32_t timeoutMs, uint32_t sendRate, uint32_t finalRate);

    void CheckReply(const char* line) override;
    // Switches the local port to the trial rate, just before the command is written.
    void ShowStatus() override;
    // Done only by the time-out, which also switches the local port to the final rate.
    bool IsDone() override;

    uint32_t GetSendRate() const { return m_sendRate; }
    uint32_t GetFinalRate() const { return m_finalRate; }

private:
    uint32_t m_sendRate;
    uint32_t m_finalRate;
};
