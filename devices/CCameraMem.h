#pragma once
// A block of named shared memory, "CamSharedMem", with its mutex "mxCamSharedMem", through
// which another program on the aircraft's computer (a camera application) can exchange data
// with this one. Nothing in the program uses it yet.
#include <cstdint>
#include <memory>

#include "platform/kernel/KernelObject.h"

class CMutex;

class CCameraMem {
public:
    static constexpr const char* kName = "CamSharedMem";
    static constexpr const char* kMutexName = "mxCamSharedMem";

    CCameraMem();
    CCameraMem(const CCameraMem&) = delete;
    CCameraMem& operator=(const CCameraMem&) = delete;
    ~CCameraMem();

    // Creates or opens the block of that size and its mutex; the view, or null on any failure.
    void* Create(int size);
    // Waits for the mutex without a time-out.
    void Lock();
    void Unlock();
    void* GetView() const { return m_view; }
    int GetSize() const { return m_size; }

private:
    int m_held = 0;
    std::unique_ptr<CMutex> m_mutex;
    void* m_view = nullptr;
    int m_size = 0;
    HANDLE m_mapping = nullptr;
};
