#pragma once
// A wait on kernel objects that also ends when a message comes to the calling thread's queue,
// for a thread that must stay answerable while it waits (the position-server client waiting
// for the next position). Messages count when they arrived since the thread last looked at
// its queue (GetMessage, PeekMessage), as on Windows. Posted and sent messages, input that
// reached the queue and quit requests wake it; window timers and repaints do not.
#include <cstdint>

#include "platform/kernel/KernelObject.h"

constexpr uint32_t QS_KEY = 0x0001;
constexpr uint32_t QS_MOUSEMOVE = 0x0002;
constexpr uint32_t QS_MOUSEBUTTON = 0x0004;
constexpr uint32_t QS_POSTMESSAGE = 0x0008;
constexpr uint32_t QS_TIMER = 0x0010;
constexpr uint32_t QS_PAINT = 0x0020;
constexpr uint32_t QS_SENDMESSAGE = 0x0040;
constexpr uint32_t QS_HOTKEY = 0x0080;
constexpr uint32_t QS_ALLPOSTMESSAGE = 0x0100;
constexpr uint32_t QS_INPUT = 0x0407;
constexpr uint32_t QS_ALLINPUT = 0x04FF;

// As WaitForMultipleObjects (count may be 0); WAIT_OBJECT_0 + count when a message came first.
// Any wake mask but 0 wakes on every kind of message.
uint32_t MsgWaitForMultipleObjects(uint32_t count, const HANDLE* handles, bool waitAll, uint32_t timeoutMs,
                                   uint32_t wakeMask);
