/*
 * Implements named events and semaphores that processes share. A State with a process-shared lock,
 * condition, value, limit and reset mode lives in a SharedSection. Make fills the State only when
 * it creates the section; Open and a repeated name reach the existing one. Wait holds the lock
 * while it checks the value, then sleeps on the condition until a Set, Release or alert wakes it.
 * Set and Release change the value under the lock and wake every waiter. The Windows-style
 * functions at the end map events and semaphores onto the two Types.
 */
#include "platform/kernel/SharedSignal.h"

#include <cerrno>
#include <new>

#include "platform/kernel/SharedSection.h"
#include "platform/kernel/WaitAlert.h"
#include "platform/kernel/WinDef.h"
#include "platform/kernel/WinError.h"

namespace plat {

// In the shared section; every field but the lock and condition is read and written under
// the lock.
struct SharedSignal::State {
    pthread_mutex_t lock;
    pthread_cond_t changed;
    int32_t value;  // event: 1 signalled; semaphore: the count
    int32_t limit;  // semaphore: the maximum count
    int32_t manualReset;
};

namespace {

SharedSection::Kind KindOf(SharedSignal::Type type)
{
    return type == SharedSignal::Type::Event ? SharedSection::Kind::Event : SharedSection::Kind::Semaphore;
}

// Process-shared so that waiters in other processes can sleep on it. The monotonic clock matches
// the deadline that DeadlineAfter gives, which SharedMutex also passes with CLOCK_MONOTONIC.
bool InitCondition(pthread_cond_t* cond)
{
    pthread_condattr_t attr;
    if (pthread_condattr_init(&attr) != 0)
        return false;
    bool ok = pthread_condattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
              pthread_condattr_setclock(&attr, CLOCK_MONOTONIC) == 0 && pthread_cond_init(cond, &attr) == 0;
    pthread_condattr_destroy(&attr);
    return ok;
}

}  // namespace

SharedSignal::SharedSignal(std::shared_ptr<SharedSection> section, Type type)
    : m_section(std::move(section)), m_state(static_cast<State*>(m_section->Data())), m_type(type)
{
}

SharedSignal* SharedSignal::Make(Type type, const char* name, int32_t value, int32_t limit, bool manualReset)
{
    bool initOk = true;
    bool existed = false;
    auto section = SharedSection::Create(
        name, KindOf(type), sizeof(State),
        [&](void* memory) {
            auto* state = new (memory) State;
            initOk = InitRobustLock(&state->lock, false) && InitCondition(&state->changed);
            state->value = value;
            state->limit = limit;
            state->manualReset = manualReset ? 1 : 0;
        },
        existed);
    if (!section)
        return nullptr;
    if (!initOk) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // With an existing name, init did not run: the value, limit and reset mode stay those of the
    // first maker, and these arguments are ignored.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return new SharedSignal(std::move(section), type);
}

SharedSignal* SharedSignal::Open(Type type, const char* name)
{
    auto section = SharedSection::Open(name, KindOf(type), sizeof(State));
    if (!section)
        return nullptr;
    SetLastError(ERROR_SUCCESS);
    return new SharedSignal(std::move(section), type);
}

SharedSignal* SharedSignal::From(HANDLE handle, Type type)
{
    auto* signal = handle == INVALID_HANDLE_VALUE ? nullptr : dynamic_cast<SharedSignal*>(handle);
    // The type check keeps an event handle from being released as a semaphore, and the reverse.
    if (!signal || signal->m_type != type) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return signal;
}

// Called with the lock held. An auto-reset event goes from 1 to 0, a manual-reset event stays at
// 1, and a semaphore with count 3 goes to 2.
bool SharedSignal::TakeIfSignalled()
{
    if (m_state->value <= 0)
        return false;
    if (m_type == Type::Semaphore || !m_state->manualReset)
        --m_state->value;
    return true;
}

void SharedSignal::Broadcast()
{
    // Every waiter looks again: a waiter that died in its wait may have been the one a single
    // wake-up went to.
    pthread_cond_broadcast(&m_state->changed);
}

uint32_t SharedSignal::Wait(uint32_t timeoutMs, WaitAlert* alert)
{
    // The waker takes the lock before it broadcasts. The waiter holds that lock from its IsRaised
    // check until pthread_cond_wait releases it, so the wake-up cannot land between the check and
    // the sleep.
    if (alert)
        alert->SetWaker([this] {
            if (TakeRobustLock(&m_state->lock) == ENOTRECOVERABLE)
                return;
            Broadcast();
            pthread_mutex_unlock(&m_state->lock);
        });
    // For INFINITE the deadline is computed but never used.
    const timespec deadline = DeadlineAfter(timeoutMs == INFINITE ? 0 : timeoutMs);
    uint32_t result = WAIT_TIMEOUT;
    int rc = TakeRobustLock(&m_state->lock);
    // A lock left by a dead holder still counts as taken here, so the wait goes on.
    if (rc != 0 && rc != EOWNERDEAD) {
        SetLastError(ERROR_INVALID_HANDLE);
        result = WAIT_FAILED;
    } else {
        for (;;) {
            if (TakeIfSignalled()) {
                result = WAIT_OBJECT_0;
                break;
            }
            if (alert && alert->IsRaised()) {
                result = WAIT_OBJECT_0 + 1;
                break;
            }
            // A timeout of 0 checks once. After a timed wait returns ETIMEDOUT, the loop has
            // already checked once more, so a signal that came at the deadline is still taken.
            if (timeoutMs == 0 || rc == ETIMEDOUT)
                break;
            rc = timeoutMs == INFINITE ? pthread_cond_wait(&m_state->changed, &m_state->lock)
                                       : pthread_cond_timedwait(&m_state->changed, &m_state->lock, &deadline);
            if (rc == EOWNERDEAD)
                pthread_mutex_consistent(&m_state->lock);
        }
        pthread_mutex_unlock(&m_state->lock);
    }
    // The waker captures this object; clearing it stops a later alert from touching this object's
    // lock.
    if (alert)
        alert->SetWaker(nullptr);
    return result;
}

bool SharedSignal::Set(int32_t value)
{
    if (TakeRobustLock(&m_state->lock) == ENOTRECOVERABLE)
        return Fail(ERROR_INVALID_HANDLE);
    // SetEvent passes 1 and ResetEvent passes 0. Only a positive value wakes waiters, since a
    // reset gives them nothing to take.
    m_state->value = value;
    if (value > 0)
        Broadcast();
    pthread_mutex_unlock(&m_state->lock);
    return true;
}

bool SharedSignal::Release(int32_t count, int32_t* previous)
{
    if (TakeRobustLock(&m_state->lock) == ENOTRECOVERABLE)
        return Fail(ERROR_INVALID_HANDLE);
    // Written as limit - count so that no sum can overflow. With limit 5 and value 3, a count of 2
    // fits and gives 5, while a count of 3 fails and leaves 3.
    const bool fits = count > 0 && m_state->value <= m_state->limit - count;
    if (fits) {
        if (previous)
            *previous = m_state->value;
        m_state->value += count;
        Broadcast();
    }
    pthread_mutex_unlock(&m_state->lock);
    // The lock is released before the failure is reported.
    return fits || Fail(ERROR_INVALID_PARAMETER);
}

}  // namespace plat

