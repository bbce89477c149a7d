#pragma once
// Relay boards as the tests put them on the simulated bus, and the library loaded over that
// bus. The command bytes each product answers are written out here on their own, so that a
// wrong row in the library's command table shows as a board that does not answer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/WbxDllX86/RelayLibrary.h"
#include "tests/WbxDllX86/sim/SimulatedUsbBus.h"

namespace relayboards {

// A product id no row of the command table lists.
constexpr uint16_t kUnlistedProduct = 0x4D52;

struct ProductBytes {
    uint8_t init;  // 0: the product is asked nothing at open
    uint8_t countByte;
    uint8_t getState;
};

inline ProductBytes BytesOf(uint16_t product)
{
    switch (product) {
    case 0x1200: return {0x03, 0, 0x04};
    case 0x8229: return {0x03, 1, 0x04};
    case 0x1281: return {0x00, 0, 0xB5};
    case 0x1283: return {0x00, 0, 0xC6};
    default: return {0xB2, 0, 0xB7};
    }
}

// A board with its serial, name "Relay board" and firmware "FW 1.4", which reports `relays`
// to its init command and `state` to its get-state command.
inline SimulatedModule Board(const std::u16string& serial, uint8_t relays, uint32_t state = 0,
                             uint16_t product = kUnlistedProduct)
{
    SimulatedModule m;
    m.productId = product;
    m.strings[5] = SimulatedModule::StringDescriptor(serial);
    m.strings[4] = SimulatedModule::StringDescriptor(u"Relay board");
    m.strings[3] = SimulatedModule::StringDescriptor(u"FW 1.4");
    const ProductBytes bytes = BytesOf(product);
    if (bytes.init != 0) {
        std::array<uint8_t, 16> reply{};
        reply[bytes.countByte] = relays;
        m.replies[bytes.init] = reply;
    }
    m.replies[bytes.getState] = SimulatedModule::Reply({static_cast<uint8_t>(state), static_cast<uint8_t>(state >> 8),
                                                        static_cast<uint8_t>(state >> 16),
                                                        static_cast<uint8_t>(state >> 24)});
    return m;
}

// The same board at another place on the bus.
inline SimulatedModule At(SimulatedModule m, uint8_t busNumber, std::vector<uint8_t> portPath)
{
    m.busNumber = busNumber;
    m.portPath = std::move(portPath);
    return m;
}

// Boards one after the other on bus 1, ports 1, 2, ...
inline std::vector<SimulatedModule> InARow(std::vector<SimulatedModule> boards)
{
    for (size_t i = 0; i < boards.size(); ++i)
        boards[i] = At(boards[i], 1, {static_cast<uint8_t>(i + 1)});
    return boards;
}

// A bus installed with the boards and the library freshly loaded over it; the library goes
// before the bus.
struct LoadedOverBus {
    explicit LoadedOverBus(std::vector<SimulatedModule> modules) : bus(std::move(modules))
    {
        bus.Install();
        library = std::make_unique<RelayLibrary>(RelayLibrary::SimulatedBusPath());
    }
    ~LoadedOverBus() { library.reset(); }

    SimulatedUsbBus bus;
    std::unique_ptr<RelayLibrary> library;
};

using Command = std::array<uint8_t, 6>;

}  // namespace relayboards
