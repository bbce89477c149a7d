#include "app/UnitSettings.h"

UnitSettings g_Units;
