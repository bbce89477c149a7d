#include "cv_util1/CProcMutx.h"

#include <mutex>
#include <vector>

#include "platform/kernel/FileMapping.h"
#include "platform/kernel/WinError.h"

namespace {

// The mappings stay open until the process ends, whatever becomes of the objects that made
// them; kept here so they stay reachable rather than dropped.
void HoldForProcessLife(HANDLE mapping)
{
    static std::mutex lock;
    static auto* held = new std::vector<HANDLE>;
    std::lock_guard<std::mutex> guard(lock);
    held->push_back(mapping);
}

}  // namespace

CProcMutx::CProcMutx() = default;

CProcMutx::CProcMutx(const CProcMutx& other) = default;

CProcMutx::~CProcMutx() = default;

CProcMutx& CProcMutx::operator=(const CProcMutx& other) = default;

int CProcMutx::IsOnlyProcess(const char* name)
{
    // Five bytes, as the name's memory was always sized; nobody reads them.
    HANDLE mapping = CreateFileMapping(name, 5);
    const bool existed = mapping && GetLastError() == ERROR_ALREADY_EXISTS;
    if (mapping) {
        HoldForProcessLife(mapping);
        m_hMapping = mapping;
    }
    m_bOnlyProcess = existed ? 0 : 1;
    return m_bOnlyProcess;
}
