#pragma once
// The parallel-port object: the program's only path to the LED lightbar and to the remote
// switches wired to the printer port. It writes lightbar commands as four-byte frames on the
// port's data register, timing the gaps between the bytes by busy-waiting on the PC's interval
// timer; it keeps a 128-entry command ring that a high-priority I/O thread drains every 50 ms;
// the same thread polls the status register for the spray switch and the two guidance keys and
// watches the age of the GPS fix. A second thread runs a short LED test of the Z3 lightbar at
// start-up. What the commands mean belongs to the lightbar driver (CLightbar).
//
// The frame for command c and value v: (c & 0x7F) | 0x80, c & 0x7F, v & 0x7F, (v & 0x7F) | 0x80;
// bit 7 marks the first and the last byte, so command and value carry 7 bits each. After each
// byte the sender waits 10, 100, 15 and 290 units on the Ostra model (a frame whose waits
// overran by more than 125 timer counts is written again, three attempts in all), 100 units
// after each on the Z3 (once, overruns ignored). A unit is Speed / 165 microseconds.
//
// Threads: the user-interface thread (sends, start and stop), the I/O thread (draining, the
// switches, the fix watch, the lightbar's self-test and no-fix display), the LED-test thread
// and the lightbar's splash thread all send. Each frame goes out whole, with its repeats, under
// the frame lock, so frames from different threads never interleave on the wire; the ring has
// its own lock, and the timer's two-byte readings a third.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "foundation/SPos.h"
#include "platform/kernel/CSemaphore.h"

class CWinThread;

class CPPIO {
public:
    // The printer port (LPT1) and the interval timer's ports.
    static constexpr uint16_t kDataPort = 0x378;
    static constexpr uint16_t kStatusPort = kDataPort + 1;
    static constexpr uint16_t kControlPort = kDataPort + 2;  // never written
    static constexpr uint16_t kTimerDataPort = 0x40;
    static constexpr uint16_t kTimerControlPort = 0x43;
    static constexpr int kRingSize = 128;
    // A wait that overshoots its target by more than this many timer counts was pre-empted.
    static constexpr int kOverrunCounts = 125;
    static constexpr int kDefaultSpeed = 200;
    // Without a new fix time stamp for this long the fix is no longer valid (ms).
    static constexpr uint32_t kFixLostMs = 5000;

    // Status register bits.
    static constexpr uint8_t kErrorBit = 0x08;      // error line: a level, nothing reads it
    static constexpr uint8_t kABKeyBit = 0x10;      // select line: the A/B key
    static constexpr uint8_t kSprayBit = 0x20;      // paper-out line: the spray switch
    static constexpr uint8_t kAcknowledgeBit = 0x40;  // read inverted: an edge, nothing reads it
    static constexpr uint8_t kStepKeyBit = 0x80;    // busy line: the swath-step key

    // The waits of the threads; tests shorten them (set before the threads start).
    struct Timing {
        uint32_t pollMs = 50;       // the I/O thread's period
        uint32_t selfTestMs = 25;   // between the lightbar's self-test steps
        uint32_t ledPauseMs = 100;  // between the LED test's rounds
        uint32_t stopWaitMs = 2000; // how long StopThread waits for the I/O thread
    };

    // What the switches do, on the I/O thread: by default the document's spray state and the
    // remote keys handed to the user-interface thread. Tests watch them here (set before Start).
    struct SwitchActions {
        std::function<void(bool on)> spray;
        std::function<void()> abKey;
        std::function<void()> stepKey;
    };

    CPPIO();
    ~CPPIO();
    CPPIO(const CPPIO&) = delete;
    CPPIO& operator=(const CPPIO&) = delete;

    // Creates the LED-test thread unless one is held, and lets it run. 0.
    int StartLedTest();
    // Reads [ParPort IO] and starts the I/O thread at the highest priority (none when one still
    // runs). 0.
    int Start();
    // StopThread, then [ParPort IO] written. 0.
    int Stop();
    // Resets the lightbar, then, while the I/O thread runs, ends it and waits up to 2 s for its
    // last act; "CPPIO closing timeout!" for 3 s when it does not come. Again after the thread
    // has ended: only the reset.
    void StopThread();

    // A lightbar command: queued into the ring for the I/O thread, or written at once.
    void Send(int command, unsigned value, bool queued);
    // Busy-waits that many units on the interval timer; false when it overshot by more than
    // kOverrunCounts.
    bool Wait(int units);
    // The interval timer's counter 0.
    uint16_t ReadTimer();
    // The I/O thread runs: queued commands are taken and the lightbar shows guidance.
    bool IsRunning() const { return m_run; }
    // The lightbar back to its model's plain state: the Z3 to display mode 2, every Ostra
    // output blank; direct.
    void ResetLightbar();

