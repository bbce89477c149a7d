/*
 * Drives the lightbar and reads the remote switches through the printer port. A command reaches
 * the wire either directly through SendFrame, which times its byte gaps with Wait and ReadTimer,
 * or through the ring: QueueCommand fills it and the I/O thread empties it in DrainQueue. Start
 * launches RunIoThread. Each pass pauses, drains the ring, reads the status register once into
 * m_currentBits for the Poll methods, then checks the fix age. StopThread ends the thread through
 * m_run, the stop flag and m_wake, then waits on m_stopSemaphore. StartLedTest creates the
 * LED-test thread suspended, and the I/O thread waits for it and deletes it.
 */
#include "app/AppMessages.h"  // first: the ids are built before this file's globals
#include "view/CPPIO.h"

#include <algorithm>
#include <chrono>

#include "app/CVelmoraApp.h"
#include "app/CVelmoraDoc.h"
#include "cv_util1/CLowPass.h"
#include "devices/SGps.h"
#include "foundation/SIniFile.h"
#include "foundation/SPosGps.h"
#include "guidance/CSwathing.h"
#include "platform/kernel/CWinThread.h"
#include "platform/kernel/SysTime.h"
#include "platform/kernel/portio/PortIO.h"
#include "ui/TimedMessage.h"
#include "view/CLightbar.h"
#include "view/CVelmoraView.h"
#include "view/DayNight.h"

CPPIO g_PPIO;

namespace {

// Counts of the interval timer per unit at Speed 1: at Speed 165 a unit is one microsecond.
constexpr double kCountsPerUnitAtSpeed1 = 1.19318 / 165.0;
constexpr int kMinSpeed = 1;
constexpr int kMaxSpeed = 5000;
// The gaps after the four bytes of a frame (units), and how often a frame is tried.
constexpr int kOstraGaps[4] = {10, 100, 15, 290};
constexpr int kZ3Gaps[4] = {100, 100, 100, 100};
constexpr int kOstraAttempts = 3;
// The interval timer's control words before a reading, as the lightbar has always had them.
constexpr uint8_t kTimerControlWords[2] = {0x86, 0xB6};
constexpr int kClosingTimeoutMs = 3000;

// [ParPort IO]: the table's own copy of Speed.
int32_t t_speed = CPPIO::kDefaultSpeed;

// The LED test of the Z3: the four indicator commands, five rounds.
constexpr int kLedTestRounds = 5;
constexpr int kLedTestCommands[4] = {32, 34, 36, 38};
constexpr int kBrightnessCommand = 85;  // 'U'
constexpr int kAutoDimCommand = 111;    // 'o'

}  // namespace

CPPIO::CPPIO() = default;

// Unlike StopThread, the destructor leaves the lightbar as it is and does not wait for the
// thread's release beyond stopWaitMs.
CPPIO::~CPPIO()
{
    // A thread still running at exit would outlive the objects it uses.
    if (m_threadAlive) {
        m_run = false;
        {
            std::lock_guard lock(m_wakeLock);
            m_stopRequested = true;
        }
        m_wake.notify_all();
        // The I/O thread's final Unlock ends this wait early; after stopWaitMs the destructor goes
        // on regardless.
        m_stopSemaphore.Lock(m_timing.stopWaitMs);
    }
    std::lock_guard lock(m_ledTestLock);
    if (m_ledTestThread) {
        // Waits at most stopWaitMs and then deletes the object anyway. m_bAutoDelete is false, so
        // the object and its handle stay valid until this delete.
        WaitForSingleObject(m_ledTestThread->m_hThread, m_timing.stopWaitMs);
        delete m_ledTestThread;
        m_ledTestThread = nullptr;
    }
}

void CPPIO::SetSpeed(int speed)
{
    // Worked example: speed 200 gives 200 × 1.19318 / 165 ≈ 1.446 timer counts per unit. A gap of
    // 100 units then waits for 144 counts.
    speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    m_speed = speed;
    m_ticksPerUnit = speed * kCountsPerUnitAtSpeed1;
}

