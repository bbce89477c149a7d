/*
 * Paints the colour-test swatch. Each paint fills kBands equal vertical bands from kColours, left
 * to right.
 */
#include "ui/SColorTest.h"

#include "platform/ui/CDC.h"

// The order is fixed, and light grey appears twice: at index 7 and as the last band.
const COLORREF SColorTest::kColours[kBands] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),   RGB(128, 128, 0), RGB(0, 0, 128),   RGB(128, 0, 128),
    RGB(0, 128, 128),   RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255), RGB(255, 255, 255), RGB(192, 192, 192),
};

BEGIN_MESSAGE_MAP(SColorTest, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

SColorTest::SColorTest() = default;

void SColorTest::PreSubclassWindow()
{
    CStatic::PreSubclassWindow();
    ModifyStyle(0, 0x0B);
}

// Bands of the width divided evenly; what the division leaves over on the right stays unpainted.
void SColorTest::OnPaint()
{
    CPaintDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    // For example, a width of 180 gives bands 10 pixels wide: 170 pixels are painted and 10 are
    // left over.
    int band = rc.Width() / kBands;
    for (int i = 0; i < kBands; ++i)
        dc.FillSolidRect(rc.left + i * band, rc.top, band, rc.Height(), kColours[i]);
}
