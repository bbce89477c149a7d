/*
 * Loads the built library with dlopen, looks up each exported function by name into the member
 * pointer of the same name, and on destruction unloads it and checks that it left the process. The
 * bus-module variable is set or cleared before dlopen, so it is in place when the library loads.
 * The constructor checks with RTLD_NOLOAD that no copy is loaded yet, and Unload uses the same
 * probe afterwards, so each load starts fresh.
 */
#include "tests/WbxDllX86/RelayLibrary.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "WbxDllX86/RelayBusSelection.h"

namespace {

template <typename Function>
void Find(void* handle, const char* name, Function& function)
{
    // A missing export records a failure but does not stop the load; its member pointer stays
    // null.
    function = reinterpret_cast<Function>(dlsym(handle, name));
    EXPECT_NE(function, nullptr) << name << " is not exported";
}

}  // namespace

RelayLibrary::RelayLibrary(const char* busModule)
{
    if (busModule)
        setenv(RelayBusSelection::kModuleVariable, busModule, 1);
    else
        unsetenv(RelayBusSelection::kModuleVariable);
    EXPECT_EQ(dlopen(Path(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library is loaded already";
    m_handle = dlopen(Path(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        ADD_FAILURE() << dlerror();
        return;
    }
#define WBX_FIND(name) Find(m_handle, #name, name)
    WBX_FIND(kqRelayNumberOfModules);
    WBX_FIND(kqRelaySerialNumber);
    WBX_FIND(kqRelayDllVersion);
    WBX_FIND(kqRelayDriverVersion);
    WBX_FIND(kqRelayFirmwareVersion);
    WBX_FIND(kqRelayModuleName);
    WBX_FIND(kqRelayMaxRelays);
    WBX_FIND(kqRelayFlashLed);
    WBX_FIND(kqRelaySetBitPattern);
    WBX_FIND(kqRelayBitPattern);
    WBX_FIND(kqRelayIsRelayOn);
    WBX_FIND(kqRelaySetRelayState);
    WBX_FIND(kqRelayLastStatus);
#undef WBX_FIND
}

RelayLibrary::~RelayLibrary()
{
    EXPECT_TRUE(Unload()) << Path() << " stayed loaded";
}

bool RelayLibrary::Unload()
{
    if (!m_handle)
        return true;
    dlclose(m_handle);
    m_handle = nullptr;
    void* again = dlopen(Path(), RTLD_NOW | RTLD_NOLOAD);
    if (!again)
        return true;
    dlclose(again);
    return false;
}
