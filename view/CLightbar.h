#pragma once
// The lightbar: the LED bar in the pilot's line of sight that shows the guidance. The dialogs
// reach it through Control; what reaches the hardware is the brightness and whether the
// lightbar dims itself by its external dimmer.
#include <atomic>

class CLightbar {
public:
    // Brightness limits of the lightbar's 'U' command.
    static constexpr int kMinBrightness = 1;
    static constexpr int kMaxBrightness = 100;

    CLightbar() = default;
    virtual ~CLightbar() = default;
    CLightbar(const CLightbar&) = delete;
    CLightbar& operator=(const CLightbar&) = delete;

    // The dialogs' entry: kind 1 sets the brightness to value (held to 1 to 100), kind 5 hands
    // the brightness back to the external dimmer (value not read); other kinds do nothing.
    void Control(int kind, int value);

    int GetBrightness() const { return m_brightness; }
    bool IsAutoDim() const { return m_autoDim; }

private:
    // The parallel-port thread reads them while a page sets them.
    std::atomic<int> m_brightness{kMaxBrightness};
    std::atomic<bool> m_autoDim{true};
};

extern CLightbar g_Lightbar;
