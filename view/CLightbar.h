#pragma once
// The LED lightbar over the windscreen: guidance bars, text displays and indicator LEDs that
// the pilot reads without looking down. The driver turns guidance and status into the
// lightbar's commands for the two models the program supports, the Z3 ([Application] LB_Type
// 1: four text windows, RGB and status LEDs, letter commands) and the Ostra (any other value:
// two 4-digit 7-segment displays, numeric commands). Cross-track distance and heading error
// become LED bar positions through the view's threshold tables; texts, indicators, arrows,
// colour LEDs and brightness go out as commands; the start-up self-test and the Z3's splash
// are sequences of their own. Every command leaves through the parallel-port object (CPPIO):
// queued through its ring, or written at once on the calling thread.
//
// A command that belongs to one model only (the table in CLightbar.cpp) is never sent to the
// other, so a sequence written for both models sends each its own part.
//
// Threads: the user-interface thread (the view, dialogs, swathing controller, spray tracking,
// key processor), the parallel port's I/O thread (no-fix display, self-test) and the splash
// thread. One lock guards the driver's state and is held for each operation, never across a
// pause; the busy count is what keeps other threads' output away while a display test, the
// automatic dimming or the splash owns the lightbar.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CPPIO;
class CWinThread;
class DVirtualLightbar;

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
    // The self-test's steps: the two bars swept from end to end.
    static constexpr int kSelfTestSteps = 66;
    static constexpr int kResponsePoints = 16;

    explicit CLightbar(CPPIO& port);
    CLightbar(const CLightbar&) = delete;
    CLightbar& operator=(const CLightbar&) = delete;
    // Ends a splash still running.
    virtual ~CLightbar();

    // At start-up, once the view exists: with the on-screen lightbar no self-test; the response
    // table; the arrows shown. 0.
    int Initialize();
    // The dialogs' entry: 0 brightness 20 (and Z3_Intensity 20), 1 brightness (value), 2 display
    // mode (value), 3 display test, 4 splash, 5 automatic dimming; other kinds do nothing.
    void Control(int kind, int value);

    // Guidance on both bars: 0, or -1 when refused (busy; unless forced also during the
    // self-test, without the I/O thread, without a valid fix, or while a capture is under way).
    int ShowGuidance(double crossTrack, double headingError, bool force);
    // Both bars show the heading error (target navigation).
    void ShowHeadingOnly(double headingError);
    // Bar positions from the view's thresholds: the first threshold at or above the distance
    // (or error) counts out from the centre (Z3 21 of 0..42, Ostra 15 of 0..30), on the side of
    // the view's signed cross-track; beyond the last one the end LED, 0 when that is exactly 0.
    // The heading bar (Z3 17 of 0..34) runs the other way round.
    int GetXTrackIndex(double crossTrack) const;
    int GetHeadingIndex(double headingError) const;
    // The on-screen lightbar's index (0..30, 15 the centre): on the Z3 by the first 15
    // thresholds, on the Ostra the cross-track index itself; 0 without the on-screen lightbar.
    int GetOnScreenIndex(double crossTrack) const;
    void SetXTrackBar(int index);
    void SetHeadingBar(int index);
    // The next bar positions go out even when unchanged.
    void ForceBars();

    // Indicators and bar states sent again (the run-time loop's refresh).
    void Refresh();
    // The I/O thread's display of a lost fix, after every drain.
    void ShowNoFix(bool noFix);

    void SetPatternStateStart() { SetPatternState(LBPS_START); }
    void SetPatternStatePoint() { SetPatternState(LBPS_POINT); }
    void SetPatternStateDone() { SetPatternState(LBPS_DONE); }
    void SetPatternStateIdle() { SetPatternState(LBPS_IDLE); }
    // Stores the state and shows it (not while busy).
    void SetPatternState(int state);
    int GetPatternState() const { return m_patternState; }

    // Indicators 0, 3, 4 and 5; other numbers do nothing.
    void SetIndicatorOn(int indicator, bool queued);
    void SetIndicatorOff(int indicator, bool queued);
    bool IsIndicatorOn(int indicator) const;
    // Indicators 4 and 5 and the colour LED off.
    void ClearIndicators();
    // Bars 4 (upper) and 5 (lower): solid or segmented; centre LED only or blank.
    void SetBarSolid(int bar, bool queued);
    void ClearBarSolid(int bar, bool queued);
    bool IsBarSolid(int bar) const;
    void SetBarSpecial(int bar, bool centre, bool queued);
    // Side 0 left, 1 right.
    void ShowArrow(int side, bool on, bool queued);
    // Status LEDs 1 to 4.
    void SetStatusLed(int led, bool on, bool queued);
    void SetEdgeWarningOn();
    void SetEdgeWarningOff();
    // The Z3's colour LED; colour parts go out with 7 bits.
    void SetColourLeds(bool on, int red, int green, int blue);
    bool IsColourLedOn() const;
    // Ostra displays 0 (left) and 3 (right); Z3 text windows 0 to 3 (3 sends all four).
    void ShowText(int display, const std::string& text);
    // Every Ostra output blank.
    void ClearAllDisplays(bool queued);

    void SetDisplayMode(int mode);
    void SetBrightness(int level);
    // Blocks the caller for the 5 s of the test.
    void RunDisplayTest();
    void SetAutoDim();
    // The Z3's splash on a thread of its own, or, while busy, a message for the pilot.
    void StartSplash();
    // Stops a running splash early and waits for its thread.
    void EndSplash();

    // One step of the start-up self-test (the I/O thread, every 25 ms while it runs).
    void SelfTestStep();
    bool IsSelfTestRunning() const { return m_selfTest; }
    // The self-test is over: the setup pages end it, so their commands and the guidance are
    // not held back by a test the pilot no longer waits for.
    void ClearSelfTest() { m_selfTest = false; }
    // The Z3's update command 'n' with its kind (3 bars, 2 texts, 4 display mode, 7 or 8 the
    // centre LEDs always on or not), direct.
    void SendZ3Update(int kind);

    // The Z3's LED numbers by group.
    static int GetLedNumber(int group, int index);
    // The Ostra's bar code of a bar index (0 to 30; 15 is the centre).
    static int OstraBarCode(int index);
    // The Ostra's 7-segment code of a character (bit 0 segment a .. bit 6 segment g).
    static int OstraSegmentCode(char c);

    // The arrows flag: 1 shows arrows on the Z3 and keeps its centre windows blank.
    int GetArrowsFlag() const;
    void SetArrowsFlag(int flag);
    bool IsBusy() const { return m_busy > 0; }
    bool IsSplashRunning() const { return m_splashRunning; }
    bool IsNoFixShown() const;
    int GetLastXTrackIndex() const;
    int GetLastHeadingIndex() const;
    std::string GetWindowText(int window) const;
    double GetResponse(int index) const;
    // What the pilot set last: the brightness sent, and whether the external dimmer rules.
    int GetBrightness() const { return m_brightness; }
    bool IsAutoDim() const { return m_autoDim; }

    // Tests: the waits of the sequences (display test, splash, self-test) go to this instead
    // of being slept; set before the sequences run, null restores the waits.
    void SetSleepHook(std::function<void(uint32_t ms)> hook) { m_sleepHook = std::move(hook); }

