#pragma once
// One step of a short-burst-data transfer on the Iridium modem: the command the writer thread
// sends, how long it waits for the answer, and what the answer line does. On its expected
// answer a state puts the next step in its place in the bundle and signals its event, which
// wakes the writer.
//
// Threads: OnResponse runs on the modem's reader thread, everything else on the writer thread,
// both under the modem lock. A state may replace itself while the writer waits on its event,
// so the event is shared: the writer keeps its own reference until the wait has returned.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/kernel/CEvent.h"

class SbdBundle;

// How long each step waits for its answer. Tests shorten them.
struct SbdTimeouts {
    uint32_t lengthMs = 2000;   // "READY" after the length command
    uint32_t answerMs = 40000;  // every other answer (the satellite transfer takes its time)
};

class CIrMsgState {
public:
    // Result bit of OnResponse: the line completed the state.
    static constexpr uint16_t kCompleted = 0x8000;

    explicit CIrMsgState(uint32_t timeoutMs = 40000);
    CIrMsgState(const CIrMsgState&) = delete;
    CIrMsgState& operator=(const CIrMsgState&) = delete;
    virtual ~CIrMsgState() = default;

    virtual std::shared_ptr<CEvent> GetEvent() const { return m_event; }
    virtual uint32_t GetTimeout() const { return m_timeout; }
    // The state's code, with kCompleted when the line was the answer it waits for. May replace
    // (and so delete) this state in the bundle: touch nothing of it afterwards.
    virtual uint16_t OnResponse(SbdBundle& bundle, const char* line) = 0;
    // The bytes to write; returns the state's code.
    virtual uint16_t BuildCommand(const SbdBundle& bundle, std::vector<uint8_t>& command) const = 0;

protected:
    // Signals this state's answer and puts `next` in its place; this state is deleted on return.
    void Advance(SbdBundle& bundle, std::unique_ptr<CIrMsgState> next);
    void Signal() { m_event->SetEvent(); }

private:
    uint32_t m_timeout;
    std::shared_ptr<CEvent> m_event;
};
