/*
 * Each string is one malloc block holding a 32-bit byte count, the characters and a zero
 * terminator. The returned pointer is to the characters, and Prefix steps back to the block start.
 * For three characters the block is 4+6+2=12 bytes with a stored count of 6.
 */
#include "platform/kernel/OleAuto.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The byte count sits just before the characters, as callers of the original expect.
uint32_t* Prefix(BSTR text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    uint32_t length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length)
{
    // This keeps the count, the characters and the terminator within 32 bits.
    if (length > (UINT32_MAX - sizeof(uint32_t) - sizeof(OLECHAR)) / sizeof(OLECHAR))
        return nullptr;
    const size_t bytes = static_cast<size_t>(length) * sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t byteCount = static_cast<uint32_t>(bytes);
    std::memcpy(block, &byteCount, sizeof byteCount);
    auto* chars = reinterpret_cast<BSTR>(block + sizeof(uint32_t));
    // A null text gives a zero-filled string of the requested length.
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(Prefix(text));
}

uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes;
    std::memcpy(&bytes, Prefix(text), sizeof bytes);
    // The stored count is in bytes, so 6 gives 3 characters.
    return bytes / sizeof(OLECHAR);
}
