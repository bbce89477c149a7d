#pragma once
// Third step of a transfer: start the mobile-originated session ("AT+SBDI"). The answer
// "+SBDI: mo, momsn, mt, mtmsn, len, queued" says in its first number whether the message
// went out (1); either way the next step clears the modem's outgoing buffer.
#include "telemetry/CIrMsgState.h"

class CIrMsgStateSBDInit : public CIrMsgState {
public:
    static constexpr uint16_t kCode = 2;

    explicit CIrMsgStateSBDInit(const SbdTimeouts& timeouts);

    // A sent message marks the satellite-modem device seen and counts its bytes in the
    // document's modem byte counters.
    uint16_t OnResponse(SbdBundle& bundle, const char* line) override;
    uint16_t BuildCommand(const SbdBundle& bundle, std::vector<uint8_t>& command) const override;
};
