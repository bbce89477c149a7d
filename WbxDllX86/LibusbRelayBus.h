#pragma once
// The USB bus through libusb-1.0: Linux needs no driver of the vendor's, user space reaches the
// modules through usbfs where the installation's udev rule lets the users' group open them.
// libusb starts with the first device request, never when the library loads. Descriptors are
// read from the device with GET_DESCRIPTOR requests. Which transfer carries a module's command
// is the vendor's own and not known here, so every command exchange fails.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "WbxDllX86/RelayUsbBus.h"
#include "WbxDllX86/RelayVendorRule.h"

struct libusb_context;

class LibusbRelayBus : public RelayUsbBus {
public:
    // Control requests give up after this long (ms).
    static constexpr unsigned kRequestTimeoutMs = 1000;

    explicit LibusbRelayBus(const std::string& rulePath = RelayVendorRule::kPath);
    ~LibusbRelayBus() override;
    LibusbRelayBus(const LibusbRelayBus&) = delete;
    LibusbRelayBus& operator=(const LibusbRelayBus&) = delete;

    uint16_t ModuleVendorId() override { return m_vendorId; }
    std::vector<UsbDeviceEntry> ListDevices() override;
    std::unique_ptr<RelayUsbLink> Open(const UsbDeviceEntry& device) override;
    // "libusb" and its version, as "libusb 1.0.26".
    std::string VersionText() override;

private:
    // Null when libusb could not start (no usbfs): then no device is present.
    libusb_context* m_context = nullptr;
    uint16_t m_vendorId = 0;
};
