#include "telemetry/CIrMsgStateSndLength.h"

#include <string>

#include "platform/kernel/WinPath.h"
#include "telemetry/CIrMsgStateSndBinary.h"
#include "telemetry/SbdBundle.h"

CIrMsgStateSndLength::CIrMsgStateSndLength(const SbdTimeouts& timeouts)
    : CIrMsgState(timeouts.lengthMs)
{
}

uint16_t CIrMsgStateSndLength::OnResponse(SbdBundle& bundle, const char* line)
{
    // Matched case-insensitively against the whole line; this step waits only the shorter length
    // timeout.
    if (!plat::EqualNoCase(line, "READY"))
        return kCode;
    Advance(bundle, std::make_unique<CIrMsgStateSndBinary>(bundle.timeouts));
    return kCompleted | kCode;
}

uint16_t CIrMsgStateSndLength::BuildCommand(const SbdBundle& bundle, std::vector<uint8_t>& command) const
{
    // The bundle never passes 335 bytes, so the number has at most 3 digits.
    const std::string text = "AT+SBDWB=" + std::to_string(bundle.bytes.size()) + "\r\n";
    command.assign(text.begin(), text.end());
    return kCode;
}
