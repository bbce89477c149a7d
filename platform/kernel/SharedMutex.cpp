/*
 * Implements a process-shared mutex that one thread may take several times, on a robust pthread
 * mutex kept in a SharedSection, with CreateMutex, OpenMutex and ReleaseMutex on top. Make and
 * Open get the section and wrap it in a handle. Wait takes the pthread lock, and TookIt records
 * the holder's process, thread and take count. Release drops one take and unlocks, clearing the
 * holder when the count reaches zero. Each successful Wait needs one Release from the same thread.
 */
#include "platform/kernel/SharedMutex.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <vector>

#include "platform/kernel/SharedSection.h"
#include "platform/kernel/WinDef.h"
#include "platform/kernel/WinError.h"

namespace plat {

// In the shared section. The holder's process and take count are kept beside the lock,
// written only by the holder.
struct SharedMutex::State {
    pthread_mutex_t lock;
    std::atomic<int32_t> holderPid;  // also read by threads that do not hold it
    std::atomic<int32_t> holderTid;
    // Takes by the holder not yet released; zero while no one holds it.
    uint32_t depth;
};

SharedMutex::SharedMutex(std::shared_ptr<SharedSection> section)
    : m_section(std::move(section)), m_state(static_cast<State*>(m_section->Data()))
{
}

SharedMutex::~SharedMutex()
{
    // A thread of this process still holds it: the C library keeps a held robust lock in the
    // thread's list and touches it again, so its memory must stay mapped.
    if (m_state->holderPid == getpid()) {
        static std::mutex lock;
        // Never freed, so every memory handle kept here stays mapped until the process ends; the
        // static mutex orders destructors running on several threads.
        static auto* kept = new std::vector<std::shared_ptr<void>>;
        std::lock_guard<std::mutex> guard(lock);
        kept->push_back(m_section->Memory());
    }
}

SharedMutex* SharedMutex::Make(const char* name, bool initialOwner)
{
    // Set only by the init callback, which runs only when this call makes the section; for an
    // existing name it stays true.
    bool initOk = true;
    bool existed = false;
    auto section = SharedSection::Create(
        name, SharedSection::Kind::Mutex, sizeof(State),
        [&](void* memory) {
            auto* state = new (memory) State;
            initOk = InitRobustLock(&state->lock, true);
            state->holderPid = 0;
            state->holderTid = 0;
            state->depth = 0;
        },
        existed);
    if (!section)
        return nullptr;
    if (!initOk) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* mutex = new SharedMutex(std::move(section));
    // Only the maker takes it; a caller reaching an existing name gets a handle without holding
    // it.
    if (initialOwner && !existed)
        mutex->Wait(INFINITE, nullptr);
    // Set last so that the caller reads ERROR_ALREADY_EXISTS or ERROR_SUCCESS rather than anything
    // left by the steps before.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return mutex;
}

SharedMutex* SharedMutex::Open(const char* name)
{
    auto section = SharedSection::Open(name, SharedSection::Kind::Mutex, sizeof(State));
    if (!section)
        return nullptr;
    SetLastError(ERROR_SUCCESS);
    return new SharedMutex(std::move(section));
}

SharedMutex* SharedMutex::From(HANDLE handle)
{
    // dynamic_cast gives null for a handle to another kind of object, which then fails like an
    // invalid handle.
    auto* mutex = handle == INVALID_HANDLE_VALUE ? nullptr : dynamic_cast<SharedMutex*>(handle);
    if (!mutex)
        SetLastError(ERROR_INVALID_HANDLE);
    return mutex;
}

// Runs with the lock held. After an abandoned take the dead holder's count is dropped: a holder
// that took it twice and died leaves depth 2, and the new taker starts at 1, not 3.
void SharedMutex::TookIt(bool abandoned)
{
    if (abandoned)
        m_state->depth = 0;
    m_state->holderPid = getpid();
    m_state->holderTid = gettid();
    ++m_state->depth;
}

uint32_t SharedMutex::Wait(uint32_t timeoutMs, WaitAlert* alert)
{
    if (alert) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return WAIT_FAILED;
    }
    int rc;
    if (timeoutMs == INFINITE) {
        rc = pthread_mutex_lock(&m_state->lock);
    } else if (timeoutMs == 0) {
        rc = pthread_mutex_trylock(&m_state->lock);
    } else {
        // A finite timeout becomes an absolute deadline on the monotonic clock, so a change to the
        // wall clock neither shortens nor stretches the wait.
        const timespec deadline = DeadlineAfter(timeoutMs);
        rc = pthread_mutex_clocklock(&m_state->lock, CLOCK_MONOTONIC, &deadline);
    }
    switch (rc) {
    case 0:
        TookIt(false);
        return WAIT_OBJECT_0;
    case EOWNERDEAD:
        // Must come before the lock is ever unlocked again; an unlock without it leaves the lock
        // unrecoverable for every process.
        pthread_mutex_consistent(&m_state->lock);
        TookIt(true);
        return WAIT_ABANDONED_0;
    // trylock reports a held lock as EBUSY, and a timed lock reports a passed deadline as
    // ETIMEDOUT; both mean the time ran out.
    case EBUSY:
    case ETIMEDOUT:
        return WAIT_TIMEOUT;
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
}

bool SharedMutex::Release()
{
    // Both ids are compared because these fields are shared by all processes; a depth of zero
    // means there is nothing to release.
    if (m_state->holderTid != gettid() || m_state->holderPid != getpid() || m_state->depth == 0)
        return Fail(ERROR_NOT_OWNER);
    // The holder fields are cleared while the lock is still held, so they cannot overwrite what
    // the next taker records.
    if (--m_state->depth == 0) {
        m_state->holderPid = 0;
        m_state->holderTid = 0;
    }
    pthread_mutex_unlock(&m_state->lock);
    return true;
}

}  // namespace plat

using plat::SharedMutex;

HANDLE CreateMutex(bool initialOwner, const char* name)
{
    return SharedMutex::Make(name, initialOwner);
}

// The access and inheritance arguments are ignored.
HANDLE OpenMutex(uint32_t, bool, const char* name)
{
    return SharedMutex::Open(name);
}

bool ReleaseMutex(HANDLE mutex)
{
    SharedMutex* object = SharedMutex::From(mutex);
    return object && object->Release();
}
