#pragma once
// A zero-filled byte buffer that grows in place (not exported). It reserves the address space
// of its largest size at once and commits pages as it grows, so a pointer into it stays valid
// while it grows: record pointers handed out earlier never dangle.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace cvutil {

class ReservedBuffer {
public:
    // The largest buffer any store may hold: sizes are 32-bit ints.
    static constexpr size_t kMaxBytes = 0x7FFFFFFF;

    // A buffer of at least `bytes` usable zero bytes, or null when it cannot be had.
    static std::shared_ptr<ReservedBuffer> Create(size_t bytes);
    ~ReservedBuffer();
    ReservedBuffer(const ReservedBuffer&) = delete;
    ReservedBuffer& operator=(const ReservedBuffer&) = delete;

    uint8_t* Data() const { return m_base; }
    // Makes at least `bytes` usable; what was written stays, what is added reads zero. False
    // (nothing changed) when it cannot.
    bool Grow(size_t bytes);

private:
    ReservedBuffer(uint8_t* base, size_t reserved);

    uint8_t* m_base;
    size_t m_reserved;
    size_t m_committed = 0;
};

}  // namespace cvutil
