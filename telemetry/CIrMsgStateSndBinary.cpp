#include "telemetry/CIrMsgStateSndBinary.h"

#include <cstring>

#include "telemetry/CIrMsgStateSBDInit.h"
#include "telemetry/SbdBundle.h"

CIrMsgStateSndBinary::CIrMsgStateSndBinary(const SbdTimeouts& timeouts)
    : CIrMsgState(timeouts.answerMs)
{
}

uint16_t CIrMsgStateSndBinary::OnResponse(SbdBundle& bundle, const char* line)
{
    // Any line but the exact "0" is ignored, so a rejected checksum leaves the writer to time out
    // and restart from the length step.
    if (std::strcmp(line, "0") != 0)
        return kCode;
    Advance(bundle, std::make_unique<CIrMsgStateSBDInit>(bundle.timeouts));
    return kCompleted | kCode;
}

uint16_t CIrMsgStateSndBinary::BuildCommand(const SbdBundle& bundle, std::vector<uint8_t>& command) const
{
    const std::array<uint8_t, 2> checksum = SbdChecksum(bundle.bytes);
    // Sends the announced number of bytes, then the two checksum bytes, as the length step told
    // the modem.
    command = bundle.bytes;
    command.insert(command.end(), checksum.begin(), checksum.end());
    return kCode;
}
