/*
 * Pauses the caller for the given milliseconds, through the test's wait when one is set, else by
 * sleeping.
 */
#include "logging/TransferPause.h"

#include <utility>

#include "platform/kernel/SysTime.h"

namespace {

std::function<void(uint32_t)>& Wait()
{
    // Built on first call, so it is ready whatever the order of static initialisation.
    static std::function<void(uint32_t)> wait;
    return wait;
}

}  // namespace

void TransferPause(uint32_t ms)
{
    if (Wait())
        Wait()(ms);
    else
        Sleep(ms);
}

void SetTransferPauseForTest(std::function<void(uint32_t ms)> wait)
{
    Wait() = std::move(wait);
}
