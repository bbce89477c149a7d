/*
 * Runs one nested loop object's Drain and returns its answer.
 */
#include "foundation/PumpMessages.h"

#include "platform/ui/NestedLoop.h"

bool PumpMessages()
{
    plat::NestedLoop loop;
    return loop.Drain();
}
