/*
 * Keeps one relay module open for the process and reads everything callers ask about once, when it
 * opens it. A selection goes through OpenNthModule or FindModuleBySerial to OpenDeviceNumber,
 * which lists the devices with the rule's vendor id and opens the n-th in bus and port order.
 * ReadModuleInfo then reads the product id, picks the command row, reads the strings and driver
 * version, and asks modules that have an init command for their relay count. Every request writes
 * its outcome into the last status, so a call's status is that of its last request. Commands share
 * one reply buffer, cleared before each exchange.
 */
#include "WbxDllX86/WbxInterface.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <tuple>

#include "WbxDllX86/UsbDescriptors.h"

WbxInterface theWbxInterface;

namespace {

// Runs the exit step when the library is unloaded or the process ends: built after the
// application object, so it goes first and the object is destroyed after its exit step.
struct ExitStepAtUnload {
    ~ExitStepAtUnload() { theWbxInterface.ExitInstance(); }
} g_exitStepAtUnload;

// The reply of a text request: at most `size` bytes, ending at the first zero byte.
std::string ReplyText(const std::string& bytes, size_t size)
{
    // The size cut comes first, e.g. "ABC", a zero byte and "xyz" with size 32 give "ABC".
    const std::string whole = bytes.substr(0, size);
    return whole.substr(0, whole.find('\0'));
}

}  // namespace

WbxInterface::~WbxInterface()
{
    CloseModule();
}

int WbxInterface::ExitInstance()
{
    CloseModule();
    return 0;
}

bool WbxInterface::SelectModule(std::string_view serial)
{
    // An empty serial reopens the first module even when it is already open, so its information is
    // read again.
    if (serial.empty())
        OpenNthModule(1);
    else if (!(m_opened && serial == m_serialNumber))
        FindModuleBySerial(serial);
    return m_opened;
}

bool WbxInterface::OpenNthModule(uint8_t n)
{
    CloseModule();
    unsigned present = 0;
    // Only device numbers that open count as present; the n-th stays open with its information
    // read, and each earlier one is closed at once.
    for (uint8_t device = 1; device < kHighestModuleNumber; ++device) {
        if (!OpenDeviceNumber(device))
            continue;
        if (++present == n) {
            // The status left is that of the last request made while reading, so a module whose
            // reads fail is still open.
            ReadModuleInfo(true);
            return true;
        }
        CloseModule();
    }
    return false;
}

bool WbxInterface::FindModuleBySerial(std::string_view serial)
{
    // A missing n-th module does not end the search: each try scans from device 1 again.
    for (uint8_t n = 1; n < kHighestModuleNumber; ++n)
        if (OpenNthModule(n) && m_serialNumber == serial)
            return true;
    // Drops whatever the last try left open; -10 replaces the statuses the tries' reads set.
    CloseModule();
    m_lastStatus = RelayStatus::ModuleNotFound;
    return false;
}

std::vector<UsbDeviceEntry> WbxInterface::ListModules()
{
    std::vector<UsbDeviceEntry> modules;
    RelayUsbBus* bus = m_bus.Bus();
    if (!bus)
        return modules;
    const uint16_t vendor = bus->ModuleVendorId();
    // Vendor 0 means the rule names none, and then no device counts as a module.
    if (vendor == 0)
        return modules;
    for (UsbDeviceEntry& entry : bus->ListDevices())
        if (entry.vendorId == vendor)
            modules.push_back(std::move(entry));
    return modules;
}

bool WbxInterface::OpenDeviceNumber(uint8_t deviceNumber)
{
    CloseModule();
    std::vector<UsbDeviceEntry> modules = ListModules();
    // A number above the count fails after the close, so a failed open leaves nothing open.
    if (deviceNumber == 0 || deviceNumber > modules.size())
        return false;
    // Device n is the n-th module in bus and port order; a scan opens every number in turn, so
    // only the one wanted is put in its place.
    const auto wanted = modules.begin() + (deviceNumber - 1);
    // nth_element places only the wanted entry, in linear time on average, without sorting the
    // rest. Entries compare by bus, then by port path: bus 1 path {2} comes before bus 1 path
    // {2,1}, which comes before bus 2 path {1}.
    std::nth_element(modules.begin(), wanted, modules.end(), [](const UsbDeviceEntry& a, const UsbDeviceEntry& b) {
        return std::tie(a.busNumber, a.portPath) < std::tie(b.busNumber, b.portPath);
    });
    // Bus() is not null here, since ListModules returns entries only when it has a bus.
    m_device = m_bus.Bus()->Open(*wanted);
    return m_device != nullptr;
}

void WbxInterface::CloseModule()
{
    // Clearing first resets m_opened and the texts, so nothing of a closed module is reported.
    ReadModuleInfo(false);
    m_device.reset();
}

