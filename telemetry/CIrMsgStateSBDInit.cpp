#include "telemetry/CIrMsgStateSBDInit.h"

#include "app/CVelmoraDoc.h"
#include "devices/CSatModemDev.h"
#include "devices/ReplyTokens.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/WinPath.h"
#include "telemetry/CIrMsgStateClearMO.h"
#include "telemetry/SbdBundle.h"

CIrMsgStateSBDInit::CIrMsgStateSBDInit(const SbdTimeouts& timeouts)
    : CIrMsgState(timeouts.answerMs)
{
}

uint16_t CIrMsgStateSBDInit::OnResponse(SbdBundle& bundle, const char* line)
{
    const ReplyTokens tokens(line, ", :");
    if (!plat::EqualNoCase(tokens[0], "+SBDI"))
        return kCode;
    bundle.sbdiSeen = true;
    uint16_t result = kCode;
    if (tokens[1] == "1") {
        bundle.sent = true;
        if (CSatModemDev* device = CSatModemDev::Instance())
            device->SetLastSeen(GetTickCount());
        if (g_pDoc)
            g_pDoc->AddModemBytes(static_cast<double>(bundle.bytes.size()));
        result = kCompleted | kCode;
    } else {
        bundle.sent = false;
    }
    Advance(bundle, std::make_unique<CIrMsgStateClearMO>(bundle.timeouts));
    return result;
}

uint16_t CIrMsgStateSBDInit::BuildCommand(const SbdBundle&, std::vector<uint8_t>& command) const
{
    static constexpr char kCommand[] = "AT+SBDI\r\n";
    command.assign(kCommand, kCommand + sizeof kCommand - 1);
    return kCode;
}
