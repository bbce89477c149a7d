#include "telemetry/CIrMsgStateClearMO.h"

#include <cstring>

#include "telemetry/SbdBundle.h"

CIrMsgStateClearMO::CIrMsgStateClearMO(const SbdTimeouts& timeouts)
    : CIrMsgState(timeouts.answerMs)
{
}

uint16_t CIrMsgStateClearMO::OnResponse(SbdBundle& bundle, const char* line)
{
    // Only the exact line "0" completes the step; the writer then sees cleared set and can end the
    // transfer.
    if (std::strcmp(line, "0") == 0) {
        bundle.cleared = true;
        Signal();
        return kCompleted | kCode;
    }
    // "1" signals without completion, so the writer wakes, finds cleared false and sends the clear
    // command again.
    if (std::strcmp(line, "1") == 0) {
        bundle.cleared = false;
        Signal();
    }
    // Any other line, such as an echo or OK, leaves the writer waiting.
    return kCode;
}

uint16_t CIrMsgStateClearMO::BuildCommand(const SbdBundle&, std::vector<uint8_t>& command) const
{
    // The terminating NUL goes out with the command (11 bytes); the modem ignores it.
    static constexpr char kCommand[] = "AT+SBDD0\r\n";
    command.assign(kCommand, kCommand + sizeof kCommand);
    return kCode;
}
