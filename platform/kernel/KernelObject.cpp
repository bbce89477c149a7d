/*
 * Carries out waits on kernel objects. The Windows entry points check the handles, turn them into
 * Waitable objects and pass them to WaitForObjects, which tests and takes them under the one
 * kernel lock. A waiter that must sleep puts itself on each object's list, so the object's
 * WakeWaiters makes it look again. An alert, when one is given, can also wake it through a waker
 * installed for the length of the wait. CloseHandle deletes the object that a handle points at.
 */
#include "platform/kernel/KernelObject.h"

#include <algorithm>
#include <chrono>

#include "platform/kernel/CWinThread.h"
#include "platform/kernel/SharedWaitable.h"
#include "platform/kernel/WaitAlert.h"
#include "platform/kernel/WinError.h"

namespace plat {

std::mutex& Waitable::KernelLock()
{
    // Made on first use, so every object and every wait share this one mutex.
    static std::mutex lock;
    return lock;
}

Waitable::~Waitable() = default;

void Waitable::WakeWaiters()
{
    for (Waiter* waiter : m_waiters)
        waiter->cv.notify_one();
}

uint32_t WaitForObjects(Waitable* const* objects, uint32_t count, bool waitAll, uint32_t timeoutMs,
                        WaitAlert* alert)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
    const uint32_t self = GetCurrentThreadId();
    // Taken before the lock, so time spent waiting for the lock counts against the time-out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);

    std::unique_lock<std::mutex> lock(Waitable::KernelLock());
    // With waitAll, every object must be signalled before any is acquired, so none is taken when
    // one is missing. Otherwise the lowest signalled index is taken and returned. -1 means nothing
    // is ready yet.
    auto ready = [&]() -> int64_t {
        if (waitAll) {
            for (uint32_t i = 0; i < count; ++i)
                if (!objects[i]->IsSignalledFor(self))
                    return -1;
            for (uint32_t i = 0; i < count; ++i)
                objects[i]->Acquire(self);
            return 0;
        }
        for (uint32_t i = 0; i < count; ++i)
            if (objects[i]->IsSignalledFor(self)) {
                objects[i]->Acquire(self);
                return i;
            }
        return -1;
    };

    int64_t index = ready();
    if (index >= 0)
        return WAIT_OBJECT_0 + static_cast<uint32_t>(index);
    // A ready object comes before a raised alert. With three objects, an alert gives WAIT_OBJECT_0
    // + 3, which is 3.
    if (alert && alert->IsRaised())
        return WAIT_OBJECT_0 + count;
    // A zero time-out only polls once and never sleeps.
    if (timeoutMs == 0)
        return WAIT_TIMEOUT;

    Waitable::Waiter waiter;
    if (alert) {
        // The alert's waker takes the kernel lock, which this wait holds until it sleeps.
        lock.unlock();
        alert->SetWaker([&waiter] {
            std::lock_guard<std::mutex> wake(Waitable::KernelLock());
            waiter.cv.notify_one();
        });
        // The lock was let go while the waker was set, so an object may have been signalled
        // meanwhile: look again before sleeping.
        lock.lock();
        index = ready();
    }
    bool alerted = false;
    if (index < 0) {
        for (uint32_t i = 0; i < count; ++i)
            objects[i]->m_waiters.push_back(&waiter);
        for (;;) {
            // Checked before each sleep and after each wake-up, since the waker only notifies the
            // condition variable and sets no flag here.
            alerted = alert && alert->IsRaised();
            if (alerted)
                break;
            bool timedOut = false;
            if (timeoutMs == INFINITE)
                waiter.cv.wait(lock);
            else
                timedOut = waiter.cv.wait_until(lock, deadline) == std::cv_status::timeout;
            // A signal that raced the time-out still counts.
            index = ready();
            if (index >= 0 || timedOut)
                break;
        }
        // The waiter lives on this stack, so it leaves every list before it ends, and WakeWaiters
        // never reaches a dead condition variable.
        for (uint32_t i = 0; i < count; ++i) {
            auto& list = objects[i]->m_waiters;
            list.erase(std::find(list.begin(), list.end(), &waiter));
        }
    }
    if (alert) {
        lock.unlock();
        // The waker refers to the waiter on this stack, so it is cleared before the function
        // returns.
        alert->SetWaker(nullptr);
    }
    if (index >= 0)
        return WAIT_OBJECT_0 + static_cast<uint32_t>(index);
    // No object was taken: an alert gives WAIT_OBJECT_0 + count, a time-out gives WAIT_TIMEOUT.
    return alerted ? WAIT_OBJECT_0 + count : WAIT_TIMEOUT;
}

}  // namespace plat

uint32_t WaitForSingleObject(HANDLE handle, uint32_t timeoutMs)
{
    return WaitForMultipleObjects(1, &handle, false, timeoutMs);
}

uint32_t WaitForMultipleObjects(uint32_t count, const HANDLE* handles, bool waitAll,
                                uint32_t timeoutMs)
{
    return plat::WaitForHandles(count, handles, waitAll, timeoutMs, nullptr);
}

uint32_t plat::WaitForHandles(uint32_t count, const HANDLE* handles, bool waitAll, uint32_t timeoutMs,
                              WaitAlert* alert)
{
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    plat::Waitable* objects[MAXIMUM_WAIT_OBJECTS];
    for (uint32_t i = 0; i < count; ++i) {
        if (handles[i] == INVALID_HANDLE_VALUE) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // An object shared with other processes is waited on by its own Wait, and only on its own.
        if (auto* shared = dynamic_cast<plat::SharedWaitable*>(handles[i])) {
            if (count == 1)
                return shared->Wait(timeoutMs, alert);
            SetLastError(ERROR_NOT_SUPPORTED);
            return WAIT_FAILED;
        }
        objects[i] = dynamic_cast<plat::Waitable*>(handles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        for (uint32_t j = 0; j < i; ++j)
            if (waitAll && objects[j] == objects[i]) {
                SetLastError(ERROR_INVALID_PARAMETER);  // Windows refuses duplicates here too
                return WAIT_FAILED;
            }
    }
    return plat::WaitForObjects(objects, count, waitAll, timeoutMs, alert);
}

bool CloseHandle(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return plat::Fail(ERROR_INVALID_HANDLE);
    // Deletes through KernelObject's virtual destructor, so the object's own destructor runs.
    delete handle;
    return true;
}

bool CSyncObject::Lock(uint32_t timeoutMs)
{
    // Only a plain signal counts as locked; WAIT_TIMEOUT and WAIT_FAILED give false.
    return WaitForSingleObject(m_hObject, timeoutMs) == WAIT_OBJECT_0;
}
