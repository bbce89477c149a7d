#pragma once
// The USB bus as the relay library sees it: the devices present, opening one, and the version
// text of whatever carries the requests. The library uses libusb (LibusbRelayBus); a bus module
// named by the environment can stand in for it (RelayBusSelection), which is how the tests put
// simulated modules on the bus.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WbxDllX86/RelayUsbLink.h"

// Where a device sits and whose it is, as the bus lists it without asking the device.
struct UsbDeviceEntry {
    uint8_t busNumber = 0;
    std::vector<uint8_t> portPath;  // the ports from the root hub down
    uint16_t vendorId = 0;
};

class RelayUsbBus {
public:
    virtual ~RelayUsbBus() = default;

    // The relay modules' USB vendor id as the installation gives it; 0 when it gives none.
    virtual uint16_t ModuleVendorId() = 0;
    // Every device present, in no particular order.
    virtual std::vector<UsbDeviceEntry> ListDevices() = 0;
    // The device at that place, opened; nullptr when it is gone or may not be opened.
    virtual std::unique_ptr<RelayUsbLink> Open(const UsbDeviceEntry& device) = 0;
    // The version of what carries the requests, reported as the modules' driver version.
    virtual std::string VersionText() = 0;
};

// The entry point of a bus module, an extern "C" function of this name: a new bus, which the
// library deletes before it unloads the module.
using RelayUsbBusFactory = RelayUsbBus* (*)();
inline constexpr const char* kRelayUsbBusFactoryName = "CreateRelayUsbBus";
