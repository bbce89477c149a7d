/*
 * Exports the library's C functions over the one WbxInterface object. Each function but
 * kqRelayLastStatus first sets the status to success, then selects the named module and either
 * copies a text read when the module was opened or sends a relay command. Any failure along the
 * way is left in the status. The texts come from what the object read at open time.
 */
#include "WbxDllX86/WbxDllX86Api.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "WbxDllX86/WbxInterface.h"

namespace {

constexpr const char* kDllVersion = "Dll V3.00";
// kqRelayDllVersion answers -20 for any length below this, whatever the version text's own size.
constexpr uint16_t kDllVersionMinLength = 16;

WbxInterface& App()
{
    return theWbxInterface;
}

// Every call but kqRelayLastStatus starts as a success.
void Begin()
{
    App().SetLastStatus(RelayStatus::Success);
}

std::string_view SerialOf(const char* serial)
{
    return serial ? std::string_view(serial) : std::string_view();
}

// At most `length` characters and a zero byte; nothing into a null buffer.
void CopyText(const std::string& text, char* buffer, uint16_t length)
{
    if (!buffer)
        return;
    // A longer text is cut at length, e.g. a 20-character serial with length 16 gives 16
    // characters and the zero byte at buffer[16].
    const size_t n = std::min<size_t>(text.size(), length);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// text points at one of WbxInterface's text getters, so the three text functions share one
// select-then-copy path; when no module is selected nothing is written, not even a zero byte.
void CopyModuleText(const char* serial, char* buffer, uint16_t length, const std::string& (WbxInterface::*text)() const)
{
    Begin();
    if (App().SelectModule(SerialOf(serial)))
        CopyText((App().*text)(), buffer, length);
}

// A relay the open module has and a mask can hold; -20 otherwise.
bool CheckRelay(uint8_t relay)
{
    // Refuses relay 0, relays above the count and relays above 32, which keeps the callers' shift
    // by relay - 1 between 0 and 31.
    if (App().IsAddressableRelay(relay))
        return true;
    App().SetLastStatus(RelayStatus::BadArgument);
    return false;
}

}  // namespace

extern "C" {

uint8_t kqRelayNumberOfModules()
{
    Begin();
    unsigned count = 0;
    // Each device number is opened without reading information; OpenDeviceNumber lists the modules
    // afresh each time, so the count is the number of modules present, at most 127.
    for (unsigned device = 1; device <= WbxInterface::kHighestModuleNumber; ++device)
        if (App().OpenDeviceNumber(static_cast<uint8_t>(device)))
            ++count;
    // Closes whatever the last successful open left.
    App().CloseModule();
    return static_cast<uint8_t>(count);
}

void kqRelaySerialNumber(uint8_t module, char* buffer, uint16_t length)
{
    Begin();
    if (module == 0 || module > WbxInterface::kHighestModuleNumber) {
        App().SetLastStatus(RelayStatus::BadArgument);
        return;
    }
    // On failure the serial has been cleared by the close, so the empty text is copied while the
    // status says -10.
    if (!App().OpenNthModule(module))
        App().SetLastStatus(RelayStatus::ModuleNotFound);
    CopyText(App().SerialNumber(), buffer, length);
}

void kqRelayDllVersion(char* buffer, uint16_t length)
{
    Begin();
    if (length < kDllVersionMinLength) {
        App().SetLastStatus(RelayStatus::BadArgument);
        return;
    }
    CopyText(kDllVersion, buffer, length);
}

void kqRelayDriverVersion(const char* serial, char* buffer, uint16_t length)
{
    CopyModuleText(serial, buffer, length, &WbxInterface::DriverVersion);
}

void kqRelayFirmwareVersion(const char* serial, char* buffer, uint16_t length)
{
    CopyModuleText(serial, buffer, length, &WbxInterface::FirmwareVersion);
}

void kqRelayModuleName(const char* serial, char* buffer, uint16_t length)
{
    CopyModuleText(serial, buffer, length, &WbxInterface::ModuleName);
}

uint8_t kqRelayMaxRelays(const char* serial)
{
    Begin();
    // The count is 1 for a product without an init command, else the byte of the init reply, which
    // is 0 when that request failed.
    return App().SelectModule(SerialOf(serial)) ? App().RelayCount() : 0;
}

void kqRelayFlashLed(const char* serial)
{
    Begin();
    if (App().SelectModule(SerialOf(serial)))
        App().SendRelayCommand(App().Commands().flashLed, 0);
}

void kqRelaySetBitPattern(const char* serial, uint32_t pattern)
{
    Begin();
    if (App().SelectModule(SerialOf(serial)))
        App().SendRelayCommand(App().Commands().setBitPattern, pattern);
}

uint32_t kqRelayBitPattern(const char* serial)
{
    Begin();
    return App().SelectModule(SerialOf(serial)) ? App().ReadRelayState() : 0;
}

uint8_t kqRelayIsRelayOn(const char* serial, uint8_t relay)
{
    Begin();
    if (!App().SelectModule(SerialOf(serial)) || !CheckRelay(relay))
        return 0;
    // Relay 3, for example, is bit 2 of the state.
    return static_cast<uint8_t>((App().ReadRelayState() >> (relay - 1)) & 1u);
}

void kqRelaySetRelayState(const char* serial, uint8_t relay, uint8_t on)
{
    Begin();
    if (!App().SelectModule(SerialOf(serial)) || !CheckRelay(relay))
        return;
    const RelayCommandTable& commands = App().Commands();
    // The value is a one-bit mask, e.g. relay 5 gives 0x10.
    App().SendRelayCommand(on ? commands.relayOn : commands.relayOff, 1u << (relay - 1));
}

int16_t kqRelayLastStatus()
{
    // No Begin here, so the status of the previous call survives.
    return static_cast<int16_t>(App().LastStatus());
}

}  // extern "C"
