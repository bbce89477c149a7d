/*
 * Makes the bus once, on the first call of Bus, and keeps that answer even when a named module
 * fails, so later calls return the same bus or the same null.
 */
#include "WbxDllX86/RelayBusSelection.h"

#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "WbxDllX86/LibusbRelayBus.h"
#include "platform/kernel/DebugOutput.h"

RelayBusSelection::~RelayBusSelection()
{
    m_bus.reset();
    if (m_module)
        dlclose(m_module);
}

RelayUsbBus* RelayBusSelection::Bus()
{
    if (m_chosen)
        return m_bus.get();
    // Set before any attempt, so a failure is not retried on later calls.
    m_chosen = true;
    // Not taken from the environment of a program that runs with raised privileges.
    const char* module = secure_getenv(kModuleVariable);
    if (!module || !*module) {
        m_bus = std::make_unique<LibusbRelayBus>();
        return m_bus.get();
    }
    m_module = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!m_module) {
        const char* why = dlerror();
        // The loader's own reason, or the module path when it gives none.
        OutputDebugString(std::string("WbxDllX86: bus module not loaded: ") + (why ? why : module) + "\n");
        return nullptr;
    }
    const auto create = reinterpret_cast<RelayUsbBusFactory>(dlsym(m_module, kRelayUsbBusFactoryName));
    if (create)
        m_bus.reset(create());
    if (!m_bus) {
        OutputDebugString(std::string("WbxDllX86: bus module gives no bus: ") + module + "\n");
        // A module with no factory, or whose factory returns null, is unloaded and the null bus is
        // returned.
        dlclose(m_module);
        m_module = nullptr;
    }
    return m_bus.get();
}
