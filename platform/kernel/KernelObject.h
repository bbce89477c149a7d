#pragma once
// Kernel objects and their handles. A HANDLE points at one object; the waitable ones (events,
// semaphores, mutexes, threads) can be waited on, singly or several at once, with millisecond
// time-outs, as the Windows kernel does.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/kernel/WinDef.h"

namespace plat {

class WaitAlert;

class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject() = default;
};

// One lock guards the state of every waitable object, so a wait on several objects sees them
// all at one instant. Waiters park on their own condition variable and every object they wait
// on knows them.
class Waitable : public KernelObject {
public:
    ~Waitable() override;

protected:
    friend uint32_t WaitForObjects(Waitable* const* objects, uint32_t count, bool waitAll,
                                   uint32_t timeoutMs, WaitAlert* alert);
    struct Waiter {
        std::condition_variable cv;
    };

    static std::mutex& KernelLock();
    // Called with the kernel lock held.
    virtual bool IsSignalledFor(uint32_t threadId) const = 0;
    virtual void Acquire(uint32_t threadId) = 0;
    // Wakes the waiters so they look again; kernel lock held.
    void WakeWaiters();

private:
    std::vector<Waiter*> m_waiters;
};

// With an alert, the wait also ends when it is raised: WAIT_OBJECT_0 + count then.
uint32_t WaitForObjects(Waitable* const* objects, uint32_t count, bool waitAll, uint32_t timeoutMs,
                        WaitAlert* alert = nullptr);

}  // namespace plat

using HANDLE = plat::KernelObject*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(~uintptr_t{0});

constexpr uint32_t WAIT_OBJECT_0 = 0;
constexpr uint32_t WAIT_ABANDONED_0 = 0x80;
constexpr uint32_t WAIT_TIMEOUT = 258;
constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;
constexpr uint32_t MAXIMUM_WAIT_OBJECTS = 64;

// WAIT_OBJECT_0 when the object was signalled (and taken, for auto-reset events, semaphores and
// mutexes), WAIT_TIMEOUT, or WAIT_FAILED with the last error set for a handle that cannot be
// waited on.
uint32_t WaitForSingleObject(HANDLE handle, uint32_t timeoutMs);
// With waitAll false: WAIT_OBJECT_0 + the lowest index that is signalled. With waitAll true all
// of them are taken together, and only when all are signalled at once. An object shared with
// other processes (SharedWaitable) is waited on alone: with others, WAIT_FAILED and
// ERROR_NOT_SUPPORTED.
uint32_t WaitForMultipleObjects(uint32_t count, const HANDLE* handles, bool waitAll,
                                uint32_t timeoutMs);
namespace plat {
// WaitForMultipleObjects that also ends when `alert` (if any) is raised: WAIT_OBJECT_0 + count.
uint32_t WaitForHandles(uint32_t count, const HANDLE* handles, bool waitAll, uint32_t timeoutMs,
                        WaitAlert* alert);
}  // namespace plat
// Ends an object that a Create... function handed out.
bool CloseHandle(HANDLE handle);

// The base of the framework's synchronisation classes; m_hObject is the handle to wait on.
class CSyncObject : public plat::Waitable {
public:
    CSyncObject() : m_hObject(this) {}

    virtual bool Lock(uint32_t timeoutMs = INFINITE);
    virtual bool Unlock() = 0;
    operator HANDLE() const { return m_hObject; }

    HANDLE m_hObject;
};
