#pragma once
// The LED lightbar over the windscreen: guidance bars, text windows and indicator LEDs that the
// pilot reads without looking down. So far it keeps the state the guidance, the spray tracking
// and the dialogs set on it (the pattern-setup step, the indicators, the brightness and whether
// the lightbar dims itself by its external dimmer); sending that state to the lightbar belongs
// with the parallel-port driver.
//
// Threads: the user-interface thread sets the state; the parallel-port thread will read it.
#include <array>
#include <atomic>

// The pattern-setup step the lightbar shows while the pilot captures an A/B line.
enum LightbarPatternState : int {
    LBPS_IDLE = 0,   // guidance (or nothing to capture)
    LBPS_START = 1,  // capture started: point A awaited
    LBPS_POINT = 2,  // a point taken, more needed
    LBPS_DONE = 3,   // the last point taken
};

class CLightbar {
public:
    // Brightness limits of the lightbar's 'U' command.
    static constexpr int kMinBrightness = 1;
    static constexpr int kMaxBrightness = 100;

    CLightbar() = default;
    CLightbar(const CLightbar&) = delete;
    CLightbar& operator=(const CLightbar&) = delete;
    virtual ~CLightbar() = default;

    void SetPatternStateStart() { SetPatternState(LBPS_START); }
    void SetPatternStatePoint() { SetPatternState(LBPS_POINT); }
    void SetPatternStateDone() { SetPatternState(LBPS_DONE); }
    void SetPatternStateIdle() { SetPatternState(LBPS_IDLE); }
    void SetPatternState(int state) { m_patternState = state; }
    int GetPatternState() const { return m_patternState; }

    // Indicators 0, 3, 4 and 5; other numbers do nothing. Queued commands go through the
    // parallel port's ring, the others out at once.
    void SetIndicatorOn(int indicator, bool queued);
    void SetIndicatorOff(int indicator, bool queued);
    bool IsIndicatorOn(int indicator) const;
    // Indicators 4 and 5 and the colour LED off.
    void ClearIndicators();
    bool IsColourLedOn() const { return m_colourLed; }

    // The dialogs' entry: kind 1 sets the brightness to value (held to 1 to 100), kind 5 hands
    // the brightness back to the external dimmer (value not read); other kinds do nothing.
    void Control(int kind, int value);
    int GetBrightness() const { return m_brightness; }
    bool IsAutoDim() const { return m_autoDim; }

private:
    // Slot of an indicator number, -1 for a number the lightbar does not have.
    static int Slot(int indicator);
    void SetIndicator(int indicator, bool on);

    std::atomic<int> m_patternState{LBPS_IDLE};
    std::array<std::atomic<bool>, 4> m_indicators{};
    std::atomic<bool> m_colourLed{false};
    std::atomic<int> m_brightness{kMaxBrightness};
    std::atomic<bool> m_autoDim{true};
};

extern CLightbar g_Lightbar;
