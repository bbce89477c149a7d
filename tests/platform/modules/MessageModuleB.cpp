// A second library: the same name in other letter case, and a name of its own first.
#include "platform/ui/WinUser.h"

namespace {
const uint32_t s_ownAtLoad = RegisterWindowMessage("MessageModuleB-only");
const uint32_t s_logAtLoad = RegisterWindowMessage("id_log-{bb1f66f5-14e3-4af6-b319-ef97307727d3}");
}

extern "C" __attribute__((visibility("default"))) uint32_t MessageModuleB_LogIdAtLoad()
{
    return s_logAtLoad;
}

extern "C" __attribute__((visibility("default"))) uint32_t MessageModuleB_OwnIdAtLoad()
{
    return s_ownAtLoad;
}
