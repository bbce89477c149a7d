#pragma once
// Last step of a transfer: clear the modem's outgoing buffer ("AT+SBDD0"), so a message that
// did not go out is not sent twice later. "0" cleared, "1" failed: the writer asks again after
// each "1". The step is never replaced; the writer decides what comes next.
#include "telemetry/CIrMsgState.h"

class CIrMsgStateClearMO : public CIrMsgState {
public:
    static constexpr uint16_t kCode = 1;

    explicit CIrMsgStateClearMO(const SbdTimeouts& timeouts);

    uint16_t OnResponse(SbdBundle& bundle, const char* line) override;
    uint16_t BuildCommand(const SbdBundle& bundle, std::vector<uint8_t>& command) const override;
};