void CPPIO::LoadSaveSettings(bool load)
{
    // Speed scales every byte gap: one out of its range would freeze each sender for seconds
    // or garble the frames, so such a value reads as the default.
    static const char kMin[] = "1";
    static const char kMax[] = "5000";
    const INIITEM table[] = {
        {"ParPort IO", INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
        {"Speed", INI_INT, &t_speed, "200", 0, 0, kMin, kMax},
        {nullptr, INI_SECTION, nullptr, nullptr, 0, 0, nullptr, nullptr},
    };
    SIniFile ini;
    if (load) {
        ini.Process(table, 0);
        // SetSpeed clamps once more and recomputes m_ticksPerUnit. A file value is not used until
        // this call.
        SetSpeed(t_speed);
    } else {
        // The table points at t_speed, not at m_speed, so the live value is copied in before it is
        // written out.
        t_speed = m_speed;
        ini.Process(table, 1);
    }
}

int CPPIO::StartLedTest()
{
    std::lock_guard lock(m_ledTestLock);
    if (!m_ledTestThread) {
        // The thread is created suspended so that m_bAutoDelete can be cleared before it can run
        // and end.
        m_ledTestThread = AfxBeginThread(LedTestThread, this, THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED);
        if (!m_ledTestThread)
            return 0;
        // The I/O thread waits for it and deletes it.
        m_ledTestThread->m_bAutoDelete = false;
    }
    // A thread that is already held is only resumed, so a second call creates no second thread.
    m_ledTestThread->ResumeThread();
    return 0;
}

int CPPIO::Start()
{
    // Settings are reloaded even when the thread already runs, so a changed Speed applies to the
    // running thread.
    LoadSaveSettings(true);
    if (m_threadAlive)
        return 0;
    // Consumes any release already counted, so the next StopThread waits for this thread's own
    // release and does not return at once.
    while (m_stopSemaphore.Lock(0)) {
    }
    {
        std::lock_guard lock(m_wakeLock);
        m_stopRequested = false;
    }
    m_lastNewFixTick = GetTickCount();
    // Set here rather than by the thread, so that a stop right after the start finds it.
    m_run = true;
    m_threadAlive = true;
    // On failure both flags go back to false, so StopThread only resets the lightbar.
    if (!AfxBeginThread(IoThread, this, THREAD_PRIORITY_HIGHEST)) {
        m_run = false;
        m_threadAlive = false;
    }
    return 0;
}

int CPPIO::Stop()
{
    StopThread();
    LoadSaveSettings(false);
    return 0;
}

void CPPIO::ResetLightbar()
{
    if (theApp.IsZ3Lightbar())
        g_Lightbar.Control(2, 2);
    else
        g_Lightbar.ClearAllDisplays(false);
}

void CPPIO::StopThread()
{
    // This covers a run flag set through SetRunFlagForTest: no thread exists to release the
    // semaphore.
    if (m_run && !m_threadAlive)
        m_run = false;  // set without a thread: nothing to wait for
    if (!m_run) {
        ResetLightbar();
        return;
    }
    while (m_stopSemaphore.Lock(0)) {
    }
    // m_run is cleared before the stop flag is raised and m_wake notified. The loop then either
    // leaves at a Pause or sees m_run false at its next check.
    m_run = false;
    {
        std::lock_guard lock(m_wakeLock);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    const bool ended = m_stopSemaphore.Lock(m_timing.stopWaitMs);
    // Reset once the thread is out of its pass: a frame it was still writing would otherwise
    // land after the reset and stay lit.
    ResetLightbar();
    if (!ended) {
        ShowTimedMessage("CPPIO closing timeout!", PickDayNightEntry(MessageColours, 2),
                         PickDayNightEntry(MessageColours, 3), kClosingTimeoutMs, false);
        return;
    }
    // Counts only stops whose thread released the semaphore within stopWaitMs.
    ++m_threadStops;
}

bool CPPIO::Pause(uint32_t ms)
{
    std::unique_lock lock(m_wakeLock);
    // wait_for with a predicate returns true when the stop was requested, so Pause returns false
    // then. Pause returns true when the full time elapsed.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopRequested; });
}

bool CPPIO::WaitForPasses(int passes, uint32_t timeoutMs)
{
    std::unique_lock lock(m_wakeLock);
    // The target is taken under the lock, so passes completed before this call do not count.
    const int target = m_passes + passes;
    // If the thread ends, the wait wakes early, and the trailing check makes the result false
    // unless the target was reached.
    return m_wake.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return m_passes >= target || !m_threadAlive; }) &&
           m_passes >= target;
}

