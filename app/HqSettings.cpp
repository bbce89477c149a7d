#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/HqSettings.h"

HqSettings g_HqSettings;
