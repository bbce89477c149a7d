#pragma once
// A USB bus with simulated relay modules for the relay library's tests, on this machine that
// has no USB host controller. It lives in a bus module of its own (libwbx_simulated_bus.so):
// the test program links it and points WBXDLLX86_USB_BUS at it, so the library it loads makes
// its bus from the same module and both see the one bus the test installed.
//
// The modules answer as devices do: the device descriptor and string descriptors are sent as
// raw bytes, and each command is answered by the reply its command byte has been given (zeros
// when none). Every command's six bytes are recorded, as are the bus's listings, opens and
// closes. One thread at a time.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct SimulatedModule {
    uint8_t busNumber = 1;
    std::vector<uint8_t> portPath = {1};
    uint16_t vendorId = 0;  // 0: the bus's module vendor
    uint16_t productId = 0;
    // String descriptors as the device sends them, by index. Index 0, the languages, lists
    // `language` unless given; the texts are sent only in that language.
    std::map<uint8_t, std::vector<uint8_t>> strings;
    uint16_t language = 0x0409;
    // The reply to each command byte.
    std::map<uint8_t, std::array<uint8_t, 16>> replies;
    bool opens = true;
    bool descriptorsFail = false;
    bool deviceDescriptorFails = false;
    bool commandsFail = false;

    // The bytes of a string descriptor holding the text (UTF-16LE).
    static std::vector<uint8_t> StringDescriptor(std::u16string_view text);
    // A reply whose first bytes are the given ones.
    static std::array<uint8_t, 16> Reply(std::initializer_list<uint8_t> head);
};

class SimulatedUsbBus {
public:
    static constexpr uint16_t kModuleVendorId = 0x1A2B;

    struct SentCommand {
        size_t module;  // index into modules
        std::array<uint8_t, 6> bytes;
    };

    explicit SimulatedUsbBus(std::vector<SimulatedModule> modules = {});
    // Uninstalls this bus when it is installed. Whatever the library made of it must be gone.
    ~SimulatedUsbBus();
    SimulatedUsbBus(const SimulatedUsbBus&) = delete;
    SimulatedUsbBus& operator=(const SimulatedUsbBus&) = delete;

    // The bus that buses made from now on answer from.
    void Install();

    std::vector<SimulatedModule> modules;
    uint16_t vendorId = kModuleVendorId;
    std::string versionText = "SimBus 2.1";

    // What the library did.
    int busesMade = 0;
    int busesDeleted = 0;
    int listings = 0;
    int opens = 0;
    int closes = 0;
    std::vector<SentCommand> commands;

    int OpenLinks() const { return opens - closes; }
    // The commands sent since the given count, as their six bytes.
    std::vector<std::array<uint8_t, 6>> CommandsSince(size_t from) const;
};