void CPPIO::Send(int command, unsigned value, bool queued)
{
    if (queued)
        QueueCommand(static_cast<short>(command), static_cast<short>(value));
    else
        SendFrame(command, value);
}

void CPPIO::SendFrame(int command, unsigned value)
{
    // Bits above 7 are dropped. Worked example: value 200 goes out as 72, and command 0x41 with
    // value 5 gives 0xC1, 0x41, 0x05, 0x85.
    const auto c = static_cast<uint8_t>(command & 0x7F);
    const auto v = static_cast<uint8_t>(value & 0x7F);
    const uint8_t bytes[4] = {static_cast<uint8_t>(c | 0x80), c, v, static_cast<uint8_t>(v | 0x80)};
    const bool z3 = theApp.IsZ3Lightbar();
    const int* gaps = z3 ? kZ3Gaps : kOstraGaps;
    const int attempts = z3 ? 1 : kOstraAttempts;
    // The lock is held across all attempts, so a repeat is never split by another thread's frame.
    std::lock_guard lock(m_frameLock);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        bool whole = true;
        for (int i = 0; i < 4; ++i) {
            Out32(kDataPort, bytes[i]);
            // Every gap is still waited out after an overrun. Only a frame whose gaps all stayed
            // within limits stops the retries.
            if (!Wait(gaps[i]))
                whole = false;
        }
        if (whole)
            break;
    }
}

uint16_t CPPIO::ReadTimer()
{
    // The two bytes of one reading belong together: another thread's reading in between would
    // swap their order.
    std::lock_guard lock(m_timerLock);
    for (uint8_t word : kTimerControlWords)
        Out32(kTimerControlPort, word);
    // The low byte is read before the high byte. The timer lock keeps another thread from taking
    // either byte of this pair.
    const uint16_t low = Inp32(kTimerDataPort) & 0xFF;
    const uint16_t high = Inp32(kTimerDataPort) & 0xFF;
    return static_cast<uint16_t>(high << 8 | low);
}

bool CPPIO::Wait(int units)
{
    // The fraction is truncated. Worked example: 100 units at 1.446 counts per unit gives a target
    // of 144.
    const auto target = static_cast<int64_t>(units * m_ticksPerUnit.load());
    uint16_t previous = ReadTimer();
    int64_t elapsed = 0;
    while (elapsed < target) {
        const uint16_t current = ReadTimer();
        int difference = static_cast<int>(previous) - static_cast<int>(current);
        if (difference < 0)
            difference += 65536;  // the counter counts down and wraps
        elapsed += difference;
        previous = current;
    }
    // With a target of 144, any elapsed count above 269 reports an overrun.
    return elapsed <= target + kOverrunCounts;
}

bool CPPIO::QueueCommand(short command, short value)
{
    std::lock_guard lock(m_ringLock);
    // One slot always stays empty so that full and empty differ. Worked example: with m_writeIndex
    // 127 and m_readIndex 0, next is 0 and the pair is dropped, so at most 127 pairs wait.
    const int next = (m_writeIndex + 1) % kRingSize;
    if (!m_run || next == m_readIndex)
        return false;
    m_ring[m_writeIndex] = {command, value};
    m_writeIndex = next;
    return true;
}

bool CPPIO::DequeueCommand(int& command, int& value)
{
    // During the self-test, queued pairs stay in the ring until it ends.
    if (g_Lightbar.IsSelfTestRunning())
        return false;
    std::lock_guard lock(m_ringLock);
    if (m_readIndex == m_writeIndex)
        return false;
    command = m_ring[m_readIndex].command;
    value = m_ring[m_readIndex].value;
    m_readIndex = (m_readIndex + 1) % kRingSize;
    return true;
}

