#include "flow/CFlowControl.h"

// The cycles' entry points, to be filled in with the controllers' protocols.
int CFlowControl::RunRv2Cycle()
{
    return 0;
}

// Nothing of the second-generation exchange is kept yet that would go back to its start.
int CFlowControl::InitRv2()
{
    return 0;
}
