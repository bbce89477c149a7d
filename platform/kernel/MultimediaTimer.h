#pragma once
// The multimedia timers: a periodic or one-shot callback on a timer thread of its own, timed on
// the steady clock. A periodic timer's callbacks never overlap: a late callback is followed by
// the next one a whole period later instead of a burst of missed ones. A callback may set or
// kill timers, its own included.
#include <cstdint>

using LPTIMECALLBACK = void (*)(uint32_t timerId, uint32_t message, uintptr_t user, uintptr_t, uintptr_t);

constexpr uint32_t TIME_ONESHOT = 0x0000;
constexpr uint32_t TIME_PERIODIC = 0x0001;
constexpr uint32_t TIMERR_NOERROR = 0;
constexpr uint32_t MMSYSERR_INVALPARAM = 11;

// The timer's id (never 0), or 0 for a null callback or a zero delay. The resolution is taken
// for the Windows signature only: the steady clock is finer.
uint32_t timeSetEvent(uint32_t delayMs, uint32_t resolutionMs, LPTIMECALLBACK callback, uintptr_t user,
                      uint32_t flags);
// Stops the timer; from another thread it returns once a callback in progress has finished.
// MMSYSERR_INVALPARAM for an id that runs no timer (a one-shot timer that has fired, for one).
uint32_t timeKillEvent(uint32_t timerId);
