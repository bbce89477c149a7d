#pragma once
// A mutex as the Windows kernel object: owned by one thread, which may take it again (each take
// needs its release), waitable with a time-out among other objects.
//
// With a name the mutex also claims that name for the process until it is destroyed, so that
// a second instance of the program (or a second claim in this one) sees the name taken:
// GetLastError() is ERROR_ALREADY_EXISTS right after construction then. Mutexes of one name in
// one process share their ownership; ownership does not reach other processes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/KernelObject.h"

namespace plat {
class NamedClaim;
}

class CMutex : public CSyncObject {
public:
    explicit CMutex(bool initiallyOwn = false, const char* name = nullptr);
    ~CMutex() override;

    using CSyncObject::Lock;
    // False (ERROR_NOT_OWNER) when the calling thread does not own it.
    bool Unlock() override;

protected:
    bool IsSignalledFor(uint32_t threadId) const override;
    void Acquire(uint32_t threadId) override;

private:
    // The object waited on: one per name in the process, so that every mutex of that name
    // wakes the waiters of the others. m_hObject points at it.
    class Shared : public plat::Waitable {
    public:
        bool Release(uint32_t threadId);
        bool IsSignalledFor(uint32_t threadId) const override;
        void Acquire(uint32_t threadId) override;

    private:
        uint32_t m_owner = 0;
        uint32_t m_depth = 0;
    };
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<plat::NamedClaim> m_claim;
};
