#include "telemetry/CIrMsgStateSBDInit.h"

#include "devices/ReplyTokens.h"
#include "platform/kernel/WinPath.h"
#include "telemetry/CCommChannel.h"
#include "telemetry/CIrMsgStateClearMO.h"
#include "telemetry/SbdBundle.h"

CIrMsgStateSBDInit::CIrMsgStateSBDInit(const SbdTimeouts& timeouts)
    : CIrMsgState(timeouts.answerMs)
{
}

uint16_t CIrMsgStateSBDInit::OnResponse(SbdBundle& bundle, const char* line)
{
    // Splits on commas, spaces and colons, so "+SBDI: 1, 5, 0, 0, 0, 0" gives "+SBDI" and then
    // "1".
    const ReplyTokens tokens(line, ", :");
    if (!plat::EqualNoCase(tokens[0], "+SBDI"))
        return kCode;
    bundle.sbdiSeen = true;
    uint16_t result = kCode;
    // Only a first number of exactly "1" counts as sent and completes the state; any other value
    // reports not sent.
    if (tokens[1] == "1") {
        bundle.sent = true;
        CCommChannel::NoteSent(static_cast<uint32_t>(bundle.bytes.size()));
        result = kCompleted | kCode;
    } else {
        bundle.sent = false;
    }
    // The clear step follows either way. The result is kept in a local because Advance deletes
    // this state.
    Advance(bundle, std::make_unique<CIrMsgStateClearMO>(bundle.timeouts));
    return result;
}

uint16_t CIrMsgStateSBDInit::BuildCommand(const SbdBundle&, std::vector<uint8_t>& command) const
{
    static constexpr char kCommand[] = "AT+SBDI\r\n";
    command.assign(kCommand, kCommand + sizeof kCommand - 1);
    return kCode;
}