using plat::SharedSignal;

HANDLE CreateEvent(bool manualReset, bool initialState, const char* name)
{
    // An event is a value of 0 or 1, so its limit is 1.
    return SharedSignal::Make(SharedSignal::Type::Event, name, initialState ? 1 : 0, 1, manualReset);
}

HANDLE OpenEvent(uint32_t, bool, const char* name)
{
    return SharedSignal::Open(SharedSignal::Type::Event, name);
}

bool SetEvent(HANDLE event)
{
    SharedSignal* signal = SharedSignal::From(event, SharedSignal::Type::Event);
    return signal && signal->Set(1);
}

bool ResetEvent(HANDLE event)
{
    SharedSignal* signal = SharedSignal::From(event, SharedSignal::Type::Event);
    return signal && signal->Set(0);
}

HANDLE CreateSemaphore(int32_t initialCount, int32_t maximumCount, const char* name)
{
    // For example, initial 0 with maximum 1 is accepted, while maximum 0, or initial 2 with
    // maximum 1, fails before any section is made.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return SharedSignal::Make(SharedSignal::Type::Semaphore, name, initialCount, maximumCount, false);
}

HANDLE OpenSemaphore(uint32_t, bool, const char* name)
{
    return SharedSignal::Open(SharedSignal::Type::Semaphore, name);
}

bool ReleaseSemaphore(HANDLE semaphore, int32_t count, int32_t* previousCount)
{
    SharedSignal* signal = SharedSignal::From(semaphore, SharedSignal::Type::Semaphore);
    return signal && signal->Release(count, previousCount);
}
