#include "guidance/CMarks.h"

CMarks g_Marks;
