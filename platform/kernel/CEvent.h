#pragma once
// An event as the Windows kernel object: manual reset (stays signalled, wakes every waiter,
// until reset) or automatic reset (releases one waiter, then clears itself). The program's
// threads signal each other with these: fix arrived, map frame wanted, stop, reply received.
#include "platform/kernel/KernelObject.h"

class CEvent : public CSyncObject {
public:
    // The name is accepted for the framework's signature; events are never shared between
    // processes here.
    explicit CEvent(bool initiallyOwn = false, bool manualReset = false, const char* name = nullptr);

    bool SetEvent();
    bool ResetEvent();
    bool Unlock() override { return true; }

protected:
    bool IsSignalledFor(uint32_t threadId) const override;
    void Acquire(uint32_t threadId) override;

private:
    bool m_manualReset;
    bool m_signalled;
};