void CPPIO::DrainQueue()
{
    int command = 0;
    int value = 0;
    // Checking m_run between frames lets a stop cut the drain short. The rest stays in the ring
    // for the next run.
    while (m_run && DequeueCommand(command, value))
        SendFrame(command, static_cast<unsigned>(value));
    SGps* gps = theApp.g_pGps.load();
    // A missing GPS device counts as no fix.
    g_Lightbar.ShowNoFix(!(gps && gps->IsFixValid()));
}

uint8_t CPPIO::ReadStatus()
{
    m_currentBits = static_cast<uint8_t>(Inp32(kStatusPort) & 0xFF);
    return m_currentBits;
}

void CPPIO::ApplySpray(bool on)
{
    if (m_actions.spray)
        m_actions.spray(on);
    else if (CVelmoraDoc* doc = g_pDoc)
        doc->SetSprayState(on);
}

void CPPIO::PollSpraySwitch()
{
    if (!g_pDoc)
        return;
    // The switch acts only on a change of level, compared with the level last applied. Its state
    // after start is re-applied at the top of RunIoThread.
    const int level = (m_currentBits & kSprayBit) ? 1 : 0;
    if (level == m_lastSprayLevel)
        return;
    m_lastSprayLevel = level;
    ApplySpray(level != 0);
}

void CPPIO::PollABKey()
{
    const uint8_t bit = (m_currentBits & kABKeyBit) ? 1 : 0;
    // Acts on a 0 to 1 edge only, so a held key fires once.
    if (bit && !m_lastABBit) {
        if (m_actions.abKey)
            m_actions.abKey();
        else
            PostRemoteSwitch(REMOTE_AB_KEY);
    }
    m_lastABBit = bit;
}

void CPPIO::PollStepKey()
{
    const uint8_t bit = (m_currentBits & kStepKeyBit) ? 1 : 0;
    if (bit && !m_lastStepBit) {
        if (m_actions.stepKey)
            m_actions.stepKey();
        else
            PostRemoteSwitch(REMOTE_STEP_KEY);
    }
    m_lastStepBit = bit;
}

bool CPPIO::PollAcknowledgeLine()
{
    // A clear bit reads as 1.
    const uint8_t bit = (m_currentBits & kAcknowledgeBit) ? 0 : 1;
    const bool rising = bit && !m_lastAcknowledge;
    m_lastAcknowledge = bit;
    return rising;
}

bool CPPIO::PollErrorLine()
{
    m_errorLevel = (m_currentBits & kErrorBit) ? 1 : 0;
    return m_errorLevel != 0;
}

void CPPIO::WatchFix()
{
    SGps* gps = theApp.g_pGps.load();
    if (!gps || !gps->IsFixValid())
        return;
    const double stamp = gps->GetFixGpsTime();
    // The stamp is updated before the age check, so the same stamp seen again counts as stale.
    const bool isNew = stamp != m_lastFixStamp;
    m_lastFixStamp = stamp;
    if (!gps->IsFixValid())
        return;
    const uint32_t now = GetTickCount();
    if (isNew) {
        m_lastNewFixTick = now;
        UpdateGuidance();
    } else if (now - m_lastNewFixTick > kFixLostMs) {
        gps->SetFixValid(false);
    }
}

void CPPIO::RefreshPosition()
{
    SGps* gps = theApp.g_pGps.load();
    SPosGps fix;
    // On a failed read the previous position is kept.
    if (!gps || gps->GetPublishedFix(fix, INFINITE) != 0)
        return;
    CVelmoraView* view = g_pView;
    // Without a view the position is not brought forward.
    const double ahead = view ? view->FwdPrediction.load() : 0.0;
    std::lock_guard lock(m_positionLock);
    // Only the tagLOC3 part of the fix is copied into m_position.
    m_position = static_cast<const tagLOC3&>(fix);
    m_position.Extrapolate(ahead);
}

SPos CPPIO::GetPosition() const
{
    std::lock_guard lock(m_positionLock);
    return m_position;
}

