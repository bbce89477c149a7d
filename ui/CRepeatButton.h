#pragma once
// A button that repeats its click while it is held: the GPS simulator's drive panel steers and
// speeds the simulated aircraft with them. The first repeat comes after the first delay, the
// next ones every repeat interval; a press that repeated sends no click when it is let go.
#include "platform/ui/CButton.h"

class CRepeatButton : public CButton {
public:
    static constexpr uintptr_t kRepeatTimer = 1;

    CRepeatButton();
    // Stops a running repeat and takes both times, in milliseconds.
    void SetTimes(int firstDelayMs, int repeatMs);
    // Clicks sent per repeat.
    void SetStep(int clicks);

protected:
    void OnLButtonDown(uint32_t flags, CPoint point);
    void OnLButtonUp(uint32_t flags, CPoint point);
    void OnTimer(uintptr_t id);
    DECLARE_MESSAGE_MAP()

private:
    void SendClick();

    int m_repeatCount = 0;
    int m_firstDelay = 500;
    int m_repeatInterval = 200;
    int m_step = 1;
};
