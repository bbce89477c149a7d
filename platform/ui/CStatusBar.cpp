/*
 * Registers CStatusBar's runtime class with CWnd as its base.
 */
#include "platform/ui/CStatusBar.h"

IMPLEMENT_DYNAMIC(CStatusBar, CWnd)
