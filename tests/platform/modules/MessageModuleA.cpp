// A library that registers a message in its static initialiser, as cv_util1 does.
#include "platform/ui/WinUser.h"

namespace {
const uint32_t s_logAtLoad = RegisterWindowMessage("ID_LOG-{BB1F66F5-14E3-4af6-B319-EF97307727D3}");
}

extern "C" __attribute__((visibility("default"))) uint32_t MessageModuleA_LogIdAtLoad()
{
    return s_logAtLoad;
}

extern "C" __attribute__((visibility("default"))) uint32_t MessageModuleA_Register(const char* name)
{
    return RegisterWindowMessage(name);
}
