#pragma once
// One LED of the on-screen lightbar: a rectangle lit or dark in red, green, blue or yellow. The
// lightbar driver sets it as often as it likes; the LED draws itself on its own 300 ms timer, so
// the cost is one fill per LED per tick.
#include "platform/ui/CBrush.h"
#include "platform/ui/CPen.h"
#include "platform/ui/CStatic.h"

class HLeds : public CStatic {
public:
    static constexpr int kRed = 2001;
    static constexpr int kGreen = 2002;
    static constexpr int kBlue = 2003;
    static constexpr int kYellow = 2004;
    static constexpr uintptr_t kBlinkTimer = 1;
    static constexpr uint32_t kBlinkMs = 300;

    HLeds();
    ~HLeds() override;

    // Nothing is drawn now; the next tick draws. lit 1 is lit, anything else dark.
    void SetLed(int colourCode, int lit);
    void StartBlink();
    int IsLit() const { return m_lit; }

protected:
    void OnPaint();
    void OnTimer(uintptr_t id);
    DECLARE_MESSAGE_MAP()

private:
    void DeleteColours();

    CPen m_litPen;
    CPen m_dimPen;
    CBrush m_litBrush;
    CBrush m_dimBrush;
    CBrush m_fillBrush;  // borrows the lit or dim brush's handle; never owns it
    int m_colour = 0;
    int m_lit = 0;
    uintptr_t m_timer = 0;
};
