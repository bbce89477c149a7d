#pragma once
// The command bytes a relay module understands, which depend on its product id: one row per
// product family. A row without an init command belongs to a single-relay product whose relay
// count is never asked.
#include <cstdint>

struct RelayCommandTable {
    uint16_t productId;  // 0 in the default row, which serves every product not listed
    uint8_t flashLed;
    uint8_t setBitPattern;
    uint8_t getState;
    uint8_t relayOn;
    uint8_t relayOff;
    uint8_t init;            // 0: no init command, the module has one relay
    uint8_t countByteIndex;  // the byte of the init command's reply that holds the relay count

    // The row of a product id; the default row for an id not listed.
    static const RelayCommandTable& ForProduct(uint16_t productId);
};
