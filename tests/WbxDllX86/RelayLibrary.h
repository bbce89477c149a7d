#pragma once
// The built relay library, loaded with dlopen as a program that uses it would load it, with its
// thirteen functions looked up by name. Each load is a fresh library: unloading checks that it
// really left the process, so the next load starts with a new application object.
#include <cstdint>
#include <string>

class RelayLibrary {
public:
    // Loads the library; `busModule` is what WBXDLLX86_USB_BUS names (nullptr: unset, so the
    // library uses libusb).
    explicit RelayLibrary(const char* busModule);
    ~RelayLibrary();
    RelayLibrary(const RelayLibrary&) = delete;
    RelayLibrary& operator=(const RelayLibrary&) = delete;

    // Unloads the library; false when it stayed loaded.
    bool Unload();
    void* Handle() const { return m_handle; }

    uint8_t (*kqRelayNumberOfModules)() = nullptr;
    void (*kqRelaySerialNumber)(uint8_t module, char* buffer, uint16_t length) = nullptr;
    void (*kqRelayDllVersion)(char* buffer, uint16_t length) = nullptr;
    void (*kqRelayDriverVersion)(const char* serial, char* buffer, uint16_t length) = nullptr;
    void (*kqRelayFirmwareVersion)(const char* serial, char* buffer, uint16_t length) = nullptr;
    void (*kqRelayModuleName)(const char* serial, char* buffer, uint16_t length) = nullptr;
    uint8_t (*kqRelayMaxRelays)(const char* serial) = nullptr;
    void (*kqRelayFlashLed)(const char* serial) = nullptr;
    void (*kqRelaySetBitPattern)(const char* serial, uint32_t pattern) = nullptr;
    uint32_t (*kqRelayBitPattern)(const char* serial) = nullptr;
    uint8_t (*kqRelayIsRelayOn)(const char* serial, uint8_t relay) = nullptr;
    void (*kqRelaySetRelayState)(const char* serial, uint8_t relay, uint8_t on) = nullptr;
    int16_t (*kqRelayLastStatus)() = nullptr;

    // The library's file and the tests' bus module.
    static const char* Path() { return WBXDLLX86_LIBRARY_PATH; }
    static const char* SimulatedBusPath() { return SIMULATED_BUS_PATH; }

private:
    void* m_handle = nullptr;
};
