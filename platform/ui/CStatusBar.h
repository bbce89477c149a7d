#pragma once
// The framework's status bar. The main frame constructs one but never makes its window, so
// it has nothing of its own beyond being a window object.
#include "platform/ui/CWnd.h"

class CStatusBar : public CWnd {
    DECLARE_DYNAMIC(CStatusBar)
};
