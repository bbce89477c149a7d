#pragma once
// The colour-test swatch of the screen setup page: the sixteen VGA colours and light grey again
// in vertical bands, so the pilot can judge the display by day and by night.
#include "platform/ui/CStatic.h"

class SColorTest : public CStatic {
public:
    static constexpr int kBands = 17;
    static const COLORREF kColours[kBands];

    SColorTest();

protected:
    void PreSubclassWindow() override;
    void OnPaint();
    DECLARE_MESSAGE_MAP()
};
