#include "flow/CFlowControl.h"

// The cycles' entry points, to be filled in with the controllers' protocols.
int CFlowControl::RunRv2Cycle()
{
    return 0;
}

int CFlowControl::RunSerialCycle()
{
    return 0;
}
