#pragma once
// A named mutex that processes share: the position server and its clients take "mxShMemory"
// around every copy in and out of their shared memory. Owned by one thread, which may take it
// again (each take needs its release). When the holder dies (its thread or its whole process)
// the next waiter gets it with WAIT_ABANDONED_0 instead of waiting for ever.
#include <cstdint>
#include <memory>

#include "platform/kernel/SharedWaitable.h"

constexpr uint32_t MUTEX_MODIFY_STATE = 0x0001;
constexpr uint32_t MUTEX_ALL_ACCESS = 0x001F0001;

// With a name taken already, the handle reaches the mutex made first, GetLastError() is
// ERROR_ALREADY_EXISTS and initialOwner is ignored; null with ERROR_INVALID_HANDLE when the
// name belongs to an object of another kind. Without a name the mutex is private.
HANDLE CreateMutex(bool initialOwner, const char* name);
// The mutex a living process made under `name`, or null with ERROR_FILE_NOT_FOUND. Access is
// not checked: the objects are the user's own.
HANDLE OpenMutex(uint32_t access, bool inheritHandle, const char* name);
// False with ERROR_NOT_OWNER when the calling thread does not hold it.
bool ReleaseMutex(HANDLE mutex);

namespace plat {

class SharedSection;

class SharedMutex : public SharedWaitable {
public:
    ~SharedMutex() override;

    // A mutex cannot also watch for an alert: WAIT_FAILED with ERROR_NOT_SUPPORTED then.
    uint32_t Wait(uint32_t timeoutMs, WaitAlert* alert) override;
    bool Release();

    static SharedMutex* Make(const char* name, bool initialOwner);
    static SharedMutex* Open(const char* name);
    static SharedMutex* From(HANDLE handle);

private:
    struct State;
    explicit SharedMutex(std::shared_ptr<SharedSection> section);
    void TookIt(bool abandoned);

    std::shared_ptr<SharedSection> m_section;
    State* m_state;
};

}  // namespace plat
