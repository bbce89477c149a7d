/*
 * Named shared memory as handles: creating or opening a name wraps a SharedSection in a Mapping
 * object, and each view is a pointer into the section's data. A process-wide table keyed by view
 * address holds a reference to the section's memory and a count. That reference keeps a view
 * usable after its handle is closed, and it is dropped only when every MapViewOfFile of that
 * address has been unmapped.
 */
#include "platform/kernel/FileMapping.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/kernel/SharedSection.h"
#include "platform/kernel/WinError.h"

namespace {

struct Mapping : plat::KernelObject {
    std::shared_ptr<plat::SharedSection> section;
};

// Views by address: each keeps its memory mapped until unmapped as often as it was mapped.
struct View {
    std::shared_ptr<void> memory;
    int count = 0;
};
std::mutex g_viewLock;
std::map<const void*, View>& Views()
{
    static auto* views = new std::map<const void*, View>;
    return *views;
}

Mapping* AsMapping(HANDLE handle)
{
    // INVALID_HANDLE_VALUE is no object to cast, so it is checked first; a handle of any other
    // kind casts to null.
    return handle == INVALID_HANDLE_VALUE ? nullptr : dynamic_cast<Mapping*>(handle);
}

}  // namespace

HANDLE CreateFileMapping(const char* name, uint32_t size)
{
    if (size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool existed = false;
    auto section = plat::SharedSection::Create(name, plat::SharedSection::Kind::Mapping, size, nullptr, existed);
    if (!section)
        return nullptr;
    auto* mapping = new Mapping;
    mapping->section = std::move(section);
    // Success is set explicitly so that a stale last error cannot read as ERROR_ALREADY_EXISTS.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return mapping;
}

HANDLE OpenFileMapping(uint32_t, bool, const char* name)
{
    auto section = plat::SharedSection::Open(name, plat::SharedSection::Kind::Mapping);
    if (!section)
        return nullptr;
    auto* mapping = new Mapping;
    mapping->section = std::move(section);
    SetLastError(ERROR_SUCCESS);
    return mapping;
}

void* MapViewOfFile(HANDLE mapping)
{
    return MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
}

void* MapViewOfFile(HANDLE mapping, uint32_t, uint32_t offsetHigh, uint32_t offsetLow, size_t bytes)
{
    Mapping* object = AsMapping(mapping);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const uint64_t offset = (static_cast<uint64_t>(offsetHigh) << 32) | offsetLow;
    const size_t size = object->section->Size();
    // The check uses a subtraction so offset plus bytes cannot overflow. With 0 bytes any offset
    // up to the size passes: size 4096, offset 4096, bytes 0 gives a view at the very end.
    if (offset > size || bytes > size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    void* view = static_cast<unsigned char*>(object->section->Data()) + offset;
    std::lock_guard<std::mutex> lock(g_viewLock);
    // Mapping the same address again reuses its entry and raises its count, so it takes as many
    // unmaps.
    View& entry = Views()[view];
    entry.memory = object->section->Memory();
    ++entry.count;
    return view;
}

bool UnmapViewOfFile(const void* view)
{
    std::shared_ptr<void> released;  // unmapped outside the lock
    std::lock_guard<std::mutex> lock(g_viewLock);
    auto found = Views().find(view);
    if (found == Views().end())
        return plat::Fail(ERROR_INVALID_PARAMETER);
    if (--found->second.count == 0) {
        // The memory reference is moved out and dropped after the lock is released, because
        // released is declared before the lock.
        released = std::move(found->second.memory);
        Views().erase(found);
    }
    return true;
}
