/*
 * Defines the one global generator object; its value starts at zero.
 */
#include "view/SGeneratePattern.h"

SGeneratePattern g_GeneratePattern;
