#pragma once
// The functions of the relay library, exported by these names as C functions. A module is
// named by its serial-number text (a null or empty serial: the first module present). Every
// function but kqRelayLastStatus leaves its outcome in the status kqRelayLastStatus returns
// (RelayStatus: 1 success, -10 module not found, -20 bad argument, -30 request failed; 0
// before any call). Texts are 8-bit and end in a zero byte; a function that fills a buffer
// writes at most `length` characters and a zero byte after them, so the buffer must hold
// length + 1 bytes. Relays are numbered from 1. Call from one thread at a time. C programs can
// include this header too.
#include <stdint.h>

#define WBXDLLX86_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// How many modules are present. No module is open afterwards.
WBXDLLX86_API uint8_t kqRelayNumberOfModules();
// The serial of module number `module` (1 for the first present), which stays open; the
// empty text when there is no such module.
WBXDLLX86_API void kqRelaySerialNumber(uint8_t module, char* buffer, uint16_t length);
// "Dll V3.00"; the buffer must take at least 16 characters.
WBXDLLX86_API void kqRelayDllVersion(char* buffer, uint16_t length);
WBXDLLX86_API void kqRelayDriverVersion(const char* serial, char* buffer, uint16_t length);
WBXDLLX86_API void kqRelayFirmwareVersion(const char* serial, char* buffer, uint16_t length);
WBXDLLX86_API void kqRelayModuleName(const char* serial, char* buffer, uint16_t length);
// The module's relay count; 0 when the module is not found.
WBXDLLX86_API uint8_t kqRelayMaxRelays(const char* serial);
WBXDLLX86_API void kqRelayFlashLed(const char* serial);
// Sets every relay at once: relay n from bit n-1.
WBXDLLX86_API void kqRelaySetBitPattern(const char* serial, uint32_t pattern);
// The relays that are on, relay n in bit n-1.
WBXDLLX86_API uint32_t kqRelayBitPattern(const char* serial);
// 1 when the relay is on, else 0. Relays above 32 cannot be addressed.
WBXDLLX86_API uint8_t kqRelayIsRelayOn(const char* serial, uint8_t relay);
// Switches one relay on (on != 0) or off. Relays above 32 cannot be addressed.
WBXDLLX86_API void kqRelaySetRelayState(const char* serial, uint8_t relay, uint8_t on);
// The outcome of the last call; unchanged by this one.
WBXDLLX86_API int16_t kqRelayLastStatus();

#ifdef __cplusplus
}  // extern "C"
#endif
