/*
 * Waits on kernel handles through WaitForHandles and, when the wake mask is nonzero, on the
 * calling thread queue's arrival alert as well. With no handles it waits on that alert alone, or,
 * with a zero mask, on a local alert that nothing else can reach, which only times out.
 */
#include "platform/ui/MessageWait.h"

#include "platform/kernel/WaitAlert.h"
#include "platform/kernel/WinError.h"
#include "platform/ui/ThreadQueue.h"

uint32_t MsgWaitForMultipleObjects(uint32_t count, const HANDLE* handles, bool waitAll, uint32_t timeoutMs,
                                   uint32_t wakeMask)
{
    // A count equal to MAXIMUM_WAIT_OBJECTS is refused as well, and a null array is allowed only
    // for a count of 0.
    if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    plat::WaitAlert* arrivals = wakeMask ? &plat::ThreadQueue::Current()->Arrivals() : nullptr;
    if (count == 0) {
        plat::WaitAlert never;
        // With a count of 0, a message arriving gives WAIT_OBJECT_0, which is WAIT_OBJECT_0 +
        // count as the header describes.
        return (arrivals ? arrivals : &never)->WaitFor(timeoutMs) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    return plat::WaitForHandles(count, handles, waitAll, timeoutMs, arrivals);
}
