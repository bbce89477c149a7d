#pragma once
// Second step of a transfer: the message bytes and their checksum; the modem answers "0" when
// the checksum matched and the message sits in its outgoing buffer.
#include "telemetry/CIrMsgState.h"

class CIrMsgStateSndBinary : public CIrMsgState {
public:
    static constexpr uint16_t kCode = 4;

    explicit CIrMsgStateSndBinary(const SbdTimeouts& timeouts);

    uint16_t OnResponse(SbdBundle& bundle, const char* line) override;
    uint16_t BuildCommand(const SbdBundle& bundle, std::vector<uint8_t>& command) const override;
};
