#pragma once
// Chooses and owns the bus the relay library talks to, made at the first device request so
// that loading the library touches nothing. The bus is libusb's unless the environment variable
// WBXDLLX86_USB_BUS names a bus module: a shared library with an extern "C" CreateRelayUsbBus
// (RelayUsbBus.h), such as the tests' simulated bus. A module that cannot be loaded leaves the
// bus without devices rather than falling back to real hardware.
#include <memory>

#include "WbxDllX86/RelayUsbBus.h"

class RelayBusSelection {
public:
    static constexpr const char* kModuleVariable = "WBXDLLX86_USB_BUS";

    RelayBusSelection() = default;
    // The bus first, then the module whose code it runs.
    ~RelayBusSelection();
    RelayBusSelection(const RelayBusSelection&) = delete;
    RelayBusSelection& operator=(const RelayBusSelection&) = delete;

    // The bus, made on the first call; nullptr when a named bus module failed.
    RelayUsbBus* Bus();

private:
    bool m_chosen = false;
    void* m_module = nullptr;
    std::unique_ptr<RelayUsbBus> m_bus;
};
