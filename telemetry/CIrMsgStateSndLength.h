#pragma once
// First step of a transfer: announce the message length ("AT+SBDWB=n"); the modem answers
// "READY" when it takes that many bytes plus the checksum.
#include "telemetry/CIrMsgState.h"

class CIrMsgStateSndLength : public CIrMsgState {
public:
    static constexpr uint16_t kCode = 8;

    explicit CIrMsgStateSndLength(const SbdTimeouts& timeouts);

    uint16_t OnResponse(SbdBundle& bundle, const char* line) override;
    uint16_t BuildCommand(const SbdBundle& bundle, std::vector<uint8_t>& command) const override;
};
