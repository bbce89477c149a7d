#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "app/CVLMenus.h"

CVLMenus g_Menus;