void WbxInterface::ReadModuleInfo(bool read)
{
    if (!read) {
        m_productId = 0;
        m_serialNumber.clear();
        m_driverVersion.clear();
        m_firmwareVersion.clear();
        m_moduleName.clear();
        m_relayCount = 0;
        m_opened = false;
        return;
    }
    m_productId = ReadProductId();
    SetCommandTable(m_productId);
    m_serialNumber = ReadModuleString(kSerialStringIndex);
    m_driverVersion = ReadDriverVersion();
    m_firmwareVersion = ReadModuleString(kFirmwareStringIndex);
    m_moduleName = ReadModuleString(kNameStringIndex);
    // Products without an init command already have a count of 1 from SetCommandTable; for the
    // others a failed exchange gives 0, because the reply was zero-filled.
    if (m_commands.init != 0) {
        SendRelayCommand(m_commands.init, 0);
        m_relayCount = m_reply[m_commands.countByteIndex];
    }
    m_opened = true;
}

bool WbxInterface::Outcome(bool succeeded)
{
    m_lastStatus = succeeded ? RelayStatus::Success : RelayStatus::RequestFailed;
    return succeeded;
}

RelayStatus WbxInterface::SendRelayCommand(uint8_t command, uint32_t value)
{
    const std::array<uint8_t, RelayUsbLink::kCommandSize> bytes = {
        kCommandLead, command, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    // A failed exchange leaves no reply: the bytes of an earlier command, perhaps of another
    // module, must not be read as this one's relay count or relay state.
    m_reply.fill(0);
    std::array<uint8_t, RelayUsbLink::kReplySize> reply{};
    // Only a successful exchange copies its reply in; a missing device counts as a failed request.
    if (Outcome(m_device && m_device->ExchangeCommand(bytes, reply)))
        m_reply = reply;
    return m_lastStatus;
}

uint32_t WbxInterface::ReadRelayState()
{
    uint32_t mask = 1;
    if (m_relayCount >= kAddressableRelays)
        mask = 0xFFFFFFFFu;
    else if (m_relayCount >= 2)
        mask = (1u << m_relayCount) - 1;
    SendRelayCommand(m_commands.getState, 0);
    // Reply bytes 0 to 3 hold the state, lowest first: relay 1 is bit 0 of byte 0.
    const uint32_t state = static_cast<uint32_t>(m_reply[0]) | static_cast<uint32_t>(m_reply[1]) << 8 |
                           static_cast<uint32_t>(m_reply[2]) << 16 | static_cast<uint32_t>(m_reply[3]) << 24;
    return state & mask;
}

uint16_t WbxInterface::ReadProductId()
{
    std::array<uint8_t, UsbDescriptors::kDeviceSize> bytes{};
    // A short reply fails ProductId's length check, and then the id becomes 0 with status -30.
    const int got = m_device ? m_device->GetDescriptor(UsbDescriptors::kDeviceType, 0, 0, bytes) : -1;
    const std::optional<uint16_t> id =
        got < 0 ? std::nullopt : UsbDescriptors::ProductId(std::span(bytes.data(), static_cast<size_t>(got)));
    Outcome(id.has_value());
    return id.value_or(0);
}

std::string WbxInterface::ReadModuleString(uint8_t index)
{
    std::array<uint8_t, UsbDescriptors::kMaxSize> bytes{};
    const auto request = [&](uint8_t which, uint16_t language) {
        const int got = m_device ? m_device->GetDescriptor(UsbDescriptors::kStringType, which, language, bytes) : -1;
        return std::span<const uint8_t>(bytes.data(), got < 0 ? 0 : static_cast<size_t>(got));
    };
    // String descriptor 0 gives the language; when it is missing or lists none, US English is
    // asked for. Only the second request's outcome goes into the status.
    const uint16_t language = UsbDescriptors::FirstLanguage(request(0, 0)).value_or(UsbDescriptors::kEnglishUs);
    const std::optional<std::string> text = UsbDescriptors::Text(request(index, language));
    Outcome(text.has_value());
    // A 40-character name, for example, is cut to 32 bytes.
    return text ? ReplyText(*text, kStringReplySize) : std::string();
}

std::string WbxInterface::ReadDriverVersion()
{
    RelayUsbBus* bus = m_bus.Bus();
    // Success needs only an open device and a bus; the version text comes from the bus, not from
    // the device.
    Outcome(m_device && bus);
    return m_device && bus ? ReplyText(bus->VersionText(), kDriverVersionReplySize) : std::string();
}

void WbxInterface::SetCommandTable(uint16_t productId)
{
    m_commands = RelayCommandTable::ForProduct(productId);
    // Rows with an init command leave the count for ReadModuleInfo to ask the module.
    if (m_commands.init == 0)
        m_relayCount = 1;
}

bool WbxInterface::IsAddressableRelay(uint8_t relay) const
{
    // The bound of 32 is checked apart from the count because a module's count byte can exceed 32.
    return relay != 0 && relay <= m_relayCount && relay <= kAddressableRelays;
}
