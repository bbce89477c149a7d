#pragma once
// A progress bar painted as a solid blue bar in a sunken frame, growing right, or up with
// PBS_VERTICAL. The range and position are the framework progress bar's.
#include "platform/ui/CProgressCtrl.h"

class HProgressBar : public CProgressCtrl {
public:
    HProgressBar() = default;
    ~HProgressBar() override = default;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