private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    // Slot of an indicator number, -1 for a number the lightbar does not have.
    static int Slot(int indicator);
    bool IsZ3() const;
    // A command to the port unless it belongs to the other model; whether it went.
    bool Out(int command, int value, bool queued);
    // Direct, followed by the 100-unit wait when it went.
    void OutW(int command, int value);
    // The Z3's update command: direct, with its 100-unit wait.
    void Update(int value);
    void Wait100();
    void SetIndicator(int indicator, bool on, bool queued);
    void SetColour(int red, int green, int blue);
    void ApplyBarSolid(int bar, bool solid, bool queued);
    void WriteZ3Line(int line, int position, const std::string& text);
    void ShowOstraText(int display, const std::string& text);
    void ShowZ3Text(int window, const std::string& text);
    void SendZ3Windows();
    void ShowPatternState(int state);
    int IndexBy(const float* thresholds, int count, double magnitude, bool up, int centre) const;
    // The cross-track index by the first `count` thresholds, centre `count`.
    int XTrackIndexBy(double crossTrack, int count) const;
    // Hands the on-screen lightbar, when the main frame holds one, what it is to show: at once
    // on the user-interface thread, posted to it from any other.
    static void FeedOnScreen(std::function<void(DVirtualLightbar&)> feed);
    static void FeedOnScreenText(bool left, const std::string& text);
    // A pause of a sequence, without the lock: false when the splash is being ended.
    bool Pause(Lock& lock, uint32_t ms);
    // The self-test's pause on the I/O thread: cut short when that thread is stopped.
    void SelfTestPause(Lock& lock, uint32_t ms);
    static uint32_t SplashThread(void* param);
    void RunSplash();

    CPPIO* m_port;
    mutable std::recursive_mutex m_lock;

    std::atomic<int> m_patternState{LBPS_IDLE};
    bool m_barSolid[2] = {false, false};
    std::array<bool, 4> m_lit{};
    bool m_colourLed = false;
    int m_arrows = 0;
    std::atomic<bool> m_selfTest{true};
    bool m_noFix = false;
    std::atomic<int> m_busy{0};
    // The last bar indices sent; -2 sends the next one whatever it is.
    int m_lastXTrack = -2;
    int m_lastHeading = -2;
    std::string m_windows[4];
    double m_response[kResponsePoints] = {};
    // The guidance-output flag pair (cross-track, heading): set at construction and by each
    // guidance update, cleared by nothing; a bar goes out only while its flag is set.
    bool m_guidanceOutput[2] = {true, true};
    std::atomic<int> m_brightness{kMaxBrightness};
    std::atomic<bool> m_autoDim{true};

    // The Ostra's two displays (0 and 3): the first five characters last sent, how many calls
    // with the same text still send nothing, and the lit decimal point (-1 none).
    struct OstraDisplay {
        std::string last = "####";
        int repeat = 0;
        int point = -1;
    };
    OstraDisplay m_ostra[2];
    bool m_ostraArrow[2] = {false, false};

    // The self-test: its step, the four counting digits, the first step still to come, and the
    // rotating decimal point.
    int m_selfTestStep = 0;
    char m_digits[4] = {'0', '1', '2', '3'};
    bool m_selfTestFirst = true;
    int m_pointPosition = 0;

    std::function<void(uint32_t)> m_sleepHook;
    std::mutex m_pauseLock;
    std::condition_variable m_pauseWake;
    bool m_stopping = false;
    CWinThread* m_splashThread = nullptr;
    std::atomic<bool> m_splashRunning{false};
};

extern CLightbar g_Lightbar;
