#include "ui/CKeyProcess.h"

CKeyProcess g_KeyProcess;
