/*
 * Builds the simulated bus that the library reaches through the exported CreateRelayUsbBus. Each
 * call to that factory wraps whichever SimulatedUsbBus was installed last, or none, in a
 * SimulatedBusView. The view lists every module with its bus number, port path and vendor. Open
 * gives a SimulatedLink to the module with the same bus number and port path; links answer
 * descriptor requests from the module's fields and record every command on the shared bus. A view
 * keeps the pointer it was made with, so Install must come before the library makes its bus.
 */
#include "tests/WbxDllX86/sim/SimulatedUsbBus.h"

#include <algorithm>
#include <cstring>

#include "WbxDllX86/RelayUsbBus.h"

namespace {

// Shared by the test and the library, since both reach this one module; null until Install, and
// null again once the installed bus is destroyed.
SimulatedUsbBus* g_installed = nullptr;

constexpr uint8_t kDeviceType = 1;
constexpr uint8_t kStringType = 3;

// Built afresh for each request, so the vendor and product id follow the module's current fields.
std::vector<uint8_t> DeviceDescriptor(const SimulatedModule& m, uint16_t vendor)
{
    return {18, kDeviceType, 0x00, 0x02, 0xFF, 0x00, 0x00, 64,
            static_cast<uint8_t>(vendor), static_cast<uint8_t>(vendor >> 8),
            static_cast<uint8_t>(m.productId), static_cast<uint8_t>(m.productId >> 8),
            0x00, 0x01, 0, 4, 5, 1};
}

class SimulatedLink : public RelayUsbLink {
public:
    // The bus counts every link made and destroyed, so OpenLinks tells how many links the library
    // still holds.
    SimulatedLink(SimulatedUsbBus& bus, size_t module) : m_bus(bus), m_module(module) { ++m_bus.opens; }
    ~SimulatedLink() override { ++m_bus.closes; }
    SimulatedLink(const SimulatedLink&) = delete;
    SimulatedLink& operator=(const SimulatedLink&) = delete;

    int GetDescriptor(uint8_t type, uint8_t index, uint16_t languageId, std::span<uint8_t> data) override
    {
        // Looked up by index on every request, so a test may change the module's fields while a
        // link is open.
        const SimulatedModule& m = m_bus.modules[m_module];
        if (m.descriptorsFail)
            return -1;
        std::vector<uint8_t> sent;
        // The device descriptor is sent only for index 0; its vendor is the module's own, or the
        // bus's when the module's is 0.
        if (type == kDeviceType && index == 0 && !m.deviceDescriptorFails) {
            sent = DeviceDescriptor(m, m.vendorId ? m.vendorId : m_bus.vendorId);
        } else if (type == kStringType) {
            const auto it = m.strings.find(index);
            // Texts are answered only in the module's language; index 0, the language list, is
            // answered whatever language is asked for.
            if (index != 0 && languageId != m.language)
                return -1;  // the device stalls the request
            if (it != m.strings.end())
                sent = it->second;
            else if (index == 0)
                sent = {4, kStringType, static_cast<uint8_t>(m.language), static_cast<uint8_t>(m.language >> 8)};
            else
                return -1;
        } else {
            return -1;
        }
        // A buffer shorter than the descriptor gets its first bytes and the shorter count, as a
        // short transfer would; the length byte inside stays as the module set it.
        const size_t n = std::min(sent.size(), data.size());
        std::copy_n(sent.begin(), n, data.begin());
        return static_cast<int>(n);
    }

