#pragma once
// The TCP link's message: the satellite message behind a 38-byte header shaped like a
// mobile-originated Direct IP message, which carries the unit's identity to the service.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "telemetry/CAirPrototype.h"

// Byte order reversed: the header's fields go out most significant byte first.
uint16_t SwapBytes16(uint16_t value);
uint32_t SwapBytes32(uint32_t value);

class CDirectIPPrototype : public CAirPrototype {
public:
    static constexpr size_t kHeaderSize = 38;
    static constexpr size_t kIdentityChars = 15;

    // The identity is the IMEI setting as it stands now, at most 15 characters.
    CDirectIPPrototype();
    explicit CDirectIPPrototype(const SLogOut& writer);

protected:
    void AddHeader(std::vector<uint8_t>& message, CDataObj& object, uint8_t& typeByte) const override;
    void AddDirectIpHeader(std::vector<uint8_t>& message) const;

private:
    void TakeIdentity();

    std::array<uint8_t, kIdentityChars + 1> m_identity{};
};
