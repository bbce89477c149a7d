#pragma once
// Named events and semaphores that processes share: the position server sets "evtNewPos" at
// each new position for its clients, and hands out semaphores by name. Same semantics as the
// in-process CEvent and CSemaphore; a handle is closed with CloseHandle.
#include <cstdint>
#include <memory>

#include "platform/kernel/SharedWaitable.h"

constexpr uint32_t SYNCHRONIZE = 0x00100000;
constexpr uint32_t EVENT_MODIFY_STATE = 0x0002;
constexpr uint32_t EVENT_ALL_ACCESS = 0x001F0003;
constexpr uint32_t SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr uint32_t SEMAPHORE_ALL_ACCESS = 0x001F0003;

// With a name taken already, the handle reaches the object made first and GetLastError() is
// ERROR_ALREADY_EXISTS (the other arguments are then ignored); null with ERROR_INVALID_HANDLE
// when the name belongs to an object of another kind. Without a name the object is private.
HANDLE CreateEvent(bool manualReset, bool initialState, const char* name);
// The event a living process made under `name`, or null with ERROR_FILE_NOT_FOUND. Access
// is not checked: the objects are the user's own.
HANDLE OpenEvent(uint32_t access, bool inheritHandle, const char* name);
bool SetEvent(HANDLE event);
bool ResetEvent(HANDLE event);

HANDLE CreateSemaphore(int32_t initialCount, int32_t maximumCount, const char* name);
HANDLE OpenSemaphore(uint32_t access, bool inheritHandle, const char* name);
// False (nothing changed) when the count would pass the maximum or `count` is not positive.
bool ReleaseSemaphore(HANDLE semaphore, int32_t count, int32_t* previousCount);

namespace plat {

class SharedSection;

class SharedSignal : public SharedWaitable {
public:
    enum class Type { Event, Semaphore };

    uint32_t Wait(uint32_t timeoutMs, WaitAlert* alert) override;

    static SharedSignal* Make(Type type, const char* name, int32_t value, int32_t limit, bool manualReset);
    static SharedSignal* Open(Type type, const char* name);
    static SharedSignal* From(HANDLE handle, Type type);

    // Events: sets value 1 or 0. Semaphores: adds `count` up to the limit.
    bool Set(int32_t value);
    bool Release(int32_t count, int32_t* previous);

private:
    struct State;
    explicit SharedSignal(std::shared_ptr<SharedSection> section, Type type);
    bool TakeIfSignalled();
    void Broadcast();

    std::shared_ptr<SharedSection> m_section;
    State* m_state;
    Type m_type;
};

}  // namespace plat
