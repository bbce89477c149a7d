#pragma once
// One opened USB device as the relay library talks to it: standard descriptor requests, and the
// exchange of a six-byte command for a sixteen-byte reply. Closing the device is destroying the
// link. The libusb backend and the tests' simulated bus each give their own.
#include <array>
#include <cstdint>
#include <span>

class RelayUsbLink {
public:
    static constexpr size_t kCommandSize = 6;
    static constexpr size_t kReplySize = 16;

    virtual ~RelayUsbLink() = default;

    // A GET_DESCRIPTOR request for descriptor `type` number `index` in `languageId`: the count
    // of bytes the device sent into `data` (never more than its size), or -1 when the request
    // failed.
    virtual int GetDescriptor(uint8_t type, uint8_t index, uint16_t languageId, std::span<uint8_t> data) = 0;
    // Sends a command and takes the module's reply; false when the exchange failed.
    virtual bool ExchangeCommand(const std::array<uint8_t, kCommandSize>& command,
                                 std::array<uint8_t, kReplySize>& reply) = 0;
};
