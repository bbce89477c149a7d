#include "flow/CFlowControl.h"

CFlowControl g_FlowControl;
