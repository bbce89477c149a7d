#include "platform/kernel/FileMapping.h"

#include <memory>
#include <vector>

#include "platform/kernel/NamedClaim.h"
#include "platform/kernel/WinError.h"

namespace {

struct Mapping : plat::KernelObject {
    std::vector<unsigned char> memory;
    std::shared_ptr<plat::NamedClaim> claim;
};

}  // namespace

HANDLE CreateFileMapping(const char* name, uint32_t size)
{
    if (size == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* mapping = new Mapping;
    mapping->memory.assign(size, 0);
    bool existed = false;
    if (name && *name)
        mapping->claim = plat::NamedClaim::Claim(name, existed);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return mapping;
}

void* MapViewOfFile(HANDLE mapping)
{
    auto* object = mapping == INVALID_HANDLE_VALUE ? nullptr : dynamic_cast<Mapping*>(mapping);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object->memory.data();
}