    bool ExchangeCommand(const std::array<uint8_t, kCommandSize>& command,
                         std::array<uint8_t, kReplySize>& reply) override
    {
        // Recorded before the failure check, so a command that fails still shows in commands.
        m_bus.commands.push_back({m_module, command});
        const SimulatedModule& m = m_bus.modules[m_module];
        if (m.commandsFail)
            return false;
        // The command byte at index 1 picks the reply; a byte with no reply configured gets an
        // all-zero reply.
        const auto it = m.replies.find(command[1]);
        reply = it != m.replies.end() ? it->second : std::array<uint8_t, kReplySize>{};
        return true;
    }

private:
    SimulatedUsbBus& m_bus;
    size_t m_module;
};

// What the library owns: a view of the installed bus, or of no bus at all.
class SimulatedBusView : public RelayUsbBus {
public:
    // Without an installed bus the view lists nothing, opens nothing, and reports vendor 0 and an
    // empty version. With one, it counts its own making and deletion.
    explicit SimulatedBusView(SimulatedUsbBus* bus) : m_bus(bus)
    {
        if (m_bus)
            ++m_bus->busesMade;
    }
    ~SimulatedBusView() override
    {
        if (m_bus)
            ++m_bus->busesDeleted;
    }
    SimulatedBusView(const SimulatedBusView&) = delete;
    SimulatedBusView& operator=(const SimulatedBusView&) = delete;

    uint16_t ModuleVendorId() override { return m_bus ? m_bus->vendorId : 0; }

    std::vector<UsbDeviceEntry> ListDevices() override
    {
        std::vector<UsbDeviceEntry> entries;
        if (!m_bus)
            return entries;
        ++m_bus->listings;
        for (const SimulatedModule& m : m_bus->modules)
            entries.push_back({m.busNumber, m.portPath, m.vendorId ? m.vendorId : m_bus->vendorId});
        return entries;
    }

    std::unique_ptr<RelayUsbLink> Open(const UsbDeviceEntry& device) override
    {
        if (!m_bus)
            return nullptr;
        // The first module at that bus number and port path decides. One marked as not opening
        // yields null, as does a device that is not on the bus.
        for (size_t i = 0; i < m_bus->modules.size(); ++i) {
            const SimulatedModule& m = m_bus->modules[i];
            if (m.busNumber == device.busNumber && m.portPath == device.portPath)
                return m.opens ? std::make_unique<SimulatedLink>(*m_bus, i) : nullptr;
        }
        return nullptr;
    }

    std::string VersionText() override { return m_bus ? m_bus->versionText : std::string(); }

private:
    SimulatedUsbBus* m_bus;
};

}  // namespace

std::vector<uint8_t> SimulatedModule::StringDescriptor(std::u16string_view text)
{
    // The length byte is the two-byte header plus two bytes per UTF-16 unit: u"B2" gives {6, 3,
    // 'B', 0, '2', 0}.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(2 + 2 * text.size()), kStringType};
    for (const char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

std::array<uint8_t, 16> SimulatedModule::Reply(std::initializer_list<uint8_t> head)
{
    std::array<uint8_t, 16> reply{};
    // A longer head is cut to 16 bytes; the rest stays zero.
    std::copy_n(head.begin(), std::min<size_t>(head.size(), reply.size()), reply.begin());
    return reply;
}

SimulatedUsbBus::SimulatedUsbBus(std::vector<SimulatedModule> modules) : modules(std::move(modules)) {}

SimulatedUsbBus::~SimulatedUsbBus()
{
    // Only the installed bus clears the pointer, so destroying another bus leaves the installed
    // one in place.
    if (g_installed == this)
        g_installed = nullptr;
}

void SimulatedUsbBus::Install()
{
    g_installed = this;
}

std::vector<std::array<uint8_t, 6>> SimulatedUsbBus::CommandsSince(size_t from) const
{
    std::vector<std::array<uint8_t, 6>> sent;
    // A `from` at or past the count gives an empty list.
    for (size_t i = from; i < commands.size(); ++i)
        sent.push_back(commands[i].bytes);
    return sent;
}

// C linkage and default visibility let the library find this factory by name in the bus module.
// The caller must delete the view, and busesDeleted counts that.
extern "C" __attribute__((visibility("default"))) RelayUsbBus* CreateRelayUsbBus()
{
    return new SimulatedBusView(g_installed);
}
