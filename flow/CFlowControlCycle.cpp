#include "flow/CFlowControl.h"

// The cycles' entry points, to be filled in with the controllers' protocols.
int CFlowControl::RunSerialCycle()
{
    return 0;
}
