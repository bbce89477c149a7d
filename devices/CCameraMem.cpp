/*
 * Opens a named shared block and its named mutex for exchange with another process. Create sets
 * the members only once the mapping, view and mutex all exist. A failed Create therefore leaves
 * the object empty, and a second Create is refused. m_held records whether this object holds the
 * mutex, so Unlock and the destructor release it only then.
 */
#include "devices/CCameraMem.h"

#include <cstring>

#include "platform/kernel/CMutex.h"
#include "platform/kernel/FileMapping.h"
#include "platform/kernel/WinError.h"

namespace {

constexpr size_t kMaxNameLength = 255;

}  // namespace

CCameraMem::CCameraMem() = default;

CCameraMem::~CCameraMem()
{
    // The view is set only by a complete Create, so the release and close happen only then.
    if (m_view) {
        Unlock();
        CloseHandle(m_mapping);
    }
}

void* CCameraMem::Create(int size)
{
    if (std::strlen(kName) > kMaxNameLength || size <= 0 || m_view)
        return nullptr;
    HANDLE mapping = CreateFileMapping(kName, static_cast<uint32_t>(size));
    if (!mapping)
        return nullptr;
    void* view = MapViewOfFile(mapping);
    if (!view) {
        CloseHandle(mapping);
        return nullptr;
    }
    // The first one to make the mutex lets go of it at once; later ones never owned it.
    auto mutex = std::make_unique<CMutex>(true, kMutexName);
    if (GetLastError() != ERROR_ALREADY_EXISTS)
        mutex->Unlock();
    m_mapping = mapping;
    m_view = view;
    m_size = size;
    m_mutex = std::move(mutex);
    return m_view;
}

void CCameraMem::Lock()
{
    if (!m_mutex)
        return;
    m_mutex->Lock(INFINITE);
    m_held = 1;
}

void CCameraMem::Unlock()
{
    if (m_held && m_mutex) {
        m_mutex->Unlock();
        m_held = 0;
    }
}
