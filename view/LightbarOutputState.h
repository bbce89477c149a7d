#pragma once
// What the view's per-fix lightbar update remembers between fixes: the edge warning's arming and
// the on-screen flash, the arrows and spray state last sent with their 2 s refresh, the
// pattern-setup state last applied, the last-pass blink with its hold and the trim alert's
// period. The user-interface thread's.
#include "foundation/STimer.h"

struct LightbarOutputState {
    // The first pattern-setup state seen is applied whatever it is.
    static constexpr int kNoPatternState = 4;

    // Edge warning: active now; the LEDs go on once (armed-on) and off once (armed-off); the
    // on-screen centre flashes every 0.1 s.
    bool edgeWarning = false;
    bool armedOn = true;
    bool armedOff = false;
    bool flash = false;
    STimer flashTimer;
    // Arrows (0 none, 1 left, 2 right) and spray, sent again at least every 2 s.
    int arrowCode = 0;
    bool spray = false;
    STimer arrowTimer;
    int patternState = kNoPatternState;
    // The last pass: its alert blinks every 0.75 s until the hold runs out.
    bool lastPass = false;
    bool blink = false;
    STimer blinkTimer;
    STimer holdTimer;
    // The trim alert's 700 ms, once per time the trim stands at its limit.
    STimer trimTimer;
};
