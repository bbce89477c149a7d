#pragma once
// The last 20 fixes of the GPS device, newest overwriting oldest, for looking up where the
// aircraft was at a given GPS time. The device's decoding thread writes; any thread reads a
// copy.
#include <array>
#include <cstddef>
#include <vector>

#include "foundation/SPosGps.h"
#include "platform/kernel/CCriticalSection.h"

class GpsFixRing {
public:
    static constexpr size_t kCapacity = 20;

    void Push(const SPosGps& fix);
    // Oldest first.
    std::vector<SPosGps> Snapshot() const;
    size_t Count() const;
    size_t Capacity() const { return kCapacity; }

private:
    std::array<SPosGps, kCapacity> m_entries;
    size_t m_writeIndex = 0;
    size_t m_count = 0;
    mutable CCriticalSection m_lock;
};
