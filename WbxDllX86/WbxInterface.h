#pragma once
// The relay library's one application object: it keeps the one open relay module of the
// process with the texts, product id, command bytes and relay count read from it right after
// it was opened, and the status of the last call. A caller names a module by its serial; the
// object opens another only when a call names a different serial. Built when the library is
// loaded, touching no device; its exit step at unload closes the open module.
//
// Device number n is the n-th relay module on the bus, in bus and port order; a module is a
// device with the installation's vendor id (RelayUsbBus::ModuleVendorId). The product id is
// the device descriptor's idProduct and the texts are string descriptors by index.
//
// No lock: the exported functions are to be called from one thread at a time.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "WbxDllX86/RelayBusSelection.h"
#include "WbxDllX86/RelayCommandTable.h"
#include "WbxDllX86/RelayStatus.h"
#include "WbxDllX86/RelayUsbLink.h"

class WbxInterface {
public:
    // Device numbers run from 1 to this; selections stop below it.
    static constexpr uint8_t kHighestModuleNumber = 127;
    static constexpr uint8_t kFirmwareStringIndex = 3;
    static constexpr uint8_t kNameStringIndex = 4;
    static constexpr uint8_t kSerialStringIndex = 5;
    // The most bytes of text a string request and the driver-version request give.
    static constexpr size_t kStringReplySize = 32;
    static constexpr size_t kDriverVersionReplySize = 16;
    // The relay state and its masks are this many bits wide: higher relays cannot be addressed.
    static constexpr uint8_t kAddressableRelays = 32;
    // Sent first in every command.
    static constexpr uint8_t kCommandLead = 0x08;

    WbxInterface() = default;
    ~WbxInterface();
    WbxInterface(const WbxInterface&) = delete;
    WbxInterface& operator=(const WbxInterface&) = delete;

    // At unload: closes the open module. Returns the exit code, 0.
    int ExitInstance();

    RelayStatus LastStatus() const { return m_lastStatus; }
    void SetLastStatus(RelayStatus status) { m_lastStatus = status; }

    // The module a call names: the first present one for an empty serial (always scanned
    // afresh), the open one when the serial is its serial, else the one found by serial.
    // True when a module is open afterwards.
    bool SelectModule(std::string_view serial);
    // Opens the n-th present module among device numbers 1 to 126 and reads its information;
    // false, with no module open, when there are fewer.
    bool OpenNthModule(uint8_t n);
    // Tries the 1st to the 126th present module for the serial; -10 and no module open when
    // none has it.
    bool FindModuleBySerial(std::string_view serial);

    // Closes the open module and opens device number n (1 to 127) without reading anything.
    bool OpenDeviceNumber(uint8_t deviceNumber);
    // Clears the module information and closes the device.
    void CloseModule();
    // Reads the open module's information (true) or clears it (false).
    void ReadModuleInfo(bool read);
    // Sends a command with its 32-bit value; the reply lands in the reply buffer.
    RelayStatus SendRelayCommand(uint8_t command, uint32_t value);
    // The relays that are on, masked to the relay count (to relay 1 for a count of 0 or 1).
    uint32_t ReadRelayState();
    // The open module's product id; 0 after a failed request.
    uint16_t ReadProductId();
    // The text of a string descriptor, at most 32 bytes, up to its first zero byte; empty
    // after a failed request.
    std::string ReadModuleString(uint8_t index);
    // The version text of what carries the requests, at most 16 bytes.
    std::string ReadDriverVersion();
    // The command bytes of the product's row; a product without an init command has one relay.
    void SetCommandTable(uint16_t productId);

    bool IsOpened() const { return m_opened; }
    const std::string& SerialNumber() const { return m_serialNumber; }
    const std::string& DriverVersion() const { return m_driverVersion; }
    const std::string& FirmwareVersion() const { return m_firmwareVersion; }
    const std::string& ModuleName() const { return m_moduleName; }
    uint16_t ProductId() const { return m_productId; }
    uint8_t RelayCount() const { return m_relayCount; }
    const RelayCommandTable& Commands() const { return m_commands; }
    // Whether the relay number names a relay of the open module that a 32-bit mask can hold.
    bool IsAddressableRelay(uint8_t relay) const;

private:
    // The relay modules present, in no particular order.
    std::vector<UsbDeviceEntry> ListModules();
    // The request's outcome into the last status.
    bool Outcome(bool succeeded);

    // Declared before the device so the device closes before its bus goes.
    RelayBusSelection m_bus;
    std::unique_ptr<RelayUsbLink> m_device;
    RelayStatus m_lastStatus = RelayStatus::NoCall;

    std::string m_serialNumber;
    std::string m_driverVersion;
    std::string m_firmwareVersion;
    uint16_t m_productId = 0;
    std::string m_moduleName;
    bool m_opened = false;
    uint8_t m_relayCount = 0;
    RelayCommandTable m_commands = RelayCommandTable::ForProduct(0);
    std::array<uint8_t, RelayUsbLink::kReplySize> m_reply{};
};

// The library's application object, one per process.
extern WbxInterface theWbxInterface;