    // The ring. A pair is dropped (false) while the I/O thread is not running or when 127 wait.
    bool QueueCommand(short command, short value);
    // The oldest pair; false when there is none, and while the lightbar's self-test runs.
    bool DequeueCommand(int& command, int& value);
    // On the I/O thread: sends what the ring holds, then the lightbar's no-fix display follows
    // the GPS fix.
    void DrainQueue();

    // The switches, from the status register as last read (the I/O thread's, every pass).
    uint8_t ReadStatus();
    void PollSpraySwitch();
    void PollABKey();
    void PollStepKey();
    // Two lines that nothing reads: the acknowledge line's rising edge (read inverted) and the
    // error line's level. True on an edge, respectively for the level.
    bool PollAcknowledgeLine();
    bool PollErrorLine();

    // On the I/O thread: a new fix time stamp runs the guidance refresh; none for 5 s clears
    // the GPS device's fix-valid flag.
    void WatchFix();
    // The guidance refresh by the view's guidance mode (1 and 3; the others nothing), only with
    // a document and a view and no target navigation. It reads the pattern under the model lock
    // and stores nothing in the view.
    void UpdateGuidance();
    // The position copy from the published fix, brought forward by FwdPrediction.
    void RefreshPosition();
    SPos GetPosition() const;

    // [ParPort IO] "Speed": the timing scale, 1 to 5000 (a unit is Speed / 165 us).
    int GetSpeed() const { return m_speed; }
    void SetSpeed(int speed);
    double GetTicksPerUnit() const { return m_ticksPerUnit; }
    // Reads (load) or writes [ParPort IO].
    void LoadSaveSettings(bool load);

    // Waits up to ms, less when the I/O thread is being stopped: false then.
    bool Pause(uint32_t ms);

    void SetTiming(const Timing& timing) { m_timing = timing; }
    const Timing& GetTiming() const { return m_timing; }
    // Null members keep the program's action.
    void SetSwitchActions(SwitchActions actions) { m_actions = std::move(actions); }

    // Tests: the I/O thread has not ended yet (it may outlive a stop that timed out); waits
    // until the thread has finished `passes` more passes of its loop (false on time-out); the
    // run flag without the thread, so a driver's queued commands stay in the ring.
    bool IsThreadAlive() const { return m_threadAlive; }
    bool WaitForPasses(int passes, uint32_t timeoutMs);
    void SetRunFlagForTest(bool run) { m_run = run; }
    // How often StopThread ended a running thread.
    int GetThreadStops() const { return m_threadStops; }

    static uint32_t IoThread(void* param);
    static uint32_t LedTestThread(void* param);

private:
    void RunIoThread();
    int RunLedTest();
    // One frame with its repeats, under the frame lock.
    void SendFrame(int command, unsigned value);
    void ApplySpray(bool on);

    std::atomic<int> m_speed{kDefaultSpeed};
    std::atomic<double> m_ticksPerUnit{kDefaultSpeed * 1.19318 / 165.0};
    Timing m_timing;
    SwitchActions m_actions;

    std::mutex m_frameLock;
    std::mutex m_timerLock;

    struct Entry {
        short command = 0;
        short value = 0;
    };
    std::mutex m_ringLock;
    Entry m_ring[kRingSize];
    int m_readIndex = 0;
    int m_writeIndex = 0;

    // Written by the I/O thread only.
    mutable std::mutex m_positionLock;
    SPos m_position;
    int m_lastSprayLevel = 0;
    uint8_t m_lastABBit = 0;
    uint8_t m_lastStepBit = 0;
    uint8_t m_lastAcknowledge = 0;
    uint8_t m_errorLevel = 0;
    uint8_t m_currentBits = 0;
    double m_lastFixStamp = 0.0;
    uint32_t m_lastNewFixTick = 0;

    std::atomic<bool> m_run{false};
    std::atomic<bool> m_threadAlive{false};
    std::atomic<int> m_threadStops{0};
    // The stop request that cuts the thread's pauses short, and its pass count.
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_stopRequested = false;
    int m_passes = 0;
    // The I/O thread's last act; a count left by a thread that ended after its stop timed out
    // is taken away before the next wait.
    CSemaphore m_stopSemaphore{0, 100};

    std::mutex m_ledTestLock;
    CWinThread* m_ledTestThread = nullptr;
};

extern CPPIO g_PPIO;
