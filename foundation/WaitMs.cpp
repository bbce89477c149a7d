#include "foundation/WaitMs.h"

#include <cstdint>

#include "foundation/PumpMessages.h"
#include "platform/kernel/SysTime.h"
#include "platform/ui/UiThreadCall.h"

void WaitMs(uint32_t milliseconds, bool pump)
{
    // The signed difference keeps the wait right when the tick count wraps during it; a plain
    // unsigned comparison would end a wait whose deadline lies past the wrap at once. Waits
    // past 24 days are cut to that span, the longest the difference can tell.
    const uint32_t span = milliseconds > uint32_t(INT32_MAX) ? uint32_t(INT32_MAX) : milliseconds;
    const uint32_t deadline = GetTickCount() + span;
    // Only the user-interface thread has windows to serve. A worker thread (the flow cycle
    // opening its port again, pulsing a valve) owns none, and looking for its messages would
    // walk the user-interface thread's windows while that thread changes them.
    pump = pump && plat::IsUiThread();
    while (static_cast<int32_t>(GetTickCount() - deadline) < 0) {
        // A close asked for from outside ends a wait that keeps the windows alive.
        if (pump && !PumpMessages())
            return;
        Sleep(0);
    }
}