void CPPIO::UpdateGuidance()
{
    CVelmoraDoc* doc = g_pDoc;
    CVelmoraView* view = g_pView;
    if (!doc || !view || doc->GetNavMode() != NAV_NONE)
        return;
    switch (view->m_guidanceMode.load()) {
    case 1:
        RefreshPosition();
        view->CrossTrackAt(GetPosition());
        break;
    case 3: {
        // Built with the mode's swath estimate in mind; the estimate reaches nothing the pilot
        // sees, so only the filters are kept.
        [[maybe_unused]] static CLowPass s_crossFilter(0.25);
        [[maybe_unused]] static CLowPass s_swathFilter(0.25);
        RefreshPosition();
        break;
    }
    default:
        break;
    }
}

uint32_t CPPIO::IoThread(void* param)
{
    static_cast<CPPIO*>(param)->RunIoThread();
    return 0;
}

void CPPIO::RunIoThread()
{
    // The thread takes the LED-test object under the lock and clears the member, so the destructor
    // and StartLedTest no longer reach it. The wait below lets the test finish before any polling
    // begins.
    CWinThread* ledTest;
    {
        std::lock_guard lock(m_ledTestLock);
        ledTest = m_ledTestThread;
        m_ledTestThread = nullptr;
    }
    if (ledTest) {
        WaitForSingleObject(ledTest->m_hThread, INFINITE);
        delete ledTest;
    }

    // Puts the document back to the spray level last applied, which is 0 on the first run.
    if (g_pDoc)
        ApplySpray(m_lastSprayLevel != 0);
    // Keys already held at the start fire only once released and pressed again.
    ReadStatus();
    m_lastABBit = (m_currentBits & kABKeyBit) ? 1 : 0;
    m_lastStepBit = (m_currentBits & kStepKeyBit) ? 1 : 0;

    while (m_run) {
        if (g_Lightbar.IsSelfTestRunning()) {
            // m_run is checked again because the pause can end by time-out just after StopThread
            // cleared m_run.
            if (!Pause(m_timing.selfTestMs) || !m_run)
                break;
            g_Lightbar.SelfTestStep();
        } else {
            if (!Pause(m_timing.pollMs))
                break;
            DrainQueue();
            if (!m_run)
                break;
            ReadStatus();
            PollSpraySwitch();
            PollABKey();
            PollStepKey();
            WatchFix();
        }
        {
            std::lock_guard lock(m_wakeLock);
            // The count rises under m_wakeLock after every completed pass of either branch, for
            // WaitForPasses.
            ++m_passes;
        }
        m_wake.notify_all();
    }
    {
        std::lock_guard lock(m_wakeLock);
        // This is cleared under the lock before the notify, so a WaitForPasses in progress sees
        // the thread end and returns.
        m_threadAlive = false;
    }
    m_wake.notify_all();
    // The release comes last, and StopThread's wait may return as soon as it happens.
    m_stopSemaphore.Unlock();
}

uint32_t CPPIO::LedTestThread(void* param)
{
    return static_cast<uint32_t>(static_cast<CPPIO*>(param)->RunLedTest());
}

int CPPIO::RunLedTest()
{
    // Only the Z3 runs the test, and 1 is returned otherwise.
    if (!theApp.IsZ3Lightbar())
        return 1;
    for (int round = 0; round < kLedTestRounds; ++round) {
        for (int i = 0; i < 4; ++i) {
            Send(kLedTestCommands[i], 0, false);
            // There is no gap after the fourth command of a round, and the round pause is a Sleep
            // rather than a timer wait.
            if (i < 3)
                Wait(100);
        }
        Sleep(m_timing.ledPauseMs);
    }
    g_Lightbar.SetDisplayMode(2);
    // The two brightness branches send their commands directly, not through the ring, each
    // followed by a 100-unit gap.
    if (theApp.LB_DIM_OVR) {
        Send(kBrightnessCommand, 21, false);
        Wait(100);
        Send(kBrightnessCommand, 20, false);
        Wait(100);
    } else {
        Send(kBrightnessCommand, 1, false);
        Wait(100);
        Send(kAutoDimCommand, 0, false);
        Wait(100);
    }
    g_Lightbar.SetColourLeds(true, 255, 0, 0);
    return 0;
}
