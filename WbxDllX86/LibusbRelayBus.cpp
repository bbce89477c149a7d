/*
 * Puts the relay library's bus on libusb. A context made in the constructor lists the devices
 * present and opens one matched by bus number, port path and vendor id, wrapping its handle in a
 * link. Each listing and each open asks libusb for a fresh device list and frees it before
 * returning. The link reads descriptors with control transfers and answers every command exchange
 * as failed.
 */
#include "WbxDllX86/LibusbRelayBus.h"

#include <libusb.h>

#include <algorithm>
#include <string>

namespace {

// Owns one opened libusb handle and closes it when destroyed, so it cannot be copied.
class LibusbLink : public RelayUsbLink {
public:
    explicit LibusbLink(libusb_device_handle* handle) : m_handle(handle) {}
    ~LibusbLink() override { libusb_close(m_handle); }
    LibusbLink(const LibusbLink&) = delete;
    LibusbLink& operator=(const LibusbLink&) = delete;

    int GetDescriptor(uint8_t type, uint8_t index, uint16_t languageId, std::span<uint8_t> data) override
    {
        // wValue carries the descriptor type in its high byte and the index in its low byte, e.g.
        // type 3 index 5 gives 0x0305; the length is capped at 0xFFFF because the request's length
        // field is 16 bits.
        const int r = libusb_control_transfer(
            m_handle, LIBUSB_ENDPOINT_IN, LIBUSB_REQUEST_GET_DESCRIPTOR, static_cast<uint16_t>((type << 8) | index),
            languageId, data.data(), static_cast<uint16_t>(std::min<size_t>(data.size(), 0xFFFF)),
            LibusbRelayBus::kRequestTimeoutMs);
        // Every negative libusb error code becomes -1, as the link interface asks; otherwise r is
        // the count of bytes received.
        return r < 0 ? -1 : r;
    }

    // The module's command goes through a transfer of the vendor's choosing that is not known
    // here; answering it as failed keeps the module open and tells the caller.
    bool ExchangeCommand(const std::array<uint8_t, kCommandSize>&, std::array<uint8_t, kReplySize>&) override
    {
        return false;
    }

private:
    libusb_device_handle* m_handle;
};

// Built from what libusb knows without opening the device.
UsbDeviceEntry EntryOf(libusb_device* device)
{
    UsbDeviceEntry entry;
    entry.busNumber = libusb_get_bus_number(device);
    uint8_t ports[8];
    // A negative result, such as a path deeper than the buffer, leaves the path empty.
    const int depth = libusb_get_port_numbers(device, ports, sizeof ports);
    if (depth > 0)
        entry.portPath.assign(ports, ports + depth);
    libusb_device_descriptor descriptor{};
    // When the descriptor cannot be read the vendor id stays 0, which never matches a module's
    // vendor id.
    if (libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS)
        entry.vendorId = descriptor.idVendor;
    return entry;
}

}  // namespace

LibusbRelayBus::LibusbRelayBus(const std::string& rulePath) : m_vendorId(RelayVendorRule::ReadVendorId(rulePath))
{
    // A failed start leaves the context null, which makes ListDevices report nothing and Open fail
    // instead of the constructor failing.
    if (libusb_init(&m_context) != LIBUSB_SUCCESS)
        m_context = nullptr;
}

LibusbRelayBus::~LibusbRelayBus()
{
    if (m_context)
        libusb_exit(m_context);
}

std::vector<UsbDeviceEntry> LibusbRelayBus::ListDevices()
{
    std::vector<UsbDeviceEntry> entries;
    if (!m_context)
        return entries;
    libusb_device** list = nullptr;
    // A negative count (an error) skips the loop.
    const ssize_t count = libusb_get_device_list(m_context, &list);
    for (ssize_t i = 0; i < count; ++i)
        entries.push_back(EntryOf(list[i]));
    // The 1 also drops libusb's reference to each listed device as the list goes.
    if (list)
        libusb_free_device_list(list, 1);
    return entries;
}

std::unique_ptr<RelayUsbLink> LibusbRelayBus::Open(const UsbDeviceEntry& wanted)
{
    if (!m_context)
        return nullptr;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(m_context, &list);
    std::unique_ptr<RelayUsbLink> link;
    for (ssize_t i = 0; i < count && !link; ++i) {
        const UsbDeviceEntry entry = EntryOf(list[i]);
        // All three fields must agree, so another vendor's device plugged into the same port is
        // not opened.
        if (entry.busNumber != wanted.busNumber || entry.portPath != wanted.portPath || entry.vendorId != wanted.vendorId)
            continue;
        libusb_device_handle* handle = nullptr;
        if (libusb_open(list[i], &handle) == LIBUSB_SUCCESS)
            link = std::make_unique<LibusbLink>(handle);
        // The first match ends the search even when opening it fails, and then the result is null.
        break;
    }
    if (list)
        libusb_free_device_list(list, 1);
    return link;
}

std::string LibusbRelayBus::VersionText()
{
    const libusb_version* v = libusb_get_version();
    return "libusb " + std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->micro);
}
